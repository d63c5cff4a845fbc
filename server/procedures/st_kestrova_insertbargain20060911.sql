DROP FUNCTION IF EXISTS st_kestrova_insertbargain20060911;

-- Quote contract headers: addorupdate 1 adds a contract, 2 changes its
-- name, date, customer, customer name and remark (and stamps the station
-- and user of the change), 3 deletes it with its routes and price rows, 4
-- adds a copy of contract c1 under bargain_no with its routes and price
-- rows, every price multiplied by per and rounded to cents (weights as they
-- are).  A copy is dated now and, like an add, not effective.
--
-- A contract becomes effective only through the audit
-- (st_kestrova_bargain_audit20060817): isavail, avail_oper and date_start
-- of the call are not stored, and the kind (bargain_type) is fixed when the
-- contract is made.  An effective contract cannot be deleted; its header
-- texts can still be changed, they price nothing.  date_end (the zero
-- date-time or NULL: no end) is stored on add and copy.  The acting user
-- (operator) must be an enabled user.  Texts are trimmed, never SQL.  c2 is
-- a spare parameter of the client's call.
--
-- Two workstations at once: adds of one number are decided by the unique
-- index (the second waits, then is refused as existing); a change or a
-- delete holds the header row (FOR UPDATE), so it waits for an audit or a
-- route or price write under way and then decides on what they stored.  A
-- copy holds its source (FOR SHARE) while it copies.
--
-- return_value: 0 done (deleting a contract that is gone included); 1 the
-- number exists; 2 the contract is effective (delete); 3 the contract to
-- change is gone; 5 the source of a copy does not exist; 6 the copy's rate
-- is not above 0 or makes a price too large.
CREATE FUNCTION st_kestrova_insertbargain20060911(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  bargain_no varchar,
    IN  bargain_name varchar,
    IN  bargain_date timestamp,
    IN  bargain_type varchar,
    IN  clno varchar,
    IN  chname varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  isavail boolean,
    IN  avail_oper varchar,
    IN  date_start double precision,
    IN  date_end timestamp,
    IN  remark varchar,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  per numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_no       varchar := btrim(coalesce(st_kestrova_insertbargain20060911.bargain_no, ''));
    v_name     varchar := btrim(coalesce(st_kestrova_insertbargain20060911.bargain_name, ''));
    v_date     timestamp := coalesce(st_kestrova_insertbargain20060911.bargain_date, localtimestamp(0));
    v_type     varchar := upper(btrim(coalesce(st_kestrova_insertbargain20060911.bargain_type, '')));
    v_clno     varchar := btrim(coalesce(st_kestrova_insertbargain20060911.clno, ''));
    v_chname   varchar := btrim(coalesce(st_kestrova_insertbargain20060911.chname, ''));
    v_loc      varchar := btrim(coalesce(st_kestrova_insertbargain20060911.loc_code, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_insertbargain20060911.operator, ''));
    v_remark   varchar := btrim(coalesce(st_kestrova_insertbargain20060911.remark, ''));
    v_source   varchar := btrim(coalesce(st_kestrova_insertbargain20060911.c1, ''));
    v_per      numeric := coalesce(st_kestrova_insertbargain20060911.per, 0);
    v_end      timestamp := CASE WHEN st_kestrova_insertbargain20060911.date_end > '1900-01-01'
                                 THEN st_kestrova_insertbargain20060911.date_end END;
    v_old      bargain%ROWTYPE;
    v_src      bargain%ROWTYPE;
BEGIN
    return_value := 0;
    IF addorupdate NOT IN (1, 2, 3, 4) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator % is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N54 報價合同制作 call this.
    PERFORM kestrova_session_require_right('54');
    IF v_no = '' THEN
        RAISE EXCEPTION '合同編號不能為空' USING ERRCODE = '22023';
    END IF;

    IF addorupdate IN (2, 3) THEN
        SELECT b.* INTO v_old FROM bargain b WHERE upper(b.bargain_no) = upper(v_no) FOR UPDATE;
        IF NOT FOUND THEN
            return_value := CASE WHEN addorupdate = 3 THEN 0 ELSE 3 END;
            RETURN;
        END IF;
        IF addorupdate = 3 THEN
            IF v_old.isavail THEN
                return_value := 2;
                RETURN;
            END IF;
            -- Routes, price rows and customers go with it (foreign keys).
            DELETE FROM bargain b WHERE b.bargain_no = v_old.bargain_no;
            RETURN;
        END IF;
        UPDATE bargain b
           SET bargain_name = v_name, bargain_date = v_date, clno = v_clno, chname = v_chname,
               loc_code = v_loc, operator = v_operator, remark = v_remark
         WHERE b.bargain_no = v_old.bargain_no;
        RETURN;
    END IF;

    IF v_type NOT IN ('AA', 'BB') THEN
        RAISE EXCEPTION 'unknown contract kind %', v_type USING ERRCODE = '22023';
    END IF;

    IF addorupdate = 4 THEN
        -- Held until the copy is stored, so its routes and prices stay put.
        SELECT b.* INTO v_src FROM bargain b WHERE upper(b.bargain_no) = upper(v_source) FOR SHARE;
        IF NOT FOUND THEN
            return_value := 5;
            RETURN;
        END IF;
        IF v_per <= 0 THEN
            return_value := 6;
            RETURN;
        END IF;
        v_date := localtimestamp(0);
    END IF;

    IF EXISTS (SELECT 1 FROM bargain b WHERE upper(b.bargain_no) = upper(v_no)) THEN
        return_value := 1;
        RETURN;
    END IF;

    BEGIN
        INSERT INTO bargain (bargain_no, bargain_name, bargain_date, bargain_type, clno, chname, loc_code, operator,
                             isavail, avail_oper, date_start, date_end, remark)
        VALUES (v_no, v_name, v_date, v_type, v_clno, v_chname, v_loc, v_operator, false, '', NULL, v_end,
                v_remark);
        IF addorupdate = 4 THEN
            INSERT INTO bargain_child (bargain_no, bargain_childno, bargain_childname, hub_area, bargain_type,
                                       bargain_cur, remark, loc_code, operator)
            SELECT v_no, c.bargain_childno, c.bargain_childname, c.hub_area, c.bargain_type, c.bargain_cur,
                   c.remark, v_loc, v_operator
              FROM bargain_child c
             WHERE c.bargain_no = v_src.bargain_no;
            INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, direct_weig,
                                        direct_area1, direct_area2, direct_area3, direct_area4, direct_area5,
                                        direct_area6, direct_area7, direct_area8, direct_area9, direct_area10,
                                        direct_area11, direct_area12, direct_area13, direct_area14, direct_area15,
                                        direct_area16, direct_area17, direct_area18, direct_area19, direct_area20,
                                        dest, wt_break1, wt_break2, igram, ngram, iunit, nunit, isseal, sealquote,
                                        loc_code, operator, isupdate)
            SELECT v_no, r.bargain_childno, r.bargain_type, r.pptype, r.type, r.class, r.direct_weig,
                   round(r.direct_area1 * v_per, 2), round(r.direct_area2 * v_per, 2),
                   round(r.direct_area3 * v_per, 2), round(r.direct_area4 * v_per, 2),
                   round(r.direct_area5 * v_per, 2), round(r.direct_area6 * v_per, 2),
                   round(r.direct_area7 * v_per, 2), round(r.direct_area8 * v_per, 2),
                   round(r.direct_area9 * v_per, 2), round(r.direct_area10 * v_per, 2),
                   round(r.direct_area11 * v_per, 2), round(r.direct_area12 * v_per, 2),
                   round(r.direct_area13 * v_per, 2), round(r.direct_area14 * v_per, 2),
                   round(r.direct_area15 * v_per, 2), round(r.direct_area16 * v_per, 2),
                   round(r.direct_area17 * v_per, 2), round(r.direct_area18 * v_per, 2),
                   round(r.direct_area19 * v_per, 2), round(r.direct_area20 * v_per, 2),
                   r.dest, r.wt_break1, r.wt_break2, r.igram, r.ngram, round(r.iunit * v_per, 2),
                   round(r.nunit * v_per, 2), r.isseal, round(r.sealquote * v_per, 2), v_loc, v_operator, '0'
              FROM bargain_detail r
             WHERE r.bargain_no = v_src.bargain_no
             ORDER BY r.id;
            -- A stored row's idtemp is its id.
            UPDATE bargain_detail r SET idtemp = r.id WHERE r.bargain_no = v_no;
        END IF;
    EXCEPTION
        WHEN unique_violation THEN
            -- Another workstation added the number a moment ago.
            return_value := 1;
        WHEN numeric_value_out_of_range THEN
            return_value := 6;
    END;
END
$$;
