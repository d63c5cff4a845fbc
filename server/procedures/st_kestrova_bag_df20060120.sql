DROP FUNCTION IF EXISTS st_kestrova_bag_df20060120;

-- The check of one bag before the whole-bag shipping scan stores it
-- locally.  It writes nothing: the bag reaches the server later as a "BD"
-- scan with the scan upload, which writes its bagtobag record (and refuses
-- a bag a second workstation shipped first).
--
-- return_value (checks in this order):
--   1  the bag has left this station already (its bagtobag "DF" record)
--   2  isbag: no waybill was bagged into it ("BI" scans); an empty bag
--      number always
--   0  accepted
--
-- Outputs (clean): waybills, the number of waybills bagged into the bag;
-- pieces, their bagged pieces.  Filled whatever the return value is.
--
-- Bag numbers and station codes compare trimmed and without regard to case;
-- ctrno, stat_code and isbagout are part of the call but decide nothing.
CREATE FUNCTION st_kestrova_bag_df20060120(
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
    v_bag varchar := upper(btrim(coalesce(st_kestrova_bag_df20060120.bagno, '')));
    v_loc varchar := upper(btrim(coalesce(st_kestrova_bag_df20060120.loc_code, '')));
BEGIN
    SELECT count(DISTINCT upper(p.jobno)), coalesce(sum(coalesce(p.pcs, 0)), 0)
      INTO waybills, pieces
      FROM pod p
     WHERE upper(p.bagno) = v_bag AND v_bag <> '' AND p.stat_code = 'BI' AND coalesce(p.jobno, '') <> '';

    IF EXISTS (SELECT 1 FROM bagtobag b
                WHERE upper(b.bagno) = v_bag AND b.stat_code = 'DF' AND upper(b.loc_code) = v_loc) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF v_bag = '' OR (coalesce(isbag, false) AND waybills = 0) THEN
        return_value := 2;
        RETURN;
    END IF;
    return_value := 0;
END
$$;
