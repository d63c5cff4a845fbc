DROP FUNCTION IF EXISTS st_kestrova_deletepods;

-- "全部刪除" of the scan-record delete window in one call: pods is a JSON
-- array of the records in list order, each {"id": …} for a server record or
-- {"jobno", "loc_code", "loc_name", "stat_code", "ctrname", "stat_name"} for
-- a local one (islocal true: only written to pod_audit, as
-- st_kestrova_deletepod20060113 does).  operator and own_station as there.
--
-- rs1: one row per element, in order: n (1-based position) and result, the
-- return value st_kestrova_deletepod20060113 would give for it.
-- return_value: the number of records deleted or reported.  Only the
-- groups ADMIN and ADMIN_AREA delete all found records (42501 for others).
CREATE FUNCTION st_kestrova_deletepods(
    OUT return_value integer,
    IN  pods varchar,
    IN  operator varchar,
    IN  islocal boolean,
    IN  own_station boolean,
    OUT rs1 refcursor)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_operator varchar := btrim(coalesce(st_kestrova_deletepods.operator, ''));
    v_pods     jsonb := coalesce(nullif(btrim(st_kestrova_deletepods.pods), ''), '[]')::jsonb;
    v_item     jsonb;
    v_n        integer := 0;
    v_result   integer;
    v_results  integer[] := '{}';
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N34 掃描槍記錄刪除 call this.
    PERFORM kestrova_session_require_right('34');
    IF NOT EXISTS (SELECT 1 FROM staff s
                    WHERE upper(s.userid) = upper(v_operator)
                      AND btrim(coalesce(s."group", '')) IN ('ADMIN', 'ADMIN_AREA')) THEN
        RAISE EXCEPTION 'user "%" may not delete all found scan records', v_operator USING ERRCODE = '42501';
    END IF;
    IF jsonb_typeof(v_pods) <> 'array' THEN
        RAISE EXCEPTION 'pods is no JSON array' USING ERRCODE = '22023';
    END IF;
    return_value := 0;
    FOR v_item IN SELECT e FROM jsonb_array_elements(v_pods) AS e LOOP
        v_n := v_n + 1;
        IF coalesce(st_kestrova_deletepods.islocal, false) THEN
            INSERT INTO pod_audit (action, local, jobno, stat_code, loc_code, acted_by, before)
            VALUES ('delete', true, left(btrim(coalesce(v_item->>'jobno', '')), 20),
                    left(btrim(coalesce(v_item->>'stat_code', '')), 5),
                    left(btrim(coalesce(v_item->>'loc_code', '')), 10), left(v_operator, 20), v_item);
            v_result := 0;
        ELSIF jsonb_typeof(v_item->'id') = 'number' THEN
            v_result := kestrova_pod_delete_one((v_item->>'id')::bigint, v_operator,
                                                st_kestrova_deletepods.own_station);
        ELSE
            v_result := 1;
        END IF;
        IF v_result = 0 THEN
            return_value := return_value + 1;
        END IF;
        v_results := v_results || v_result;
    END LOOP;
    rs1 := 'rs1';
    OPEN rs1 FOR
        SELECT r.n::integer AS n, r.result
          FROM unnest(v_results) WITH ORDINALITY AS r(result, n)
         ORDER BY r.n;
END
$$;
