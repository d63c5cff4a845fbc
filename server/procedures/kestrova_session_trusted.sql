DROP FUNCTION IF EXISTS kestrova_session_trusted;

-- Whether the connection's login role owns the program's objects or is a
-- superuser: the owner's tools (kestrova-admin, loaders), which may act
-- without a login session.  Every other role with the program's rights is
-- a station.
CREATE FUNCTION kestrova_session_trusted() RETURNS boolean
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM pg_roles r
                    WHERE r.rolname = session_user
                      AND (r.rolsuper OR r.oid = (SELECT p.proowner FROM pg_proc p
                                                   WHERE p.oid = 'kestrova_session_trusted()'::regprocedure)))
$$;
