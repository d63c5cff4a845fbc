DROP FUNCTION IF EXISTS st_kestrova_manifest_del20060316;

-- Deletes one waybill and its customs lines (cocustom_subo, by the number
-- without regard to case) in one transaction; only an administrator (a
-- group beginning with "ADMIN") may, anybody else is refused with 42501.
-- The number compares trimmed and without regard to case.  A line saved at
-- the same moment takes the waybill's key-share lock first (the line
-- writers do), so it is either deleted here or saved after the waybill is
-- gone.  row_version is the version the
-- workstation read: a row changed since is not deleted (0 or NULL skips the
-- comparison).  Every delete is written to the operation log with the
-- station and network the workstation names.
--
-- return_value:
--   0  deleted
--   1  no such waybill
--   3  the waybill changed on another workstation since it was read
CREATE FUNCTION st_kestrova_manifest_del20060316(
    OUT return_value integer,
    IN  jobno varchar,
    IN  operator varchar,
    IN  loc_code varchar,
    IN  network varchar,
    IN  row_version integer)
-- Runs as its owner: stations may not delete from manifest or write the log.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno    varchar := btrim(coalesce(st_kestrova_manifest_del20060316.jobno, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_manifest_del20060316.operator, ''));
    v_row      manifest%ROWTYPE;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    IF NOT kestrova_operator_is_admin(v_operator) THEN
        RAISE EXCEPTION 'operator "%" may not delete waybills', v_operator USING ERRCODE = '42501';
    END IF;

    SELECT m.* INTO v_row FROM manifest m WHERE upper(m.jobno) = upper(v_jobno) FOR UPDATE;
    IF NOT FOUND OR v_jobno = '' THEN
        return_value := 1;
        RETURN;
    END IF;
    IF coalesce(st_kestrova_manifest_del20060316.row_version, 0) <> 0
       AND st_kestrova_manifest_del20060316.row_version <> v_row.row_version THEN
        return_value := 3;
        RETURN;
    END IF;

    DELETE FROM manifest m WHERE m.id = v_row.id;
    DELETE FROM cocustom_subo c WHERE upper(c.jobno) = upper(v_row.jobno);

    INSERT INTO log (datetm, name, userid, jobno, loc_code, descriptio, network)
    VALUES (localtimestamp(0), '提單刪除', left(v_operator, 20), left(v_row.jobno, 30),
            left(btrim(coalesce(st_kestrova_manifest_del20060316.loc_code, '')), 20),
            left('刪除提單 ' || v_row.jobno || '（站點 ' || coalesce(v_row.loc_code, '') || '）', 200),
            left(btrim(coalesce(st_kestrova_manifest_del20060316.network, '')), 20));
    return_value := 0;
END
$$;
