DROP FUNCTION IF EXISTS kestrova_message_publish;

-- Publishes every unpublished station message of the acting user at once,
-- those saved from other workstations under the same id included, and only
-- those: another user of the same name keeps his drafts.  Published
-- messages are dated when they were last saved, as the board lists them.
--
--   return_value: how many were published
CREATE FUNCTION kestrova_message_publish(
    OUT return_value integer,
    IN  operator varchar)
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
    UPDATE mark m SET isproblem = '2'
     WHERE m.isproblem = '9' AND m.userid = v_userid;
    GET DIAGNOSTICS return_value = ROW_COUNT;
END
$$;
