-- A customer belongs to a station that exists: a customer whose loc_code
-- names no station is seen by no station's clerks (their lists and
-- downloads select by loc_code) and is lost to all of them.
--
-- New customers come through st_kestrova_insertcust20070706, which refuses
-- an unknown station itself.  A change of a customer's station comes
-- through the customer list's row writes; this trigger refuses one that
-- names no station (SQLSTATE 23503).  Rows stored before keep whatever they
-- hold until their station is changed: nothing here rewrites them.
--
-- The station is locked (KEY SHARE) for the rest of the writing
-- transaction, so a station deleted at the same moment either waits and
-- then finds the customer, or was gone first and the change is refused.

CREATE FUNCTION kestrova_cust_station_check() RETURNS trigger
-- Runs as its owner: the lock needs more than the station's SELECT right.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF upper(btrim(coalesce(NEW.loc_code, ''))) = upper(btrim(coalesce(OLD.loc_code, ''))) THEN
        RETURN NEW;
    END IF;
    PERFORM 1 FROM stat t
      WHERE upper(t.stano) = upper(btrim(coalesce(NEW.loc_code, '')))
        FOR KEY SHARE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no station "%"', NEW.loc_code
            USING ERRCODE = '23503', TABLE = TG_TABLE_NAME, COLUMN = 'loc_code';
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER cust_station_check BEFORE UPDATE OF loc_code ON cust
    FOR EACH ROW EXECUTE FUNCTION kestrova_cust_station_check();
CREATE TRIGGER cust_temp_station_check BEFORE UPDATE OF loc_code ON cust_temp
    FOR EACH ROW EXECUTE FUNCTION kestrova_cust_station_check();
