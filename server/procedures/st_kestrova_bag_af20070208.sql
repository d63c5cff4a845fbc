DROP FUNCTION IF EXISTS st_kestrova_bag_af20070208;

-- The check of one bag before the whole-bag arrival scan stores it
-- locally.  It writes nothing: the bag reaches the server later as a "BA"
-- scan with the scan upload, which writes its bagtobag record (and refuses
-- a bag a second workstation received first).
--
-- return_value (checks in this order):
--   2  the bag has arrived at this station already (its bagtobag "AF"
--      record)
--   1  isbagout: the previous station ctrno has not shipped the bag (no
--      bagtobag "DF" record of it there); an empty bag number always
--   0  accepted
--
-- Outputs (clean): waybills, the number of waybills bagged into the bag;
-- pieces, their bagged pieces.  Filled whatever the return value is.
--
-- Bag numbers and station codes compare trimmed and without regard to case;
-- stat_code and isbag are part of the call but decide nothing.
CREATE FUNCTION st_kestrova_bag_af20070208(
    OUT return_value integer,
    IN  bagno varchar,
    IN  loc_code varchar,
    IN  ctrno varchar,
    IN  stat_code varchar,
    IN  isbag boolean,
    IN  isbagout boolean,
    OUT waybills integer,
    OUT pieces integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_bag  varchar := upper(btrim(coalesce(st_kestrova_bag_af20070208.bagno, '')));
    v_loc  varchar := upper(btrim(coalesce(st_kestrova_bag_af20070208.loc_code, '')));
    v_prev varchar := upper(btrim(coalesce(st_kestrova_bag_af20070208.ctrno, '')));
BEGIN
    SELECT count(DISTINCT upper(p.jobno)), coalesce(sum(coalesce(p.pcs, 0)), 0)
      INTO waybills, pieces
      FROM pod p
     WHERE upper(p.bagno) = v_bag AND v_bag <> '' AND p.stat_code = 'BI' AND coalesce(p.jobno, '') <> '';

    IF EXISTS (SELECT 1 FROM bagtobag b
                WHERE upper(b.bagno) = v_bag AND b.stat_code = 'AF' AND upper(b.loc_code) = v_loc) THEN
        return_value := 2;
        RETURN;
    END IF;
    IF v_bag = '' OR (coalesce(isbagout, false)
                      AND NOT EXISTS (SELECT 1 FROM bagtobag b
                                       WHERE upper(b.bagno) = v_bag AND b.stat_code = 'DF'
                                         AND upper(b.loc_code) = v_prev)) THEN
        return_value := 1;
        RETURN;
    END IF;
    return_value := 0;
END
$$;
