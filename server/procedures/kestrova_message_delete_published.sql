DROP FUNCTION IF EXISTS kestrova_message_delete_published;

-- Deletes one published station message; only an enabled user of the group
-- "ADMIN" (exactly, as the message list offers it) may (42501 otherwise).
--
--   return_value 0: deleted
--                1: no such published message (deleted meanwhile)
CREATE FUNCTION kestrova_message_delete_published(
    OUT return_value integer,
    IN  operator varchar,
    IN  id integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
    v_user varchar := kestrova_acting_user(operator);
BEGIN
    IF NOT EXISTS (SELECT 1 FROM staff s
                    WHERE upper(s.userid) = upper(v_user)
                      AND s.level
                      AND upper(btrim(coalesce(s."group", ''))) = 'ADMIN') THEN
        RAISE EXCEPTION 'the user "%" may not delete published messages', v_user USING ERRCODE = '42501';
    END IF;
    -- Only the window of menu item N102 查看留言 deletes published messages.
    PERFORM kestrova_session_require_right('102');
    DELETE FROM mark m WHERE m.id = id AND m.isproblem = '2';
    return_value := CASE WHEN FOUND THEN 0 ELSE 1 END;
END
$$;
