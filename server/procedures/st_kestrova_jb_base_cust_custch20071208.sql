DROP FUNCTION IF EXISTS st_kestrova_jb_base_cust_custch20071208;

-- The pickup places of a customer (custch): addorupdate 1 adds a place, 2
-- changes the place named chnameold (a rename when chname differs), 3
-- deletes the place named chname.
--
-- A place's name is unique per customer without regard to case; the unique
-- index custch_place decides, so of two stations adding or renaming to the
-- same name at once the second is refused, nothing overwritten.  A place is
-- only added or changed for a customer of the customer file (cust or cust_temp); it is
-- stored under the file's spelling of the code, which stays in the file
-- until the save commits.  Texts are stored trimmed and cut to their
-- columns, an empty one as NULL; they never become SQL.
--
-- return_value: 0 done; 1 the customer has a place of that name; 2 the
-- customer code is in neither file; 3 the place to change or delete is no longer
-- there.
CREATE FUNCTION st_kestrova_jb_base_cust_custch20071208(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  chnameold varchar,
    IN  clno varchar,
    IN  chname varchar,
    IN  caddr varchar,
    IN  phone varchar,
    IN  ctc_sale varchar,
    IN  city varchar,
    IN  state varchar,
    IN  country varchar,
    IN  zip varchar,
    IN  updatedatetime timestamp,
    IN  operator varchar)
-- Runs as its owner: stations may not write custch themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_code    varchar := btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.clno, ''));
    v_name    varchar := left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.chname, '')), 60);
    v_old     varchar := btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.chnameold, ''));
    v_caddr   varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.caddr, '')), 100), '');
    v_phone   varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.phone, '')), 30), '');
    v_contact varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.ctc_sale, '')), 30), '');
    v_city    varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.city, '')), 30), '');
    v_state   varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.state, '')), 30), '');
    v_country varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.country, '')), 30), '');
    v_zip     varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.zip, '')), 30), '');
    v_stamp   timestamp := coalesce(st_kestrova_jb_base_cust_custch20071208.updatedatetime, localtimestamp(0));
    v_user    varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_cust_custch20071208.operator, '')), 20), '');
    v_clno    varchar;
BEGIN
    -- Stations log in under one role: the user the program names as acting
    -- must be one, since the change is stamped with it.
    v_user := kestrova_acting_user(st_kestrova_jb_base_cust_custch20071208.operator);
    IF NOT kestrova_operator_is_user(v_user) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_user USING ERRCODE = '42501';
    END IF;
    -- Only the windows of the menu items N121 客戶資料管理, N122 客戶資料查詢 call this.
    PERFORM kestrova_require_any_right('121', '122');
    return_value := 0;

    IF addorupdate = 3 THEN
        -- A place of a customer since removed from the file may still go.
        DELETE FROM custch c
         WHERE upper(c.clno) = upper(v_code) AND upper(c.chname) = upper(v_name);
        IF NOT FOUND THEN
            return_value := 3;
        END IF;
        RETURN;
    END IF;
    IF addorupdate NOT IN (1, 2) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    IF v_name = '' THEN
        RAISE EXCEPTION 'a pickup place needs a name' USING ERRCODE = '22023';
    END IF;

    -- The customer cannot be deleted until this save ends.
    SELECT c.clno INTO v_clno FROM cust c WHERE upper(c.clno) = upper(v_code) FOR KEY SHARE;
    IF NOT FOUND THEN
        -- A customer of the temporary file has places and notes too.
        SELECT t.clno INTO v_clno FROM cust_temp t WHERE upper(t.clno) = upper(v_code) FOR KEY SHARE;
    END IF;
    IF NOT FOUND THEN
        return_value := 2;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        INSERT INTO custch AS c (clno, chname, phone, ctc_sale, caddr, city, state, country, zip,
                                 updatedatetime, operator)
        VALUES (v_clno, v_name, v_phone, v_contact, v_caddr, v_city, v_state, v_country, v_zip, v_stamp, v_user)
        ON CONFLICT ((upper(clno)), (upper(chname))) DO NOTHING;
        IF NOT FOUND THEN
            return_value := 1;
        END IF;
        RETURN;
    END IF;

    BEGIN
        UPDATE custch c
           SET chname = v_name, phone = v_phone, ctc_sale = v_contact, caddr = v_caddr, city = v_city,
               state = v_state, country = v_country, zip = v_zip, updatedatetime = v_stamp, operator = v_user
         WHERE upper(c.clno) = upper(v_clno) AND upper(c.chname) = upper(v_old);
        IF NOT FOUND THEN
            return_value := 3;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        return_value := 1;
    END;
END
$$;
