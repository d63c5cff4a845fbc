DROP FUNCTION IF EXISTS st_kestrova_jb_base_pickuparea20071023;

-- The pickup-area file's writes: addorupdate 1 adds an area, 2 changes one
-- (every column but the code), 3 deletes one.  operator is the user who
-- saves (login_userid) and must be an enabled user; updatedate is the time
-- of the change as the workstation's clock gives it.
--
-- Codes compare without regard to case, as the unique index on
-- upper(pickupareano) does: "pa1" is the area PA1.  A new code is stored
-- trimmed as typed; the station takes its own spelling from stat and must
-- exist.  Texts are stored trimmed, empty ones as NULL; none becomes SQL.
--
-- A delete takes the area's bindings with it in the same transaction: the
-- customers (cust and the waiting cust_temp) and couriers that name the
-- area are left naming none, stamped with the operator as their last
-- change, so nothing points at an area that is gone and the stations'
-- downloads carry the change.  The area row is locked first,
-- then the three tables against writers, so a binding saved at the same
-- moment either came first and is unbound, or waits and then finds the
-- area gone.  A delete of an area that is gone already does nothing.
--
-- return_value: 0 done; 1 the code exists.  Two workstations adding the
-- same code at once: the second waits for the first, then gets 1 from the
-- unique index.  A change of an area that is gone, an unknown station or
-- an operator who is no enabled user is an error.
CREATE FUNCTION st_kestrova_jb_base_pickuparea20071023(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  pickupareano varchar,
    IN  pickupareaname varchar,
    IN  pickupareaaddress varchar,
    IN  dateend timestamp,
    IN  loc_code varchar,
    IN  remark varchar,
    IN  updatedate timestamp,
    IN  operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp SET lock_timeout = '5s' AS $$
DECLARE
    v_op        integer := coalesce(st_kestrova_jb_base_pickuparea20071023.addorupdate, 0);
    v_no        varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea20071023.pickupareano, ''));
    v_name      varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea20071023.pickupareaname, ''));
    v_address   varchar := nullif(btrim(coalesce(st_kestrova_jb_base_pickuparea20071023.pickupareaaddress, '')), '');
    v_loc       varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea20071023.loc_code, ''));
    v_remark    varchar := nullif(btrim(coalesce(st_kestrova_jb_base_pickuparea20071023.remark, '')), '');
    v_operator  varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea20071023.operator, ''));
    v_when      timestamp := coalesce(st_kestrova_jb_base_pickuparea20071023.updatedate, localtimestamp(0));
    v_key       varchar;
BEGIN
    return_value := 0;
    IF v_op NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', v_op USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'no enabled user "%"', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N125 調度區域資料 call this.
    PERFORM kestrova_session_require_right('125');
    IF v_no = '' THEN
        RAISE EXCEPTION 'a pickup area needs a code' USING ERRCODE = '22023';
    END IF;

    IF v_op IN (2, 3) THEN
        -- Two workstations at once: the second waits for the first.
        SELECT p.pickupareano INTO v_key FROM pickuparea p
         WHERE upper(p.pickupareano) = upper(v_no) FOR UPDATE;
        IF NOT FOUND THEN
            IF v_op = 3 THEN
                RETURN;
            END IF;
            RAISE EXCEPTION 'no pickup area "%"', v_no USING ERRCODE = 'P0002';
        END IF;
    END IF;

    IF v_op = 3 THEN
        LOCK TABLE cust, cust_temp, sector IN SHARE ROW EXCLUSIVE MODE;
        UPDATE cust c SET pickuparea = NULL, ename2 = v_operator WHERE upper(c.pickuparea) = upper(v_key);
        UPDATE cust_temp c SET pickuparea = NULL, ename2 = v_operator WHERE upper(c.pickuparea) = upper(v_key);
        UPDATE sector s SET pickuparea = NULL, operator = v_operator, update_date = localtimestamp(0)
         WHERE upper(s.pickuparea) = upper(v_key);
        DELETE FROM pickuparea p WHERE p.pickupareano = v_key;
        RETURN;
    END IF;

    IF v_name = '' THEN
        RAISE EXCEPTION 'a pickup area needs a name' USING ERRCODE = '22023';
    END IF;
    IF v_op = 1 AND EXISTS (SELECT 1 FROM pickuparea p WHERE upper(p.pickupareano) = upper(v_no)) THEN
        return_value := 1;
        RETURN;
    END IF;

    -- The station in its stored spelling, held until the area is saved so
    -- that it is not deleted under it.
    SELECT t.stano INTO v_loc FROM stat t WHERE upper(t.stano) = upper(v_loc) FOR KEY SHARE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no station "%"', btrim(coalesce(st_kestrova_jb_base_pickuparea20071023.loc_code, ''))
            USING ERRCODE = '23503';
    END IF;

    IF v_op = 1 THEN
        BEGIN
            INSERT INTO pickuparea (pickupareano, pickupareaname, pickupareaaddress, loc_code, dateend, remark,
                                    updatedate, operator)
            VALUES (v_no, v_name, v_address, v_loc, st_kestrova_jb_base_pickuparea20071023.dateend, v_remark,
                    v_when, v_operator);
        EXCEPTION WHEN unique_violation THEN
            -- Another workstation stored the code since the check above.
            return_value := 1;
        END;
    ELSE
        UPDATE pickuparea p
           SET pickupareaname    = v_name,
               pickupareaaddress = v_address,
               loc_code          = v_loc,
               dateend           = st_kestrova_jb_base_pickuparea20071023.dateend,
               remark            = v_remark,
               updatedate        = v_when,
               operator          = v_operator
         WHERE p.pickupareano = v_key;
    END IF;
END
$$;
