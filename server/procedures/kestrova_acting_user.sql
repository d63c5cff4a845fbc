DROP FUNCTION IF EXISTS kestrova_acting_user;

-- The one rule of who acts: the user of the connection's login session.
--
-- p_named is the user a procedure's operator parameter names; empty names
-- nobody.  A name of anyone else than the session's user is refused, as is
-- a station's connection without a live session (42501).  Only the owner's
-- own tools (the owner, a superuser), which hold every right anyway, may
-- act without a session, as the user they name.
--
-- Returns the acting user's id as staff holds it (or, for the owner's
-- tools without a session, the name given, trimmed).
CREATE FUNCTION kestrova_acting_user(p_named varchar) RETURNS varchar
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_user  varchar;
    v_named varchar := btrim(coalesce(p_named, ''));
BEGIN
    SELECT c.userid INTO v_user FROM kestrova_session_current() c;
    IF v_user IS NOT NULL THEN
        IF v_named <> '' AND upper(v_named) <> upper(v_user) THEN
            RAISE EXCEPTION 'the user "%" is not the user of this login session', v_named
                USING ERRCODE = '42501';
        END IF;
        RETURN v_user;
    END IF;
    IF kestrova_session_trusted() THEN
        RETURN v_named;
    END IF;
    RAISE EXCEPTION 'no login session' USING ERRCODE = '42501';
END
$$;
