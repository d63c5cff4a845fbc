DROP FUNCTION IF EXISTS st_kestrova_manage20050925;

-- A problem entered for a waybill: the problem event in pod (status code
-- and text are the problem category; only when a category was chosen, as
-- only those are meant to be seen in tracking) and, with issave, the
-- problem-shipment row of mark.  The station responsible for handling it
-- is the waybill's delivering station (tran_code), its name from the
-- station table when the waybill holds none; loc and name return it, both
-- empty when the waybill names none.
--
-- return_value:
--   0  recorded
--   1  no waybill of the number (an empty number always); nothing stored
--
-- Error 42501: operator is no enabled user.  A description (dialog) is
-- required when the row is stored (22023 otherwise).
--
-- The row's name and userid are the acting user's, never a name sent.
CREATE FUNCTION st_kestrova_manage20050925(
    OUT   return_value integer,
    IN    mani_id varchar,
    IN    jobno varchar,
    IN    stat_date timestamp,
    IN    stat_time varchar,
    IN    stat_code varchar,
    IN    stat_name varchar,
    IN    loc_code varchar,
    IN    loc_name varchar,
    IN    operator varchar,
    IN    "date" timestamp,
    INOUT loc varchar,
    INOUT name varchar,
    IN    dialog text,
    IN    answer text,
    IN    status varchar,
    IN    subject varchar,
    INOUT issave boolean)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno    varchar := upper(btrim(coalesce(st_kestrova_manage20050925.jobno, '')));
    v_operator varchar := btrim(coalesce(st_kestrova_manage20050925.operator, ''));
    v_code     varchar := upper(btrim(coalesce(st_kestrova_manage20050925.stat_code, '')));
    v_reason   varchar := btrim(coalesce(st_kestrova_manage20050925.stat_name, ''));
    v_loc_code varchar := btrim(coalesce(st_kestrova_manage20050925.loc_code, ''));
    v_loc_name varchar := btrim(coalesce(st_kestrova_manage20050925.loc_name, ''));
    v_dialog   text    := btrim(coalesce(st_kestrova_manage20050925.dialog, ''));
    v_status   varchar := btrim(coalesce(st_kestrova_manage20050925.status, ''));
    v_user     varchar;
    v_tran     varchar;
    v_tranname varchar;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of the menu items N38 問題件管理, N43 問題件管理, N42 追蹤查詢 call this.
    PERFORM kestrova_require_any_right('38', '43', '42');
    SELECT s.userid, s.name INTO v_operator, v_user FROM staff s WHERE upper(s.userid) = upper(v_operator);

    SELECT btrim(coalesce(m.tran_code, '')), btrim(coalesce(m.tran_name, ''))
      INTO v_tran, v_tranname
      FROM manifest m WHERE upper(m.jobno) = v_jobno AND v_jobno <> ''
     ORDER BY m.id LIMIT 1;
    IF NOT FOUND THEN
        return_value := 1;
        loc := '';
        name := '';
        RETURN;
    END IF;
    IF v_tran <> '' AND v_tranname = '' THEN
        SELECT st.station INTO v_tranname FROM stat st WHERE upper(st.stano) = upper(v_tran);
    END IF;
    loc := left(v_tran, 30);
    name := left(coalesce(v_tranname, ''), 30);

    IF coalesce(issave, false) THEN
        IF v_dialog = '' THEN
            RAISE EXCEPTION 'a problem shipment needs its description' USING ERRCODE = '22023';
        END IF;
        IF v_status NOT IN ('未處理', '處理中', '處理完畢') THEN
            v_status := '未處理';
        END IF;
    END IF;

    IF v_code <> '' OR v_reason <> '' THEN
        INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date",
                         loc_code, loc_name, ctrno, ctrname, pcs, operator)
        VALUES (left(btrim(coalesce(st_kestrova_manage20050925.mani_id, '')), 25), v_jobno,
                left(v_code, 5), left(v_reason, 60), st_kestrova_manage20050925.stat_date,
                left(btrim(coalesce(st_kestrova_manage20050925.stat_time, '')), 4),
                coalesce(st_kestrova_manage20050925."date", localtimestamp(0)),
                left(v_loc_code, 10), left(v_loc_name, 30), left(loc, 10), left(name, 30), 1,
                left(v_operator, 10));
    END IF;

    IF coalesce(issave, false) THEN
        INSERT INTO mark (isproblem, jobno, "date", name, userid, subject, dialog, answer, status,
                          loc_code, loc_name, ctrno, ctrname, stat_code, stat_name)
        VALUES ('1', v_jobno, coalesce(st_kestrova_manage20050925."date", localtimestamp(0)), v_user, v_operator,
                left('關於' || v_jobno || '的問題件通知', 100), v_dialog,
                nullif(btrim(coalesce(st_kestrova_manage20050925.answer, '')), ''), v_status,
                left(v_loc_code, 20), left(v_loc_name, 30), loc, name,
                nullif(left(v_code, 6), ''), nullif(left(v_reason, 60), ''));
    END IF;
    return_value := 0;
END
$$;
