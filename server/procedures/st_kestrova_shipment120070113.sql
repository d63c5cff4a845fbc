DROP FUNCTION IF EXISTS st_kestrova_shipment120070113;

-- The check of one waybill before the weighing shipping scan stores it
-- locally.  It writes nothing: the scan reaches the server later with the
-- scan upload, which caps a waybill's shipping scans at its pieces.
--
-- return_value (checks in this order):
--   2  no waybill of the number, and ismanifest asks to compare with it
--      (an empty number always)
--   4  isvalidshipment: the waybill was received at no station
--   3  isvalidshipment: received at another station, and no station has
--      shipped it to this one
--   1  this station's shipping scans hold all the waybill's pieces already
--      (a waybill without pieces: it has one shipping scan here)
--   5  center_stano given (the next station is the network centre) and the
--      waybill has no known delivery station the centre could route it to
--   else accepted: the waybill's pieces x 10 (0 when the server does not
--      know it); more than 214748364 pieces give 0
--
-- Outputs (clean; a caller reads these rather than unpacking the return):
--   mani_pcs    the waybill's pieces (0 unknown)
--   actual      its actual weight, numeric(9,2) (0 unknown)
--   cnaddr      the consignee address
--   visible     the waybill's freight is settled (charge_ok)
--   cc_charge   the collect amount as text ("0" unless cc is CC or DP)
--   cod_charge  the cash-on-delivery amount as text ("0" when none)
--   cc_amount, cod_amount  the same two amounts as numeric(9,2)
-- They are filled whatever the return value is, from what the server holds.
--
-- Numbers and station codes compare trimmed and without regard to case;
-- mani_id, manino, loc_name, ctrname, prevstano, prevstation, stat_name_df,
-- c2, stat_name, operator, pcs, the times, isshipment and isarrive are part
-- of the call but decide nothing.
CREATE FUNCTION st_kestrova_shipment120070113(
    OUT return_value integer,
    IN  jobno varchar,
    IN  mani_id varchar,
    IN  manino varchar,
    IN  loc_code varchar,
    IN  loc_name varchar,
    IN  ctrno varchar,
    IN  ctrname varchar,
    IN  prevstano varchar,
    IN  prevstation varchar,
    IN  stat_name_df varchar,
    IN  c2 varchar,
    IN  stat_name varchar,
    IN  operator varchar,
    IN  pcs integer,
    IN  stat_date timestamp,
    IN  stat_time varchar,
    IN  "date" timestamp,
    IN  isvalidshipment boolean,
    IN  isshipment boolean,
    IN  isarrive boolean,
    IN  ismanifest boolean,
    IN  center_stano varchar,
    INOUT cnaddr varchar,
    INOUT visible boolean,
    INOUT cc_charge varchar,
    INOUT cod_charge varchar,
    INOUT actual numeric,
    OUT mani_pcs integer,
    OUT cc_amount numeric,
    OUT cod_amount numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno  varchar := upper(btrim(coalesce(st_kestrova_shipment120070113.jobno, '')));
    v_loc    varchar := upper(btrim(coalesce(st_kestrova_shipment120070113.loc_code, '')));
    v_center varchar := upper(btrim(coalesce(st_kestrova_shipment120070113.center_stano, '')));
    m        record;
    v_found  boolean := false;
    v_done   bigint;
    v_pieces bigint;
    v_route  varchar;
BEGIN
    SELECT x.pcs, x.actual, x.cnaddr, x.cc, x.cc_charge, x.cod_charge, x.charge_ok,
           coalesce(nullif(btrim(x.tran_code), ''), nullif(btrim(x.deli_code), '')) AS route
      INTO m
      FROM manifest x WHERE upper(x.jobno) = v_jobno AND v_jobno <> '';
    v_found := FOUND;

    mani_pcs := CASE WHEN v_found THEN greatest(coalesce(m.pcs, 0), 0) ELSE 0 END;
    actual := CASE WHEN v_found THEN coalesce(m.actual, 0) ELSE 0 END::numeric(9,2);
    cnaddr := CASE WHEN v_found THEN coalesce(m.cnaddr, '') ELSE '' END;
    visible := v_found AND coalesce(m.charge_ok, false);
    cc_amount := CASE WHEN v_found AND upper(btrim(coalesce(m.cc, ''))) IN ('CC', 'DP')
                      THEN coalesce(m.cc_charge, 0) ELSE 0 END::numeric(9,2);
    cod_amount := CASE WHEN v_found THEN coalesce(m.cod_charge, 0) ELSE 0 END::numeric(9,2);
    cc_charge := cc_amount::text;
    cod_charge := cod_amount::text;
    IF cc_amount = 0 THEN cc_charge := '0'; END IF;
    IF cod_amount = 0 THEN cod_charge := '0'; END IF;

    IF v_jobno = '' OR (coalesce(ismanifest, false) AND NOT v_found) THEN
        return_value := 2;
        RETURN;
    END IF;

    IF coalesce(isvalidshipment, false)
       AND NOT EXISTS (SELECT 1 FROM pod p
                        WHERE upper(p.jobno) = v_jobno AND p.stat_code IN ('PU', 'AF')
                          AND upper(p.loc_code) = v_loc) THEN
        IF NOT EXISTS (SELECT 1 FROM pod p WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'PU') THEN
            return_value := 4;
            RETURN;
        END IF;
        IF NOT EXISTS (SELECT 1 FROM pod p
                        WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'DF'
                          AND upper(p.ctrno) = v_loc) THEN
            return_value := 3;
            RETURN;
        END IF;
    END IF;

    SELECT count(*), coalesce(sum(coalesce(p.pcs, 0)), 0) INTO v_done, v_pieces
      FROM pod p
     WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'DF' AND upper(p.loc_code) = v_loc;
    IF (mani_pcs > 0 AND v_pieces >= mani_pcs) OR (mani_pcs = 0 AND v_done > 0) THEN
        return_value := 1;
        RETURN;
    END IF;

    IF v_center <> '' THEN
        v_route := CASE WHEN v_found THEN m.route END;
        IF v_route IS NULL OR NOT EXISTS (SELECT 1 FROM stat s WHERE upper(s.stano) = upper(v_route)) THEN
            return_value := 5;
            RETURN;
        END IF;
    END IF;

    return_value := CASE WHEN mani_pcs <= 214748364 THEN mani_pcs * 10 ELSE 0 END;
END
$$;
