DROP FUNCTION IF EXISTS kestrova_message_save;

-- Adds (id 0) or changes one unpublished station message of the acting user.
-- The author is the user's id, stamped in mark.userid: user names are not
-- unique, so a draft belongs to the id that wrote it and to nobody else of
-- the same name.  A change takes only a draft of that id that is still
-- unpublished; the row lock of the UPDATE makes a change that meets a
-- publish or a delete from another workstation wait and then find nothing.
-- The client checks the texts against their Big5 byte limits first; the
-- character limits here only keep a caller that skips that from storing more
-- than a station can show.
--
--   return_value 0: saved (id: the message's key)
--                1: no such unpublished message of the user (published or
--                   deleted meanwhile): nothing saved
CREATE FUNCTION kestrova_message_save(
    OUT   return_value integer,
    IN    operator varchar,
    INOUT id integer,
    IN    subject varchar,
    IN    dialog text,
    IN    ctrname varchar,
    IN    ctrno varchar,
    IN    name varchar,
    IN    loc_code varchar,
    IN    loc_name varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
    v_userid   varchar;
    v_subject  varchar := btrim(coalesce(kestrova_message_save.subject, ''));
    v_dialog   text    := btrim(coalesce(kestrova_message_save.dialog, ''));
    v_ctrname  varchar := btrim(coalesce(kestrova_message_save.ctrname, ''));
    v_ctrno    varchar := btrim(coalesce(kestrova_message_save.ctrno, ''));
    v_name     varchar := btrim(coalesce(kestrova_message_save.name, ''));
    v_loc_code varchar := btrim(coalesce(kestrova_message_save.loc_code, ''));
    v_loc_name varchar := btrim(coalesce(kestrova_message_save.loc_name, ''));
    v_id       integer := coalesce(kestrova_message_save.id, 0);
BEGIN
    v_userid := kestrova_acting_user(operator);
    IF NOT kestrova_operator_is_user(v_userid) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_userid USING ERRCODE = '42501';
    END IF;
    -- Only the window of menu item N101 留言板 writes drafts.
    PERFORM kestrova_session_require_right('101');
    IF v_subject = '' OR v_dialog = '' OR v_ctrname = '' THEN
        RAISE EXCEPTION 'a message needs a subject, a text and its stations' USING ERRCODE = '22023';
    END IF;
    IF char_length(v_subject) > 30 OR char_length(v_dialog) > 800 OR char_length(v_ctrname) > 1000
       OR char_length(v_ctrno) > 30 OR char_length(v_name) > 30 OR char_length(v_loc_code) > 20
       OR char_length(v_loc_name) > 30 THEN
        RAISE EXCEPTION 'a text of the message is too long' USING ERRCODE = '22001';
    END IF;
    SELECT s.userid INTO v_userid FROM staff s
     WHERE upper(s.userid) = upper(v_userid) AND s.level
     LIMIT 1;

    IF v_id = 0 THEN
        INSERT INTO mark (isproblem, "date", subject, dialog, ctrname, ctrno, name, loc_code, loc_name, userid)
        VALUES ('9', localtimestamp(0), v_subject, v_dialog, v_ctrname, v_ctrno, v_name, v_loc_code, v_loc_name,
                v_userid)
        RETURNING mark.id INTO id;
        return_value := 0;
        RETURN;
    END IF;

    UPDATE mark m
       SET "date" = localtimestamp(0), subject = v_subject, dialog = v_dialog, ctrname = v_ctrname,
           ctrno = v_ctrno, name = v_name, loc_code = v_loc_code, loc_name = v_loc_name
     WHERE m.id = v_id AND m.isproblem = '9' AND m.userid = v_userid;
    return_value := CASE WHEN FOUND THEN 0 ELSE 1 END;
END
$$;
