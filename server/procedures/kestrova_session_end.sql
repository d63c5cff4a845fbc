DROP FUNCTION IF EXISTS kestrova_session_end;

-- Ends the login session of the calling connection (the user logs off):
-- its key is useless from now on, on every connection that carries it.
CREATE FUNCTION kestrova_session_end() RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_key text := current_setting('kestrova.session', true);
BEGIN
    IF coalesce(v_key, '') <> '' THEN
        UPDATE login_session SET ended = now()
         WHERE key_digest = sha256(convert_to(v_key, 'UTF8')) AND ended IS NULL;
    END IF;
    PERFORM set_config('kestrova.session', '', false);
END
$$;
