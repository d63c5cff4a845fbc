DROP FUNCTION IF EXISTS st_kestrova_cost20060321;

-- The transit cost of one waybill from its sending station's cost file
-- (areacode, the rows whose loc_code is that station): the waybill's sending
-- station (custno, or the station that holds it when custno is empty), the
-- destination's pricing zone (dest.zone of the destination code, or zone
-- when the caller names one), the product and the route.  Of the station's
-- rows for the zone and the product (or any type) whose band covers the
-- actual weight, a row whose hub names the route wins, then one for any
-- (hub empty), then the others by their hub (the file's hub is the
-- delivering agent, which a route need not name); a row of the product wins
-- over one for any type.  The cost is the row's first price for its first weight
-- and its next price for each started next weight above it, plus its
-- surcharge.  Reads only; discnt is not used.
--
-- return_value:
--   0  charge holds the cost (0 when no band of the zone covers the weight)
--   1  the sending station has no cost file (or the waybill does not exist)
--   2  the destination has no pricing zone, or the station's file has no row
--      for that zone
CREATE FUNCTION st_kestrova_cost20060321(
    OUT   return_value integer,
    IN    dest varchar,
    IN    hub varchar,
    IN    product varchar,
    IN    jobno varchar,
    IN    actual numeric,
    IN    zone varchar,
    INOUT charge numeric,
    IN    discnt integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno   varchar := btrim(coalesce(st_kestrova_cost20060321.jobno, ''));
    v_dest    varchar := btrim(coalesce(st_kestrova_cost20060321.dest, ''));
    v_hub     varchar := btrim(coalesce(st_kestrova_cost20060321.hub, ''));
    v_product varchar := btrim(coalesce(st_kestrova_cost20060321.product, ''));
    v_zone    varchar := btrim(coalesce(st_kestrova_cost20060321.zone, ''));
    v_actual  numeric := coalesce(st_kestrova_cost20060321.actual, 0);
    v_station varchar;
    v_line    areacode%ROWTYPE;
BEGIN
    charge := 0;
    SELECT coalesce(nullif(btrim(m.custno), ''), btrim(m.loc_code)) INTO v_station
      FROM manifest m WHERE upper(m.jobno) = upper(v_jobno);
    IF coalesce(v_station, '') = ''
       OR NOT EXISTS (SELECT 1 FROM areacode a WHERE upper(a.loc_code) = upper(v_station)) THEN
        return_value := 1;
        RETURN;
    END IF;

    IF v_zone = '' THEN
        SELECT btrim(coalesce(d.zone, '')) INTO v_zone FROM dest d WHERE upper(d.ename) = upper(v_dest);
    END IF;
    IF coalesce(v_zone, '') = ''
       OR NOT EXISTS (SELECT 1 FROM areacode a
                       WHERE upper(a.loc_code) = upper(v_station)
                         AND upper(btrim(a.dest)) = upper(v_zone)) THEN
        return_value := 2;
        RETURN;
    END IF;

    SELECT a.* INTO v_line
      FROM areacode a
     WHERE upper(a.loc_code) = upper(v_station)
       AND upper(btrim(a.dest)) = upper(v_zone)
       AND (btrim(a."type") = '' OR upper(btrim(a."type")) = upper(v_product))
       AND v_actual > a.wt_break1 AND v_actual <= a.wt_break2
     ORDER BY (upper(btrim(a.hub)) = upper(v_hub) AND v_hub <> '') DESC, (btrim(a.hub) = '') DESC,
              (btrim(a."type") <> '') DESC, upper(btrim(a.hub)), a.wt_break1
     LIMIT 1;
    IF FOUND THEN
        charge := kestrova_band_charge(v_actual, v_line.igram1, v_line.iunit1, v_line.ngram1, v_line.nunit1,
                                       false, 0) + v_line.surcharge;
    END IF;
    return_value := 0;
END
$$;
