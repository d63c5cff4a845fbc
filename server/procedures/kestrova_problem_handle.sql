DROP FUNCTION IF EXISTS kestrova_problem_handle;

-- The handling of a problem shipment ("修改F2", then "保存F3").  Who may
-- handle, decided on the acting user's own station (staff.ns_code, its
-- name and type from stat), in this order, a later match overriding:
--   the entering station (loc_code):  number kept; description, answer
--                                      and status while not finished
--   the responsible station (ctrname contains its name): number kept;
--                                      description only when it also
--                                      entered it; answer and status always
--   a centre station (stattype '2'):  number, description, answer and
--                                      status while not finished
-- "finished" is status "處理完畢" as stored.  A field the user may not
-- change must come back as stored.  The handler and the time are stamped.
--
-- return_value:
--   0  saved; version holds the row's new version
--   1  the user's station may not handle this row
--   2  a field the user may not change differs from the row
--   3  the row changed since the workstation read it (version)
--   4  no problem shipment of this id
--   5  empty number or description, or a status that is none of the three
-- Error 42501: operator is no enabled user.
--
-- The row is locked before it is compared: of two workstations saving it
-- at once the second waits and is then told 3.
CREATE FUNCTION kestrova_problem_handle(
    OUT   return_value integer,
    IN    id integer,
    INOUT version integer,
    IN    operator varchar,
    IN    jobno varchar,
    IN    dialog text,
    IN    answer text,
    IN    status varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_operator varchar := btrim(coalesce(kestrova_problem_handle.operator, ''));
    v_jobno    varchar := upper(btrim(coalesce(kestrova_problem_handle.jobno, '')));
    v_dialog   text    := btrim(coalesce(kestrova_problem_handle.dialog, ''));
    v_answer   text    := btrim(coalesce(kestrova_problem_handle.answer, ''));
    v_status   varchar := btrim(coalesce(kestrova_problem_handle.status, ''));
    v_userid   varchar;
    v_user     varchar;
    v_code     varchar;
    v_name     varchar;
    v_type     varchar;
    m          mark%ROWTYPE;
    v_finished boolean;
    v_entering boolean;
    v_resp     boolean;
    v_may      boolean := false;
    v_number   boolean := false;
    v_text     boolean := false;
    v_result   boolean := false;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of the menu items N38 問題件管理, N43 問題件管理, N42 追蹤查詢 call this.
    PERFORM kestrova_require_any_right('38', '43', '42');
    SELECT s.userid, s.name, btrim(coalesce(s.ns_code, '')), btrim(coalesce(st.station, s.station, '')),
           coalesce(st.stattype, '')
      INTO v_userid, v_user, v_code, v_name, v_type
      FROM staff s LEFT JOIN stat st ON upper(st.stano) = upper(btrim(s.ns_code))
     WHERE upper(s.userid) = upper(v_operator);

    SELECT * INTO m FROM mark k WHERE k.id = kestrova_problem_handle.id AND k.isproblem = '1' FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 4;
        RETURN;
    END IF;

    v_finished := coalesce(m.status, '') = '處理完畢';
    v_entering := v_code <> '' AND upper(btrim(coalesce(m.loc_code, ''))) = upper(v_code);
    v_resp     := v_name <> '' AND position(upper(v_name) IN upper(coalesce(m.ctrname, ''))) > 0;
    IF v_entering THEN
        v_may := true; v_number := false; v_text := NOT v_finished; v_result := NOT v_finished;
    END IF;
    IF v_resp THEN
        v_may := true; v_number := false; v_text := v_entering; v_result := true;
    END IF;
    IF v_type = '2' THEN
        v_may := true; v_number := NOT v_finished; v_text := NOT v_finished; v_result := NOT v_finished;
    END IF;
    IF NOT v_may THEN
        return_value := 1;
        RETURN;
    END IF;

    IF m.version <> coalesce(kestrova_problem_handle.version, -1) THEN
        return_value := 3;
        RETURN;
    END IF;

    IF v_jobno = '' OR v_dialog = '' OR v_status NOT IN ('未處理', '處理中', '處理完畢') THEN
        return_value := 5;
        RETURN;
    END IF;
    IF (NOT v_number AND v_jobno <> upper(btrim(coalesce(m.jobno, ''))))
       OR (NOT v_text AND v_dialog <> btrim(coalesce(m.dialog, '')))
       OR (NOT v_result AND (v_answer <> btrim(coalesce(m.answer, '')) OR v_status <> btrim(coalesce(m.status, '')))) THEN
        return_value := 2;
        RETURN;
    END IF;
    IF length(v_jobno) > 20 THEN
        return_value := 5;
        RETURN;
    END IF;

    UPDATE mark k
       SET jobno = v_jobno,
           dialog = v_dialog,
           answer = nullif(v_answer, ''),
           status = v_status,
           dispose_date = localtimestamp(0),
           dispose_name = v_user,
           dispose_userid = v_userid,
           version = k.version + 1
     WHERE k.id = m.id
    RETURNING k.version INTO kestrova_problem_handle.version;
    return_value := 0;
END
$$;
