DROP FUNCTION IF EXISTS kestrova_pod_admit_waybill;

-- Whether one more shipping ("DF"), arrival ("AF") or bagging ("BI") scan
-- of a waybill may be stored: not once the scans of that code already hold
-- all the waybill's pieces, at the scanning station ("DF", "AF") or in any
-- bag ("BI").  Two workstations uploading the same waybill at once queue on
-- the waybill's row and the second counts what the first stored.  A waybill
-- the server does not know, or knows without pieces, is never capped.
--
-- Called by the scan upload only; it runs with the caller's rights, so a
-- station calling it directly reads what it may read anyway.
CREATE FUNCTION kestrova_pod_admit_waybill(p_stat_code varchar, p_jobno varchar, p_loc_code varchar)
RETURNS boolean
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno varchar := upper(btrim(coalesce(p_jobno, '')));
    v_code  varchar := upper(btrim(coalesce(p_stat_code, '')));
    v_loc   varchar := upper(btrim(coalesce(p_loc_code, '')));
    v_pcs   integer;
    v_done  bigint;
BEGIN
    IF v_jobno = '' OR v_code NOT IN ('DF', 'AF', 'BI') THEN
        RETURN true;
    END IF;
    SELECT m.pcs INTO v_pcs FROM manifest m WHERE upper(m.jobno) = v_jobno FOR UPDATE;
    IF coalesce(v_pcs, 0) <= 0 THEN
        RETURN true;
    END IF;
    SELECT coalesce(sum(coalesce(p.pcs, 0)), 0) INTO v_done
      FROM pod p
     WHERE upper(p.jobno) = v_jobno AND p.stat_code = v_code
       AND (v_code = 'BI' OR upper(p.loc_code) = v_loc);
    RETURN v_done < v_pcs;
END
$$;
