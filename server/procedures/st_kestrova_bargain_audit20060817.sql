DROP FUNCTION IF EXISTS st_kestrova_bargain_audit20060817;

-- Makes a quote contract effective for one customer (state 1, the only
-- state the client sends): stores the customer in bargain_audit with the
-- date it takes effect (date_start, a day number since 1899-12-30; the zero
-- date-time means today), the station and the auditing user, and marks the
-- contract effective (isavail) with avail_oper the auditing user.  The
-- first audit gives the contract its date_start; later customers keep the
-- contract's date and carry their own.  From then on the contract's routes
-- and price rows cannot be changed and the contract cannot be deleted.
--
-- Auditing a contract that another workstation has just changed: the audit
-- holds the contract's header row (FOR UPDATE).  A route or price write
-- under way holds that row FOR SHARE, so the audit waits until it is
-- stored and then audits the contract as stored, with that change; a write
-- that arrives after the audit waits for it and is then refused because
-- the contract is effective.  A contract that another workstation deleted
-- meanwhile is answered 3, and a customer another workstation has just
-- audited is answered 1, whichever came first.
--
-- The acting user (operator) must be an enabled user; the customer code is
-- trimmed, compared without regard to case and stored in the spelling of
-- the customer file when it names a customer there.
--
-- return_value: 0 effective for the customer; 1 the contract is already
-- effective for this customer; 3 the contract does not exist.
CREATE FUNCTION st_kestrova_bargain_audit20060817(
    OUT return_value integer,
    IN  state integer,
    IN  bargain_no varchar,
    IN  clno varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  date_start double precision)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_clno     varchar := btrim(coalesce(st_kestrova_bargain_audit20060817.clno, ''));
    v_loc      varchar := btrim(coalesce(st_kestrova_bargain_audit20060817.loc_code, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_bargain_audit20060817.operator, ''));
    v_start    timestamp;
    v_contract bargain%ROWTYPE;
BEGIN
    return_value := 0;
    IF state IS DISTINCT FROM 1 THEN
        RAISE EXCEPTION 'unknown audit state %', state USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator % is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N54 報價合同制作 call this.
    PERFORM kestrova_session_require_right('54');
    IF v_clno = '' THEN
        RAISE EXCEPTION '客戶代號不能為空' USING ERRCODE = '22023';
    END IF;
    IF coalesce(st_kestrova_bargain_audit20060817.date_start, 0) < 1 THEN
        v_start := current_date::timestamp;
    ELSE
        v_start := date_trunc('second', timestamp '1899-12-30'
                                        + st_kestrova_bargain_audit20060817.date_start * interval '1 day'
                                        + interval '500 milliseconds');
    END IF;

    -- A known customer in the spelling of its file.
    v_clno := coalesce((SELECT c.clno FROM cust c WHERE upper(c.clno) = upper(v_clno) LIMIT 1), v_clno);

    SELECT b.* INTO v_contract FROM bargain b
     WHERE upper(b.bargain_no) = upper(btrim(coalesce(st_kestrova_bargain_audit20060817.bargain_no, '')))
       FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 3;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM bargain_audit a
                WHERE a.bargain_no = v_contract.bargain_no AND upper(a.clno) = upper(v_clno)) THEN
        return_value := 1;
        RETURN;
    END IF;

    INSERT INTO bargain_audit (bargain_no, clno, loc_code, operator, date_start, audit_date)
    VALUES (v_contract.bargain_no, v_clno, v_loc, v_operator, v_start, localtimestamp(0));
    UPDATE bargain b
       SET isavail = true,
           avail_oper = v_operator,
           date_start = CASE WHEN v_contract.isavail THEN b.date_start ELSE v_start END
     WHERE b.bargain_no = v_contract.bargain_no;
END
$$;
