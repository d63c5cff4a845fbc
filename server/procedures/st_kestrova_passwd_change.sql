DROP FUNCTION IF EXISTS st_kestrova_passwd_change;

-- The password change of the logged-in user: the user of the login
-- session (kestrova_acting_user), and nobody else: a userid that names
-- another user is refused (42501).  He is matched without regard to case,
-- by equality as the login matches him, so "%" and "_" in an id are
-- themselves; oldpasswd and newpasswd are the scrambled passwords the
-- client sends.  The old one is checked against the stored
-- hash (kestrova_passwd_matches) with the row locked, then the new one set:
-- a change another station made meanwhile makes the old password wrong
-- instead of being overwritten.  The staff trigger stores the new one hashed.
-- A failure of the check fails the call; a failure of the store once the
-- check passed is answered 3, so the client can tell the two apart.
--   return_value 0: changed;
--                1: unknown user, no password, or the old password is
--                   wrong (nothing changed);
--                2: the new password is empty, which would lock the user
--                   out (nothing changed);
--                3: the old password was right but the new one could not
--                   be stored (nothing changed).
CREATE FUNCTION st_kestrova_passwd_change(
    OUT return_value integer,
    IN  userid varchar,
    IN  oldpasswd varchar,
    IN  newpasswd varchar)
-- Runs as its owner: stations may not write staff.passwd, and only the
-- owner may run the password check.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_user varchar := kestrova_acting_user(st_kestrova_passwd_change.userid);
    v_rows integer;
    v_key  varchar;
BEGIN
    IF coalesce(newpasswd, '') = '' THEN
        return_value := 2;
        RETURN;
    END IF;
    -- The client's scrambler writes hexadecimal digits only; anything else
    -- (a stored hash sent back, say) would be kept as it is by the trigger.
    IF newpasswd !~ '^[0-9A-Fa-f]+$' THEN
        RAISE EXCEPTION 'the new password is not a scrambled password' USING ERRCODE = '22023';
    END IF;

    SELECT s.userid INTO v_key
      FROM staff s
     WHERE upper(s.userid) = upper(v_user)
       AND kestrova_passwd_matches(st_kestrova_passwd_change.oldpasswd, s.passwd)
       FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;

    BEGIN
        UPDATE staff s SET passwd = st_kestrova_passwd_change.newpasswd WHERE s.userid = v_key;
        GET DIAGNOSTICS v_rows = ROW_COUNT;
        return_value := CASE WHEN v_rows = 1 THEN 0 ELSE 3 END;
    EXCEPTION WHEN OTHERS THEN
        return_value := 3;
    END;
END
$$;
