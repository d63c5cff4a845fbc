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
    v_userid varchar := kestrova_acting_user(operator);
BEGIN
    IF NOT kestrova_operator_is_user(v_userid) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_userid USING ERRCODE = '42501';
    END IF;
    -- Only the window of menu item N101 留言板 writes drafts.
    PERFORM kestrova_session_require_right('101');
    -- The id as the user table spells it, as the drafts were stamped.
    SELECT s.userid INTO v_userid FROM staff s WHERE upper(s.userid) = upper(v_userid);
    DELETE FROM mark m
     WHERE m.id = id AND m.isproblem = '9' AND m.userid = v_userid;
    return_value := CASE WHEN FOUND THEN 0 ELSE 1 END;
END
$$;
