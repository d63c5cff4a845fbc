DROP FUNCTION IF EXISTS st_kestrova_jb_base_pickuparea_sector20071129;

-- A courier's binding to a pickup area (the columns pickuparea, phone and
-- recetype of sector): addorupdate 1 binds the courier to the area, 2
-- changes its phone and message mode, 3 unbinds it.
--
-- 1: the courier's area becomes the area given, in the area table's
--    spelling; name, phone and recetype come back for the new list row.
-- 2: phone and recetype are written (the area and the name stay); the
--    stored name, phone and recetype come back.
-- 3: the courier leaves the area given (any area when none is given); a
--    courier bound meanwhile to another area stays there.
-- Every write stamps operator and update_date, as the courier file does.
-- Codes compare without regard to case.  recetype is "GPRS", "SMS", "OTHER"
-- (any letter case, stored in capitals) or empty (NULL); anything else is
-- refused (22023).  phone is trimmed, cut to 30 characters, empty is NULL.
--
-- Refused with an error: an operator who is no enabled user (42501); an add
-- without an area (22023); an area that does not exist (23503), as in
-- st_kestrova_jb_base_pickuparea_cust20070828.
--
-- Two workstations binding the same courier at once: the area is held
-- first, then the courier's row is locked; the second waits and then
-- writes over the first.
--
-- return_value: 0 done; 1 no such courier (or an empty code).
CREATE FUNCTION st_kestrova_jb_base_pickuparea_sector20071129(
    OUT   return_value integer,
    IN    addorupdate integer,
    IN    pickuparea varchar,
    IN    member varchar,
    INOUT name varchar,
    INOUT phone varchar,
    INOUT recetype varchar,
    IN    operator varchar)
-- Runs as its owner: stations may not write sector.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_code   varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea_sector20071129.member, ''));
    v_area   varchar := btrim(coalesce(st_kestrova_jb_base_pickuparea_sector20071129.pickuparea, ''));
    v_phone  varchar := nullif(left(btrim(coalesce(st_kestrova_jb_base_pickuparea_sector20071129.phone, '')), 30), '');
    v_mode   varchar := upper(btrim(coalesce(st_kestrova_jb_base_pickuparea_sector20071129.recetype, '')));
    v_user   varchar := left(btrim(coalesce(st_kestrova_jb_base_pickuparea_sector20071129.operator, '')), 20);
    v_member varchar;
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
        RAISE EXCEPTION 'a courier is bound to a pickup area: none given' USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 2 AND v_mode NOT IN ('', 'GPRS', 'SMS', 'OTHER') THEN
        RAISE EXCEPTION 'message mode "%": GPRS, SMS or OTHER expected',
            btrim(st_kestrova_jb_base_pickuparea_sector20071129.recetype) USING ERRCODE = '22023';
    END IF;

    IF addorupdate = 1 THEN
        SELECT p.pickupareano INTO v_area FROM pickuparea p
         WHERE upper(p.pickupareano) = upper(v_area) FOR KEY SHARE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'pickup area "%" does not exist',
                btrim(st_kestrova_jb_base_pickuparea_sector20071129.pickuparea) USING ERRCODE = '23503';
        END IF;
    END IF;

    IF v_code = '' THEN
        return_value := 1;
        RETURN;
    END IF;
    SELECT s.member, s.pickuparea INTO v_member, v_stored FROM sector s
     WHERE upper(s.member) = upper(v_code) FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        UPDATE sector s SET pickuparea = v_area, operator = v_user, update_date = localtimestamp(0)
         WHERE s.member = v_member;
    ELSIF addorupdate = 2 THEN
        UPDATE sector s
           SET phone = v_phone, recetype = nullif(v_mode, ''), operator = v_user, update_date = localtimestamp(0)
         WHERE s.member = v_member;
    ELSIF v_area = '' OR upper(coalesce(v_stored, '')) = upper(v_area) THEN
        UPDATE sector s SET pickuparea = NULL, operator = v_user, update_date = localtimestamp(0)
         WHERE s.member = v_member;
    END IF;

    SELECT s.name, s.phone, s.recetype INTO name, phone, recetype FROM sector s WHERE s.member = v_member;
END
$$;
