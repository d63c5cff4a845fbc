DROP FUNCTION IF EXISTS st_kestrova_shipment20070113;

-- The check of one waybill before the shipping scan stores it locally.  It
-- writes nothing: the scan reaches the server later with the scan upload.
--
-- return_value:
--   1  all pieces already shipped from this station (its "DF" scans add up
--      to the waybill's pieces; any one when the pieces are unknown)
--   2  no waybill of the number, when asked to compare with the details
--      (ismanifest), or no number at all
--   3  received at another station, and no station has shipped it here yet
--      (isvalidshipment)
--   4  received nowhere (isvalidshipment)
--   5  going to the network centre (center_stano given) and the waybill's
--      destination lies outside its delivery area (no zone)
--   else accepted: the waybill's pieces times 10 (0 when unknown)
--
-- The pieces come back clean in `pieces` as well, so nothing has to be
-- unpacked from the return value; cnaddr, the amounts (as text, "0" when
-- none) and `visible` (this station has shipped part of the waybill before,
-- so the fee is already counted) are filled on acceptance only.  Numbers
-- and codes compare trimmed and without regard to case; the remaining inputs
-- are part of the call but decide nothing.
CREATE FUNCTION st_kestrova_shipment20070113(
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
    INOUT pieces integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno   varchar := upper(btrim(coalesce(st_kestrova_shipment20070113.jobno, '')));
    v_loc     varchar := upper(btrim(coalesce(st_kestrova_shipment20070113.loc_code, '')));
    v_center  varchar := upper(btrim(coalesce(st_kestrova_shipment20070113.center_stano, '')));
    v_found   boolean;
    v_pcs     integer;
    v_dest    varchar;
    v_cnaddr  varchar;
    v_cc      numeric;
    v_cod     numeric;
    v_shipped bigint;
BEGIN
    cnaddr := '';
    visible := false;
    cc_charge := '0';
    cod_charge := '0';
    pieces := 0;
    IF v_jobno = '' THEN
        return_value := 2;
        RETURN;
    END IF;

    SELECT m.pcs, m.dest, m.cnaddr, m.cc_charge, m.cod_charge
      INTO v_pcs, v_dest, v_cnaddr, v_cc, v_cod
      FROM manifest m WHERE upper(m.jobno) = v_jobno;
    v_found := FOUND;
    IF coalesce(st_kestrova_shipment20070113.ismanifest, false) AND NOT v_found THEN
        return_value := 2;
        RETURN;
    END IF;

    SELECT coalesce(sum(coalesce(p.pcs, 0)), 0) INTO v_shipped
      FROM pod p
     WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'DF' AND upper(btrim(p.loc_code)) = v_loc;
    IF EXISTS (SELECT 1 FROM pod p
                WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'DF' AND upper(btrim(p.loc_code)) = v_loc)
       AND (coalesce(v_pcs, 0) <= 0 OR v_shipped >= v_pcs) THEN
        return_value := 1;
        RETURN;
    END IF;

    IF coalesce(st_kestrova_shipment20070113.isvalidshipment, false)
       AND NOT EXISTS (SELECT 1 FROM pod p
                        WHERE upper(p.jobno) = v_jobno AND p.stat_code IN ('PU', 'AF')
                          AND upper(btrim(p.loc_code)) = v_loc) THEN
        IF NOT EXISTS (SELECT 1 FROM pod p WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'PU') THEN
            return_value := 4;
            RETURN;
        END IF;
        IF NOT EXISTS (SELECT 1 FROM pod p
                        WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'DF'
                          AND upper(btrim(p.ctrno)) = v_loc) THEN
            return_value := 3;
            RETURN;
        END IF;
    END IF;

    IF v_center <> '' AND v_found
       AND NOT EXISTS (SELECT 1 FROM dest d
                        WHERE upper(d.ename) = upper(btrim(coalesce(v_dest, '')))
                          AND btrim(coalesce(d.zone, '')) <> '') THEN
        return_value := 5;
        RETURN;
    END IF;

    pieces := greatest(coalesce(v_pcs, 0), 0);
    cnaddr := coalesce(v_cnaddr, '');
    cc_charge := coalesce(v_cc, 0)::text;
    cod_charge := coalesce(v_cod, 0)::text;
    visible := v_shipped > 0;
    -- The packed form older clients read; pieces above what fits are only in
    -- `pieces`.
    return_value := CASE WHEN pieces <= 214748364 THEN pieces * 10 ELSE 0 END;
END
$$;
