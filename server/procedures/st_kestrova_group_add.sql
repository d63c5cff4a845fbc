DROP FUNCTION IF EXISTS st_kestrova_group_add;

-- Adds a user group: a Boolean column of stagg_kestrova named after it (the
-- menu reads the rights that way) and the group's rights, in one
-- transaction, so a group never exists with only part of its rights.
--
-- group_name is a value.  It becomes an identifier only through
-- format('%I'), and only after the name rule the group window applies too:
-- Latin letters, digits, "_" and Chinese characters, not beginning with a
-- digit, at most 30 characters (what staff."group" holds) and 63 bytes
-- (PostgreSQL would cut a longer identifier and so name another column).
-- rights is a JSON array of {"item_id": text, "allowed": boolean}; rows it
-- does not name keep the column's default, false.
--
--   return_value 0 added; 1 empty, or a character outside the rule; 2 a
--   column of that name exists, compared without regard to case; 3 too long; 5 the user of the login
--   session (operator may only name him) is not an enabled user of a group beginning with "ADMIN":
--   nothing done.
CREATE FUNCTION st_kestrova_group_add(
    OUT return_value integer,
    IN  operator varchar,
    IN  group_name varchar,
    IN  rights varchar)
-- Runs as the table's owner: stations may not alter it.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_name   text := coalesce(group_name, '');
    v_rights jsonb := coalesce(rights, '[]')::jsonb;
BEGIN
    IF NOT kestrova_operator_is_admin(operator) THEN
        return_value := 5;
        RETURN;
    END IF;
    IF jsonb_typeof(v_rights) <> 'array' THEN
        RAISE EXCEPTION 'rights: a JSON array expected' USING ERRCODE = '22023';
    END IF;
    IF v_name !~ ('^[A-Za-z_\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\U00020000-\U000323af]'
                  '[0-9A-Za-z_\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\U00020000-\U000323af]*$') THEN
        return_value := 1;
        RETURN;
    END IF;
    IF char_length(v_name) > 30 OR octet_length(v_name) > 63 THEN
        return_value := 3;
        RETURN;
    END IF;

    -- Two administrators adding one name take turns; the second finds the
    -- first one's column.
    LOCK TABLE stagg_kestrova IN ACCESS EXCLUSIVE MODE;
    IF EXISTS (SELECT 1 FROM pg_attribute a
                WHERE a.attrelid = 'stagg_kestrova'::regclass AND a.attnum > 0 AND NOT a.attisdropped
                  AND upper(a.attname::text) = upper(v_name)) THEN
        return_value := 2;
        RETURN;
    END IF;

    EXECUTE format('ALTER TABLE stagg_kestrova ADD COLUMN %I boolean NOT NULL DEFAULT false', v_name);
    EXECUTE format('UPDATE stagg_kestrova s SET %I = true'
                   '  FROM jsonb_to_recordset($1) AS x(item_id varchar, allowed boolean)'
                   ' WHERE x.item_id = s.item_id AND x.allowed', v_name)
        USING v_rights;
    return_value := 0;
END
$$;
