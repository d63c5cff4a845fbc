DROP FUNCTION IF EXISTS st_kestrova_linkserver20051110;

-- Heartbeat: every workstation calls it every 10 seconds.  currdate comes
-- back as the server's local time to the second.  It keeps the caller's
-- login session from going idle while the program runs (the session marks
-- itself seen at most once a minute); it touches no other table.
CREATE FUNCTION st_kestrova_linkserver20051110(
    OUT   return_value integer,
    INOUT currdate timestamp)
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM kestrova_session_current();
    currdate := localtimestamp(0);
    return_value := 0;
END
$$;
