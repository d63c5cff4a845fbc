DROP FUNCTION IF EXISTS st_kestrova_simpjobno20051205;

-- The check of a waybill number typed into the simple entry.  The number
-- compares trimmed and without regard to case, as stored.
--
-- return_value:
--   0  the number may be entered
--   1  (ismani) a waybill of that number exists already
--   2  (isaf) the station has no receiving ("PU") or arrival ("AF") scan
--      of that number
CREATE FUNCTION st_kestrova_simpjobno20051205(
    OUT return_value integer,
    IN  jobno varchar,
    IN  loc_code varchar,
    IN  ismani boolean,
    IN  isaf boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno varchar := upper(btrim(coalesce(st_kestrova_simpjobno20051205.jobno, '')));
    v_loc   varchar := upper(btrim(coalesce(st_kestrova_simpjobno20051205.loc_code, '')));
BEGIN
    IF coalesce(ismani, false)
       AND EXISTS (SELECT 1 FROM manifest m WHERE upper(m.jobno) = v_jobno) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF coalesce(isaf, false)
       AND NOT EXISTS (SELECT 1 FROM pod p
                        WHERE upper(p.jobno) = v_jobno
                          AND upper(p.stat_code) IN ('PU', 'AF')
                          AND upper(btrim(p.loc_code)) = v_loc) THEN
        return_value := 2;
        RETURN;
    END IF;
    return_value := 0;
END
$$;
