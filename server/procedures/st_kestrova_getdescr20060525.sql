DROP FUNCTION IF EXISTS st_kestrova_getdescr20060525;
-- The customs item lines of one waybill (number without regard to case), in
-- line order, with idnum 0 (as stored) and each line's row_version, which a
-- later change or delete sends back.  An empty number gives no rows, only
-- the shape.  id, c1..c5 and n1..n4 are part of the client's call.
CREATE FUNCTION st_kestrova_getdescr20060525(
    OUT return_value integer,
    IN  jobno varchar,
    IN  id integer,
    IN  c1 varchar, IN c2 varchar, IN c3 varchar, IN c4 varchar, IN c5 varchar,
    IN  n1 numeric, IN n2 numeric, IN n3 numeric, IN n4 numeric,
    OUT rs1 refcursor)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno varchar := btrim(coalesce(st_kestrova_getdescr20060525.jobno, ''));
BEGIN
    return_value := 0;
    rs1 := 'rs1';
    OPEN rs1 FOR
        SELECT c.id, c.jobno, c.item, c.cocustom_type, c.flight_no, c.manino, c.bagno, c.inoucode, c.outcode,
               c.descrno, c.descr, c.descren, c.class, c.tax_way, c.country, c.qan, c.unit, c.price, c.amount,
               c.cur, c.pcs, c.pcs_num, c.gw, c.nw, c.remark, c.loc_code, c.update_date,
               0 AS idnum, c.row_version
          FROM cocustom_subo c
         WHERE v_jobno <> '' AND upper(c.jobno) = upper(v_jobno)
         ORDER BY c.item, c.id;
END
$$;
