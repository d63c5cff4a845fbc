DROP FUNCTION IF EXISTS kestrova_problem_batch;

-- "批量錄入" of the problem shipments in one call: jobnos is a JSON array of
-- {"jobno", "mani_id"} in the order scanned; each is entered as
-- st_kestrova_manage20050925 with issave does, with the subject made from
-- its number.  One number that fails (no waybill, or its row cannot be
-- stored) leaves the others stored.
--
-- rs1: one row per element, in order: n (1-based) and result: 0 stored,
-- 1 no waybill of the number, 2 not stored for another reason.
-- return_value: the number stored.
-- Error 42501: operator is no enabled user (nothing stored).
CREATE FUNCTION kestrova_problem_batch(
    OUT return_value integer,
    IN  jobnos varchar,
    IN  stat_date timestamp,
    IN  stat_time varchar,
    IN  stat_code varchar,
    IN  stat_name varchar,
    IN  loc_code varchar,
    IN  loc_name varchar,
    IN  operator varchar,
    IN  "date" timestamp,
    IN  dialog text,
    IN  answer text,
    IN  status varchar,
    OUT rs1 refcursor)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_operator varchar := btrim(coalesce(kestrova_problem_batch.operator, ''));
    v_list     jsonb := coalesce(nullif(btrim(kestrova_problem_batch.jobnos), ''), '[]')::jsonb;
    v_item     jsonb;
    v_jobno    varchar;
    v_result   integer;
    v_results  integer[] := '{}';
    r          record;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of the menu items N38 問題件管理, N43 問題件管理, N42 追蹤查詢 call this.
    PERFORM kestrova_require_any_right('38', '43', '42');
    IF jsonb_typeof(v_list) <> 'array' THEN
        RAISE EXCEPTION 'jobnos is no JSON array' USING ERRCODE = '22023';
    END IF;
    return_value := 0;
    FOR v_item IN SELECT e FROM jsonb_array_elements(v_list) AS e LOOP
        v_jobno := upper(btrim(coalesce(v_item->>'jobno', '')));
        BEGIN
            SELECT * INTO r FROM st_kestrova_manage20050925(v_item->>'mani_id', v_jobno, kestrova_problem_batch.stat_date,
                                            kestrova_problem_batch.stat_time, kestrova_problem_batch.stat_code,
                                            kestrova_problem_batch.stat_name, kestrova_problem_batch.loc_code,
                                            kestrova_problem_batch.loc_name, v_operator, kestrova_problem_batch."date",
                                            '', '', kestrova_problem_batch.dialog, kestrova_problem_batch.answer,
                                            kestrova_problem_batch.status, '', true);
            v_result := CASE WHEN r.return_value = 1 THEN 1 ELSE 0 END;
        EXCEPTION
            WHEN unique_violation OR string_data_right_truncation OR invalid_parameter_value
                 OR check_violation OR not_null_violation THEN
                v_result := 2;
        END;
        IF v_result = 0 THEN
            return_value := return_value + 1;
        END IF;
        v_results := v_results || v_result;
    END LOOP;
    rs1 := 'rs1';
    OPEN rs1 FOR
        SELECT x.n::integer AS n, x.result
          FROM unnest(v_results) WITH ORDINALITY AS x(result, n)
         ORDER BY x.n;
END
$$;
