DROP FUNCTION IF EXISTS kestrova_operator_is_user;

-- Whether the user a station names as acting (login_userid) is an enabled
-- user of the network.  Stations log in under one role, so the writing
-- procedures that stamp a change with its author refuse a name nobody has.
CREATE FUNCTION kestrova_operator_is_user(operator varchar) RETURNS boolean
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM staff s
                    WHERE upper(s.userid) = upper(btrim(coalesce(operator, '')))
                      AND s.level)
$$;
