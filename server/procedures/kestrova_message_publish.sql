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
    -- The id as the user table spells it, as the drafts were stamped.
    v_userid varchar := (SELECT s.userid FROM staff s WHERE upper(s.userid) = upper(btrim(operator)));
BEGIN
    IF NOT kestrova_operator_is_user(operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', operator USING ERRCODE = '42501';
    END IF;
    UPDATE mark m SET isproblem = '2'
     WHERE m.isproblem = '9' AND m.userid = v_userid;
    GET DIAGNOSTICS return_value = ROW_COUNT;
END
$$;
