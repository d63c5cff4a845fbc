DROP FUNCTION IF EXISTS st_kestrova_send;

-- The check of one waybill before the delivery scan stores it locally.  It
-- writes nothing: the scan reaches the server later with the scan upload,
-- which also records the same-time arrival the scan asks for.
--
-- return_value:
--   2     ismani: no waybill of the number (an empty number always)
--   else  accepted: 10000 when isvalidsend and the waybill was given out
--         for delivery before (a "OD" scan at any station), plus its pieces
--         x 10 (the pieces capped at 999, so that they never read as a
--         delivery; 0 unknown).
--
-- Outputs (clean; a caller reads these rather than unpacking the return):
--   pieces      the waybill's pieces, uncapped (0 unknown)
--   deliveries  how many delivery scans it has (0 unless isvalidsend)
-- Filled whatever the return value is.
--
-- Numbers compare trimmed and without regard to case; loc_code, ctrno,
-- ctrno_af and isarrive are part of the call but decide nothing.
CREATE FUNCTION st_kestrova_send(
    OUT return_value integer,
    IN  jobno varchar,
    IN  ismani boolean,
    IN  loc_code varchar,
    IN  ctrno varchar,
    IN  ctrno_af varchar,
    IN  isarrive boolean,
    IN  isvalidsend boolean,
    OUT pieces integer,
    OUT deliveries integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno varchar := upper(btrim(coalesce(st_kestrova_send.jobno, '')));
    v_found boolean;
BEGIN
    SELECT greatest(coalesce(m.pcs, 0), 0) INTO pieces
      FROM manifest m WHERE upper(m.jobno) = v_jobno AND v_jobno <> '';
    v_found := FOUND;
    pieces := coalesce(pieces, 0);
    deliveries := 0;
    IF coalesce(isvalidsend, false) THEN
        SELECT count(*) INTO deliveries
          FROM pod p WHERE upper(p.jobno) = v_jobno AND v_jobno <> '' AND p.stat_code = 'OD';
    END IF;

    IF v_jobno = '' OR (coalesce(ismani, false) AND NOT v_found) THEN
        return_value := 2;
        RETURN;
    END IF;
    return_value := CASE WHEN deliveries > 0 THEN 10000 ELSE 0 END + least(pieces, 999) * 10;
END
$$;
