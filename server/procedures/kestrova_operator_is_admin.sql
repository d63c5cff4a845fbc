DROP FUNCTION IF EXISTS kestrova_operator_is_admin;

-- Whether the user a station names as acting (login_userid) may manage user
-- groups: an enabled user whose group begins with "ADMIN".  Stations log in
-- under one role, so the procedures that only administrators may run ask
-- this of the user the program says is logged in.
CREATE FUNCTION kestrova_operator_is_admin(operator varchar) RETURNS boolean
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM staff s
                    WHERE upper(s.userid) = upper(btrim(coalesce(operator, '')))
                      AND s.level
                      AND upper(left(coalesce(s."group", ''), 5)) = 'ADMIN')
$$;
