DROP FUNCTION IF EXISTS st_kestrova_jb_base_insertsector20060923;

-- The courier file's writes: addorupdate 1 adds a courier, 2 changes one
-- (every column but the code), 3 deletes one.  Stations may not write
-- sector themselves.
--
-- Codes compare without regard to case, as the caches compare them: "sa1"
-- is the courier SA1.  A new code is stored trimmed as typed; the station
-- and the pickup area take their own spelling from their tables.  The name
-- is unique within the courier's station (sector_name_per_station).  Texts
-- are stored trimmed and never become SQL; network in lower case.  c1 and
-- c2 are spare parameters of the client's call and are not used.
--
-- A courier whom customers still name (cust and cust_temp, as pickup
-- courier or as sales representative) is not deleted: the customers would
-- name nobody.  The customer tables are locked against writers for the
-- moment of the check, so a customer saved at the same time is either seen
-- or saved after the courier is gone.  A pickup area's couriers are the
-- couriers whose own row names the area: deleting the courier takes its
-- binding with it and leaves nothing behind.
--
-- Two workstations adding the same code or name at once: the second waits
-- for the first and fails on the unique index (its duplicate-key error).
--
-- return_value: 0 done (a delete of a courier that is gone included);
-- 1 the code exists; 2 the station has a courier of that name; 3 customers
-- still name the courier; 4 the courier to change is gone; 5 the station
-- does not exist; 6 the pickup area does not exist.
CREATE FUNCTION st_kestrova_jb_base_insertsector20060923(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  member varchar,
    IN  name varchar,
    IN  loc_code varchar,
    IN  "group" varchar,
    IN  phone varchar,
    IN  inp_iunit integer,
    IN  inp_nunit integer,
    IN  area varchar,
    IN  operator varchar,
    IN  network varchar,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  pickuparea varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_member     varchar := btrim(coalesce(st_kestrova_jb_base_insertsector20060923.member, ''));
    v_name       varchar := btrim(coalesce(st_kestrova_jb_base_insertsector20060923.name, ''));
    v_loc        varchar := btrim(coalesce(st_kestrova_jb_base_insertsector20060923.loc_code, ''));
    v_pickup     varchar := btrim(coalesce(st_kestrova_jb_base_insertsector20060923.pickuparea, ''));
    v_group      varchar := btrim(coalesce(st_kestrova_jb_base_insertsector20060923."group", ''));
    v_network    varchar := nullif(lower(btrim(coalesce(st_kestrova_jb_base_insertsector20060923.network, ''))), '');
    v_operator   varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertsector20060923.operator, '')), '');
    v_old        sector%ROWTYPE;
BEGIN
    -- Stations log in under one role: the user the program names as acting
    -- must be one, since the change is stamped with it.
    v_operator := kestrova_acting_user(st_kestrova_jb_base_insertsector20060923.operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N11 外務員資料 call this.
    PERFORM kestrova_session_require_right('11');
    return_value := 0;
    IF addorupdate NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    IF v_member = '' THEN
        RAISE EXCEPTION 'a courier needs a code' USING ERRCODE = '22023';
    END IF;

    IF addorupdate IN (2, 3) THEN
        -- Two workstations at once: the second waits for the first.
        SELECT * INTO v_old FROM sector s WHERE upper(s.member) = upper(v_member) FOR UPDATE;
        IF NOT FOUND THEN
            return_value := CASE WHEN addorupdate = 3 THEN 0 ELSE 4 END;
            RETURN;
        END IF;
    END IF;

    IF addorupdate = 3 THEN
        LOCK TABLE cust, cust_temp IN SHARE MODE;
        IF EXISTS (SELECT 1 FROM cust c
                    WHERE upper(c.sector) = upper(v_old.member) OR upper(c.account) = upper(v_old.member))
           OR EXISTS (SELECT 1 FROM cust_temp c
                       WHERE upper(c.sector) = upper(v_old.member) OR upper(c.account) = upper(v_old.member)) THEN
            return_value := 3;
            RETURN;
        END IF;
        DELETE FROM sector s WHERE s.member = v_old.member;
        RETURN;
    END IF;

    IF v_name = '' THEN
        RAISE EXCEPTION 'a courier needs a name' USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 1 AND EXISTS (SELECT 1 FROM sector s WHERE upper(s.member) = upper(v_member)) THEN
        return_value := 1;
        RETURN;
    END IF;

    -- The station and the pickup area in their stored spelling; held until
    -- the courier is saved, so neither is deleted under it.
    SELECT t.stano INTO v_loc FROM stat t WHERE upper(t.stano) = upper(v_loc) FOR KEY SHARE;
    IF NOT FOUND THEN
        return_value := 5;
        RETURN;
    END IF;
    IF v_pickup <> '' THEN
        SELECT p.pickupareano INTO v_pickup FROM pickuparea p
         WHERE upper(p.pickupareano) = upper(v_pickup) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 6;
            RETURN;
        END IF;
    END IF;

    IF EXISTS (SELECT 1 FROM sector s
                WHERE upper(coalesce(s.loc_code, '')) = upper(v_loc) AND upper(s.name) = upper(v_name)
                  AND (addorupdate = 1 OR s.member <> v_old.member)) THEN
        return_value := 2;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        INSERT INTO sector (member, name, loc_code, "group", phone, inp_iunit, inp_nunit, area, pickuparea,
                            network, operator, update_date)
        VALUES (v_member, v_name, v_loc, v_group,
                nullif(btrim(coalesce(st_kestrova_jb_base_insertsector20060923.phone, '')), ''),
                coalesce(st_kestrova_jb_base_insertsector20060923.inp_iunit, 0),
                coalesce(st_kestrova_jb_base_insertsector20060923.inp_nunit, 0),
                nullif(btrim(coalesce(st_kestrova_jb_base_insertsector20060923.area, '')), ''),
                nullif(v_pickup, ''), v_network, v_operator, localtimestamp(0));
    ELSE
        UPDATE sector s
           SET name        = v_name,
               loc_code    = v_loc,
               "group"     = v_group,
               phone       = nullif(btrim(coalesce(st_kestrova_jb_base_insertsector20060923.phone, '')), ''),
               inp_iunit   = coalesce(st_kestrova_jb_base_insertsector20060923.inp_iunit, 0),
               inp_nunit   = coalesce(st_kestrova_jb_base_insertsector20060923.inp_nunit, 0),
               area        = nullif(btrim(coalesce(st_kestrova_jb_base_insertsector20060923.area, '')), ''),
               pickuparea  = nullif(v_pickup, ''),
               network     = v_network,
               operator    = v_operator,
               update_date = localtimestamp(0)
         WHERE s.member = v_old.member;
    END IF;
END
$$;
