DROP FUNCTION IF EXISTS st_kestrova_jb_base_insertstat20070626;

-- The station file's writes: addorupdate 1 adds a station, 2 changes one,
-- 3 deletes one.  operator is the user who saves (login_userid), balance his
-- network code (login_network).
--
-- Codes and names compare without regard to case, as the unique indexes on
-- upper(stano) and upper(station) do; the station to change or delete is
-- found that way too.  Texts are stored trimmed, empty ones as NULL; the
-- three long texts (list, send_area, send_area_no) are stored as sent, since
-- the client puts two blanks in front of them on purpose.  Every value is a
-- bound argument; none becomes SQL.
--
-- Add stores balance (lower-cased) as the station's network.  A change
-- keeps the stored network and code: users log in with their station's
-- network, so a station never moves into the saving user's network.  A new
-- name is copied to the users of the station (staff.station).
--
-- The area (c3), finance centre (c2), destination and home currency, when
-- given, must exist; they are stored in the spelling of their own table and
-- locked for the rest of the call, so a delete elsewhere cannot leave the
-- station naming a row that is gone.  A finance centre may name the station
-- itself.
--
-- Delete refuses a station that is still named elsewhere, so nothing is
-- left pointing at a station that is gone: the operator's own station; the
-- finance centre of other stations; a station with users, customers,
-- couriers, destinations it serves, pickup areas, consignees, quote files,
-- zone schemes, contracts or a company whose network centre it is; and one
-- that waybills or scan records name.  The master tables that name stations
-- are locked against writes (SHARE) while it checks and deletes, so a row
-- added meanwhile either came first and is seen, or waits and then finds
-- the station gone.  Waybills and scans are not locked: a station that is
-- being deleted takes no parcels.
--
-- return_value: 0 done; 1 the code is taken; 2 the name is taken; 3 no
-- station of the code; 4 the operator's own station; 5 other stations settle
-- with it; 6 it has users; 7 customers; 8 couriers; 9 destinations; 10
-- pickup areas, consignees, quotes, zone schemes, contracts or a company
-- name it; 11 waybills or scan records name it; 12 unknown area; 13 unknown
-- finance centre; 14 unknown destination; 15 unknown currency; 16 a type
-- other than "0" to "6".  Two stations saving the same code or name at once:
-- the second gets 1 or 2 from the unique index.
CREATE FUNCTION st_kestrova_jb_base_insertstat20070626(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  operator varchar,
    IN  stano varchar,
    IN  station varchar,
    IN  balance varchar,
    IN  stattype varchar,
    IN  dest varchar,
    IN  isnetwork boolean,
    IN  c2 varchar,
    IN  c3 varchar,
    IN  n1 integer,
    IN  n2 integer,
    IN  send_director varchar,
    IN  send_director_hand varchar,
    IN  c1 varchar,
    IN  send_tel varchar,
    IN  send_fax varchar,
    IN  send_time varchar,
    IN  iswww boolean,
    IN  iscod boolean,
    IN  isreturn boolean,
    IN  istoday boolean,
    IN  iscc boolean,
    IN  cc_charge numeric,
    IN  cod_charge numeric,
    IN  remark varchar,
    IN  list varchar,
    IN  send_area varchar,
    IN  send_area_no varchar,
    IN  cur varchar)
-- Runs as its owner: stations may not write stat themselves.  A lock that
-- another workstation holds longer than a few seconds ends the call with
-- an error rather than the statement time-out.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp SET lock_timeout = '5s' AS $$
DECLARE
    v_op        integer := coalesce(st_kestrova_jb_base_insertstat20070626.addorupdate, 0);
    v_operator  varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.operator, '')), '');
    v_stano     varchar := btrim(coalesce(st_kestrova_jb_base_insertstat20070626.stano, ''));
    v_station   varchar := btrim(coalesce(st_kestrova_jb_base_insertstat20070626.station, ''));
    v_type      varchar := btrim(coalesce(st_kestrova_jb_base_insertstat20070626.stattype, ''));
    v_dest      varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.dest, '')), '');
    v_c2        varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.c2, '')), '');
    v_c3        varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.c3, '')), '');
    v_cur       varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.cur, '')), '');
    v_n1        integer := coalesce(st_kestrova_jb_base_insertstat20070626.n1, 0);
    v_n2        integer := coalesce(st_kestrova_jb_base_insertstat20070626.n2, 0);
    v_old       stat%ROWTYPE;
    v_key       varchar;
    v_found     varchar;
    v_constraint text;
