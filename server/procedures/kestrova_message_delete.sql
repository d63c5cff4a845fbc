DROP FUNCTION IF EXISTS kestrova_message_delete;

-- Deletes one unpublished station message of the acting user (by the user's
-- id, never by name).  A draft published or deleted meanwhile is not found.
--
--   return_value 0: deleted
--                1: no such unpublished message of the user
CREATE FUNCTION kestrova_message_delete(
    OUT return_value integer,
    IN  operator varchar,
    IN  id integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
    -- The id as the user table spells it, as the drafts were stamped.
    v_userid varchar := (SELECT s.userid FROM staff s WHERE upper(s.userid) = upper(btrim(operator)));
BEGIN
    IF NOT kestrova_operator_is_user(operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', operator USING ERRCODE = '42501';
    END IF;
    DELETE FROM mark m
     WHERE m.id = id AND m.isproblem = '9' AND m.userid = v_userid;
    return_value := CASE WHEN FOUND THEN 0 ELSE 1 END;
END
$$;
