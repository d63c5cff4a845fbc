DROP FUNCTION IF EXISTS st_kestrova_insertarea20060718;

-- The area file's writes: addorupdate 1 adds an area, 2 renames one, 3
-- deletes one.  Stations may not write area themselves.
--
-- Codes and names compare without regard to case, as the caches compare
-- them; a new code is stored trimmed as typed.  Texts never become SQL.
-- operator and loc_code are part of the client's call; the table keeps no
-- trace of them.
--
-- An area that stations (stat.c3) or destinations (dest.areacode) still
-- name is not deleted: they would name nothing that the area lists and
-- lookups know.  Both tables are locked against writers for the moment of
-- the check, after the area's row: a station or destination saved at the
-- same time is either seen by the check or saved after the area is gone
-- (where its own procedure decides about an unknown area).
--
-- Two workstations adding the same code or name at once: the second waits
-- for the first and fails on the unique index (its duplicate-key error).
--
-- return_value: 0 done (a delete of an area that is gone included); 1 the
-- code exists; 2 another area has the name; 3 stations still name the
-- area; 4 destinations still name it; 5 the area to rename is gone.
CREATE FUNCTION st_kestrova_insertarea20060718(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  areano varchar,
    IN  areaname varchar,
    IN  operator varchar,
    IN  loc_code varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_code  varchar := btrim(coalesce(st_kestrova_insertarea20060718.areano, ''));
    v_name  varchar := btrim(coalesce(st_kestrova_insertarea20060718.areaname, ''));
    v_old   area%ROWTYPE;
    v_acting varchar;
BEGIN
    -- Stations log in under one role: the user the program names as acting
    -- must be one, since the change is stamped with it.
    v_acting := kestrova_acting_user(st_kestrova_insertarea20060718.operator);
    IF NOT kestrova_operator_is_user(v_acting) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_acting USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N109 區域資料 call this.
    PERFORM kestrova_session_require_right('109');
    return_value := 0;
    IF addorupdate NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    IF v_code = '' THEN
        RAISE EXCEPTION 'an area needs a code' USING ERRCODE = '22023';
    END IF;

    IF addorupdate IN (2, 3) THEN
        SELECT * INTO v_old FROM area a WHERE upper(a.areano) = upper(v_code) FOR UPDATE;
        IF NOT FOUND THEN
            return_value := CASE WHEN addorupdate = 3 THEN 0 ELSE 5 END;
            RETURN;
        END IF;
    END IF;

    IF addorupdate = 3 THEN
        LOCK TABLE stat, dest IN SHARE MODE;
        IF EXISTS (SELECT 1 FROM stat t WHERE upper(btrim(t.c3)) = upper(v_old.areano)) THEN
            return_value := 3;
            RETURN;
        END IF;
        IF EXISTS (SELECT 1 FROM dest d WHERE upper(btrim(d.areacode)) = upper(v_old.areano)) THEN
            return_value := 4;
            RETURN;
        END IF;
        DELETE FROM area a WHERE a.areano = v_old.areano;
        RETURN;
    END IF;

    IF v_name = '' THEN
        RAISE EXCEPTION 'an area needs a name' USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 1 AND EXISTS (SELECT 1 FROM area a WHERE upper(a.areano) = upper(v_code)) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM area a
                WHERE upper(a.areaname) = upper(v_name) AND (addorupdate = 1 OR a.areano <> v_old.areano)) THEN
        return_value := 2;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        INSERT INTO area (areano, areaname) VALUES (v_code, v_name);
    ELSE
        UPDATE area a SET areaname = v_name WHERE a.areano = v_old.areano;
    END IF;
END
$$;
