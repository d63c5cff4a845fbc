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
    v_userid varchar;
    v_hash   varchar;
BEGIN
    return_value := 0;
    -- Named, so the caller fetches it in the round trip of the call.
    rs1 := 'rs1';

    SELECT s.userid, s.passwd INTO v_userid, v_hash
      FROM staff s
     WHERE upper(s.userid) = upper(btrim(st_kestrova_getuser20060414.userid));

    -- An unknown user is checked against no hash, which takes the time of
    -- a real check.
    IF NOT kestrova_passwd_matches(st_kestrova_getuser20060414.passwd, v_hash) THEN
        v_userid := NULL;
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
               s.level
          FROM staff s
          LEFT JOIN stat t ON upper(t.stano) = upper(s.ns_code)
         WHERE s.userid = v_userid;
END
$$;
