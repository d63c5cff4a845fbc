DROP FUNCTION IF EXISTS st_kestrova_jb_base_pickuparea_cust20070828;

-- A customer's regular pickup in a pickup area (the columns pickuparea,
-- dayofweek, redytime and remark5 of cust): addorupdate 1 binds the
-- customer to the area, 2 changes its pickup days, ready times and note, 3
-- unbinds it.
--
-- 1: the customer's area becomes the area given, in the area table's
--    spelling; the customer's chname, dayofweek, redytime and remark5 come
--    back, so the new list row shows what the customer already has.
-- 2: dayofweek, redytime and remark5 are written; an empty pickuparea keeps
--    the customer's area (the change dialog sends none), another one moves
--    the customer there as on an add.  The stored values come back.
-- 3: the customer leaves the area given (any area when none is given); a
--    customer bound meanwhile to another area stays there.
-- Codes compare without regard to case, like the caches; chname is never
-- written here.  ename2 (the user of the customer's last change) takes the
-- acting user.
--
-- Formats, as the dialogs enter them (anything else is refused, error
-- 22023, nothing stored):
--   dayofweek  seven positions separated by "-", each a digit or a blank
--              ("1-1-1-1-1- - "); stored as sent, since a blank position
--              counts; without any digit it is no pickup day and stored
--              as NULL.
--   redytime   two times "HH:MM,HH:MM" (from, to), an hour below 24 and a
--              minute below 61, the client's own time check; empty is
--              NULL.
--   remark5    free text, trimmed, cut to 200 characters, empty is NULL.
--
-- Refused with an error: an operator who is no enabled user (42501); an add
-- without an area (22023); an area that does not exist (23503), since
-- every further customer of the same walk would fail alike and the client
-- takes only return_value 1 as a refusal.
--
-- Two workstations binding the same customer at once: the area is held
-- first (it cannot be deleted under the save), then the customer's row is
-- locked, so the second waits for the first and then writes over it: the
-- last one wins, and a row is never half of one and half of the other.
--
-- return_value: 0 done; 1 no such customer (or an empty code).
CREATE FUNCTION st_kestrova_jb_base_pickuparea_cust20070828(
    OUT   return_value integer,
    IN    addorupdate integer,
    IN    pickuparea varchar,
    INOUT dayofweek varchar,
    INOUT redytime varchar,
    INOUT remark5 varchar,
    IN    clno varchar,
    INOUT chname varchar,
    IN    operator varchar)
-- Runs as its owner: stations may not write cust.remark5.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_code  varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea_cust20070828.clno, ''));
    v_area  varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea_cust20070828.pickuparea, ''));
    v_days  varchar := coalesce(st_kestrova_jb_base_pickuparea_cust20070828.dayofweek, '');
    v_ready varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea_cust20070828.redytime, ''));
    v_note  varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_pickuparea_cust20070828.remark5, '')), 200), '');
    v_user  varchar := left(btrim(coalesce(st_kestrova_jb_base_pickuparea_cust20070828.operator, '')), 20);
    v_time  constant text := '([01][0-9]|2[0-3]):([0-5][0-9]|60)';
    v_clno  varchar;
    v_stored varchar;
BEGIN
    return_value := 0;
    v_user := kestrova_acting_user(v_user);
    IF NOT kestrova_operator_is_user(v_user) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_user USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N125 調度區域資料 call this.
    PERFORM kestrova_session_require_right('125');
    IF addorupdate IS NULL OR addorupdate NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 1 AND v_area = '' THEN
        RAISE EXCEPTION 'a customer is bound to a pickup area: none given' USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 2 THEN
        IF v_days <> '' AND v_days !~ '^[0-9 ](-[0-9 ]){6}$' THEN
            RAISE EXCEPTION 'pickup days "%": seven digits or blanks separated by "-" expected', v_days
                USING ERRCODE = '22023';
        END IF;
        IF v_days !~ '[0-9]' THEN
            v_days := '';
        END IF;
        IF v_ready <> '' AND v_ready !~ ('^' || v_time || ',' || v_time || '$') THEN
            RAISE EXCEPTION 'ready time "%": "HH:MM,HH:MM" expected', v_ready USING ERRCODE = '22023';
        END IF;
    END IF;

    -- The area before the customer, as every writer takes them.
    IF v_area <> '' AND addorupdate IN (1, 2) THEN
        SELECT p.pickupareano INTO v_area FROM pickuparea p
         WHERE upper(p.pickupareano) = upper(v_area) FOR KEY SHARE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'pickup area "%" does not exist',
                btrim(st_kestrova_jb_base_pickuparea_cust20070828.pickuparea) USING ERRCODE = '23503';
        END IF;
    END IF;

    IF v_code = '' THEN
        return_value := 1;
        RETURN;
    END IF;
    SELECT c.clno, c.pickuparea INTO v_clno, v_stored FROM cust c WHERE upper(c.clno) = upper(v_code) FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        UPDATE cust c SET pickuparea = v_area, ename2 = v_user WHERE c.clno = v_clno;
    ELSIF addorupdate = 2 THEN
        UPDATE cust c
           SET pickuparea = CASE WHEN v_area = '' THEN c.pickuparea ELSE v_area END,
               dayofweek  = nullif(v_days, ''),
               redytime   = nullif(v_ready, ''),
               remark5    = v_note,
               ename2     = v_user
         WHERE c.clno = v_clno;
    ELSIF v_area = '' OR upper(coalesce(v_stored, '')) = upper(v_area) THEN
        UPDATE cust c SET pickuparea = NULL, ename2 = v_user WHERE c.clno = v_clno;
    END IF;

    SELECT c.chname, c.dayofweek, c.redytime, c.remark5
      INTO chname, dayofweek, redytime, remark5
      FROM cust c WHERE c.clno = v_clno;
END
$$;
