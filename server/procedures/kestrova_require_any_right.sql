DROP FUNCTION IF EXISTS kestrova_require_any_right;

-- For a procedure that windows under several menu items call: 42501 unless
-- the user of the connection's login session may use at least one of them
-- (kestrova_session_right, which also refuses a station without a session).
CREATE FUNCTION kestrova_require_any_right(VARIADIC p_item_ids varchar[]) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    v_item varchar;
BEGIN
    FOREACH v_item IN ARRAY p_item_ids LOOP
        IF kestrova_session_right(v_item) THEN
            RETURN;
        END IF;
    END LOOP;
    RAISE EXCEPTION 'the user of this login session may use none of the menu items %',
        array_to_string(p_item_ids, ', ') USING ERRCODE = '42501';
END
$$;
