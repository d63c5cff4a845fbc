DROP FUNCTION IF EXISTS st_kestrova_linkserver20051110;

-- Heartbeat: every workstation calls it every 10 seconds, so it touches no
-- table.  currdate comes back as the server's local time to the second.
CREATE FUNCTION st_kestrova_linkserver20051110(
    OUT   return_value integer,
    INOUT currdate timestamp)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    currdate := localtimestamp(0);
    return_value := 0;
END
$$;
