DROP FUNCTION IF EXISTS st_kestrova_passwd_change;

-- The password change of the logged-in user: the user of the login
-- session (kestrova_acting_user), and nobody else: a userid that names
-- another user is refused (42501).  He is matched without regard to case,
-- by equality as the login matches him, so "%" and "_" in an id are
-- themselves; oldpasswd and newpasswd are the scrambled passwords the
-- client sends.  The old one is checked against the stored
-- hash (kestrova_passwd_matches) and the new one set in the same statement:
-- a change another station made meanwhile makes the old password wrong
-- instead of being overwritten.  The staff trigger stores the new one hashed.
--   return_value 0: changed;
--                1: unknown user, no password, or the old password is
--                   wrong (nothing changed);
--                2: the new password is empty, which would lock the user
--                   out (nothing changed).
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

    UPDATE staff s
       SET passwd = st_kestrova_passwd_change.newpasswd
     WHERE upper(s.userid) = upper(v_user)
       AND kestrova_passwd_matches(st_kestrova_passwd_change.oldpasswd, s.passwd);
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    return_value := CASE WHEN v_rows = 1 THEN 0 ELSE 1 END;
END
$$;
