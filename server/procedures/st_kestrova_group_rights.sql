DROP FUNCTION IF EXISTS st_kestrova_group_rights;

-- Saves the menu rights of one user group (its column of stagg_kestrova) in
-- one transaction, unless they changed since the client read them.
--
-- rights is a JSON array of {"item_id": text, "was": boolean, "allowed":
-- boolean}: "was" is the value the client's tree was built from.  When two
-- administrators edit one group at once, the second save finds the first
-- one's values where it expected those it read, and is refused whole rather
-- than overwriting them unseen.  Rows added meanwhile keep their value; rows
-- removed meanwhile are not written; neither is a conflict.
--
-- group_name is a value: only the name of an existing group column is ever
-- made an identifier (format('%I')).
--
--   return_value 0 saved; 2 the group has no column (dropped meanwhile);
--   4 its rights changed since they were read: nothing saved; 5 the user of
--   the login session (operator may only name him) is not an enabled user of
--   a group beginning with "ADMIN", or the group begins with "ADMIN" and his
--   group is not exactly "ADMIN" (the group window shows those groups to the
--   group ADMIN only): nothing done.
CREATE FUNCTION st_kestrova_group_rights(
    OUT return_value integer,
    IN  operator varchar,
    IN  group_name varchar,
    IN  rights varchar)
-- Runs as the table's owner: stations may only read it.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_user    varchar := kestrova_acting_user(operator);
    v_rights  jsonb := coalesce(rights, '[]')::jsonb;
    v_column  text;
    v_changed integer;
BEGIN
    IF NOT kestrova_operator_is_admin(v_user) THEN
        return_value := 5;
        RETURN;
    END IF;
    IF upper(left(coalesce(group_name, ''), 5)) = 'ADMIN'
       AND NOT EXISTS (SELECT 1 FROM staff s WHERE upper(s.userid) = upper(v_user) AND s."group" = 'ADMIN') THEN
        return_value := 5;
        RETURN;
    END IF;
    IF jsonb_typeof(v_rights) <> 'array' THEN
        RAISE EXCEPTION 'rights: a JSON array expected' USING ERRCODE = '22023';
    END IF;

    -- Writers of the rights take turns; the menu's reads go on meanwhile.
    LOCK TABLE stagg_kestrova IN SHARE ROW EXCLUSIVE MODE;
    v_column := kestrova_group_column(group_name);
    IF v_column IS NULL THEN
        return_value := 2;
        RETURN;
    END IF;

    EXECUTE format('SELECT count(*) FROM stagg_kestrova s'
                   '  JOIN jsonb_to_recordset($1) AS x(item_id varchar, was boolean) ON x.item_id = s.item_id'
                   ' WHERE s.%I IS DISTINCT FROM coalesce(x.was, false)', v_column)
        INTO v_changed USING v_rights;
    IF v_changed > 0 THEN
        return_value := 4;
        RETURN;
    END IF;

    EXECUTE format('UPDATE stagg_kestrova s SET %1$I = coalesce(x.allowed, false)'
                   '  FROM jsonb_to_recordset($1) AS x(item_id varchar, allowed boolean)'
                   ' WHERE x.item_id = s.item_id AND s.%1$I IS DISTINCT FROM coalesce(x.allowed, false)', v_column)
        USING v_rights;
    return_value := 0;
END
$$;
