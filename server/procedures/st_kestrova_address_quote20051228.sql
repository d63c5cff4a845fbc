DROP FUNCTION IF EXISTS st_kestrova_address_quote20051228;

-- The freight into the centre (入中心運費) of one parcel received on the
-- scale: the network's pricing rule of st_kestrova_quote_quote20070514 for
-- the hand-over party (an agent customer, or the receiving agent station's
-- own customer row), with the price type of the common parameter
-- QUOTE_CLNO_PP (1 when it is not set), one piece, prepaid, priced today.
-- A waybill already on the server is priced with what it holds (sending
-- station, pieces, payment kind, date).
--
-- return_value: 0 charge holds the freight; 1 the party has no price (no
-- quote file and no contract in force that prices it); 2 the destination
-- is in no area of its prices.  With 1 and 2 the charge comes back as sent.
CREATE FUNCTION st_kestrova_address_quote20051228(
    OUT   return_value integer,
    IN    jobno varchar,
    IN    weig numeric,
    IN    dest varchar,
    IN    product varchar,
    IN    clno varchar,
    IN    hub varchar,
    INOUT charge numeric)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno  varchar := upper(btrim(coalesce(st_kestrova_address_quote20051228.jobno, '')));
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
         WHERE upper(m.jobno) = v_jobno;
        IF NOT FOUND THEN
            v_custno := ''; v_pcs := 1; v_cc := 'PP'; v_datem := localtimestamp(0);
        END IF;
    END IF;

    SELECT * INTO v_price
      FROM st_kestrova_quote_quote20070514(1, v_type, btrim(coalesce(st_kestrova_address_quote20051228.clno, '')),
                                           v_custno,
                                           btrim(coalesce(st_kestrova_address_quote20051228.dest, '')),
                                           st_kestrova_address_quote20051228.weig,
                                           btrim(coalesce(st_kestrova_address_quote20051228.hub, '')), v_pcs,
                                           btrim(coalesce(st_kestrova_address_quote20051228.product, '')),
                                           v_datem, '', v_cc, '', '', 0);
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
