DROP FUNCTION IF EXISTS kestrova_carpath_save;

-- The routes of a station's vehicles, as the route dialog edits them:
-- operation 1 adds a route (id answers the new row's id), 2 changes the
-- route id, 3 deletes it.
--
-- Who may write: the acting user (operator) must be an enabled user; a
-- route belongs to its station (loc_code, typed by the user), and only
-- users of that station write it, unless their group begins with "ADMIN".
-- Texts are stored trimmed; the station in its stored spelling.  A route
-- name and plate are unique within a station, compared without regard to
-- case: two workstations adding the same route at once meet on the unique
-- index, the second after the first (its duplicate-key error).  A change or
-- delete waits for another workstation's change of the same route and
-- then sees the route as that one left it.
--
-- return_value: 0 done; 1 the route is gone; 2 the station is not the
-- acting user's; 3 the station has that route already; 4 no such station.
CREATE FUNCTION kestrova_carpath_save(
    OUT return_value integer,
    IN  operation integer,
    INOUT id integer,
    IN  pathno varchar,
    IN  pathname varchar,
    IN  licensep varchar,
    IN  loc_code varchar,
    IN  remark varchar,
    IN  operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_op       integer := kestrova_carpath_save.operation;
    v_id       integer := kestrova_carpath_save.id;
    v_name     varchar := btrim(coalesce(kestrova_carpath_save.pathname, ''));
    v_plate    varchar := btrim(coalesce(kestrova_carpath_save.licensep, ''));
    v_loc      varchar := btrim(coalesce(kestrova_carpath_save.loc_code, ''));
    v_operator varchar := btrim(coalesce(kestrova_carpath_save.operator, ''));
    v_user_loc varchar;
    v_admin    boolean;
    v_old      carpath%ROWTYPE;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N46 車輛管理 call this.
    PERFORM kestrova_session_require_right('46');
    IF v_op IS NULL OR v_op NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', v_op USING ERRCODE = '22023';
    END IF;
    SELECT s.ns_code INTO v_user_loc FROM staff s WHERE upper(s.userid) = upper(v_operator);
    v_admin := kestrova_operator_is_admin(v_operator);
    return_value := 0;

    IF v_op IN (2, 3) THEN
        SELECT * INTO v_old FROM carpath c WHERE c.id = v_id FOR UPDATE;
        IF NOT FOUND THEN
            return_value := 1;
            RETURN;
        END IF;
        IF NOT v_admin AND upper(v_old.loc_code) <> upper(coalesce(v_user_loc, '')) THEN
            return_value := 2;
            RETURN;
        END IF;
        IF v_op = 3 THEN
            DELETE FROM carpath c WHERE c.id = v_old.id;
            RETURN;
        END IF;
    END IF;

    IF v_name = '' OR v_plate = '' THEN
        RAISE EXCEPTION 'a route needs its name and plate' USING ERRCODE = '22023';
    END IF;
    IF NOT v_admin AND upper(v_loc) <> upper(coalesce(v_user_loc, '')) THEN
        return_value := 2;
        RETURN;
    END IF;
    SELECT t.stano INTO v_loc FROM stat t WHERE upper(t.stano) = upper(v_loc) FOR KEY SHARE;
    IF NOT FOUND THEN
        return_value := 4;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM carpath c
                WHERE upper(c.loc_code) = upper(v_loc) AND upper(c.pathname) = upper(v_name)
                  AND upper(c.licensep) = upper(v_plate) AND (v_op = 1 OR c.id <> v_old.id)) THEN
        return_value := 3;
        RETURN;
    END IF;

    IF v_op = 1 THEN
        INSERT INTO carpath (pathno, pathname, licensep, loc_code, remark, operator, update_date)
        VALUES (nullif(btrim(coalesce(kestrova_carpath_save.pathno, '')), ''), v_name, v_plate, v_loc,
                nullif(btrim(coalesce(kestrova_carpath_save.remark, '')), ''),
                (SELECT s.userid FROM staff s WHERE upper(s.userid) = upper(v_operator)), localtimestamp(0))
        RETURNING carpath.id INTO id;
    ELSE
        UPDATE carpath c
           SET pathno = nullif(btrim(coalesce(kestrova_carpath_save.pathno, '')), ''),
               pathname = v_name,
               licensep = v_plate,
               loc_code = v_loc,
               remark = nullif(btrim(coalesce(kestrova_carpath_save.remark, '')), ''),
               operator = (SELECT s.userid FROM staff s WHERE upper(s.userid) = upper(v_operator)),
               update_date = localtimestamp(0)
         WHERE c.id = v_old.id;
    END IF;
END
$$;
