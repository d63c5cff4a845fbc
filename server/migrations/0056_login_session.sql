-- Who acts.  Stations log in under one database role, so the server cannot
-- tell its users apart by the role.  An online login that the server
-- accepts opens a login session: a random key that only the client holds
-- (the table keeps its SHA-256 digest) and that the client sends with every
-- connection it opens, as the custom setting kestrova.session of the
-- connection request (startup options are never written to the server log).
-- Every procedure that stamps or checks a user asks the session who that
-- is (kestrova_session_userid and the functions built on it).
--
-- A session ends when its user logs off, when it has been idle for longer
-- than the limit below, or as soon as its user is disabled.
CREATE TABLE login_session (
    id         bigserial    PRIMARY KEY,
    key_digest bytea        NOT NULL UNIQUE,
    userid     varchar(20)  NOT NULL,
    station    varchar(20)  NOT NULL DEFAULT '',
    opened     timestamptz  NOT NULL DEFAULT now(),
    last_seen  timestamptz  NOT NULL DEFAULT now(),
    ended      timestamptz
);
CREATE INDEX login_session_open ON login_session (last_seen) WHERE ended IS NULL;

-- Failed online logins of one user id (upper case, trimmed): after
-- kestrova_login_limits().max_failures failures within the window the id is
-- locked for the lock time, whatever password comes.
CREATE TABLE login_failure (
    userid       varchar(20)  PRIMARY KEY,
    failures     integer      NOT NULL DEFAULT 0,
    first_failed timestamptz  NOT NULL DEFAULT now(),
    locked_until timestamptz
);

-- The limits, in one place: the idle time after which a session is
-- useless, and the failed-login rule.
CREATE FUNCTION kestrova_login_limits(
    OUT session_idle interval, OUT max_failures integer, OUT failure_window interval, OUT lock_time interval)
LANGUAGE sql IMMUTABLE AS $$
    SELECT interval '12 hours', 5, interval '15 minutes', interval '15 minutes'
$$;

-- The station's rights as in 0029, now with tables that stations may not
-- read at all (the sessions' digests and the failed logins), and no table
-- that a station writes itself: notes are marked read through
-- kestrova_mark_read, banks and currencies saved through their procedures,
-- the lists that windows edit row by row written through kestrova_row_write,
-- all of which know the session.
CREATE OR REPLACE FUNCTION kestrova_grant_station() RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    r record;
    private_tables constant text[] := ARRAY['kestrova_schema_migrations', 'login_session', 'login_failure'];
BEGIN
    GRANT USAGE ON SCHEMA public TO kestrova_station;

    FOR r IN
        SELECT c.oid::regclass AS name, c.relname = ANY (private_tables) AS private
          FROM pg_class c
         WHERE c.relnamespace = 'public'::regnamespace
           AND c.relkind IN ('r', 'p', 'v', 'm')
           AND c.relowner = current_user::regrole
    LOOP
        IF r.private THEN
            EXECUTE format('REVOKE ALL ON %s FROM kestrova_station, PUBLIC', r.name);
        ELSE
            -- With a table's right go its columns'.
            EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON %s '
                           'FROM kestrova_station', r.name);
            EXECUTE format('GRANT SELECT ON %s TO kestrova_station', r.name);
        END IF;
    END LOOP;

    FOR r IN
        SELECT p.oid::regprocedure AS signature,
               p.proname IN ('kestrova_passwd_hash', 'kestrova_passwd_matches', 'kestrova_grant_station',
                             'kestrova_session_open')
                   OR p.prorettype = 'trigger'::regtype AS owner_only
          FROM pg_proc p
         WHERE p.pronamespace = 'public'::regnamespace
           AND p.proowner = current_user::regrole
           AND NOT EXISTS (SELECT 1 FROM pg_depend d
                            WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
    LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', r.signature);
        IF r.owner_only THEN
            EXECUTE format('REVOKE ALL ON FUNCTION %s FROM kestrova_station', r.signature);
        ELSE
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO kestrova_station', r.signature);
        END IF;
    END LOOP;

END
$$;

SELECT kestrova_grant_station();
