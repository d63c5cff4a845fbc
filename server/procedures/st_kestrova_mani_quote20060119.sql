DROP FUNCTION IF EXISTS st_kestrova_mani_quote20060119;
-- The freight of one waybill for the domestic check: the network's pricing
-- rule of st_kestrova_quote_quote20070514, asked for a customer kind 1 with
-- the price type of the common parameter QUOTE_CLNO_PP (1 when it is not
-- set).  A waybill number, when given and known, adds what the waybill holds
-- (sending station, pieces, payment kind, waybill date); otherwise one piece,
-- prepaid, priced today.
--
-- return_value: 0 charge holds the freight; 1 the customer has no price
-- (no quote file and no contract in force that prices it); 2 the
-- destination is in no area of the customer's prices.  With 1 and 2 the
-- charge comes back as it was sent.
CREATE FUNCTION st_kestrova_mani_quote20060119(
    OUT   return_value integer,
    IN    weig numeric,
    IN    hub varchar,
    IN    dest varchar,
    IN    product varchar,
    IN    clno varchar,
    IN    jobno varchar,
    INOUT charge numeric)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno  varchar := btrim(coalesce(st_kestrova_mani_quote20060119.jobno, ''));
    v_type   integer := 1;
    v_param  varchar;
    v_custno varchar := '';
    v_pcs    integer := 1;
    v_cc     varchar := 'PP';
    v_datem  timestamp := localtimestamp(0);
    v_price  record;
BEGIN
    SELECT btrim(c.param) INTO v_param
      FROM common c
     WHERE upper(c.typeno) = 'QUOTE_CLNO_PP'
     ORDER BY c.valid_typeno = '1OTHER' DESC, c.id
     LIMIT 1;
    IF v_param ~ '^[0-9]{1,9}$' THEN
        v_type := v_param::integer;
    END IF;

    IF v_jobno <> '' THEN
        SELECT coalesce(m.custno, ''), greatest(coalesce(m.pcs, 1), 1),
               coalesce(nullif(btrim(m.cc), ''), 'PP'), coalesce(m.datem, localtimestamp(0))
          INTO v_custno, v_pcs, v_cc, v_datem
          FROM manifest m
         WHERE upper(m.jobno) = upper(v_jobno);
        IF NOT FOUND THEN
            v_custno := ''; v_pcs := 1; v_cc := 'PP'; v_datem := localtimestamp(0);
        END IF;
    END IF;

    SELECT * INTO v_price
      FROM st_kestrova_quote_quote20070514(1, v_type, st_kestrova_mani_quote20060119.clno, v_custno,
                                           st_kestrova_mani_quote20060119.dest,
                                           st_kestrova_mani_quote20060119.weig,
                                           st_kestrova_mani_quote20060119.hub, v_pcs,
                                           st_kestrova_mani_quote20060119.product, v_datem, '', v_cc, '', '', 0);
    CASE v_price.return_value
        WHEN 0 THEN
            charge := v_price.charge;
            return_value := 0;
        WHEN 2, 13 THEN
            return_value := 2;
        ELSE
            return_value := 1;
    END CASE;
END
$$;
