DROP FUNCTION IF EXISTS st_kestrova_return_confirm;

-- The return slip of a waybill came back: isreturn of that waybill, and
-- nothing else, becomes true.  return_value 1 when it was marked now, 0 when
-- it already was or the waybill needs no slip (or is unknown).  The row lock
-- of the update makes a second workstation confirming the same waybill wait
-- and then find it marked.
CREATE FUNCTION st_kestrova_return_confirm(
    OUT return_value integer,
    IN  jobno varchar,
    IN  operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_count integer;
    v_acting varchar;
BEGIN
    v_acting := kestrova_acting_user(st_kestrova_return_confirm.operator);
    IF NOT kestrova_operator_is_user(v_acting) THEN
        RAISE EXCEPTION 'no user %', v_acting USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N304 回單監控 call this.
    PERFORM kestrova_session_require_right('304');
    UPDATE manifest m
       SET isreturn = true
     WHERE upper(m.jobno) = upper(btrim(coalesce(st_kestrova_return_confirm.jobno, '')))
       AND m.mutliated
       AND NOT coalesce(m.isreturn, false);
    GET DIAGNOSTICS v_count = ROW_COUNT;
    return_value := CASE WHEN v_count > 0 THEN 1 ELSE 0 END;
END
$$;
