DROP FUNCTION IF EXISTS st_kestrova_deleteaddress20060113;

-- Takes back one receiving booked at a station: the waybill, its customs
-- lines and the station's receiving scans ("PU") of it go, and the delete
-- is written to the operation log.  c1..c3 and n1..n2 are part of the client's call.
--
-- return_value:
--   0  deleted
--   1  refused, nothing deleted: a station other than loc_code has a scan of
--      the waybill, or the waybill is held by another station
--   2  no such waybill (deleted meanwhile, say); nothing to do
--
-- operator must name an enabled user (42501 otherwise).  Codes and the
-- number compare trimmed and without regard to case.
--
-- Scans come in through the scan upload without touching the waybill, so
-- the check of the other stations' scans holds the scan table against new
-- rows until this transaction ends: a scan uploaded at the same moment
-- either is seen by the check or waits and comes after the delete.  Two
-- deletes of one waybill queue on the same lock; the second finds it gone.
CREATE FUNCTION st_kestrova_deleteaddress20060113(
    OUT return_value integer,
    IN  jobno varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  c3 varchar,
    IN  n1 numeric,
    IN  n2 numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno    varchar := upper(btrim(coalesce(st_kestrova_deleteaddress20060113.jobno, '')));
    v_loc_code varchar := upper(btrim(coalesce(st_kestrova_deleteaddress20060113.loc_code, '')));
    v_operator varchar := btrim(coalesce(st_kestrova_deleteaddress20060113.operator, ''));
    v_row      manifest%ROWTYPE;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N305 收件入庫刪除 call this.
    PERFORM kestrova_session_require_right('305');
    IF v_jobno = '' THEN
        return_value := 2;
        RETURN;
    END IF;

    LOCK TABLE pod IN SHARE ROW EXCLUSIVE MODE;
    SELECT m.* INTO v_row FROM manifest m WHERE upper(m.jobno) = v_jobno FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 2;
        RETURN;
    END IF;
    IF upper(btrim(coalesce(v_row.loc_code, ''))) <> v_loc_code
       OR EXISTS (SELECT 1 FROM pod p
                   WHERE upper(p.jobno) = v_jobno
                     AND upper(btrim(coalesce(p.loc_code, ''))) <> v_loc_code) THEN
        return_value := 1;
        RETURN;
    END IF;

    DELETE FROM pod p WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'PU';
    DELETE FROM manifest m WHERE m.id = v_row.id;
    DELETE FROM cocustom_subo c WHERE upper(c.jobno) = upper(v_row.jobno);

    INSERT INTO log (datetm, name, userid, jobno, loc_code, descriptio, network)
    VALUES (localtimestamp(0), '收件入庫刪除', left(v_operator, 20), left(v_row.jobno, 30),
            left(btrim(coalesce(st_kestrova_deleteaddress20060113.loc_code, '')), 20),
            left('刪除收件 ' || v_row.jobno, 200), left(coalesce(v_row.bagno, ''), 20));
    return_value := 0;
END
$$;
