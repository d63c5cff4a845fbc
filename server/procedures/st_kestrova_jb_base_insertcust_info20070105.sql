DROP FUNCTION IF EXISTS st_kestrova_jb_base_insertcust_info20070105;

-- The notes on a customer (cust_info): addorupdate 1 adds a note and
-- returns its new id in id, 2 changes the note id of the customer clno, 3
-- deletes it.
--
-- A note is only added or changed for a customer of the customer file
-- (cust or cust_temp); it is stored under the file's spelling of the code, which stays
-- in the file until the save commits.  datem is the station's time of the
-- save, kept for every operation (a change moves it); update_date is the
-- server's.  Texts are stored trimmed and cut to their columns (an empty
-- remark as NULL); they never become SQL.
--
-- return_value: 0 done; 1 the customer code is in neither file; 2 the note to
-- change or delete is no longer there (or is another customer's).
CREATE FUNCTION st_kestrova_jb_base_insertcust_info20070105(
    OUT   return_value integer,
    IN    addorupdate integer,
    INOUT id integer,
    IN    clno varchar,
    IN    datem timestamp,
    IN    information varchar,
    IN    remark varchar,
    IN    operator varchar)
-- Runs as its owner: stations may not write cust_info themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_code   varchar := btrim(coalesce(st_kestrova_jb_base_insertcust_info20070105.clno, ''));
    v_note   varchar := left(btrim(coalesce(st_kestrova_jb_base_insertcust_info20070105.information, '')), 500);
    v_remark varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_insertcust_info20070105.remark, '')), 100), '');
    v_user   varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_insertcust_info20070105.operator, '')), 20), '');
    v_when   timestamp := coalesce(st_kestrova_jb_base_insertcust_info20070105.datem, localtimestamp(0));
    v_id     integer := coalesce(st_kestrova_jb_base_insertcust_info20070105.id, 0);
    v_clno   varchar;
BEGIN
    -- Stations log in under one role: the user the program names as acting
    -- must be one, since the change is stamped with it.
    v_user := kestrova_acting_user(st_kestrova_jb_base_insertcust_info20070105.operator);
    IF NOT kestrova_operator_is_user(v_user) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_user USING ERRCODE = '42501';
    END IF;
    -- Only the windows of the menu items N121 客戶資料管理, N122 客戶資料查詢 call this.
    PERFORM kestrova_require_any_right('121', '122');
    return_value := 0;

    IF addorupdate = 3 THEN
        -- A note of a customer since removed from the file may still go.
        DELETE FROM cust_info i WHERE i.id = v_id AND upper(i.clno) = upper(v_code);
        IF NOT FOUND THEN
            return_value := 2;
        END IF;
        RETURN;
    END IF;
    IF addorupdate NOT IN (1, 2) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    IF v_note = '' THEN
        RAISE EXCEPTION 'a customer note needs a text' USING ERRCODE = '22023';
    END IF;

    -- The customer cannot be deleted until this save ends.
    SELECT c.clno INTO v_clno FROM cust c WHERE upper(c.clno) = upper(v_code) FOR KEY SHARE;
    IF NOT FOUND THEN
        -- A customer of the temporary file has places and notes too.
        SELECT t.clno INTO v_clno FROM cust_temp t WHERE upper(t.clno) = upper(v_code) FOR KEY SHARE;
    END IF;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        INSERT INTO cust_info AS i (clno, datem, information, remark, operator, update_date)
        VALUES (v_clno, v_when, v_note, v_remark, v_user, localtimestamp(0))
        RETURNING i.id INTO st_kestrova_jb_base_insertcust_info20070105.id;
        RETURN;
    END IF;

    UPDATE cust_info i
       SET datem = v_when, information = v_note, remark = v_remark, operator = v_user,
           update_date = localtimestamp(0)
     WHERE i.id = v_id AND upper(i.clno) = upper(v_clno);
    IF NOT FOUND THEN
        return_value := 2;
    END IF;
END
$$;
