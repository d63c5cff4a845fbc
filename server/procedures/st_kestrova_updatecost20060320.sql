DROP FUNCTION IF EXISTS st_kestrova_updatecost20060320;

-- The cost correction of one waybill: waybill date, route, product, pieces,
-- destination, weights, freight, the transit cost (loc_cost), the front-leg
-- cost (n1, into cost), the delivery cost (n2, into deli_charge) and the
-- remark; the operator becomes its last writer.  The station and network
-- the workstation names are not the waybill's: the row keeps its own
-- loc_code and bagno.  Texts are trimmed and cut to their columns; a NULL
-- datem keeps the stored one; c1 to c4 and n3 are not used.
--
-- row_version (ours) is the version the workstation read: a row changed
-- since is not overwritten (0 or NULL skips the comparison); after a save it
-- holds the new version.  The row is locked before it is compared, so of two
-- workstations correcting one waybill at once the second waits and is then
-- told 3.
--
-- return_value:
--   0  stored
--   1  no such waybill (also one deleted on another workstation meanwhile)
--   3  the waybill changed on another workstation since it was read
CREATE FUNCTION st_kestrova_updatecost20060320(
    OUT   return_value integer,
    IN    jobno varchar,
    IN    network varchar,
    IN    loc_code varchar,
    IN    operator varchar,
    IN    datem timestamp,
    IN    hub varchar,
    IN    product varchar,
    IN    pcs integer,
    IN    dest varchar,
    IN    enaddr2 varchar,
    IN    weig numeric,
    IN    actual numeric,
    IN    charge numeric,
    IN    loc_cost numeric,
    IN    remark varchar,
    IN    c1 varchar,
    IN    c2 varchar,
    IN    c3 varchar,
    IN    c4 varchar,
    IN    n1 numeric,
    IN    n2 numeric,
    IN    n3 numeric,
    INOUT row_version integer)
-- Runs as its owner: stations may not write manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno    varchar := btrim(coalesce(st_kestrova_updatecost20060320.jobno, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_updatecost20060320.operator, ''));
    v_row      manifest%ROWTYPE;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N201 成本修改 call this.
    PERFORM kestrova_session_require_right('201');

    SELECT m.* INTO v_row FROM manifest m WHERE upper(m.jobno) = upper(v_jobno) FOR UPDATE;
    IF NOT FOUND OR v_jobno = '' THEN
        return_value := 1;
        RETURN;
    END IF;
    IF coalesce(st_kestrova_updatecost20060320.row_version, 0) <> 0
       AND st_kestrova_updatecost20060320.row_version <> v_row.row_version THEN
        return_value := 3;
        RETURN;
    END IF;

    UPDATE manifest m SET
           operator = left(v_operator, 20),
           datem = coalesce(st_kestrova_updatecost20060320.datem, m.datem),
           hub = left(btrim(coalesce(st_kestrova_updatecost20060320.hub, '')), 10),
           product = left(btrim(coalesce(st_kestrova_updatecost20060320.product, '')), 10),
           pcs = coalesce(st_kestrova_updatecost20060320.pcs, m.pcs),
           dest = left(btrim(coalesce(st_kestrova_updatecost20060320.dest, '')), 20),
           enaddr2 = left(btrim(coalesce(st_kestrova_updatecost20060320.enaddr2, '')), 30),
           weig = coalesce(st_kestrova_updatecost20060320.weig, 0),
           actual = coalesce(st_kestrova_updatecost20060320.actual, 0),
           charge = coalesce(st_kestrova_updatecost20060320.charge, 0),
           loc_cost = coalesce(st_kestrova_updatecost20060320.loc_cost, 0),
           cost = coalesce(st_kestrova_updatecost20060320.n1, 0),
           deli_charge = coalesce(st_kestrova_updatecost20060320.n2, 0),
           remark = left(btrim(coalesce(st_kestrova_updatecost20060320.remark, '')), 200)
     WHERE m.id = v_row.id
    RETURNING m.row_version INTO st_kestrova_updatecost20060320.row_version;
    return_value := 0;
END
$$;
