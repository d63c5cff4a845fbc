DROP FUNCTION IF EXISTS st_kestrova_jb_base_insertexch20070130;

-- The exchange rates' writes (table exch): addorupdate 1 adds a rate and
-- returns its new id in id, 2 changes the rate id, 3 deletes it.
--
-- kind "2" names a station (stat), "3" a customer (cust); the code and both
-- currencies (currency) are compared without regard to case and stored as
-- their tables spell them, and none of those rows can be deleted until the
-- save commits.  Texts are stored trimmed and never become SQL; loc_name is
-- the name the station picked and sent.  date_start counts by its day.  The
-- rate must be 0 to 9999 with at most four decimals: the column would round
-- a fifth one away, so such a rate is refused, not stored changed.
--
-- operator, the acting user, must be an enabled user (error 42501).
--
-- One rate per owner, currency pair and start date (exch_rate_key).  Two
-- workstations adding or moving a rate onto the same key at once: the
-- second waits for the first and is refused as a duplicate.
--
-- return_value: 0 done (a delete of a rate that is gone included); 1 a rate
-- for this owner, currencies and start date exists; 2 kind is neither "2"
-- nor "3"; 3 the station does not exist; 4 the customer does not exist;
-- 5 a currency does not exist; 6 the rate is out of range or has more than
-- four decimals; 7 the rate to change is gone.
CREATE FUNCTION st_kestrova_jb_base_insertexch20070130(
    OUT   return_value integer,
    IN    addorupdate integer,
    INOUT id integer,
    IN    cu_no varchar,
    IN    exch numeric,
    IN    standard_cur varchar,
    IN    date_start timestamp,
    IN    loc_code varchar,
    IN    loc_name varchar,
    IN    kind varchar,
    IN    operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_id    integer := coalesce(st_kestrova_jb_base_insertexch20070130.id, 0);
    v_kind  varchar := btrim(coalesce(st_kestrova_jb_base_insertexch20070130.kind, ''));
    v_loc   varchar := btrim(coalesce(st_kestrova_jb_base_insertexch20070130.loc_code, ''));
    v_name  varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_insertexch20070130.loc_name, '')), 60), '');
    v_cu    varchar := btrim(coalesce(st_kestrova_jb_base_insertexch20070130.cu_no, ''));
    v_std   varchar := btrim(coalesce(st_kestrova_jb_base_insertexch20070130.standard_cur, ''));
    v_rate  numeric := st_kestrova_jb_base_insertexch20070130.exch;
    v_day   date    := st_kestrova_jb_base_insertexch20070130.date_start::date;
    v_user  varchar := btrim(coalesce(st_kestrova_jb_base_insertexch20070130.operator, ''));
    v_found varchar;
    v_new   integer;
BEGIN
    return_value := 0;
    IF addorupdate IS NULL OR addorupdate NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    v_user := kestrova_acting_user(v_user);
    IF NOT kestrova_operator_is_user(v_user) THEN
        RAISE EXCEPTION 'the acting user % is no enabled user', v_user USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N117 匯率資料 call this.
    PERFORM kestrova_session_require_right('117');

    IF addorupdate = 3 THEN
        DELETE FROM exch e WHERE e.id = v_id;
        RETURN;
    END IF;

    IF v_kind NOT IN ('2', '3') THEN
        return_value := 2;
        RETURN;
    END IF;
    IF v_kind = '2' THEN
        SELECT t.stano INTO v_found FROM stat t WHERE upper(t.stano) = upper(v_loc) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 3;
            RETURN;
        END IF;
    ELSE
        SELECT c.clno INTO v_found FROM cust c WHERE upper(c.clno) = upper(v_loc) FOR KEY SHARE;
        IF NOT FOUND THEN
            return_value := 4;
            RETURN;
        END IF;
    END IF;
    v_loc := v_found;

    SELECT c.cu_no INTO v_found FROM currency c WHERE upper(c.cu_no) = upper(v_cu) FOR KEY SHARE;
    IF NOT FOUND THEN
        return_value := 5;
        RETURN;
    END IF;
    v_cu := v_found;
    SELECT c.cu_no INTO v_found FROM currency c WHERE upper(c.cu_no) = upper(v_std) FOR KEY SHARE;
    IF NOT FOUND THEN
        return_value := 5;
        RETURN;
    END IF;
    v_std := v_found;

    IF v_rate IS NULL OR v_rate < 0 OR v_rate > 9999 OR v_rate <> round(v_rate, 4) THEN
        return_value := 6;
        RETURN;
    END IF;
    IF v_day IS NULL THEN
        RAISE EXCEPTION 'a rate needs its start date' USING ERRCODE = '22023';
    END IF;

    IF addorupdate = 1 THEN
        -- The key decides: an equal rate saved first, even a moment ago by
        -- another workstation, leaves nothing to insert.
        INSERT INTO exch AS e (kind, loc_code, loc_name, cu_no, standard_cur, exch, date_start, operator, update_date)
        VALUES (v_kind, v_loc, v_name, v_cu, v_std, v_rate, v_day, v_user, localtimestamp(0))
        ON CONFLICT (kind, upper(loc_code), upper(cu_no), upper(standard_cur), date_start) DO NOTHING
        RETURNING e.id INTO v_new;
        IF v_new IS NULL THEN
            return_value := 1;
            RETURN;
        END IF;
        st_kestrova_jb_base_insertexch20070130.id := v_new;
        RETURN;
    END IF;

    BEGIN
        UPDATE exch e
           SET kind = v_kind, loc_code = v_loc, loc_name = v_name, cu_no = v_cu, standard_cur = v_std,
               exch = v_rate, date_start = v_day, operator = v_user, update_date = localtimestamp(0)
         WHERE e.id = v_id;
        IF NOT FOUND THEN
            return_value := 7;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        return_value := 1;
    END;
END
$$;
