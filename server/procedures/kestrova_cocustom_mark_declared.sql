DROP FUNCTION IF EXISTS kestrova_cocustom_mark_declared;

-- Marks a customs line as sent to the broker.
-- return_value: 1 marked, 2 marked before (the first mark is kept),
-- 0 the line is gone.
CREATE FUNCTION kestrova_cocustom_mark_declared(
    OUT return_value integer,
    IN  id integer,
    IN  decl_date timestamp,
    IN  operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_operator varchar := btrim(coalesce(kestrova_cocustom_mark_declared.operator, ''));
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N2032 報關明細 call this.
    PERFORM kestrova_session_require_right('2032');
    IF kestrova_cocustom_mark_declared.decl_date IS NULL THEN
        RAISE EXCEPTION 'a declaration date is needed' USING ERRCODE = '22023';
    END IF;
    -- A line deleted meanwhile has nothing to mark; the key decides between
    -- two workstations marking the same line.
    PERFORM 1 FROM cocustom_subo c WHERE c.id = kestrova_cocustom_mark_declared.id FOR KEY SHARE;
    IF NOT FOUND THEN
        return_value := 0;
        RETURN;
    END IF;
    INSERT INTO cocustom_declared (subo_id, decl_date, operator)
    VALUES (kestrova_cocustom_mark_declared.id, kestrova_cocustom_mark_declared.decl_date, v_operator)
    ON CONFLICT (subo_id) DO NOTHING;
    return_value := CASE WHEN FOUND THEN 1 ELSE 2 END;
END
$$;
