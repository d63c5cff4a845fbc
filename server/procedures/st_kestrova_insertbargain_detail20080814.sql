DROP FUNCTION IF EXISTS st_kestrova_insertbargain_detail20080814;

-- The price rows of a contract route: addorupdate 1 adds a row to the
-- route bargain_no/bargain_childno and answers its id in id, 2 changes the
-- prices of row id, 3 deletes row id.  A changed row stays in its route
-- whatever route the call names.  A stored row's idtemp is its id and its
-- isupdate "0"; its bargain_type is the route's method.
--
-- The rows of an effective contract are neither added, changed nor
-- deleted: once audited its prices are what its customers are charged.
-- Weights and prices are never negative; pptype is "PP" or "CC", type
-- "DOX" or "SPX", class "MIN" or "MAX" (in any case, stored in capitals).
-- A row of method "B" names a zone of the route's scheme in dest (stored
-- in the scheme's spelling) and has a first weight, next weight, first
-- price and next price above 0, as the price table requires; rows of
-- methods "A", "C" and "D" price by their zone columns.  The acting user
-- (operator) must be an enabled user; texts are trimmed, never SQL.
--
-- Two workstations at once: every write holds the contract's header row
-- FOR SHARE, so an audit under way makes it wait and then refuses it, and
-- an audit that comes later waits for it.
--
-- return_value: 0 done (deleting a row that is gone included); 2 the
-- contract is effective; 3 the contract does not exist; 4 the route or the
-- row to change is gone; 5 dest is no zone of the route's scheme (method
-- "B").
CREATE FUNCTION st_kestrova_insertbargain_detail20080814(
    OUT   return_value integer,
    IN    addorupdate integer,
    INOUT id integer,
    IN    bargain_no varchar,
    IN    bargain_childno varchar,
    IN    bargain_type varchar,
    IN    "type" varchar,
    IN    pptype varchar,
    IN    direct_weig numeric,
    IN    direct_area1 numeric,
    IN    direct_area2 numeric,
    IN    direct_area3 numeric,
    IN    direct_area4 numeric,
    IN    direct_area5 numeric,
    IN    direct_area6 numeric,
    IN    direct_area7 numeric,
    IN    direct_area8 numeric,
    IN    direct_area9 numeric,
    IN    direct_area10 numeric,
    IN    direct_area11 numeric,
    IN    direct_area12 numeric,
    IN    direct_area13 numeric,
    IN    direct_area14 numeric,
    IN    direct_area15 numeric,
    IN    direct_area16 numeric,
    IN    direct_area17 numeric,
    IN    direct_area18 numeric,
    IN    direct_area19 numeric,
    IN    direct_area20 numeric,
    IN    "class" varchar,
    IN    dest varchar,
    IN    wt_break1 numeric,
    IN    wt_break2 numeric,
    IN    igram numeric,
    IN    ngram numeric,
    IN    iunit numeric,
    IN    nunit numeric,
    IN    isseal boolean,
    IN    sealquote numeric,
    IN    loc_code varchar,
    IN    operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    p          record;
    v_id       integer := coalesce(st_kestrova_insertbargain_detail20080814.id, 0);
    v_type     varchar := upper(btrim(coalesce(st_kestrova_insertbargain_detail20080814."type", '')));
    v_side     varchar := upper(btrim(coalesce(st_kestrova_insertbargain_detail20080814.pptype, '')));
    v_class    varchar := upper(btrim(coalesce(st_kestrova_insertbargain_detail20080814."class", '')));
    v_dest     varchar := btrim(coalesce(st_kestrova_insertbargain_detail20080814.dest, ''));
    v_loc      varchar := btrim(coalesce(st_kestrova_insertbargain_detail20080814.loc_code, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_insertbargain_detail20080814.operator, ''));
    v_no       varchar := btrim(coalesce(st_kestrova_insertbargain_detail20080814.bargain_no, ''));
    v_child    varchar := btrim(coalesce(st_kestrova_insertbargain_detail20080814.bargain_childno, ''));
    v_old      bargain_detail%ROWTYPE;
    v_contract bargain%ROWTYPE;
    v_route    bargain_child%ROWTYPE;
BEGIN
    return_value := 0;
    IF addorupdate NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator % is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N54 報價合同制作 call this.
    PERFORM kestrova_session_require_right('54');
    -- The call's values under one name, for the checks and the writes.
    SELECT st_kestrova_insertbargain_detail20080814.direct_weig AS direct_weig,
           st_kestrova_insertbargain_detail20080814.wt_break1 AS wt_break1,
           st_kestrova_insertbargain_detail20080814.wt_break2 AS wt_break2,
           st_kestrova_insertbargain_detail20080814.igram AS igram,
           st_kestrova_insertbargain_detail20080814.ngram AS ngram,
           st_kestrova_insertbargain_detail20080814.iunit AS iunit,
           st_kestrova_insertbargain_detail20080814.nunit AS nunit,
           st_kestrova_insertbargain_detail20080814.sealquote AS sealquote,
           coalesce(st_kestrova_insertbargain_detail20080814.isseal, false) AS isseal,
           st_kestrova_insertbargain_detail20080814.direct_area1 AS direct_area1,
           st_kestrova_insertbargain_detail20080814.direct_area2 AS direct_area2,
           st_kestrova_insertbargain_detail20080814.direct_area3 AS direct_area3,
           st_kestrova_insertbargain_detail20080814.direct_area4 AS direct_area4,
           st_kestrova_insertbargain_detail20080814.direct_area5 AS direct_area5,
           st_kestrova_insertbargain_detail20080814.direct_area6 AS direct_area6,
           st_kestrova_insertbargain_detail20080814.direct_area7 AS direct_area7,
           st_kestrova_insertbargain_detail20080814.direct_area8 AS direct_area8,
           st_kestrova_insertbargain_detail20080814.direct_area9 AS direct_area9,
           st_kestrova_insertbargain_detail20080814.direct_area10 AS direct_area10,
           st_kestrova_insertbargain_detail20080814.direct_area11 AS direct_area11,
           st_kestrova_insertbargain_detail20080814.direct_area12 AS direct_area12,
           st_kestrova_insertbargain_detail20080814.direct_area13 AS direct_area13,
           st_kestrova_insertbargain_detail20080814.direct_area14 AS direct_area14,
           st_kestrova_insertbargain_detail20080814.direct_area15 AS direct_area15,
           st_kestrova_insertbargain_detail20080814.direct_area16 AS direct_area16,
           st_kestrova_insertbargain_detail20080814.direct_area17 AS direct_area17,
           st_kestrova_insertbargain_detail20080814.direct_area18 AS direct_area18,
           st_kestrova_insertbargain_detail20080814.direct_area19 AS direct_area19,
           st_kestrova_insertbargain_detail20080814.direct_area20 AS direct_area20
      INTO p;

    IF addorupdate IN (2, 3) THEN
        SELECT r.* INTO v_old FROM bargain_detail r WHERE r.id = v_id;
        IF NOT FOUND THEN
            return_value := CASE WHEN addorupdate = 3 THEN 0 ELSE 4 END;
            RETURN;
        END IF;
        v_no := v_old.bargain_no;
        v_child := v_old.bargain_childno;
    END IF;

    SELECT b.* INTO v_contract FROM bargain b WHERE upper(b.bargain_no) = upper(v_no) FOR SHARE;
    IF NOT FOUND THEN
        return_value := 3;
        RETURN;
    END IF;
    IF v_contract.isavail THEN
        return_value := 2;
        RETURN;
    END IF;
    SELECT c.* INTO v_route FROM bargain_child c
     WHERE c.bargain_no = v_contract.bargain_no AND upper(c.bargain_childno) = upper(v_child);
    IF NOT FOUND THEN
        return_value := 4;
        RETURN;
    END IF;

    IF addorupdate = 3 THEN
        DELETE FROM bargain_detail r WHERE r.id = v_id;
        RETURN;
    END IF;
    IF addorupdate = 2 AND NOT EXISTS (SELECT 1 FROM bargain_detail r WHERE r.id = v_id) THEN
        -- Deleted by another workstation while this one waited.
        return_value := 4;
        RETURN;
    END IF;

    IF v_side NOT IN ('PP', 'CC') OR v_type NOT IN ('DOX', 'SPX') OR v_class NOT IN ('MIN', 'MAX') THEN
        RAISE EXCEPTION 'unknown payer %, shipment type % or goods class %', v_side, v_type, v_class
            USING ERRCODE = '22023';
    END IF;
    IF least(p.direct_weig, p.wt_break1, p.wt_break2, p.igram, p.ngram, p.iunit, p.nunit, p.sealquote,
             p.direct_area1, p.direct_area2, p.direct_area3, p.direct_area4, p.direct_area5, p.direct_area6,
             p.direct_area7, p.direct_area8, p.direct_area9, p.direct_area10, p.direct_area11, p.direct_area12,
             p.direct_area13, p.direct_area14, p.direct_area15, p.direct_area16, p.direct_area17, p.direct_area18,
             p.direct_area19, p.direct_area20) < 0 THEN
        RAISE EXCEPTION '重量和價格不能小於0' USING ERRCODE = '22023';
    END IF;
    IF v_route.bargain_type = 'B' THEN
        IF coalesce(p.igram, 0) <= 0 OR coalesce(p.ngram, 0) <= 0 OR coalesce(p.iunit, 0) <= 0
           OR coalesce(p.nunit, 0) <= 0 THEN
            RAISE EXCEPTION '起重、續重、起價和續價必須大於0' USING ERRCODE = '22023';
        END IF;
        SELECT h.area INTO v_dest FROM hub_area h
         WHERE upper(h.hub) = upper(coalesce(v_route.hub_area, '')) AND upper(h.area) = upper(v_dest)
           FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 5;
            RETURN;
        END IF;
    END IF;

    IF addorupdate = 1 THEN
        BEGIN
            INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, direct_weig,
                                        direct_area1, direct_area2, direct_area3, direct_area4, direct_area5,
                                        direct_area6, direct_area7, direct_area8, direct_area9, direct_area10,
                                        direct_area11, direct_area12, direct_area13, direct_area14, direct_area15,
                                        direct_area16, direct_area17, direct_area18, direct_area19, direct_area20,
                                        dest, wt_break1, wt_break2, igram, ngram, iunit, nunit, isseal, sealquote,
                                        loc_code, operator, isupdate)
            VALUES (v_route.bargain_no, v_route.bargain_childno, v_route.bargain_type, v_side, v_type, v_class,
                    coalesce(p.direct_weig, 0),
                    coalesce(p.direct_area1, 0), coalesce(p.direct_area2, 0), coalesce(p.direct_area3, 0),
                    coalesce(p.direct_area4, 0), coalesce(p.direct_area5, 0), coalesce(p.direct_area6, 0),
                    coalesce(p.direct_area7, 0), coalesce(p.direct_area8, 0), coalesce(p.direct_area9, 0),
                    coalesce(p.direct_area10, 0), coalesce(p.direct_area11, 0), coalesce(p.direct_area12, 0),
                    coalesce(p.direct_area13, 0), coalesce(p.direct_area14, 0), coalesce(p.direct_area15, 0),
                    coalesce(p.direct_area16, 0), coalesce(p.direct_area17, 0), coalesce(p.direct_area18, 0),
                    coalesce(p.direct_area19, 0), coalesce(p.direct_area20, 0),
                    v_dest, coalesce(p.wt_break1, 0), coalesce(p.wt_break2, 0), coalesce(p.igram, 0),
                    coalesce(p.ngram, 0), coalesce(p.iunit, 0), coalesce(p.nunit, 0), p.isseal,
                    coalesce(p.sealquote, 0), v_loc, v_operator, '0')
            RETURNING bargain_detail.id INTO v_id;
            UPDATE bargain_detail r SET idtemp = r.id WHERE r.id = v_id;
        EXCEPTION WHEN foreign_key_violation THEN
            -- Another workstation deleted the route a moment ago.
            return_value := 4;
            RETURN;
        END;
        id := v_id;
        RETURN;
    END IF;

    UPDATE bargain_detail r
       SET bargain_type = v_route.bargain_type, pptype = v_side, type = v_type, class = v_class,
           direct_weig = coalesce(p.direct_weig, 0),
           direct_area1 = coalesce(p.direct_area1, 0),
           direct_area2 = coalesce(p.direct_area2, 0),
           direct_area3 = coalesce(p.direct_area3, 0),
           direct_area4 = coalesce(p.direct_area4, 0),
           direct_area5 = coalesce(p.direct_area5, 0),
           direct_area6 = coalesce(p.direct_area6, 0),
           direct_area7 = coalesce(p.direct_area7, 0),
           direct_area8 = coalesce(p.direct_area8, 0),
           direct_area9 = coalesce(p.direct_area9, 0),
           direct_area10 = coalesce(p.direct_area10, 0),
           direct_area11 = coalesce(p.direct_area11, 0),
           direct_area12 = coalesce(p.direct_area12, 0),
           direct_area13 = coalesce(p.direct_area13, 0),
           direct_area14 = coalesce(p.direct_area14, 0),
           direct_area15 = coalesce(p.direct_area15, 0),
           direct_area16 = coalesce(p.direct_area16, 0),
           direct_area17 = coalesce(p.direct_area17, 0),
           direct_area18 = coalesce(p.direct_area18, 0),
           direct_area19 = coalesce(p.direct_area19, 0),
           direct_area20 = coalesce(p.direct_area20, 0),
           dest = v_dest, wt_break1 = coalesce(p.wt_break1, 0), wt_break2 = coalesce(p.wt_break2, 0),
           igram = coalesce(p.igram, 0), ngram = coalesce(p.ngram, 0), iunit = coalesce(p.iunit, 0),
           nunit = coalesce(p.nunit, 0), isseal = p.isseal, sealquote = coalesce(p.sealquote, 0),
           idtemp = r.id, loc_code = v_loc, operator = v_operator, isupdate = '0'
     WHERE r.id = v_id;
END
$$;
