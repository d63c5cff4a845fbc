DROP FUNCTION IF EXISTS st_kestrova_bagno_in20060119;

-- The check of one waybill and bag before the bagging scan stores the pair
-- locally.  It writes nothing: the pair reaches the server later as a "BI"
-- scan with the scan upload, which caps a waybill's bagged pieces at its
-- pieces, so that two workstations cannot bag a one-piece waybill into two
-- bags.
--
-- return_value (checks in this order):
--   1  ismani: no waybill of the number (an empty number or bag always)
--   2  the bagging scans, in any bag, hold all the waybill's pieces already
--      (a waybill without pieces: it is in a bag already)
--   0  accepted
--
-- Outputs (clean): mani_pcs, the waybill's pieces (0 unknown); bag_pcs, its
-- pieces bagged so far, in any bag.  Filled whatever the return value is;
-- the values sent in them decide nothing.
--
-- Numbers compare trimmed and without regard to case; loc_code and isbag
-- are part of the call but decide nothing.
CREATE FUNCTION st_kestrova_bagno_in20060119(
    OUT return_value integer,
    IN  jobno varchar,
    IN  bagno varchar,
    IN  loc_code varchar,
    IN  ismani boolean,
    IN  isbag boolean,
    INOUT mani_pcs integer,
    INOUT bag_pcs integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno varchar := upper(btrim(coalesce(st_kestrova_bagno_in20060119.jobno, '')));
    v_bag   varchar := upper(btrim(coalesce(st_kestrova_bagno_in20060119.bagno, '')));
    v_found boolean;
    v_done  bigint;
BEGIN
    SELECT greatest(coalesce(m.pcs, 0), 0) INTO mani_pcs
      FROM manifest m WHERE upper(m.jobno) = v_jobno AND v_jobno <> '';
    v_found := FOUND;
    mani_pcs := coalesce(mani_pcs, 0);
    SELECT count(*), coalesce(sum(coalesce(p.pcs, 0)), 0) INTO v_done, bag_pcs
      FROM pod p WHERE upper(p.jobno) = v_jobno AND v_jobno <> '' AND p.stat_code = 'BI';

    IF v_jobno = '' OR v_bag = '' OR (coalesce(ismani, false) AND NOT v_found) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF (mani_pcs > 0 AND bag_pcs >= mani_pcs) OR (mani_pcs = 0 AND v_done > 0) THEN
        return_value := 2;
        RETURN;
    END IF;
    return_value := 0;
END
$$;
