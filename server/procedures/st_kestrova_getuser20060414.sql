DROP FUNCTION IF EXISTS st_kestrova_getuser20060414;

-- Online login.  userid is matched trimmed and without regard to case,
-- passwd is the scrambled password the client sends and is checked against
-- the hash in staff.passwd (kestrova_passwd_matches).  rs1 holds the user's
-- row, or no row when the user is unknown, has no password or the password
-- is wrong; a user whose level is false is returned all the same, because
-- the client tells that case apart.  The station columns come from a left
-- join so that a user whose station is missing still gets a row (with an
-- empty network code, which the client refuses with its own message).
-- return_value is always 0.
--
-- A login the client will accept (an enabled user of a station that
-- belongs to a network) opens a login session bound to this connection;
-- rs1's session_key is its key, empty for every other row.
--
-- Failed logins are counted per user id; past kestrova_login_limits() the
-- id is locked for a while whatever the password, and the call fails with
-- SQLSTATE KV001, its detail the minutes left.  Both are written to the
-- server log, without the password.
CREATE FUNCTION st_kestrova_getuser20060414(
    OUT return_value integer,
    IN  userid varchar,
    IN  passwd varchar,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  c3 varchar,
    IN  c4 varchar,
    IN  n1 numeric,
    IN  n2 numeric,
    IN  n3 numeric,
    OUT rs1 refcursor)
-- Runs as its owner: only the owner may run the password check.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_userid  varchar;
    v_hash    varchar;
    v_id      varchar := left(upper(btrim(coalesce(st_kestrova_getuser20060414.userid, ''))), 20);
    v_limits  record;
    v_locked  timestamptz;
    v_failures integer;
    v_key     varchar := '';
    v_station varchar;
BEGIN
    return_value := 0;
    -- Named, so the caller fetches it in the round trip of the call.
    rs1 := 'rs1';
    SELECT * INTO v_limits FROM kestrova_login_limits();

    SELECT f.locked_until INTO v_locked FROM login_failure f WHERE f.userid = v_id;
    IF v_locked > now() THEN
        RAISE LOG 'kestrova: login of "%" refused: locked after failed logins', v_id;
        RAISE EXCEPTION 'user "%" is locked after failed logins', v_id
            USING ERRCODE = 'KV001', DETAIL = ceil(extract(epoch FROM v_locked - now()) / 60)::integer::text;
    END IF;

    SELECT s.userid, s.passwd INTO v_userid, v_hash
      FROM staff s
     WHERE upper(s.userid) = v_id;

    -- An unknown user is checked against no hash, which takes the time of
    -- a real check.
    IF NOT kestrova_passwd_matches(st_kestrova_getuser20060414.passwd, v_hash) THEN
        v_userid := NULL;
        INSERT INTO login_failure AS f (userid, failures, first_failed)
        VALUES (v_id, 1, now())
        ON CONFLICT ON CONSTRAINT login_failure_pkey DO UPDATE
           SET failures = CASE WHEN f.first_failed < now() - v_limits.failure_window
                                 OR f.locked_until IS NOT NULL THEN 1 ELSE f.failures + 1 END,
               first_failed = CASE WHEN f.first_failed < now() - v_limits.failure_window
                                     OR f.locked_until IS NOT NULL THEN now() ELSE f.first_failed END,
               locked_until = NULL
        RETURNING f.failures INTO v_failures;
        IF v_failures >= v_limits.max_failures THEN
            UPDATE login_failure f SET locked_until = now() + v_limits.lock_time WHERE f.userid = v_id;
            RAISE LOG 'kestrova: user "%" locked after % failed logins', v_id, v_failures;
        ELSE
            RAISE LOG 'kestrova: failed login of "%" (% in a row)', v_id, v_failures;
        END IF;
    ELSE
        DELETE FROM login_failure f WHERE f.userid = v_id;
        SELECT s.ns_code INTO v_station
          FROM staff s
          JOIN stat t ON upper(t.stano) = upper(s.ns_code)
         WHERE s.userid = v_userid AND s.level AND coalesce(t.balance, '') <> '';
        IF FOUND THEN
            v_key := kestrova_session_open(v_userid, v_station);
        END IF;
    END IF;

    OPEN rs1 FOR
        SELECT s.userid,
               s.name,
               s.ns_code,
               t.station  AS station1,
               s."group",
               t.stattype,
               t.balance,
               t.c3       AS area,
               t.c2       AS stat_cw,
               t.isnetwork,
               s.level,
               v_key      AS session_key
          FROM staff s
          LEFT JOIN stat t ON upper(t.stano) = upper(s.ns_code)
         WHERE s.userid = v_userid;
END
$$;
