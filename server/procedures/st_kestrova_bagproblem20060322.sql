DROP FUNCTION IF EXISTS st_kestrova_bagproblem20060322;

-- "問題" of the bag-problem window: a problem record (stat_code "BP",
-- stat_name the reason) for every waybill bagged ("BI") into each bag, at
-- the acting station, stamped with the acting user.
--
-- bagno holds the listed bag numbers, one a line (one bag is one line), so
-- that a whole list costs one round trip.  The bags are written in order,
-- each in a savepoint of its own: a bag that fails stops the walk, the bags
-- before it keep their records, and return_value tells how many bags were
-- done (fewer than listed: the walk stopped; failure holds the reason).
-- recordcount: the records written for the bags done.  A waybill that holds
-- the record of the same reason for the same bag already is not written
-- again (the unique index pod_bag_problem decides between two workstations).
--
-- Bag numbers, the reason and codes compare trimmed and without regard to
-- case.  c1 (the network) and the other spares decide nothing.
CREATE FUNCTION st_kestrova_bagproblem20060322(
    OUT return_value integer,
    IN  bagno varchar,
    IN  loc_code varchar,
    IN  loc_name varchar,
    IN  operator varchar,
    IN  problem varchar,
    INOUT recordcount integer,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  c3 varchar,
    IN  c4 varchar,
    IN  c5 varchar,
    IN  n1 numeric,
    IN  n2 numeric,
    IN  n3 numeric,
    IN  n4 numeric,
    OUT failure varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_operator varchar := btrim(coalesce(st_kestrova_bagproblem20060322.operator, ''));
    v_problem  varchar := btrim(coalesce(st_kestrova_bagproblem20060322.problem, ''));
    v_loc_code varchar := upper(btrim(coalesce(st_kestrova_bagproblem20060322.loc_code, '')));
    v_loc_name varchar := btrim(coalesce(st_kestrova_bagproblem20060322.loc_name, ''));
    v_now      timestamp := localtimestamp(0);
    v_line     varchar;
    v_bag      varchar;
    v_written  integer;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N44 裝袋問題管理 call this.
    PERFORM kestrova_session_require_right('44');
    IF v_problem = '' THEN
        RAISE EXCEPTION 'no problem reason given' USING ERRCODE = '22023';
    END IF;
    return_value := 0;
    recordcount := 0;
    failure := '';
    FOR v_line IN SELECT l FROM unnest(string_to_array(coalesce(st_kestrova_bagproblem20060322.bagno, ''),
                                                         chr(10))) WITH ORDINALITY AS t(l, n) ORDER BY n LOOP
        v_bag := upper(btrim(v_line, E' \t\r'));
        CONTINUE WHEN v_bag = '';
        BEGIN
            IF length(v_bag) > 30 THEN
                RAISE EXCEPTION 'bag number "%" is longer than 30 characters', v_bag USING ERRCODE = '22001';
            END IF;
            INSERT INTO pod AS p (jobno, bagno, stat_code, stat_name, stat_date, stat_time, "date", loc_code,
                                  loc_name, pcs, operator, visible, isserver)
            SELECT DISTINCT ON (upper(w.jobno)) w.jobno, w.bagno, 'BP', left(v_problem, 60), v_now,
                   to_char(v_now, 'HH24MI'), v_now, left(v_loc_code, 10), left(v_loc_name, 30), w.pcs,
                   left(v_operator, 10), false, true
              FROM pod w
             WHERE upper(w.bagno) = v_bag AND w.stat_code = 'BI' AND coalesce(w.jobno, '') <> ''
             ORDER BY upper(w.jobno), w."date", w.id
            ON CONFLICT (upper(jobno), upper(bagno), upper(stat_name)) WHERE stat_code = 'BP' DO NOTHING;
            GET DIAGNOSTICS v_written = ROW_COUNT;
        EXCEPTION WHEN OTHERS THEN
            failure := v_bag || ': ' || SQLERRM;
            RETURN;
        END;
        recordcount := recordcount + v_written;
        return_value := return_value + 1;
    END LOOP;
END
$$;
