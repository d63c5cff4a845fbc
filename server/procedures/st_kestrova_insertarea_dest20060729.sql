DROP FUNCTION IF EXISTS st_kestrova_insertarea_dest20060729;

-- The destinations of an area of a pricing-zone scheme (hub is the
-- scheme's code): addorupdate 1 (and 4) puts a destination into an area, 3
-- takes it out.  A destination belongs to at most one area of a scheme.
--
-- sqlstr belongs to the call but is never read: no text a station sends
-- becomes SQL here; the lists are read by the client with bound SELECTs,
-- so operation 5 is refused.  loc_code is part of the call; the table
-- keeps no trace of it.
--
-- A destination is put only into an area that exists and only when it is
-- a destination of the master file; both rows are held until the end, so
-- a delete of the area (or its scheme) or of the destination at the same
-- moment waits and is decided after.  The row takes the codes as the area
-- and the destination file store them.  Two workstations putting the same
-- destination into areas of one scheme at once: the second waits on the
-- unique index and is refused as a duplicate.
--
-- return_value: 0 done (taking out a destination that is not in the area
-- included); 1 the destination is in an area of the scheme already.  An
-- area that is gone raises no_data_found, a destination the master file
-- lacks foreign_key_violation.
CREATE FUNCTION st_kestrova_insertarea_dest20060729(
    OUT return_value integer,
    IN  operator varchar,
    IN  addorupdate integer,
    IN  hub varchar,
    IN  area varchar,
    IN  ename varchar,
    IN  cname varchar,
    IN  loc_code varchar,
    IN  sqlstr varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_op        integer := st_kestrova_insertarea_dest20060729.addorupdate;
    v_hub       varchar := btrim(coalesce(st_kestrova_insertarea_dest20060729.hub, ''));
    v_area      varchar := btrim(coalesce(st_kestrova_insertarea_dest20060729.area, ''));
    v_ename     varchar := btrim(coalesce(st_kestrova_insertarea_dest20060729.ename, ''));
    v_cname     varchar := btrim(coalesce(st_kestrova_insertarea_dest20060729.cname, ''));
    v_operator  varchar := btrim(coalesce(st_kestrova_insertarea_dest20060729.operator, ''));
    v_zone      hub_area%ROWTYPE;
    v_dest      dest%ROWTYPE;
BEGIN
    return_value := 0;
    IF v_op = 4 THEN
        v_op := 1;
    END IF;
    IF v_op IS NULL OR v_op NOT IN (1, 3) THEN
        RAISE EXCEPTION 'unknown operation % (the lists are read by the client)', addorupdate USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N53 區域分區設定 call this.
    PERFORM kestrova_session_require_right('53');
    IF v_hub = '' OR v_area = '' OR v_ename = '' THEN
        RAISE EXCEPTION 'a zoned destination needs its scheme, area and code' USING ERRCODE = '22023';
    END IF;

    IF v_op = 3 THEN
        DELETE FROM area_dest a
         WHERE upper(a.hub) = upper(v_hub) AND upper(a.area) = upper(v_area) AND upper(a.ename) = upper(v_ename);
        RETURN;
    END IF;

    SELECT * INTO v_zone FROM hub_area h
     WHERE upper(h.hub) = upper(v_hub) AND upper(h.area) = upper(v_area) FOR KEY SHARE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'area "%" of scheme "%" is gone', v_area, v_hub USING ERRCODE = 'P0002';
    END IF;
    SELECT * INTO v_dest FROM dest d WHERE upper(d.ename) = upper(v_ename) FOR KEY SHARE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no destination "%"', v_ename USING ERRCODE = '23503';
    END IF;
    IF EXISTS (SELECT 1 FROM area_dest a WHERE upper(a.hub) = upper(v_zone.hub) AND upper(a.ename) = upper(v_dest.ename)) THEN
        return_value := 1;
        RETURN;
    END IF;
    BEGIN
        INSERT INTO area_dest (hub, area, ename, cname, operator)
        VALUES (v_zone.hub, v_zone.area, v_dest.ename, coalesce(nullif(v_cname, ''), v_dest.cname), v_operator);
    EXCEPTION WHEN unique_violation THEN
        return_value := 1;
    END;
END
$$;
