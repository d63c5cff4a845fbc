DROP FUNCTION IF EXISTS st_kestrova_arrive20051027;

-- The check of one waybill before the arrival scan stores it locally.  It
-- writes nothing: the scan reaches the server later with the scan upload,
-- which caps a waybill's arrival scans at its pieces.
--
-- return_value (checks in this order):
--   99999999  isdf: no shipping scan ("DF") of the waybill to this station
--             (from the station ctrno when it is given)
--   99999998  ismani: no waybill of the number (an empty number always)
--   99999997  this station's arrival scans hold all the waybill's pieces
--             already (a waybill without pieces: it has one arrival here)
--   else      accepted: weight x 100000 + pieces, the packing the arrival
--             dialog decodes, when that is exact: pieces below 1000 and the
--             packed value an integer below 99999997.  Otherwise 0, and the
--             outputs carry the values (a heavy waybill, or one of 1000
--             pieces or more, would come out polluted or as a refusal).
--
-- Outputs (clean; a caller reads these rather than unpacking the return):
--   pieces      the waybill's pieces (0 unknown)
--   weight      its weight, numeric(9,2): the chargeable weight, else the
--               actual weight (0 unknown)
--   visible     the waybill's freight is settled (charge_ok)
--   cc_charge   the collect amount as text ("0" unless cc is CC or DP)
--   cod_charge  the cash-on-delivery amount as text ("0" when none)
--   cc_amount, cod_amount  the same two amounts as numeric(9,2)
-- They are filled whatever the return value is.
--
-- Numbers and station codes compare trimmed and without regard to case;
-- scale_weig, isaf and isvalid are part of the call but decide nothing.
CREATE FUNCTION st_kestrova_arrive20051027(
    OUT return_value integer,
    IN  jobno varchar,
    IN  scale_weig numeric,
    IN  loc_code varchar,
    IN  ctrno varchar,
    IN  isdf integer,
    IN  ismani integer,
    IN  isaf integer,
    IN  isvalid integer,
    INOUT visible boolean,
    INOUT cc_charge varchar,
    INOUT cod_charge varchar,
    OUT pieces integer,
    OUT weight numeric,
    OUT cc_amount numeric,
    OUT cod_amount numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno  varchar := upper(btrim(coalesce(st_kestrova_arrive20051027.jobno, '')));
    v_loc    varchar := upper(btrim(coalesce(st_kestrova_arrive20051027.loc_code, '')));
    v_prev   varchar := upper(btrim(coalesce(st_kestrova_arrive20051027.ctrno, '')));
    m        record;
    v_found  boolean;
    v_done   bigint;
    v_pieces bigint;
    v_packed numeric;
BEGIN
    SELECT x.pcs, coalesce(nullif(x.weig, 0), x.actual) AS weig, x.cc, x.cc_charge, x.cod_charge, x.charge_ok
      INTO m
      FROM manifest x WHERE upper(x.jobno) = v_jobno AND v_jobno <> '';
    v_found := FOUND;

    pieces := CASE WHEN v_found THEN greatest(coalesce(m.pcs, 0), 0) ELSE 0 END;
    weight := CASE WHEN v_found THEN greatest(coalesce(m.weig, 0), 0) ELSE 0 END::numeric(9,2);
    visible := v_found AND coalesce(m.charge_ok, false);
    cc_amount := CASE WHEN v_found AND upper(btrim(coalesce(m.cc, ''))) IN ('CC', 'DP')
                      THEN coalesce(m.cc_charge, 0) ELSE 0 END::numeric(9,2);
    cod_amount := CASE WHEN v_found THEN coalesce(m.cod_charge, 0) ELSE 0 END::numeric(9,2);
    cc_charge := CASE WHEN cc_amount = 0 THEN '0' ELSE cc_amount::text END;
    cod_charge := CASE WHEN cod_amount = 0 THEN '0' ELSE cod_amount::text END;

    IF coalesce(isdf, 0) <> 0
       AND NOT EXISTS (SELECT 1 FROM pod p
                        WHERE upper(p.jobno) = v_jobno AND v_jobno <> '' AND p.stat_code = 'DF'
                          AND upper(p.ctrno) = v_loc
                          AND (v_prev = '' OR upper(p.loc_code) = v_prev)) THEN
        return_value := 99999999;
        RETURN;
    END IF;
    IF v_jobno = '' OR (coalesce(ismani, 0) <> 0 AND NOT v_found) THEN
        return_value := 99999998;
        RETURN;
    END IF;

    SELECT count(*), coalesce(sum(coalesce(p.pcs, 0)), 0) INTO v_done, v_pieces
      FROM pod p
     WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'AF' AND upper(p.loc_code) = v_loc;
    IF (pieces > 0 AND v_pieces >= pieces) OR (pieces = 0 AND v_done > 0) THEN
        return_value := 99999997;
        RETURN;
    END IF;

    v_packed := weight * 100000 + pieces;
    return_value := CASE WHEN pieces < 1000 AND v_packed < 99999997 THEN v_packed::integer ELSE 0 END;
END
$$;
