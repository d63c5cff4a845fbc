DROP FUNCTION IF EXISTS st_kestrova_insertbargain_child20060812;

-- The routes of a quote contract: addorupdate 1 adds a route, 2 changes
-- its name, zone scheme, pricing method, currency and remark, 3 deletes it
-- with its price rows.  The currency travels in c1 and the remark in c2.
--
-- A route of an effective contract is neither added, changed nor deleted:
-- its prices are the contract's.  The zone scheme must be one of
-- quote_area and is stored in its spelling; the method is "A" to "D"; a
-- changed method is copied into the route's price rows.  The acting user
-- (operator) must be an enabled user; texts are trimmed, never SQL; the
-- route code is compared without regard to case.
--
-- Two workstations at once: every write holds the contract's header row
-- FOR SHARE, so an audit under way makes it wait and then refuses it (the
-- contract is effective), and an audit that comes later waits for it.
-- Adds of one code are decided by the unique index.
--
-- return_value: 0 done (deleting a route that is gone included); 1 the
-- route code exists in this contract; 2 the contract is effective; 3 the
-- contract does not exist; 4 the route to change is gone; 5 the zone
-- scheme does not exist.
CREATE FUNCTION st_kestrova_insertbargain_child20060812(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  bargain_no varchar,
    IN  bargain_childno varchar,
    IN  bargain_childname varchar,
    IN  hub_area varchar,
    IN  bargain_type varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  c1 varchar,
    IN  c2 varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_code     varchar := btrim(coalesce(st_kestrova_insertbargain_child20060812.bargain_childno, ''));
    v_name     varchar := btrim(coalesce(st_kestrova_insertbargain_child20060812.bargain_childname, ''));
    v_scheme   varchar := btrim(coalesce(st_kestrova_insertbargain_child20060812.hub_area, ''));
    v_method   varchar := upper(btrim(coalesce(st_kestrova_insertbargain_child20060812.bargain_type, '')));
    v_loc      varchar := btrim(coalesce(st_kestrova_insertbargain_child20060812.loc_code, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_insertbargain_child20060812.operator, ''));
    v_cur      varchar := btrim(coalesce(st_kestrova_insertbargain_child20060812.c1, ''));
    v_remark   varchar := btrim(coalesce(st_kestrova_insertbargain_child20060812.c2, ''));
    v_contract bargain%ROWTYPE;
    v_old      bargain_child%ROWTYPE;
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

    SELECT b.* INTO v_contract FROM bargain b
     WHERE upper(b.bargain_no) = upper(btrim(coalesce(st_kestrova_insertbargain_child20060812.bargain_no, '')))
       FOR SHARE;
    IF NOT FOUND THEN
        return_value := 3;
        RETURN;
    END IF;
    IF v_contract.isavail THEN
        return_value := 2;
        RETURN;
    END IF;

    IF addorupdate IN (2, 3) THEN
        SELECT c.* INTO v_old FROM bargain_child c
         WHERE c.bargain_no = v_contract.bargain_no AND upper(c.bargain_childno) = upper(v_code);
        IF NOT FOUND THEN
            return_value := CASE WHEN addorupdate = 3 THEN 0 ELSE 4 END;
            RETURN;
        END IF;
    END IF;
    IF addorupdate = 3 THEN
        DELETE FROM bargain_child c
         WHERE c.bargain_no = v_old.bargain_no AND c.bargain_childno = v_old.bargain_childno;
        RETURN;
    END IF;

    IF v_code = '' THEN
        RAISE EXCEPTION '路線代號不能為空' USING ERRCODE = '22023';
    END IF;
    IF v_method NOT IN ('A', 'B', 'C', 'D') THEN
        RAISE EXCEPTION 'unknown pricing method %', v_method USING ERRCODE = '22023';
    END IF;
    SELECT a.quoteno INTO v_scheme FROM quote_area a WHERE upper(a.quoteno) = upper(v_scheme) FOR KEY SHARE;
    IF NOT FOUND THEN
        return_value := 5;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        IF EXISTS (SELECT 1 FROM bargain_child c
                    WHERE c.bargain_no = v_contract.bargain_no AND upper(c.bargain_childno) = upper(v_code)) THEN
            return_value := 1;
            RETURN;
        END IF;
        BEGIN
            INSERT INTO bargain_child (bargain_no, bargain_childno, bargain_childname, hub_area, bargain_type,
                                       bargain_cur, remark, loc_code, operator)
            VALUES (v_contract.bargain_no, v_code, v_name, v_scheme, v_method, v_cur, v_remark, v_loc, v_operator);
        EXCEPTION WHEN unique_violation THEN
            return_value := 1;
        END;
        RETURN;
    END IF;

    UPDATE bargain_child c
       SET bargain_childname = v_name, hub_area = v_scheme, bargain_type = v_method, bargain_cur = v_cur,
           remark = v_remark, loc_code = v_loc, operator = v_operator
     WHERE c.bargain_no = v_old.bargain_no AND c.bargain_childno = v_old.bargain_childno;
    UPDATE bargain_detail r
       SET bargain_type = v_method
     WHERE r.bargain_no = v_old.bargain_no AND r.bargain_childno = v_old.bargain_childno
       AND r.bargain_type IS DISTINCT FROM v_method;
END
$$;
