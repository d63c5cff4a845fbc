DROP FUNCTION IF EXISTS st_kestrova_zz_track_track20061123;
-- Track search.  table_type 1: the header of one waybill (one row at most)
-- with the columns the window shows and prints, nots true while the waybill
-- is a problem shipment (kestrova_problem_shipment, the rule the sign-off
-- monitor shows too); by the waybill number, and for jobno_type 2
-- by the transfer number when no waybill has that number.
-- table_type 2: the scan events of the number in time order, the road's
-- order where time cannot tell (below):
--   1 the waybill's events;
--   2 the events carrying the transfer number, and every event of the
--     waybills that carry it;
--   3 the events of the child number, and the waybill's own events that
--     belong to no child.
-- Numbers compare trimmed and without regard to case; an empty number gives
-- no rows, only the shape.  refchild is the transfer number, else the child
-- number, for the grid.  database_type has one value (1); operator is the
-- searching user, not checked since nothing is written.
CREATE FUNCTION st_kestrova_zz_track_track20061123(
    OUT return_value integer,
    IN  database_type integer,
    IN  table_type integer,
    IN  jobno_type integer,
    IN  jobno varchar,
    IN  operator varchar,
    OUT rs1 refcursor)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_no   varchar := upper(btrim(coalesce(st_kestrova_zz_track_track20061123.jobno, '')));
    v_kind integer := coalesce(st_kestrova_zz_track_track20061123.jobno_type, 1);
    v_ids  bigint[];
BEGIN
    return_value := 0;
    rs1 := 'rs1';
    IF coalesce(table_type, 2) = 1 THEN
        OPEN rs1 FOR
            SELECT m.clno, m.shipp, m.jobno, m.sdname, m.datem, m.sdtel, m.manino, m.sdaddr1, m."date",
                   m.unifyno, m.refno, m.consinee, m.shipp1, m.tel, m.enaddr2, m.consin, m.hub, m.enconsin1,
                   m.tran_name, m.cnaddr, m.loc_code, m.enaddr3, m.sdaddr2, m.enconsin2, m.recountry,
                   coalesce(m.iskm, false) AS iskm, m.product, m.checkdate, m.pcs, m.cc, m.weig, m.actual,
                   m.prodno, m.descr, m.cc_charge, m.cur, m.cod_charge, m.made, m.remark,
                   kestrova_problem_shipment(m.jobno) AS nots,
                   coalesce(m.invoice, false) AS invoice, coalesce(m.mutliated, false) AS mutliated,
                   m.value, m.charge, m.operator
              FROM manifest m
             WHERE v_no <> ''
               AND (upper(m.jobno) = v_no OR (v_kind = 2 AND m.refno <> '' AND upper(m.refno) = v_no))
             ORDER BY (upper(m.jobno) = v_no) DESC, m.id
             LIMIT 1;
        RETURN;
    END IF;

    -- A waybill number, the usual search, reads its own rows by index; the
    -- other kinds gather their rows first.
    IF v_kind NOT IN (2, 3) THEN
        SELECT array_agg(p.id) INTO v_ids FROM pod p WHERE v_no <> '' AND upper(p.jobno) = v_no;
    ELSE
        WITH parents AS (
            SELECT upper(q.jobno) AS jobno
              FROM pod q
             WHERE v_no <> '' AND v_kind = 2 AND q.refno <> '' AND upper(q.refno) = v_no AND q.jobno <> ''
            UNION
            SELECT upper(q.jobno)
              FROM pod q
             WHERE v_no <> '' AND v_kind = 3 AND q.childjobno <> '' AND upper(q.childjobno) = v_no
               AND q.jobno <> ''
        ), found AS (
            SELECT p.id FROM pod p WHERE v_kind = 2 AND p.refno <> '' AND upper(p.refno) = v_no
            UNION
            SELECT p.id FROM pod p WHERE v_kind = 3 AND p.childjobno <> '' AND upper(p.childjobno) = v_no
            UNION
            SELECT p.id FROM pod p WHERE v_kind = 3 AND upper(p.jobno) = v_no AND v_no <> ''
            UNION
            SELECT p.id
              FROM parents r
              JOIN pod p ON upper(p.jobno) = r.jobno
             WHERE v_kind = 2 OR coalesce(p.childjobno, '') = ''
        )
        SELECT array_agg(f.id) INTO v_ids FROM found f;
    END IF;

    -- The road's order where time cannot tell: events of one time follow
    -- the road (kestrova_road_step); an event timed to the whole minute
    -- (the sign-off is typed as hours and minutes) lists after the events
    -- of that minute that come before it on the road, so a sign-off never
    -- lists above the delivery it ends.
    OPEN rs1 FOR
        SELECT e.jobno, e."date", e.stat_name, e.loc_name, e.ctrname, e.pcs, e.refno, e.operator,
               e.mani_id, e.stat_date, e.stat_time, e.sign, e.manino,
               e.stat_code, e.remark, e.ctrno, e.loc_code, e.n1, e.c2, e.childjobno, e.refchild
          FROM (SELECT p.jobno, p."date", p.stat_name, p.loc_name, p.ctrname, p.pcs, p.refno, p.operator,
                       p.mani_id, p.stat_date, p.stat_time, (upper(p.stat_code) = 'OK') AS sign, p.manino,
                       p.stat_code, p.remark, p.ctrno, p.loc_code, p.n1, p.c2, p.childjobno,
                       coalesce(nullif(p.refno, ''), p.childjobno) AS refchild, p.id,
                       kestrova_road_step(p.stat_code) AS step,
                       CASE WHEN p."date" = date_trunc('minute', p."date")
                            THEN max(p."date") OVER (PARTITION BY upper(p.jobno), date_trunc('minute', p."date")
                                                     ORDER BY kestrova_road_step(p.stat_code)
                                                     RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)
                            ELSE p."date"
                       END AS placed
                  FROM pod p
                 WHERE p.id = ANY (coalesce(v_ids, '{}'))) e
         ORDER BY e.placed, e.step, e."date", e.id;
END
$$;
