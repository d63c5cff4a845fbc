DROP FUNCTION IF EXISTS st_kestrova_jobno_ok;

-- Submits a checker's checks: every waybill that recountry (the acting user)
-- checked in the last seven days and has not submitted becomes checked
-- (iskm), the ones the submission list shows.  A waybill a check dialog is
-- saving at the same moment is locked by that save: the submission waits
-- for it, and a dialog that read the waybill before is told at its save
-- that it changed (its version moved on).
--
-- return_value: the number of waybills submitted.
CREATE FUNCTION st_kestrova_jobno_ok(
    OUT return_value integer,
    IN  recountry varchar)
-- Runs as its owner: stations may not write manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_user varchar := btrim(coalesce(st_kestrova_jobno_ok.recountry, ''));
BEGIN
    v_user := kestrova_acting_user(v_user);
    IF NOT kestrova_operator_is_user(v_user) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_user USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N212 檢核提交 call this.
    PERFORM kestrova_session_require_right('212');

    UPDATE manifest m
       SET iskm = true
     WHERE upper(m.recountry) = upper(v_user)
       AND m.checkdate BETWEEN localtimestamp(0) - interval '7 days' AND localtimestamp(0)
       AND NOT coalesce(m.iskm, false);
    GET DIAGNOSTICS return_value = ROW_COUNT;
END
$$;
