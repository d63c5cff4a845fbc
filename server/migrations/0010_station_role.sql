-- The station role.  Workstations log in with a login that is a member of
-- kestrova_station (kestrova-admin create-station-login), never as the
-- owner of the tables: a station may read what the program reads, run the
-- procedures, and write directly only what the program still writes
-- directly.  Procedures that write run as their owner (SECURITY DEFINER
-- with a fixed search_path).
--
-- Roles belong to the whole cluster, so several databases (a network and
-- its tests) share the one group role; what it may do is granted in each
-- database.  Creating it needs CREATEROLE; a cluster where the owner lacks
-- it gets the role from its administrator beforehand.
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

-- Nobody but the owner creates objects in the program's schema (clusters
-- made before PostgreSQL 15 let everybody).
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

-- Whatever path writes staff (loaders, procedures, a later user editor),
-- the password is hashed by the owner's helper.
ALTER FUNCTION staff_hash_passwd() SECURITY DEFINER SET search_path = public, pg_temp;
ALTER FUNCTION kestrova_passwd_hash(varchar) SET search_path = public, pg_temp;
ALTER FUNCTION kestrova_passwd_matches(varchar, varchar) SET search_path = public, pg_temp;

-- The station's rights, as one rule that kestrova-admin applies again after
-- every upgrade, so the tables and functions of later migrations and every
-- re-created procedure follow it without granting anything themselves:
--
-- - USAGE on the schema; SELECT on every table the owner has made: the
--   client reads the master tables whole ("select * from <table>"), its
--   lists and the login probe ("select * from staff"), and the master
--   download hands the staff hashes to stations anyway (the offline login
--   checks them).
-- - EXECUTE on every function of the program, taken from PUBLIC, except
--   the owner's helpers: trigger functions, the password hash and check
--   (only the login and the guarded delete, running as the owner, use
--   them) and this rule itself.  Extensions' functions keep their own
--   rights.
-- - Direct writes, only where the program writes a table itself today:
--   * mark.isread: the latest-messages window marks a problem note read
--     (UPDATE mark SET isread); no other column.
--   * banks, currency: the master-data dialogs edit these lists through a
--     list bound to the table (add, change, delete of a row, after a key
--     check), as their windows do until their writes move into procedures;
--     banks.balance is money and stays the owner's (no INSERT or UPDATE of
--     it: a new bank starts at the column's default).
--   Nothing else: no DDL, no writes on money (artrans, cust balances,
--   pricing), on pod (the upload procedure) or on staff.passwd.
CREATE FUNCTION kestrova_grant_station() RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    r record;
BEGIN
    GRANT USAGE ON SCHEMA public TO kestrova_station;

    FOR r IN
        SELECT c.oid::regclass AS name
          FROM pg_class c
         WHERE c.relnamespace = 'public'::regnamespace
           AND c.relkind IN ('r', 'p', 'v', 'm')
           AND c.relowner = current_user::regrole
           AND c.relname <> 'kestrova_schema_migrations'
    LOOP
        EXECUTE format('GRANT SELECT ON %s TO kestrova_station', r.name);
    END LOOP;

    FOR r IN
        SELECT p.oid::regprocedure AS signature,
               p.proname IN ('kestrova_passwd_hash', 'kestrova_passwd_matches', 'kestrova_grant_station')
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

    GRANT UPDATE (isread) ON mark TO kestrova_station;
    GRANT INSERT (bank_no, bank_nam, bank_acc), UPDATE (bank_no, bank_nam, bank_acc), DELETE
        ON banks TO kestrova_station;
    GRANT INSERT, UPDATE, DELETE ON currency TO kestrova_station;
END
$$;

SELECT kestrova_grant_station();
