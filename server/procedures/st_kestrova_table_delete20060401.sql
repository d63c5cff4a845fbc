DROP FUNCTION IF EXISTS st_kestrova_table_delete20060401;

-- A delete guarded by the user's own password.  The user is the login
-- session's (kestrova_acting_user; operator may only name him), so a
-- station cannot answer the question with another user's password or skip
-- it.  passwd is the scrambled password the client sends, checked against
-- the hash of his staff row (kestrova_passwd_matches): return_value 1 when
-- it does not match (nothing is deleted).  tablename names what is deleted by the name the client uses for
-- it; only the names below are known, each mapped to its table and to how
-- its row is found, so no text of the call ever becomes SQL.  With isok false
-- only the password is checked.  Every delete is written to the log.
CREATE FUNCTION st_kestrova_table_delete20060401(
    OUT return_value integer,
    IN  isok boolean,
    IN  passwd varchar,
    IN  jobno varchar,
    IN  name varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  network varchar,
    IN  tablename varchar,
    IN  memo varchar,
    IN  c1 varchar, IN c2 varchar, IN c3 varchar, IN c4 varchar, IN c5 varchar,
    IN  n1 numeric, IN n2 numeric, IN n3 numeric, IN n4 numeric)
-- Runs as its owner: stations may not delete from artrans or write the log
-- themselves; the password check is the right this delete asks for.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_user varchar := kestrova_acting_user(st_kestrova_table_delete20060401.operator);
    v_hash varchar;
    v_id   integer;
BEGIN
    SELECT s.passwd INTO v_hash
      FROM staff s
     WHERE upper(s.userid) = upper(v_user) AND s.level;
    IF NOT kestrova_passwd_matches(st_kestrova_table_delete20060401.passwd, v_hash) THEN
        return_value := 1;
        RETURN;
    END IF;

    return_value := 0;
    IF NOT coalesce(isok, false) THEN
        RETURN;
    END IF;

    CASE btrim(coalesce(tablename, ''))
    WHEN '折讓' THEN
        -- Only the discount list of menu item N855 折讓管理 deletes discounts.
        PERFORM kestrova_session_require_right('855');
        -- A discount: its serial number follows "流水號為" in the memo.
        v_id := substring(memo FROM '流水號為\s*([0-9]+)')::integer;
        IF v_id IS NULL THEN
            RAISE EXCEPTION 'no discount number in "%"', memo USING ERRCODE = '22023';
        END IF;
        DELETE FROM artrans a WHERE a.id = v_id;
    ELSE
        RAISE EXCEPTION '"%" cannot be deleted this way', tablename USING ERRCODE = '42501';
    END CASE;

    INSERT INTO log (datetm, name, userid, jobno, loc_code, descriptio, network)
    VALUES (localtimestamp(0), left(st_kestrova_table_delete20060401.name, 30),
            left(v_user, 20), left(st_kestrova_table_delete20060401.jobno, 30),
            left(st_kestrova_table_delete20060401.loc_code, 20), left(memo, 200), left(network, 20));
END
$$;
