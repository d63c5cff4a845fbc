DROP FUNCTION IF EXISTS kestrova_message_for_station;

-- Whether a note's targets name the station: "所有站點", or one whole entry
-- of the ";"-separated list equal to the station's name (a problem
-- shipment's plain station name is a list of one).  Whole entries only, so
-- "中山站" is not reached by a message for "臺北中山站;"; names compare
-- trimmed and without regard to case; an empty name is no station.
CREATE FUNCTION kestrova_message_for_station(ctrname varchar, station varchar) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = public, pg_temp AS $$
    SELECT btrim(coalesce(ctrname, '')) = '所有站點'
        OR (btrim(coalesce(station, '')) <> ''
            AND EXISTS (SELECT 1 FROM unnest(string_to_array(coalesce(ctrname, ''), ';')) AS t(entry)
                         WHERE upper(btrim(t.entry)) = upper(btrim(station))))
$$;
