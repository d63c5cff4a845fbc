DROP FUNCTION IF EXISTS st_kestrova_group_drop;

-- Drops a user group: its column of stagg_kestrova.  ADMIN and ADMIN_AREA,
-- in any case, are never dropped.  group_name is a value: only the name of
-- an existing group column is ever made an identifier (format('%I')), so
-- no text of it can name anything else.
--
--   return_value 0 dropped; 1 a protected group; 2 no such group; 5 the user
--   of the login session (operator may only name him) is not an enabled user
--   of a group beginning with "ADMIN", or the group begins with "ADMIN" and
--   his group is not exactly "ADMIN" (the group window shows those groups to
--   the group ADMIN only): nothing done.
CREATE FUNCTION st_kestrova_group_drop(
    OUT return_value integer,
    IN  operator varchar,
    IN  group_name varchar)
-- Runs as the table's owner: stations may not alter it.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_user   varchar := kestrova_acting_user(operator);
    v_column text;
BEGIN
    IF NOT kestrova_operator_is_admin(v_user) THEN
        return_value := 5;
        RETURN;
    END IF;
    IF upper(coalesce(group_name, '')) IN ('ADMIN', 'ADMIN_AREA') THEN
        return_value := 1;
        RETURN;
    END IF;
    IF upper(left(coalesce(group_name, ''), 5)) = 'ADMIN'
       AND NOT EXISTS (SELECT 1 FROM staff s WHERE upper(s.userid) = upper(v_user) AND s."group" = 'ADMIN') THEN
        return_value := 5;
        RETURN;
    END IF;

    LOCK TABLE stagg_kestrova IN ACCESS EXCLUSIVE MODE;
    v_column := kestrova_group_column(group_name);
    IF v_column IS NULL THEN
        return_value := 2;
        RETURN;
    END IF;

    EXECUTE format('ALTER TABLE stagg_kestrova DROP COLUMN %I', v_column);
    return_value := 0;
END
$$;
