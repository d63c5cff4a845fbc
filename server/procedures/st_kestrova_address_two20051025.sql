DROP FUNCTION IF EXISTS st_kestrova_address_two20051025;

-- The check of one batch of a waybill received in several batches: the
-- server must know the waybill.  It writes nothing: the batch reaches the
-- server later as its own receiving scan with the scan upload.
--
-- return_value:
--   0  accepted
--   1  no waybill of the number
--
-- pcs and weig are the waybill's pieces and weight as the server holds them
-- (nothing when it has none; the client gives neither).  The number compares
-- trimmed and without regard to case; loc_code and ctrno decide nothing.
CREATE FUNCTION st_kestrova_address_two20051025(
    OUT return_value integer,
    IN  jobno varchar,
    IN  loc_code varchar,
    IN  ctrno varchar,
    INOUT pcs integer,
    INOUT weig numeric)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno varchar := upper(btrim(coalesce(st_kestrova_address_two20051025.jobno, '')));
BEGIN
    SELECT m.pcs, m.weig INTO pcs, weig FROM manifest m WHERE upper(m.jobno) = v_jobno AND v_jobno <> '';
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;
    return_value := 0;
END
$$;
