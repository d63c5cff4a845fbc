DROP FUNCTION IF EXISTS st_kestrova_insertquote_area20060810;

-- Pricing-zone schemes: addorupdate 1 (and 4) adds a scheme, 2 changes its
-- name and remark, 3 deletes it with its areas and their destinations, in
-- one transaction.
--
-- sqlstr, c1 and c2 belong to the call but are never read: no text a
-- station sends becomes SQL here.  The lists are read by the client with
-- bound SELECTs, so operation 5 (a list from a SELECT text) is refused.
--
-- A new code is stored trimmed as typed; codes and names compare without
-- regard to case.  The user who saves is the acting user the station names
-- (operator), who must be an enabled user.
--
-- Two workstations adding the same code or name at once: the second waits
-- for the first on the unique index and is answered as if it had come
-- later.  A scheme deleted while another workstation adds an area to it:
-- the area's procedure holds the scheme's row, so the delete waits and
-- takes the new area with it, or the add finds the scheme gone.
--
-- return_value: 0 done (a delete of a scheme that is gone included); 1 the
-- code exists; 2 another scheme has the name.  A change of a scheme that
-- is gone raises no_data_found.
CREATE FUNCTION st_kestrova_insertquote_area20060810(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  quoteno varchar,
    IN  quotename varchar,
    IN  operator varchar,
    IN  loc_code varchar,
    IN  remark varchar,
    IN  sqlstr varchar,
    IN  c1 varchar,
    IN  c2 varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_op        integer := st_kestrova_insertquote_area20060810.addorupdate;
    v_code      varchar := btrim(coalesce(st_kestrova_insertquote_area20060810.quoteno, ''));
    v_name      varchar := btrim(coalesce(st_kestrova_insertquote_area20060810.quotename, ''));
    v_remark    varchar := btrim(coalesce(st_kestrova_insertquote_area20060810.remark, ''));
    v_loc_code  varchar := btrim(coalesce(st_kestrova_insertquote_area20060810.loc_code, ''));
    v_operator  varchar := btrim(coalesce(st_kestrova_insertquote_area20060810.operator, ''));
    v_key       varchar;
    v_index     text;
BEGIN
    return_value := 0;
    IF v_op = 4 THEN
        v_op := 1;
    END IF;
    IF v_op IS NULL OR v_op NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation % (the lists are read by the client)', addorupdate USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N53 區域分區設定 call this.
    PERFORM kestrova_session_require_right('53');
    IF v_code = '' THEN
        RAISE EXCEPTION 'a scheme needs a code' USING ERRCODE = '22023';
    END IF;

    IF v_op = 3 THEN
        SELECT q.quoteno INTO v_key FROM quote_area q WHERE upper(q.quoteno) = upper(v_code) FOR UPDATE;
        IF NOT FOUND THEN
            RETURN;
        END IF;
        DELETE FROM area_dest a WHERE upper(a.hub) = upper(v_key);
        DELETE FROM hub_area h WHERE upper(h.hub) = upper(v_key);
        DELETE FROM quote_area q WHERE q.quoteno = v_key;
        RETURN;
    END IF;

    IF v_name = '' THEN
        RAISE EXCEPTION 'a scheme needs a name' USING ERRCODE = '22023';
    END IF;

    IF v_op = 2 THEN
        -- A rename does not keep areas from being added meanwhile.
        SELECT q.quoteno INTO v_key FROM quote_area q WHERE upper(q.quoteno) = upper(v_code) FOR NO KEY UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'scheme "%" is gone', v_code USING ERRCODE = 'P0002';
        END IF;
        IF EXISTS (SELECT 1 FROM quote_area q WHERE upper(q.quotename) = upper(v_name) AND q.quoteno <> v_key) THEN
            return_value := 2;
            RETURN;
        END IF;
        BEGIN
            UPDATE quote_area q SET quotename = v_name, remark = v_remark, userid = v_operator WHERE q.quoteno = v_key;
        EXCEPTION WHEN unique_violation THEN
            return_value := 2;
        END;
        RETURN;
    END IF;

    IF EXISTS (SELECT 1 FROM quote_area q WHERE upper(q.quoteno) = upper(v_code)) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM quote_area q WHERE upper(q.quotename) = upper(v_name)) THEN
        return_value := 2;
        RETURN;
    END IF;
    BEGIN
        INSERT INTO quote_area (quoteno, quotename, remark, loc_code, userid)
        VALUES (v_code, v_name, v_remark, v_loc_code, v_operator);
    EXCEPTION WHEN unique_violation THEN
        GET STACKED DIAGNOSTICS v_index = CONSTRAINT_NAME;
        return_value := CASE WHEN v_index = 'quote_area_quotename_upper' THEN 2 ELSE 1 END;
    END;
END
$$;
