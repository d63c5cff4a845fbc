DROP FUNCTION IF EXISTS st_kestrova_bargain_quote20061006;

-- Contract price of one shipment (the contract enquiry, and the contract
-- step of st_kestrova_quote_quote20070514, whose file describes the whole
-- pricing rule).
--
-- 1. The contract: one that is effective (isavail) and audited for the
--    customer, in force on datem (date_start not after it; date_end empty,
--    the zero date-time, or not before its day).  The number given in
--    bargain_no wins when it is such a contract; otherwise the latest start.
-- 2. The route: for a contract of kind "AA" the route coded like hub, for
--    "BB" the one coded like the origin custno; when none, the route "OTH".
-- 3. The zone: the area of the route's scheme that holds the destination.
-- 4. The price rows of the route for the payment side (cc "CC", "DP" or
--    "到付": "CC"; anything else "PP") and the product ("DOX"/"SPX"):
--    method B: the band line of the zone (kestrova_band_charge);
--    methods A, C, D: the zone's column (zone coded "01區".."20區"): the
--    "MIN" row of the smallest weight not below the shipment's gives the
--    price; above every "MIN" row the "MAX" row of the largest weight not
--    above it gives a unit price per kg (whole kg, rounded up).  A charges
--    that price (a unit price times the kg), C the price per waybill, D the
--    price per piece (at least one piece).
--
-- return_value: 1 no contract in force, 2 no route or the route's scheme
-- has no areas, 3 the destination is in no area of the scheme or the area
-- has no price; otherwise 0 with bargain_no, charge (cents) and cur (the
-- route's currency).  On a code charge and cur are returned as they came;
-- bargain_no too on code 1, and on codes 2 and 3 it names the contract in
-- force that could not price the shipment (the price request tells the user
-- so).
CREATE FUNCTION st_kestrova_bargain_quote20061006(
    OUT   return_value integer,
    IN    clno varchar,
    IN    custno varchar,
    IN    hub varchar,
    IN    dest varchar,
    IN    product varchar,
    IN    cc varchar,
    IN    weig numeric,
    IN    pcs integer,
    INOUT bargain_no varchar,
    INOUT charge numeric,
    INOUT cur varchar,
    IN    datem timestamp)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_clno    varchar := upper(btrim(coalesce(st_kestrova_bargain_quote20061006.clno, '')));
    v_wanted  varchar := upper(btrim(coalesce(st_kestrova_bargain_quote20061006.bargain_no, '')));
    v_when    timestamp := coalesce(st_kestrova_bargain_quote20061006.datem, localtimestamp(0));
    v_weig    numeric := greatest(coalesce(st_kestrova_bargain_quote20061006.weig, 0), 0);
    v_side    varchar;
    v_type    varchar := upper(btrim(coalesce(st_kestrova_bargain_quote20061006.product, '')));
    v_bargain record;
    v_route   record;
    v_area    varchar;
    v_column  integer;
    v_row     record;
    v_price   numeric;
BEGIN
    return_value := 0;
    v_side := CASE WHEN upper(btrim(coalesce(st_kestrova_bargain_quote20061006.cc, ''))) IN ('CC', 'DP', '到付')
                   THEN 'CC' ELSE 'PP' END;

    SELECT b.bargain_no, b.bargain_type INTO v_bargain
      FROM bargain b
      JOIN bargain_audit a ON a.bargain_no = b.bargain_no
     WHERE upper(a.clno) = v_clno
       AND b.isavail
       AND coalesce(a.date_start, b.date_start, '1899-12-30') <= v_when
       AND (b.date_end IS NULL OR b.date_end <= '1900-01-01' OR b.date_end::date >= v_when::date)
     ORDER BY (upper(b.bargain_no) = v_wanted) DESC, coalesce(a.date_start, b.date_start) DESC NULLS LAST,
              b.bargain_no
     LIMIT 1;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;
    bargain_no := v_bargain.bargain_no;

    SELECT c.bargain_childno, c.hub_area, c.bargain_type, c.bargain_cur INTO v_route
      FROM bargain_child c
     WHERE c.bargain_no = v_bargain.bargain_no
       AND upper(c.bargain_childno) IN (
               upper(btrim(coalesce(CASE WHEN v_bargain.bargain_type = 'BB'
                                         THEN st_kestrova_bargain_quote20061006.custno
                                         ELSE st_kestrova_bargain_quote20061006.hub END, ''))),
               'OTH')
     ORDER BY (upper(c.bargain_childno) = 'OTH')
     LIMIT 1;
    IF NOT FOUND OR NOT EXISTS (SELECT 1 FROM hub_area h WHERE upper(h.hub) = upper(v_route.hub_area)) THEN
        return_value := 2;
        RETURN;
    END IF;

    SELECT d.area INTO v_area
      FROM area_dest d
     WHERE upper(d.hub) = upper(v_route.hub_area)
       AND upper(d.ename) = upper(btrim(coalesce(st_kestrova_bargain_quote20061006.dest, '')));
    IF NOT FOUND THEN
        return_value := 3;
        RETURN;
    END IF;

    IF v_route.bargain_type = 'B' THEN
        SELECT kestrova_band_charge(v_weig, r.igram, r.iunit, r.ngram, r.nunit, r.isseal, r.sealquote) AS amount
          INTO v_row
          FROM bargain_detail r
         WHERE r.bargain_no = v_bargain.bargain_no
           AND r.bargain_childno = v_route.bargain_childno
           AND r.pptype = v_side
           AND r.type = v_type
           AND upper(r.dest) = upper(v_area)
         ORDER BY CASE WHEN v_weig > r.wt_break1 AND v_weig <= r.wt_break2 THEN 0
                       WHEN v_weig <= r.wt_break1 THEN 1 ELSE 2 END,
                  CASE WHEN v_weig <= r.wt_break1 THEN r.wt_break1 END,
                  r.wt_break2 DESC, r.id
         LIMIT 1;
        IF NOT FOUND THEN
            return_value := 3;
            RETURN;
        END IF;
        v_price := v_row.amount;
    ELSE
        IF v_area !~ '^[0-9]{2}區$' OR substr(v_area, 1, 2)::integer NOT BETWEEN 1 AND 20 THEN
            return_value := 3;
            RETURN;
        END IF;
        v_column := substr(v_area, 1, 2)::integer;
        SELECT r.class, (to_jsonb(r) ->> ('direct_area' || v_column))::numeric AS price INTO v_row
          FROM bargain_detail r
         WHERE r.bargain_no = v_bargain.bargain_no
           AND r.bargain_childno = v_route.bargain_childno
           AND r.pptype = v_side
           AND r.type = v_type
           AND ((r.class = 'MIN' AND r.direct_weig >= v_weig) OR (r.class = 'MAX' AND r.direct_weig <= v_weig))
         ORDER BY (r.class = 'MIN') DESC,
                  CASE WHEN r.class = 'MIN' THEN r.direct_weig END,
                  r.direct_weig DESC, r.id
         LIMIT 1;
        IF NOT FOUND THEN
            return_value := 3;
            RETURN;
        END IF;
        v_price := CASE
            WHEN v_route.bargain_type = 'A' AND v_row.class = 'MAX' THEN v_row.price * ceil(v_weig)
            WHEN v_route.bargain_type = 'D' THEN v_row.price * greatest(coalesce(st_kestrova_bargain_quote20061006.pcs, 0), 1)
            ELSE v_row.price END;
    END IF;

    charge := round(v_price, 2);
    cur := coalesce(v_route.bargain_cur, '');
END
$$;
