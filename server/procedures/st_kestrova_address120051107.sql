DROP FUNCTION IF EXISTS st_kestrova_address120051107;

-- The check of one number before the receiving scan stores it locally.  It
-- writes nothing: the scan reaches the server later with the scan upload.
--
-- return_value:
--   0  accepted
--   1  already received: the server holds a receiving scan ("PU") of the
--      number, at any station
--   2  asked to compare with the details (ismanifest) and the server holds
--      no waybill of the number
--
-- The number compares trimmed and without regard to case; loc_code and ctrno
-- are part of the call but decide nothing.
CREATE FUNCTION st_kestrova_address120051107(
    OUT return_value integer,
    IN  jobno varchar,
    IN  loc_code varchar,
    IN  ctrno varchar,
    IN  stat_code varchar,
    IN  ismanifest boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno varchar := upper(btrim(coalesce(st_kestrova_address120051107.jobno, '')));
    v_code  varchar := upper(coalesce(nullif(btrim(st_kestrova_address120051107.stat_code), ''), 'PU'));
BEGIN
    IF v_jobno = '' THEN
        return_value := 2;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM pod p WHERE upper(p.jobno) = v_jobno AND p.stat_code = v_code) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF coalesce(st_kestrova_address120051107.ismanifest, false)
       AND NOT EXISTS (SELECT 1 FROM manifest m WHERE upper(m.jobno) = v_jobno) THEN
        return_value := 2;
        RETURN;
    END IF;
    return_value := 0;
END
$$;
