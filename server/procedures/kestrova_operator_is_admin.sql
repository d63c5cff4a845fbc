DROP FUNCTION IF EXISTS kestrova_operator_is_admin;

-- Whether the acting user (the login session's, kestrova_acting_user) may
-- manage users and groups: an enabled user whose group begins with
-- "ADMIN".  An operator that names anyone else, or a station's call
-- without a session, is refused with 42501.
CREATE FUNCTION kestrova_operator_is_admin(operator varchar) RETURNS boolean
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    v_user varchar := kestrova_acting_user(operator);
BEGIN
    RETURN EXISTS (SELECT 1 FROM staff s
                    WHERE upper(s.userid) = upper(v_user)
                      AND s.level
                      AND upper(left(coalesce(s."group", ''), 5)) = 'ADMIN');
END
$$;
