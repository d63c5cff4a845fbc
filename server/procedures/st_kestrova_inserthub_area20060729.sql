DROP FUNCTION IF EXISTS st_kestrova_inserthub_area20060729;

-- The areas of a pricing-zone scheme (hub is the scheme's code):
-- addorupdate 1 (and 4) adds an area, 2 renames one, 3 deletes one with its
-- destinations, in one transaction.
--
-- sqlstr belongs to the call but is never read: no text a station sends
-- becomes SQL here; the lists are read by the client with bound SELECTs,
-- so operation 5 is refused.  loc_code is part of the call; the table
-- keeps no trace of it.
--
-- Codes and names compare without regard to case within the scheme; a new
-- area takes the scheme's code as the scheme stores it.  An area is added
-- only to a scheme that exists, whose row is held until the end so that a
-- delete of the scheme at the same moment waits and takes the area along.
-- Two workstations adding the same code or name at once: the second waits
-- on the unique index and is answered as if it had come later.
--
-- return_value: 0 done (a delete of an area that is gone included); 1 the
-- scheme has the area code; 2 another area of the scheme has the name.  An
-- add to a scheme that is gone, or a rename of an area that is gone,
-- raises no_data_found.
CREATE FUNCTION st_kestrova_inserthub_area20060729(
    OUT return_value integer,
    IN  operator varchar,
    IN  addorupdate integer,
    IN  hub varchar,
    IN  area varchar,
    IN  areaname varchar,
    IN  loc_code varchar,
    IN  sqlstr varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_op        integer := st_kestrova_inserthub_area20060729.addorupdate;
    v_hub       varchar := btrim(coalesce(st_kestrova_inserthub_area20060729.hub, ''));
    v_area      varchar := btrim(coalesce(st_kestrova_inserthub_area20060729.area, ''));
    v_name      varchar := btrim(coalesce(st_kestrova_inserthub_area20060729.areaname, ''));
    v_operator  varchar := btrim(coalesce(st_kestrova_inserthub_area20060729.operator, ''));
    v_old       hub_area%ROWTYPE;
    v_scheme    varchar;
    v_index     text;
BEGIN
    return_value := 0;
    IF v_op = 4 THEN
        v_op := 1;
    END IF;
    IF v_op IS NULL OR v_op NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation % (the lists are read by the client)', addorupdate USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N53 區域分區設定 call this.
    PERFORM kestrova_session_require_right('53');
    IF v_hub = '' OR v_area = '' THEN
        RAISE EXCEPTION 'an area needs its scheme and its code' USING ERRCODE = '22023';
    END IF;

    IF v_op IN (2, 3) THEN
        SELECT * INTO v_old FROM hub_area h
         WHERE upper(h.hub) = upper(v_hub) AND upper(h.area) = upper(v_area) FOR UPDATE;
        IF NOT FOUND THEN
            IF v_op = 3 THEN
                RETURN;
            END IF;
            RAISE EXCEPTION 'area "%" of scheme "%" is gone', v_area, v_hub USING ERRCODE = 'P0002';
        END IF;
    END IF;

    IF v_op = 3 THEN
        DELETE FROM area_dest a WHERE upper(a.hub) = upper(v_old.hub) AND upper(a.area) = upper(v_old.area);
        DELETE FROM hub_area h WHERE h.hub = v_old.hub AND h.area = v_old.area;
        RETURN;
    END IF;

    IF v_name = '' THEN
        RAISE EXCEPTION 'an area needs a name' USING ERRCODE = '22023';
    END IF;

    IF v_op = 2 THEN
        IF EXISTS (SELECT 1 FROM hub_area h
                    WHERE upper(h.hub) = upper(v_old.hub) AND upper(h.areaname) = upper(v_name)
                      AND h.area <> v_old.area) THEN
            return_value := 2;
            RETURN;
        END IF;
        BEGIN
            UPDATE hub_area h SET areaname = v_name, operator = v_operator
             WHERE h.hub = v_old.hub AND h.area = v_old.area;
        EXCEPTION WHEN unique_violation THEN
            return_value := 2;
        END;
        RETURN;
    END IF;

    SELECT q.quoteno INTO v_scheme FROM quote_area q WHERE upper(q.quoteno) = upper(v_hub) FOR KEY SHARE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'scheme "%" is gone', v_hub USING ERRCODE = 'P0002';
    END IF;
    IF EXISTS (SELECT 1 FROM hub_area h WHERE upper(h.hub) = upper(v_scheme) AND upper(h.area) = upper(v_area)) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM hub_area h WHERE upper(h.hub) = upper(v_scheme) AND upper(h.areaname) = upper(v_name)) THEN
        return_value := 2;
        RETURN;
    END IF;
    BEGIN
        INSERT INTO hub_area (hub, area, areaname, operator) VALUES (v_scheme, v_area, v_name, v_operator);
    EXCEPTION WHEN unique_violation THEN
        GET STACKED DIAGNOSTICS v_index = CONSTRAINT_NAME;
        return_value := CASE WHEN v_index = 'hub_area_areaname_upper' THEN 2 ELSE 1 END;
    END;
END
$$;
