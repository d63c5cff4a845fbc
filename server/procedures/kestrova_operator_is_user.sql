DROP FUNCTION IF EXISTS kestrova_operator_is_user;

-- Whether the acting user is an enabled user of the network.  The acting
-- user is the login session's (kestrova_acting_user): an operator that
-- names anyone else, or a station's call without a session, is refused
-- with 42501 before any answer.
CREATE FUNCTION kestrova_operator_is_user(operator varchar) RETURNS boolean
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    v_user varchar := kestrova_acting_user(operator);
BEGIN
    RETURN EXISTS (SELECT 1 FROM staff s WHERE upper(s.userid) = upper(v_user) AND s.level);
END
$$;
