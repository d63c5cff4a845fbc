DROP FUNCTION IF EXISTS st_kestrova_mark20051031;

-- Adds one contact-log note (mark row of kind '3') for a waybill: the
-- customer's question, what was done, the inquiry's state, a remark, the
-- handler's name and the customer's name as typed.  Notes are only added,
-- never changed, so two workstations saving at once simply add two rows.
--
-- operator is the acting user (login_userid): a name that is no enabled
-- user is refused (42501); the note carries that user's id in userid.
-- Texts are stored trimmed; a text wider than its parameter is refused
-- (22001) rather than cut, so nothing the user typed is lost unseen.  An
-- empty question and answer are allowed; a note needs its waybill number.
--
-- return_value: 0 done.
CREATE FUNCTION st_kestrova_mark20051031(
    OUT return_value integer,
    IN  jobno varchar,
    IN  "date" timestamp,
    IN  dialog varchar,
    IN  answer varchar,
    IN  status varchar,
    IN  remark varchar,
    IN  name varchar,
    IN  clno varchar,
    IN  operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
    v_jobno    varchar := btrim(coalesce(st_kestrova_mark20051031.jobno, ''));
    v_dialog   varchar := btrim(coalesce(st_kestrova_mark20051031.dialog, ''));
    v_answer   varchar := btrim(coalesce(st_kestrova_mark20051031.answer, ''));
    v_status   varchar := btrim(coalesce(st_kestrova_mark20051031.status, ''));
    v_remark   varchar := btrim(coalesce(st_kestrova_mark20051031.remark, ''));
    v_name     varchar := btrim(coalesce(st_kestrova_mark20051031.name, ''));
    v_clno     varchar := btrim(coalesce(st_kestrova_mark20051031.clno, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_mark20051031.operator, ''));
    v_userid   varchar;
BEGIN
    return_value := 0;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N42 追蹤查詢 call this.
    PERFORM kestrova_session_require_right('42');
    SELECT s.userid INTO v_userid FROM staff s WHERE upper(s.userid) = upper(v_operator) LIMIT 1;

    IF v_jobno = '' THEN
        RAISE EXCEPTION 'a contact-log note needs its waybill number' USING ERRCODE = '22023';
    END IF;
    IF char_length(v_jobno) > 20 OR char_length(v_dialog) > 300 OR char_length(v_answer) > 300
       OR char_length(v_status) > 100 OR char_length(v_remark) > 100 OR char_length(v_name) > 20
       OR char_length(v_clno) > 20 THEN
        RAISE EXCEPTION 'a text of the contact-log note is wider than its column' USING ERRCODE = '22001';
    END IF;

    INSERT INTO mark AS m (isproblem, jobno, "date", dialog, answer, status, remark, name, clno, userid)
    VALUES ('3', v_jobno, coalesce(st_kestrova_mark20051031."date", localtimestamp(0)), v_dialog, v_answer,
            v_status, v_remark, v_name, v_clno, v_userid);
END;
$$;
