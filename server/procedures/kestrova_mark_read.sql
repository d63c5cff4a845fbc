DROP FUNCTION IF EXISTS kestrova_mark_read;

-- The latest-messages window marks a note read for the session's station:
-- only a published message or a problem shipment meant for that station.
--   0  marked (or read already)
--   1  no such note (deleted meanwhile)
--   2  the note is not meant for the session's station: nothing marked
CREATE FUNCTION kestrova_mark_read(p_id integer) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_station varchar;
    v_row     mark%ROWTYPE;
BEGIN
    PERFORM kestrova_acting_user(NULL);
    SELECT m.* INTO v_row FROM mark m WHERE m.id = p_id FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 1;
    END IF;
    IF NOT kestrova_session_trusted() OR EXISTS (SELECT 1 FROM kestrova_session_current()) THEN
        SELECT t.station INTO v_station
          FROM kestrova_session_current() c
          JOIN stat t ON upper(t.stano) = upper(c.station);
        IF v_row.isproblem NOT IN ('1', '2') OR NOT kestrova_message_for_station(v_row.ctrname, v_station) THEN
            RETURN 2;
        END IF;
    END IF;
    UPDATE mark m SET isread = true WHERE m.id = v_row.id AND NOT coalesce(m.isread, false);
    RETURN 0;
END
$$;
