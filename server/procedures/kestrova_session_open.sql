DROP FUNCTION IF EXISTS kestrova_session_open;

-- Opens a login session for a user the login has just accepted and binds
-- the calling connection to it.  Returns the key, which the client sends
-- with every further connection (kestrova.session) and which the server
-- keeps only as a digest.  Only the login, running as the owner, calls it;
-- stations may not (the station rule keeps it the owner's).
CREATE FUNCTION kestrova_session_open(p_userid varchar, p_station varchar) RETURNS varchar
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_key varchar := encode(gen_random_bytes(32), 'hex');
BEGIN
    -- Sessions idle past the limit are of no use to anyone.
    DELETE FROM login_session
     WHERE last_seen < now() - (SELECT session_idle FROM kestrova_login_limits()) - interval '30 days';
    INSERT INTO login_session (key_digest, userid, station)
    VALUES (sha256(convert_to(v_key, 'UTF8')), p_userid, coalesce(btrim(p_station), ''));
    PERFORM set_config('kestrova.session', v_key, false);
    RETURN v_key;
END
$$;
