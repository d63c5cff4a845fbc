DROP FUNCTION IF EXISTS st_kestrova_by_quote_insertquoteno20061027;

-- The headers of the general quote files: addorupdate 1 adds a file, 2
-- changes its name, method, unit price, zone scheme and remark, 3 deletes
-- it with its price rows (quote.quoteno cascades), 4 copies it under
-- newquoteno with the price factor per (st_kestrova_copyquoteno20051122).
--
-- A station writes only the files it keeps (quoteno.loc_code); the acting
-- user (operator) must be an enabled user.  The zone scheme is stored in
-- the spelling of quote_area and must be a scheme kept by a station of the
-- writing station's network.  Texts are stored trimmed and never become
-- SQL.  c1, c2 and n1 are spare parameters of the client's call.
--
-- Two workstations at once: adds of one number are decided by the primary
-- key (the second waits, then is refused as existing); a change or delete
-- locks the header, so the second waits and then sees the first's result.
--
-- return_value: 0 done (deleting a file that is gone included); 1 the
-- number exists; 2 the source of a copy does not exist; 3 the target of a
-- copy exists; 4 the source of a copy has no rows; 5 the copy failed;
-- 6 the zone scheme does not exist; 7 the file is kept by another station;
-- 8 the file to change is gone.
CREATE FUNCTION st_kestrova_by_quote_insertquoteno20061027(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  quoteno integer,
    IN  quotename varchar,
    IN  quotetype varchar,
    IN  price numeric,
    IN  quote_area varchar,
    IN  remark varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  newquoteno integer,
    IN  per numeric,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  n1 numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_no       integer := st_kestrova_by_quote_insertquoteno20061027.quoteno;
    v_name     varchar := btrim(coalesce(st_kestrova_by_quote_insertquoteno20061027.quotename, ''));
    v_type     varchar := upper(btrim(coalesce(st_kestrova_by_quote_insertquoteno20061027.quotetype, '')));
    v_price    numeric := coalesce(st_kestrova_by_quote_insertquoteno20061027.price, 0);
    v_scheme   varchar := btrim(coalesce(st_kestrova_by_quote_insertquoteno20061027.quote_area, ''));
    v_remark   varchar := nullif(btrim(coalesce(st_kestrova_by_quote_insertquoteno20061027.remark, '')), '');
    v_loc      varchar := btrim(coalesce(st_kestrova_by_quote_insertquoteno20061027.loc_code, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_by_quote_insertquoteno20061027.operator, ''));
    v_network  varchar;
    v_old      quoteno%ROWTYPE;
    v_copy     integer;
BEGIN
    return_value := 0;
    IF addorupdate NOT IN (1, 2, 3, 4) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator % is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N51 一般報價 call this.
    PERFORM kestrova_session_require_right('51');
    SELECT t.stano, t.balance INTO v_loc, v_network FROM stat t WHERE upper(t.stano) = upper(v_loc);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'unknown station %', st_kestrova_by_quote_insertquoteno20061027.loc_code
            USING ERRCODE = '42501';
    END IF;
    IF v_no IS NULL THEN
        RAISE EXCEPTION 'a quote file needs a number' USING ERRCODE = '22023';
    END IF;

    IF addorupdate = 4 THEN
        SELECT c.return_value INTO v_copy
          FROM st_kestrova_copyquoteno20051122(v_loc, v_network, v_no,
                                               st_kestrova_by_quote_insertquoteno20061027.newquoteno,
                                               st_kestrova_by_quote_insertquoteno20061027.per) c;
        IF v_copy BETWEEN 1 AND 4 THEN
            return_value := v_copy + 1;
        ELSE
            UPDATE quoteno q SET operator = v_operator
             WHERE q.quoteno = st_kestrova_by_quote_insertquoteno20061027.newquoteno;
        END IF;
        RETURN;
    END IF;

    IF addorupdate IN (2, 3) THEN
        SELECT q.* INTO v_old FROM quoteno q WHERE q.quoteno = v_no FOR UPDATE;
        IF NOT FOUND THEN
            return_value := CASE WHEN addorupdate = 3 THEN 0 ELSE 8 END;
            RETURN;
        END IF;
        IF upper(coalesce(v_old.loc_code, '')) <> upper(v_loc) THEN
            return_value := 7;
            RETURN;
        END IF;
    END IF;

    IF addorupdate = 3 THEN
        DELETE FROM quoteno q WHERE q.quoteno = v_no;
        RETURN;
    END IF;

    IF v_type NOT IN ('A', 'B', 'C') THEN
        RAISE EXCEPTION 'unknown pricing method %', v_type USING ERRCODE = '22023';
    END IF;
    IF v_price < 0 THEN
        RAISE EXCEPTION 'a unit price cannot be negative' USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 1 AND EXISTS (SELECT 1 FROM quoteno q WHERE q.quoteno = v_no) THEN
        return_value := 1;
        RETURN;
    END IF;

    -- The scheme in its stored spelling, held until the file is saved.
    SELECT a.quoteno INTO v_scheme FROM quote_area a
     WHERE upper(a.quoteno) = upper(v_scheme)
       AND EXISTS (SELECT 1 FROM stat s
                    WHERE upper(s.stano) = upper(a.loc_code) AND coalesce(s.balance, '') = coalesce(v_network, ''))
       FOR KEY SHARE OF a;
    IF NOT FOUND THEN
        return_value := 6;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        BEGIN
            INSERT INTO quoteno (quoteno, quotename, quotetype, price, network, quote_area, remark, loc_code,
                                 operator, update_date)
            VALUES (v_no, v_name, v_type, v_price, v_network, v_scheme, v_remark, v_loc, v_operator,
                    localtimestamp(0));
        EXCEPTION WHEN unique_violation THEN
            -- Another workstation added the number a moment ago.
            return_value := 1;
        END;
    ELSE
        UPDATE quoteno q
           SET quotename   = v_name,
               quotetype   = v_type,
               price       = v_price,
               quote_area  = v_scheme,
               remark      = v_remark,
               operator    = v_operator,
               update_date = localtimestamp(0)
         WHERE q.quoteno = v_no;
    END IF;
END
$$;
