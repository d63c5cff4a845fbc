-- Passwords of any length the login takes.
--
-- bcrypt reads only the first 72 bytes of what it hashes, and the scrambled
-- password the client sends has two or more hexadecimal digits per byte of
-- the password: past its 36th byte or earlier a password did not count.  A password set
-- from now on is stored as "sha256:" followed by the bcrypt hash of the
-- SHA-256 digest (64 lower-case hexadecimal digits) of the scrambled text,
-- so every character counts.  A plain bcrypt hash stored before stays valid
-- until its password is changed; the two kinds are told apart by the
-- prefix.  The offline login checks the cached hashes by the same rule.
--
-- Writers store the scrambled text and the trigger hashes it, so the
-- column takes the scrambled form of the longest password the login takes
-- (32767 characters, at most two bytes each in Big5, up to four digits a
-- byte); what stays in it is a hash of one kind or the other (the check).

-- The trigger names the column, which cannot change its type under it.
DROP TRIGGER staff_hash_passwd ON staff;
ALTER TABLE staff ALTER COLUMN passwd TYPE varchar(262136);
ALTER TABLE staff DROP CONSTRAINT staff_passwd_check;
ALTER TABLE staff ADD CONSTRAINT staff_passwd_check
    CHECK (passwd IS NULL OR passwd = '' OR passwd ~ '^(sha256:)?\$2[abxy]\$');

-- The stored form of a scrambled password.
CREATE FUNCTION kestrova_passwd_hash(scrambled varchar) RETURNS varchar
LANGUAGE sql VOLATILE AS $$
    SELECT 'sha256:' || crypt(encode(digest(scrambled, 'sha256'), 'hex'), gen_salt('bf', 10))
$$;

-- Whether a scrambled password matches a stored hash of either kind.  A
-- user without a hash (NULL, empty, or anything else) matches nothing, and
-- his check costs the time of a real one, so the delay of a login does not
-- tell which user ids exist.
CREATE FUNCTION kestrova_passwd_matches(scrambled varchar, stored varchar) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_key  text := coalesce(scrambled, '');
    v_hash text := coalesce(stored, '');
BEGIN
    IF v_hash ~ '^sha256:\$2[abxy]\$' THEN
        v_hash := substr(v_hash, length('sha256:') + 1);
        v_key := encode(digest(v_key, 'sha256'), 'hex');
    ELSIF v_hash !~ '^\$2[abxy]\$' THEN
        PERFORM crypt(v_key, gen_salt('bf', 10));
        RETURN false;
    END IF;
    RETURN crypt(v_key, v_hash) = v_hash;
END
$$;

-- Every write path (user list, password change, loaders) stores the text the
-- client sends; hash it here so no path can leave it readable.  A value that
-- already is a hash of either kind is kept, so rewriting a row unchanged
-- keeps its password (a scrambled text is hexadecimal and never looks like
-- one).  NULL or empty means "no password": nobody can log in with it.
CREATE OR REPLACE FUNCTION staff_hash_passwd() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF new.passwd IS NOT NULL AND new.passwd <> '' AND new.passwd !~ '^(sha256:)?\$2[abxy]\$' THEN
        new.passwd := kestrova_passwd_hash(new.passwd);
    END IF;
    RETURN new;
END
$$;

CREATE TRIGGER staff_hash_passwd
    BEFORE INSERT OR UPDATE OF passwd ON staff
    FOR EACH ROW EXECUTE FUNCTION staff_hash_passwd();
