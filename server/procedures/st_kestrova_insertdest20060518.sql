DROP FUNCTION IF EXISTS st_kestrova_insertdest20060518;

-- The destination file's writes: addorupdate 1 adds a destination, 2
-- changes one, 3 deletes one.  Stations may not write dest themselves.
--
-- Codes and names compare without regard to case, as the caches compare
-- them.  Texts are stored trimmed and cut to their columns' widths (an
-- empty optional text as NULL); they never become SQL.  c1 is the area
-- code (area.areano); stat the station that serves the destination, stored
-- in the station's own spelling.  operator, loc_code and the other spare
-- parameters are part of the client's call; the table keeps no trace of
-- them.
--
-- The station and the area named are held (FOR KEY SHARE) until the save
-- commits, so a delete of either at the same moment sees this destination,
-- or happens first and this save finds them gone.
--
-- A destination that stations (stat.dest), pricing zones (area_dest) or
-- waybills (manifest.dest) still name is not deleted: they would name a
-- place nobody can look up.  stat and area_dest are locked against writers
-- for the moment of the check, after the destination's row, so a station or
-- zone saved at the same time is either seen by the check or saved after
-- the destination is gone (where its own procedure decides about an unknown
-- destination).  Waybills are not locked: a lock on them would hold up
-- every station's receiving while the check runs.
--
-- Two workstations adding the same code or name at once: the second waits
-- for the first on the unique index and gets 1 (or 2) like any other
-- duplicate; nothing is overwritten.
--
-- return_value: 0 done; 1 the code exists; 2 another destination has the
-- name; 3 the station is no station; 4 stations stand at the destination;
-- 5 the destination is not there (change, delete); 6 pricing zones hold
-- it; 7 waybills name it; 8 the area is no area.
CREATE FUNCTION st_kestrova_insertdest20060518(
    OUT return_value integer,
    IN  ename varchar,
    IN  cname varchar,
    IN  chname varchar,
    IN  country varchar,
    IN  state varchar,
    IN  tel varchar,
    IN  stat varchar,
    IN  zip varchar,
    IN  area varchar,
    IN  zone varchar,
    IN  operator varchar,
    IN  loc_code varchar,
    IN  addorupdate integer,
    IN  c1 varchar, IN c2 varchar, IN c3 varchar, IN c4 varchar, IN c5 varchar,
    IN  n1 numeric, IN n2 numeric, IN n3 numeric, IN n4 numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_code     varchar := left(btrim(coalesce(st_kestrova_insertdest20060518.ename, '')), 20);
    v_name     varchar := left(btrim(coalesce(st_kestrova_insertdest20060518.cname, '')), 30);
    v_chname   varchar := nullif(left(btrim(coalesce(st_kestrova_insertdest20060518.chname, '')), 30), '');
    v_country  varchar := nullif(left(btrim(coalesce(st_kestrova_insertdest20060518.country, '')), 30), '');
    v_state    varchar := nullif(left(btrim(coalesce(st_kestrova_insertdest20060518.state, '')), 30), '');
    v_tel      varchar := nullif(left(btrim(coalesce(st_kestrova_insertdest20060518.tel, '')), 30), '');
    v_zip      varchar := nullif(left(btrim(coalesce(st_kestrova_insertdest20060518.zip, '')), 30), '');
    v_zone     varchar := nullif(left(btrim(coalesce(st_kestrova_insertdest20060518.zone, '')), 30), '');
    v_area     varchar := nullif(left(btrim(coalesce(st_kestrova_insertdest20060518.area, '')), 30), '');
    v_stat_in  varchar := left(btrim(coalesce(st_kestrova_insertdest20060518.stat, '')), 20);
    v_area_in  varchar := left(btrim(coalesce(st_kestrova_insertdest20060518.c1, '')), 20);
    v_stat     varchar;
    v_areacode varchar;
    v_key      varchar;
    v_index    text;
    v_acting varchar;
BEGIN
    -- Stations log in under one role: the user the program names as acting
    -- must be one, since the change is stamped with it.
    v_acting := kestrova_acting_user(st_kestrova_insertdest20060518.operator);
    IF NOT kestrova_operator_is_user(v_acting) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_acting USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N14 目的地資料 call this.
    PERFORM kestrova_session_require_right('14');
    return_value := 0;
    IF addorupdate IS NULL OR addorupdate NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    IF v_code = '' THEN
        RAISE EXCEPTION 'a destination needs a code' USING ERRCODE = '22023';
    END IF;

    IF addorupdate IN (2, 3) THEN
        SELECT d.ename INTO v_key FROM dest d WHERE upper(d.ename) = upper(v_code) FOR UPDATE;
        IF NOT FOUND THEN
            return_value := 5;
            RETURN;
        END IF;
    END IF;

    IF addorupdate = 3 THEN
        LOCK TABLE stat, area_dest IN SHARE MODE;
        IF EXISTS (SELECT 1 FROM stat t WHERE upper(btrim(t.dest)) = upper(v_key)) THEN
            return_value := 4;
        ELSIF EXISTS (SELECT 1 FROM area_dest a WHERE upper(btrim(a.ename)) = upper(v_key)) THEN
            return_value := 6;
        ELSIF EXISTS (SELECT 1 FROM manifest m WHERE upper(m.dest) = upper(v_key)) THEN
            return_value := 7;
        ELSE
            DELETE FROM dest d WHERE d.ename = v_key;
        END IF;
        RETURN;
    END IF;

    IF v_name = '' THEN
        RAISE EXCEPTION 'a destination needs a name' USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 1 AND EXISTS (SELECT 1 FROM dest d WHERE upper(d.ename) = upper(v_code)) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM dest d
                WHERE upper(d.cname) = upper(v_name) AND (addorupdate = 1 OR d.ename <> v_key)) THEN
        return_value := 2;
        RETURN;
    END IF;
    IF v_stat_in <> '' THEN
        SELECT t.stano INTO v_stat FROM stat t WHERE upper(t.stano) = upper(v_stat_in) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 3;
            RETURN;
        END IF;
    END IF;
    IF v_area_in <> '' THEN
        SELECT a.areano INTO v_areacode FROM area a WHERE upper(a.areano) = upper(v_area_in) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 8;
            RETURN;
        END IF;
    END IF;

    BEGIN
        IF addorupdate = 1 THEN
            INSERT INTO dest (ename, cname, chname, country, state, tel, zip, areacode, stat, zone, area)
            VALUES (v_code, v_name, v_chname, v_country, v_state, v_tel, v_zip, v_areacode, v_stat, v_zone, v_area);
        ELSE
            UPDATE dest d
               SET cname = v_name, chname = v_chname, country = v_country, state = v_state, tel = v_tel,
                   zip = v_zip, areacode = v_areacode, stat = v_stat, zone = v_zone, area = v_area
             WHERE d.ename = v_key;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        GET STACKED DIAGNOSTICS v_index = CONSTRAINT_NAME;
        return_value := CASE WHEN v_index = 'dest_cname_upper' THEN 2 ELSE 1 END;
    END;
END
$$;
