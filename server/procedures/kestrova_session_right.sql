DROP FUNCTION IF EXISTS kestrova_session_right;

-- Whether the user of the connection's login session may use the menu item
-- p_item_id: his group's column of stagg_kestrova allows it.  Without a
-- live session, the owner's tools may; a station's connection is refused
-- (42501).
CREATE FUNCTION kestrova_session_right(p_item_id varchar) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_group  varchar;
    v_column text;
    v_allowed boolean;
BEGIN
    SELECT c.group_name INTO v_group FROM kestrova_session_current() c;
    IF NOT FOUND THEN
        IF kestrova_session_trusted() THEN
            RETURN true;
        END IF;
        RAISE EXCEPTION 'no login session' USING ERRCODE = '42501';
    END IF;
    v_column := kestrova_group_column(v_group);
    IF v_column IS NULL THEN
        RETURN false;
    END IF;
    EXECUTE format('SELECT s.%I FROM stagg_kestrova s WHERE s.item_id = $1', v_column)
        INTO v_allowed USING p_item_id;
    RETURN coalesce(v_allowed, false);
END
$$;

-- The same as a refusal: 42501 unless the session's user may use the item.
DROP FUNCTION IF EXISTS kestrova_session_require_right;
CREATE FUNCTION kestrova_session_require_right(p_item_id varchar) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT kestrova_session_right(p_item_id) THEN
        RAISE EXCEPTION 'the user of this login session may not use menu item %', p_item_id
            USING ERRCODE = '42501';
    END IF;
END
$$;
