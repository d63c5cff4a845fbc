DROP FUNCTION IF EXISTS st_kestrova_quote_quote20070514;

-- Price request: the charge of one shipment for a customer.
--
-- The pricing rule of the network
-- -------------------------------
-- Inputs that price: the customer (clno), the kind of customer (clno_type),
-- the price type (type, the common parameter QUOTE_CLNO_PP), the origin
-- station (custno), the route (hub), the destination (dest), the product
-- ("DOX"/"SPX"), the chargeable weight in kg (weig), the pieces (pcs), the
-- payment kind (cc) and the waybill date (datem).  loc_code does not
-- change the price.
--
-- Price type decides which price lists apply:
--   0      the customer's quote file only;
--   2      the customer's contract only;
--   other  (1, the usual setting) the contract when it prices the shipment,
--          otherwise the quote file.
--
-- Contract: as st_kestrova_bargain_quote20061006 computes it (contract in
-- force on the waybill date, route by hub or origin with "OTH" as the
-- fallback, zone of the destination in the route's scheme, price rows of
-- the payment side and product); bargain_no in names the contract to
-- prefer.  The answer carries the contract number and the route's currency.
--
-- Quote file: the customer's file is cust.discnt (cust.discnt_out for
-- customer kind 2, deliveries).  File method "B" charges its price per
-- waybill, "C" its price per piece (at least one).  Method "A" finds the
-- zone of the destination among the areas of the file's scheme
-- (quoteno.quote_area, area_dest) and takes one line of the file for that
-- zone whose type is the product, "ALL" or empty, whose hub is the route
-- or empty and whose clno is the customer or empty:
--   - the weight band: a line covers weights above wt_break1 up to and
--     including wt_break2; a weight below every band takes the lowest
--     band, a weight above every band the highest (its next-weight steps
--     go on);
--   - among lines of the same band standing, the most specific one (own
--     customer, then exact product, then exact route, then empty class).
--   The charge is the first price for the weight up to igram plus nunit for
--   every started ngram above it, capped at sealquote when isseal
--   (kestrova_band_charge).  The currency is the one of the station that
--   keeps the file (stat.cur1, else its network's company.cur).
-- Charges are rounded to cents; bargain_no is empty for a quote-file price.
--
-- return_value: 1 the customer has no quote file (unknown customer, no file
-- number, or a number without a file); 2 the destination is in no area of
-- the file's scheme or the area has no line; 11 no contract in force (price
-- type 2); 13 the contract has no route, zone or price for the shipment
-- (price type 2); otherwise 0 with charge, cur and bargain_no set.  With a
-- code charge and cur come back as they were sent, and so does bargain_no
-- except on code 1: there it names the contract in force that was tried
-- and could not price the shipment, or is empty when no contract was tried,
-- so that the client can tell a contract customer that neither his
-- contract nor a quote file prices it.
CREATE FUNCTION st_kestrova_quote_quote20070514(
    OUT   return_value integer,
    IN    clno_type integer,
    IN    "type" integer,
    IN    clno varchar,
    IN    custno varchar,
    IN    dest varchar,
    IN    weig numeric,
    IN    hub varchar,
    IN    pcs integer,
    IN    product varchar,
    IN    datem timestamp,
    IN    loc_code varchar,
    IN    cc varchar,
    INOUT cur varchar,
    INOUT bargain_no varchar,
    INOUT charge numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_clno     varchar := upper(btrim(coalesce(st_kestrova_quote_quote20070514.clno, '')));
    v_hub      varchar := upper(btrim(coalesce(st_kestrova_quote_quote20070514.hub, '')));
    v_product  varchar := upper(btrim(coalesce(st_kestrova_quote_quote20070514.product, '')));
    v_weig     numeric := greatest(coalesce(st_kestrova_quote_quote20070514.weig, 0), 0);
    v_pcs      integer := greatest(coalesce(st_kestrova_quote_quote20070514.pcs, 0), 1);
    v_type     integer := coalesce(st_kestrova_quote_quote20070514."type", 1);
    v_contract record;
    v_file     record;
    v_amount   numeric;
    v_tried    varchar := '';
BEGIN
    return_value := 0;

    -- What the quote file gives, and whether any contract names the
    -- customer, in one query: the customer's file (its number looked up as an
    -- integer, so the key's index serves) with its station's currency, and
    -- for a file by weight the charge of its line for the destination's
    -- zone in the file's scheme (NULL when the destination is in no zone of
    -- the scheme or the zone has no line).
    SELECT EXISTS (SELECT 1 FROM bargain_audit a WHERE upper(a.clno) = v_clno) AS contract_named,
           f.quoteno, f.quotetype, f.price, f.currency,
           CASE WHEN f.quotetype IN ('B', 'C') THEN NULL ELSE
               (SELECT kestrova_band_charge(v_weig, r.igram, r.iunit, r.ngram, r.nunit, r.isseal, r.sealquote)
                  FROM area_dest d
                  JOIN quote r ON r.quoteno = f.quoteno AND upper(r.dest) = upper(d.area)
                 WHERE upper(d.hub) = upper(f.quote_area)
                   AND upper(d.ename) = upper(btrim(coalesce(st_kestrova_quote_quote20070514.dest, '')))
                   AND upper(r.type) IN (v_product, 'ALL', '')
                   AND upper(r.hub) IN (v_hub, '')
                   AND upper(r.clno) IN (v_clno, '')
                 ORDER BY CASE WHEN v_weig > r.wt_break1 AND v_weig <= r.wt_break2 THEN 0
                               WHEN v_weig <= r.wt_break1 THEN 1 ELSE 2 END,
                          CASE WHEN v_weig <= r.wt_break1 THEN r.wt_break1 END,
                          CASE WHEN v_weig > r.wt_break2 THEN r.wt_break2 END DESC NULLS LAST,
                          (r.clno <> '') DESC, (upper(r.type) = v_product) DESC, (r.hub <> '') DESC,
                          (r.class = '') DESC, r.id
                 LIMIT 1)
           END AS line_charge
      INTO v_file
      FROM (SELECT 1) one
      LEFT JOIN LATERAL (
               SELECT q.quoteno, q.quotetype, q.price, q.quote_area, coalesce(s.cur1, co.cur, '') AS currency
                 FROM quoteno q
                 LEFT JOIN stat s ON upper(s.stano) = upper(q.loc_code)
                 LEFT JOIN company co ON co.network = s.balance
                WHERE q.quoteno = (SELECT (CASE WHEN st_kestrova_quote_quote20070514.clno_type = 2
                                                THEN c.discnt_out ELSE c.discnt END)::integer
                                     FROM cust c
                                    WHERE upper(c.clno) = v_clno)) f ON true;

    IF v_type <> 0 THEN
        -- A customer whom no contract names does not go through the
        -- contract's procedure, which would answer 1 (no contract in force).
        IF NOT v_file.contract_named THEN
            IF v_type = 2 THEN
                return_value := 11;
                RETURN;
            END IF;
        ELSE
            SELECT * INTO v_contract
              FROM st_kestrova_bargain_quote20061006(
                       st_kestrova_quote_quote20070514.clno, st_kestrova_quote_quote20070514.custno,
                       st_kestrova_quote_quote20070514.hub, st_kestrova_quote_quote20070514.dest,
                       st_kestrova_quote_quote20070514.product, st_kestrova_quote_quote20070514.cc,
                       v_weig, st_kestrova_quote_quote20070514.pcs, st_kestrova_quote_quote20070514.bargain_no,
                       0, '', st_kestrova_quote_quote20070514.datem);
            IF v_contract.return_value NOT IN (1, 2, 3) THEN
                bargain_no := v_contract.bargain_no;
                charge := v_contract.charge;
                cur := v_contract.cur;
                RETURN;
            END IF;
            IF v_type = 2 THEN
                return_value := CASE v_contract.return_value WHEN 1 THEN 11 ELSE 13 END;
                RETURN;
            END IF;
            IF v_contract.return_value <> 1 THEN
                v_tried := v_contract.bargain_no;
            END IF;
        END IF;
    END IF;

    IF v_file.quoteno IS NULL THEN
        return_value := 1;
        bargain_no := v_tried;
        RETURN;
    END IF;

    IF v_file.quotetype = 'B' THEN
        v_amount := v_file.price;
    ELSIF v_file.quotetype = 'C' THEN
        v_amount := v_file.price * v_pcs;
    ELSIF v_file.line_charge IS NULL THEN
        -- Every column of a line is NOT NULL, so a line always has a charge.
        return_value := 2;
        RETURN;
    ELSE
        v_amount := v_file.line_charge;
    END IF;

    bargain_no := '';
    charge := round(v_amount, 2);
    cur := v_file.currency;
END
$$;
