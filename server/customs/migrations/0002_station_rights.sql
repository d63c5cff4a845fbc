-- Who may write a declaration.  The broker's database has no users or
-- login sessions of its own, and it cannot see the program's database (it
-- may stand on another server), so it cannot tell whether a bag code or a
-- house waybill belongs to the station that sends it.  What it can know is
-- the database login: the rule is the program's station rule
-- (0010_station_role.sql of the program's database) applied here.
--
-- - Only members of kestrova_station run the declaration procedures
--   (st_kestrova_*): the workstation's cocustom.ini names a station login.
--   PUBLIC runs nothing, so a login made for anything else - another
--   program on the cluster, a reporting login - can no longer store a
--   header that then shuts out the real one.
-- - The procedures write as the owner (SECURITY DEFINER, fixed
--   search_path); a station writes no table directly and reads only what
--   the program reads: the goods names (plmgtcc).  The declarations stay
--   the broker's.
-- - Every record keeps the login that stored it (stored_by), so a wrong
--   record can be traced to the station that sent it and removed by the
--   broker; records stored before this upgrade show none.
--
-- kestrova-admin applies kestrova_grant_station() again after every
-- upgrade, so re-created procedures and later tables follow the rule.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kestrova_station') THEN
        CREATE ROLE kestrova_station NOLOGIN;
    END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    -- Another database's upgrade created it meanwhile.
    NULL;
END
$$;

REVOKE CREATE ON SCHEMA public FROM PUBLIC;
-- Functions the owner creates here are nobody else's until the rule below
-- grants them: a procedure file applied again is never open to PUBLIC, not
-- even until the rule runs.
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

ALTER TABLE eideclm ADD COLUMN stored_by varchar(63) NOT NULL DEFAULT '';
ALTER TABLE eideclh ADD COLUMN stored_by varchar(63) NOT NULL DEFAULT '';
ALTER TABLE eidecli ADD COLUMN stored_by varchar(63) NOT NULL DEFAULT '';
-- session_user is the login even inside the owner's procedures.
ALTER TABLE eideclm ALTER COLUMN stored_by SET DEFAULT session_user;
ALTER TABLE eideclh ALTER COLUMN stored_by SET DEFAULT session_user;
ALTER TABLE eidecli ALTER COLUMN stored_by SET DEFAULT session_user;

CREATE FUNCTION kestrova_grant_station() RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    r record;
    station_reads constant text[] := ARRAY['plmgtcc'];
BEGIN
    GRANT USAGE ON SCHEMA public TO kestrova_station;

    FOR r IN
        SELECT c.oid::regclass AS name, c.relname = ANY (station_reads) AS readable
          FROM pg_class c
         WHERE c.relnamespace = 'public'::regnamespace
           AND c.relkind IN ('r', 'p', 'v', 'm')
           AND c.relowner = current_user::regrole
    LOOP
        EXECUTE format('REVOKE ALL ON %s FROM kestrova_station, PUBLIC', r.name);
        IF r.readable THEN
            EXECUTE format('GRANT SELECT ON %s TO kestrova_station', r.name);
        END IF;
    END LOOP;

    -- The declaration procedures, and nothing else (this rule included).
    FOR r IN
        SELECT p.oid::regprocedure AS signature, p.proname LIKE 'st\_kestrova\_%' AS station_runs
          FROM pg_proc p
         WHERE p.pronamespace = 'public'::regnamespace
           AND p.proowner = current_user::regrole
           AND NOT EXISTS (SELECT 1 FROM pg_depend d
                            WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
    LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', r.signature);
        IF r.station_runs THEN
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO kestrova_station', r.signature);
        ELSE
            EXECUTE format('REVOKE ALL ON FUNCTION %s FROM kestrova_station', r.signature);
        END IF;
    END LOOP;
END
$$;

SELECT kestrova_grant_station();
