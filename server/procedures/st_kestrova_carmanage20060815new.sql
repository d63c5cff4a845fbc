DROP FUNCTION IF EXISTS st_kestrova_carmanage20060815new;

-- The trip-cost records of the vehicle window: adoorupdate 1 adds a record
-- (id answers its new id), 2 changes the record id, 3 deletes it, 10
-- collects the trip data of the records of a plate, route and station in
-- the period starttime .. endtime (id answers how many records it
-- collected).  Collecting counts, for each record, the waybills its
-- courier (putmanno) picked up ("PU") and delivered ("OD") at the record's
-- station on the record's day into getpcs and delipcs; the client never
-- sends those two.
--
-- Who may write: the acting user (operator) must be an enabled user; a
-- record belongs to its station (loc_code), and only users of that station
-- write it, unless their group begins with "ADMIN".  A new record is
-- stamped with the acting user (operater) and the server's time (optime);
-- a change keeps the record's own station.  The fuel, toll and repair
-- totals are computed here from their parts, so a record never holds a
-- total that its parts contradict.  Amounts are numeric: no cost, reading
-- or litre is negative (the table's check).
--
-- Two workstations changing or deleting the same record: the second waits
-- for the first and then sees the record as the first left it (a deleted
-- record answers 1).
--
-- return_value: 0 done; 1 the record is gone; 2 the record (or the station
-- asked for) is not the acting user's station.
CREATE FUNCTION st_kestrova_carmanage20060815new(
    OUT return_value integer,
    IN  adoorupdate integer,
    INOUT id integer,
    IN  licensep varchar,
    IN  path varchar,
    IN  starttime timestamp,
    IN  endtime timestamp,
    IN  start numeric,
    IN  ending numeric,
    IN  mileage numeric,
    IN  "date" timestamp,
    IN  litre numeric,
    IN  uprice numeric,
    IN  oil_charge numeric,
    IN  o_litre numeric,
    IN  o_uprice numeric,
    IN  o_oil_charge numeric,
    IN  bridge_charge numeric,
    IN  o_bridge_charge numeric,
    IN  parking_charge numeric,
    IN  maintenance numeric,
    IN  parts numeric,
    IN  man_hour numeric,
    IN  putmanno varchar,
    IN  sector varchar,
    IN  putmanid varchar,
    IN  putman varchar,
    IN  other_charge numeric,
    IN  operator varchar,
    IN  loc_code varchar,
    IN  network varchar,
    IN  remark varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_op       integer := st_kestrova_carmanage20060815new.adoorupdate;
    v_id       integer := st_kestrova_carmanage20060815new.id;
    v_plate    varchar := btrim(coalesce(st_kestrova_carmanage20060815new.licensep, ''));
    v_path     varchar := btrim(coalesce(st_kestrova_carmanage20060815new.path, ''));
    v_loc      varchar := btrim(coalesce(st_kestrova_carmanage20060815new.loc_code, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_carmanage20060815new.operator, ''));
    v_network  varchar := nullif(lower(btrim(coalesce(st_kestrova_carmanage20060815new.network, ''))), '');
    v_user_loc varchar;
    v_admin    boolean;
    v_old      carmanage%ROWTYPE;
    v_count    integer;
    v_oil      numeric := coalesce(st_kestrova_carmanage20060815new.oil_charge, 0);
    v_o_oil    numeric := coalesce(st_kestrova_carmanage20060815new.o_oil_charge, 0);
    v_bridge   numeric := coalesce(st_kestrova_carmanage20060815new.bridge_charge, 0);
    v_o_bridge numeric := coalesce(st_kestrova_carmanage20060815new.o_bridge_charge, 0);
    v_maint    numeric := coalesce(st_kestrova_carmanage20060815new.maintenance, 0);
    v_parts    numeric := coalesce(st_kestrova_carmanage20060815new.parts, 0);
    v_man      numeric := coalesce(st_kestrova_carmanage20060815new.man_hour, 0);
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N46 車輛管理 call this.
    PERFORM kestrova_session_require_right('46');
    IF v_op IS NULL OR v_op NOT IN (1, 2, 3, 10) THEN
        RAISE EXCEPTION 'unknown operation %', v_op USING ERRCODE = '22023';
    END IF;
    SELECT s.ns_code INTO v_user_loc FROM staff s WHERE upper(s.userid) = upper(v_operator);
    v_admin := kestrova_operator_is_admin(v_operator);
    return_value := 0;

    IF v_op = 10 THEN
        IF v_loc = '' AND NOT v_admin THEN
            v_loc := v_user_loc;
        END IF;
        IF v_loc <> '' AND NOT v_admin AND upper(v_loc) <> upper(coalesce(v_user_loc, '')) THEN
            return_value := 2;
            RETURN;
        END IF;
        WITH picked AS (
            SELECT c.id FROM carmanage c
             WHERE c."date" BETWEEN st_kestrova_carmanage20060815new.starttime
                                AND st_kestrova_carmanage20060815new.endtime
               AND (v_loc = '' OR upper(c.loc_code) = upper(v_loc))
               AND (v_plate = '' OR upper(c.licensep) = upper(v_plate))
               AND (v_path = '' OR upper(c.path) = upper(v_path))
             FOR UPDATE
        ), counted AS (
            SELECT c.id,
                   (SELECT count(DISTINCT d.jobno) FROM pod d
                     WHERE d.stat_code = 'PU' AND upper(d.ctrno) = upper(c.putmanno)
                       AND upper(d.loc_code) = upper(c.loc_code)
                       AND d."date" >= c."date" AND d."date" < c."date" + interval '1 day') AS got,
                   (SELECT count(DISTINCT d.jobno) FROM pod d
                     WHERE d.stat_code = 'OD' AND upper(d.ctrno) = upper(c.putmanno)
                       AND upper(d.loc_code) = upper(c.loc_code)
                       AND d."date" >= c."date" AND d."date" < c."date" + interval '1 day') AS delivered
              FROM carmanage c JOIN picked k ON k.id = c.id
        )
        UPDATE carmanage c SET getpcs = n.got, delipcs = n.delivered
          FROM counted n WHERE n.id = c.id;
        GET DIAGNOSTICS v_count = ROW_COUNT;
        id := v_count;
        RETURN;
    END IF;

    IF v_op IN (2, 3) THEN
        SELECT * INTO v_old FROM carmanage c WHERE c.id = v_id FOR UPDATE;
        IF NOT FOUND THEN
            return_value := 1;
            RETURN;
        END IF;
        IF NOT v_admin AND upper(v_old.loc_code) <> upper(coalesce(v_user_loc, '')) THEN
            return_value := 2;
            RETURN;
        END IF;
        IF v_op = 3 THEN
            DELETE FROM carmanage c WHERE c.id = v_old.id;
            RETURN;
        END IF;
    END IF;

    IF v_plate = '' THEN
        RAISE EXCEPTION 'a trip-cost record needs a licence plate' USING ERRCODE = '22023';
    END IF;
    IF st_kestrova_carmanage20060815new."date" IS NULL THEN
        RAISE EXCEPTION 'a trip-cost record needs its day' USING ERRCODE = '22023';
    END IF;

    IF v_op = 1 THEN
        IF v_loc = '' THEN
            v_loc := v_user_loc;
        END IF;
        IF NOT v_admin AND upper(v_loc) <> upper(coalesce(v_user_loc, '')) THEN
            return_value := 2;
            RETURN;
        END IF;
        SELECT t.stano INTO v_loc FROM stat t WHERE upper(t.stano) = upper(v_loc) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 2;
            RETURN;
        END IF;
        INSERT INTO carmanage (licensep, path, "date", starttime, endtime, sector, putmanno, putman, putmanid,
                               start, ending, mileage, litre, uprice, oil_charge, o_litre, o_uprice, o_oil_charge,
                               sum_oil_charge, bridge_charge, o_bridge_charge, sum_bridge_charge, parking_charge,
                               maintenance, parts, man_hour, mend_charge, other_charge, loc_code, network,
                               operater, optime, remark)
        VALUES (v_plate, nullif(v_path, ''), date_trunc('day', st_kestrova_carmanage20060815new."date"),
                st_kestrova_carmanage20060815new.starttime, st_kestrova_carmanage20060815new.endtime,
                nullif(btrim(coalesce(st_kestrova_carmanage20060815new.sector, '')), ''),
                nullif(btrim(coalesce(st_kestrova_carmanage20060815new.putmanno, '')), ''),
                nullif(btrim(coalesce(st_kestrova_carmanage20060815new.putman, '')), ''),
                nullif(btrim(coalesce(st_kestrova_carmanage20060815new.putmanid, '')), ''),
                coalesce(st_kestrova_carmanage20060815new.start, 0),
                coalesce(st_kestrova_carmanage20060815new.ending, 0),
                coalesce(st_kestrova_carmanage20060815new.mileage, 0),
                coalesce(st_kestrova_carmanage20060815new.litre, 0),
                coalesce(st_kestrova_carmanage20060815new.uprice, 0), v_oil,
                coalesce(st_kestrova_carmanage20060815new.o_litre, 0),
                coalesce(st_kestrova_carmanage20060815new.o_uprice, 0), v_o_oil, v_oil + v_o_oil,
                v_bridge, v_o_bridge, v_bridge + v_o_bridge,
                coalesce(st_kestrova_carmanage20060815new.parking_charge, 0),
                v_maint, v_parts, v_man, v_maint + v_parts + v_man,
                coalesce(st_kestrova_carmanage20060815new.other_charge, 0), v_loc, v_network,
                (SELECT s.userid FROM staff s WHERE upper(s.userid) = upper(v_operator)), localtimestamp(0),
                nullif(btrim(coalesce(st_kestrova_carmanage20060815new.remark, '')), ''))
        RETURNING carmanage.id INTO id;
        RETURN;
    END IF;

    UPDATE carmanage c
       SET licensep = v_plate,
           path = nullif(v_path, ''),
           "date" = date_trunc('day', st_kestrova_carmanage20060815new."date"),
           starttime = st_kestrova_carmanage20060815new.starttime,
           endtime = st_kestrova_carmanage20060815new.endtime,
           sector = nullif(btrim(coalesce(st_kestrova_carmanage20060815new.sector, '')), ''),
           putmanno = nullif(btrim(coalesce(st_kestrova_carmanage20060815new.putmanno, '')), ''),
           putman = nullif(btrim(coalesce(st_kestrova_carmanage20060815new.putman, '')), ''),
           putmanid = nullif(btrim(coalesce(st_kestrova_carmanage20060815new.putmanid, '')), ''),
           start = coalesce(st_kestrova_carmanage20060815new.start, 0),
           ending = coalesce(st_kestrova_carmanage20060815new.ending, 0),
           mileage = coalesce(st_kestrova_carmanage20060815new.mileage, 0),
           litre = coalesce(st_kestrova_carmanage20060815new.litre, 0),
           uprice = coalesce(st_kestrova_carmanage20060815new.uprice, 0),
           oil_charge = v_oil,
           o_litre = coalesce(st_kestrova_carmanage20060815new.o_litre, 0),
           o_uprice = coalesce(st_kestrova_carmanage20060815new.o_uprice, 0),
           o_oil_charge = v_o_oil,
           sum_oil_charge = v_oil + v_o_oil,
           bridge_charge = v_bridge,
           o_bridge_charge = v_o_bridge,
           sum_bridge_charge = v_bridge + v_o_bridge,
           parking_charge = coalesce(st_kestrova_carmanage20060815new.parking_charge, 0),
           maintenance = v_maint,
           parts = v_parts,
           man_hour = v_man,
           mend_charge = v_maint + v_parts + v_man,
           other_charge = coalesce(st_kestrova_carmanage20060815new.other_charge, 0),
           network = coalesce(v_network, c.network),
           operater = (SELECT s.userid FROM staff s WHERE upper(s.userid) = upper(v_operator)),
           optime = localtimestamp(0),
           remark = nullif(btrim(coalesce(st_kestrova_carmanage20060815new.remark, '')), '')
     WHERE c.id = v_old.id;
END
$$;