BEGIN
    -- Stations log in under one role: the user the program names as acting
    -- must be one, since the change is stamped with it.
    v_operator := kestrova_acting_user(st_kestrova_jb_base_insertstat20070626.operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N13 站點資料 call this.
    PERFORM kestrova_session_require_right('13');
    return_value := 0;
    IF v_op NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', v_op USING ERRCODE = '22023';
    END IF;
    IF v_stano = '' THEN
        RAISE EXCEPTION 'a station needs a code' USING ERRCODE = '22023';
    END IF;

    IF v_op IN (2, 3) THEN
        -- Two workstations at once: the second waits for the first, then
        -- sees what it left.
        SELECT t.* INTO v_old FROM stat t WHERE upper(t.stano) = upper(v_stano) FOR UPDATE;
        IF NOT FOUND THEN
            return_value := 3;
            RETURN;
        END IF;
        v_key := v_old.stano;
    END IF;

    -- ------------------------------------------------------------- delete
    IF v_op = 3 THEN
        -- Its users could not log in any more; the operator is one of them.
        IF EXISTS (SELECT 1 FROM staff s
                    WHERE upper(s.userid) = upper(v_operator) AND upper(s.ns_code) = upper(v_key)) THEN
            return_value := 4;
            RETURN;
        END IF;

        LOCK TABLE staff, cust, cust_temp, sector, dest, pickuparea, consin, quoteno, quote_area, bargain, company
            IN SHARE MODE;

        IF EXISTS (SELECT 1 FROM stat t
                    WHERE upper(t.c2) = upper(v_key) AND upper(t.stano) <> upper(v_key)) THEN
            return_value := 5;
        ELSIF EXISTS (SELECT 1 FROM staff s WHERE upper(s.ns_code) = upper(v_key)) THEN
            return_value := 6;
        ELSIF EXISTS (SELECT 1 FROM cust c WHERE upper(c.loc_code) = upper(v_key))
           OR EXISTS (SELECT 1 FROM cust_temp c WHERE upper(c.loc_code) = upper(v_key)) THEN
            return_value := 7;
        ELSIF EXISTS (SELECT 1 FROM sector r WHERE upper(r.loc_code) = upper(v_key)) THEN
            return_value := 8;
        ELSIF EXISTS (SELECT 1 FROM dest d WHERE upper(d.stat) = upper(v_key)) THEN
            return_value := 9;
        ELSIF EXISTS (SELECT 1 FROM pickuparea p WHERE upper(p.loc_code) = upper(v_key))
           OR EXISTS (SELECT 1 FROM consin o WHERE upper(o.enaddr2) = upper(v_key))
           OR EXISTS (SELECT 1 FROM quoteno q WHERE upper(q.loc_code) = upper(v_key))
           OR EXISTS (SELECT 1 FROM quote_area q WHERE upper(q.loc_code) = upper(v_key))
           OR EXISTS (SELECT 1 FROM bargain b WHERE upper(b.loc_code) = upper(v_key))
           OR EXISTS (SELECT 1 FROM company m WHERE upper(m.c3) = upper(v_key)) THEN
            return_value := 10;
        ELSIF EXISTS (SELECT 1 FROM manifest m WHERE upper(m.loc_code) = upper(v_key)) THEN
            return_value := 11;
        ELSIF EXISTS (
                -- The scans are found through their index on (stat_code,
                -- upper(loc_code), date): one probe per status code, the
                -- codes walked one index step each.
                WITH RECURSIVE codes AS (
                    (SELECT p.stat_code FROM pod p WHERE p.stat_code IS NOT NULL ORDER BY p.stat_code LIMIT 1)
                    UNION ALL
                    SELECT (SELECT p.stat_code FROM pod p WHERE p.stat_code > k.stat_code
                             ORDER BY p.stat_code LIMIT 1)
                      FROM codes k
                     WHERE k.stat_code IS NOT NULL)
                SELECT 1 FROM codes k
                 WHERE k.stat_code IS NOT NULL
                   AND EXISTS (SELECT 1 FROM pod p
                                WHERE p.stat_code = k.stat_code AND upper(p.loc_code) = upper(v_key)))
           OR EXISTS (SELECT 1 FROM pod p WHERE p.stat_code IS NULL AND upper(p.loc_code) = upper(v_key)) THEN
            return_value := 11;
        END IF;
        IF return_value <> 0 THEN
            RETURN;
        END IF;

        DELETE FROM stat t WHERE t.stano = v_key;
        RETURN;
    END IF;

    -- ------------------------------------------------------- add, change
    IF v_station = '' THEN
        RAISE EXCEPTION 'a station needs a name' USING ERRCODE = '22023';
    END IF;
    IF v_n1 NOT BETWEEN 0 AND 999999 OR v_n2 NOT BETWEEN 0 AND 999999 THEN
        RAISE EXCEPTION 'cost file numbers have six digits' USING ERRCODE = '22003';
    END IF;

    IF v_op = 1 THEN
        IF EXISTS (SELECT 1 FROM stat t WHERE upper(t.stano) = upper(v_stano)) THEN
            return_value := 1;
            RETURN;
        END IF;
    END IF;
    IF EXISTS (SELECT 1 FROM stat t
                WHERE upper(t.station) = upper(v_station)
                  AND (v_key IS NULL OR t.stano <> v_key)) THEN
        return_value := 2;
        RETURN;
    END IF;

    IF v_type NOT IN ('0', '1', '2', '3', '4', '5', '6') THEN
        return_value := 16;
        RETURN;
    END IF;

    IF v_c3 IS NOT NULL THEN
        SELECT a.areano INTO v_found FROM area a WHERE upper(a.areano) = upper(v_c3) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 12;
            RETURN;
        END IF;
        v_c3 := v_found;
    END IF;
    IF v_c2 IS NOT NULL THEN
        IF upper(v_c2) = upper(coalesce(v_key, v_stano)) THEN
            v_c2 := coalesce(v_key, v_stano);
        ELSE
            SELECT t.stano INTO v_found FROM stat t WHERE upper(t.stano) = upper(v_c2) FOR KEY SHARE;
            IF NOT FOUND THEN
                return_value := 13;
                RETURN;
            END IF;
            v_c2 := v_found;
        END IF;
    END IF;
    IF v_dest IS NOT NULL THEN
        SELECT d.ename INTO v_found FROM dest d WHERE upper(d.ename) = upper(v_dest) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 14;
            RETURN;
        END IF;
        v_dest := v_found;
    END IF;
    IF v_cur IS NOT NULL THEN
        SELECT u.cu_no INTO v_found FROM currency u WHERE upper(u.cu_no) = upper(v_cur) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 15;
            RETURN;
        END IF;
        v_cur := v_found;
    END IF;

    BEGIN
        IF v_op = 1 THEN
            INSERT INTO stat (stano, station, balance, stattype, dest, isnetwork, c2, c3, n1, n2,
                              send_director, send_director_hand, c1, send_tel, send_fax, send_time,
                              iswww, isreturn, istoday, iscc, iscod, ccc_charge, ccod_charge,
                              remark, list, send_area, send_area_no, cur1, operator, update_date)
            VALUES (v_stano, v_station,
                    nullif(lower(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.balance, ''))), ''),
                    v_type, v_dest, coalesce(st_kestrova_jb_base_insertstat20070626.isnetwork, false),
                    v_c2, v_c3, v_n1, v_n2,
                    nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_director, '')), ''),
                    nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_director_hand, '')), ''),
                    nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.c1, '')), ''),
                    nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_tel, '')), ''),
                    nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_fax, '')), ''),
                    nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_time, '')), ''),
                    coalesce(st_kestrova_jb_base_insertstat20070626.iswww, false),
                    coalesce(st_kestrova_jb_base_insertstat20070626.isreturn, false),
                    coalesce(st_kestrova_jb_base_insertstat20070626.istoday, false),
                    coalesce(st_kestrova_jb_base_insertstat20070626.iscc, false),
                    coalesce(st_kestrova_jb_base_insertstat20070626.iscod, false),
                    coalesce(st_kestrova_jb_base_insertstat20070626.cc_charge, 0),
                    coalesce(st_kestrova_jb_base_insertstat20070626.cod_charge, 0),
                    nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.remark, '')), ''),
                    st_kestrova_jb_base_insertstat20070626.list,
                    st_kestrova_jb_base_insertstat20070626.send_area,
                    st_kestrova_jb_base_insertstat20070626.send_area_no,
                    v_cur, v_operator, localtimestamp(0));
        ELSE
            UPDATE stat t
               SET station            = v_station,
                   stattype           = v_type,
                   dest               = v_dest,
                   isnetwork          = coalesce(st_kestrova_jb_base_insertstat20070626.isnetwork, false),
                   c2                 = v_c2,
                   c3                 = v_c3,
                   n1                 = v_n1,
                   n2                 = v_n2,
                   send_director      = nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_director, '')), ''),
                   send_director_hand = nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_director_hand, '')), ''),
                   c1                 = nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.c1, '')), ''),
                   send_tel           = nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_tel, '')), ''),
                   send_fax           = nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_fax, '')), ''),
                   send_time          = nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.send_time, '')), ''),
                   iswww              = coalesce(st_kestrova_jb_base_insertstat20070626.iswww, false),
                   isreturn           = coalesce(st_kestrova_jb_base_insertstat20070626.isreturn, false),
                   istoday            = coalesce(st_kestrova_jb_base_insertstat20070626.istoday, false),
                   iscc               = coalesce(st_kestrova_jb_base_insertstat20070626.iscc, false),
                   iscod              = coalesce(st_kestrova_jb_base_insertstat20070626.iscod, false),
                   ccc_charge         = coalesce(st_kestrova_jb_base_insertstat20070626.cc_charge, 0),
                   ccod_charge        = coalesce(st_kestrova_jb_base_insertstat20070626.cod_charge, 0),
                   remark             = nullif(btrim(coalesce(st_kestrova_jb_base_insertstat20070626.remark, '')), ''),
                   list               = st_kestrova_jb_base_insertstat20070626.list,
                   send_area          = st_kestrova_jb_base_insertstat20070626.send_area,
                   send_area_no       = st_kestrova_jb_base_insertstat20070626.send_area_no,
                   cur1               = v_cur,
                   operator           = v_operator,
                   update_date        = localtimestamp(0)
             WHERE t.stano = v_key;
            IF v_old.station IS DISTINCT FROM v_station THEN
                UPDATE staff s SET station = v_station WHERE upper(s.ns_code) = upper(v_key);
            END IF;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        -- Another workstation stored the same code or name since the checks
        -- above.
        GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
        return_value := CASE WHEN v_constraint = 'stat_station_upper' THEN 2 ELSE 1 END;
    END;
END
$$;
