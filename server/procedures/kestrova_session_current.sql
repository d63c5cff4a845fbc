DROP FUNCTION IF EXISTS kestrova_session_current;

-- The login session the calling connection is bound to (kestrova.session):
-- its user, that user's station and group, or no row when the connection
-- has no session, or its session ended, went idle past the limit, or
-- belongs to a user who is disabled or gone.  A live session is marked as
-- seen at most once a minute, without waiting for a connection of the same
-- session that holds the mark.
CREATE FUNCTION kestrova_session_current(OUT session_id bigint, OUT userid varchar, OUT station varchar,
                                         OUT group_name varchar)
RETURNS SETOF record
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_key  text := current_setting('kestrova.session', true);
    v_seen timestamptz;
BEGIN
    IF coalesce(v_key, '') = '' THEN
        RETURN;
    END IF;
    SELECT l.id, s.userid, l.station, coalesce(s."group", ''), l.last_seen
      INTO session_id, userid, station, group_name, v_seen
      FROM login_session l
      JOIN staff s ON upper(s.userid) = upper(l.userid) AND s.level
     WHERE l.key_digest = sha256(convert_to(v_key, 'UTF8'))
       AND l.ended IS NULL
       AND l.last_seen > now() - (SELECT session_idle FROM kestrova_login_limits());
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF v_seen < now() - interval '1 minute' THEN
        UPDATE login_session l SET last_seen = now()
         WHERE l.id = (SELECT x.id FROM login_session x
                        WHERE x.id = kestrova_session_current.session_id FOR UPDATE SKIP LOCKED);
    END IF;
    RETURN NEXT;
END
$$;
