DROP FUNCTION IF EXISTS st_kestrova_user_save;

-- The user list's writes to staff: addorupdate 1 adds a user, 2 changes
-- one, 3 deletes one.  Stations may not write staff themselves.
--
-- The administrator who acts is the user of the login session
-- (kestrova_acting_user): operator may only name him, and a station without
-- a session is refused (42501).  He must be a user whose account is
-- enabled and whose group begins with "ADMIN"; one whose
-- group is not exactly "ADMIN" manages only the users of his own network,
-- never a user of the group "ADMIN", and cannot put anybody into it (his
-- group list does not offer it).
--
-- passwd is the scrambled password the client sends, stored as its hash
-- (kestrova_passwd_hash: whatever is sent, even a text that looks like a
-- hash, is hashed).  Empty on a change keeps the stored password; a new
-- user without one is refused, since nobody could ever log in as him.  A
-- duplicate user id (without regard to case) is the unique index's error.
-- The user to change or delete is found by its stored id exactly.
-- Texts are stored trimmed, as they are, and never become SQL.
--
-- return_value: 0 done; 1 the operator may not do this; 2 the user is no
-- longer there; 3 a new user without a password; 4 the group has no column
-- in the menu rights table.
CREATE FUNCTION st_kestrova_user_save(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  operator varchar,
    IN  userid varchar,
    IN  name varchar,
    IN  passwd varchar,
    IN  ns_code varchar,
    IN  station varchar,
    IN  dept varchar,
    IN  usergroup varchar,
    IN  group1 varchar,
    IN  level boolean,
    IN  remark varchar)
-- Runs as its owner: stations may not write staff directly.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_actor      varchar := kestrova_acting_user(st_kestrova_user_save.operator);
    v_op_group   varchar;
    v_op_network varchar;
    v_all        boolean;
    v_userid     varchar := btrim(coalesce(st_kestrova_user_save.userid, ''));
    v_group      varchar := btrim(coalesce(st_kestrova_user_save.usergroup, ''));
    v_network    varchar := nullif(lower(btrim(coalesce(st_kestrova_user_save.group1, ''))), '');
    v_old        staff%ROWTYPE;
BEGIN
    return_value := 0;

    SELECT s."group", s.group1 INTO v_op_group, v_op_network
      FROM staff s
     WHERE upper(s.userid) = upper(v_actor)
       AND s.level;
    IF NOT FOUND OR upper(left(coalesce(v_op_group, ''), 5)) <> 'ADMIN' THEN
        return_value := 1;
        RETURN;
    END IF;
    v_all := v_op_group = 'ADMIN';

    IF addorupdate IN (2, 3) THEN
        -- Two administrators at once: the second waits for the first.
        SELECT * INTO v_old FROM staff s WHERE s.userid = st_kestrova_user_save.userid FOR UPDATE;
        IF NOT FOUND THEN
            return_value := 2;
            RETURN;
        END IF;
        IF NOT v_all AND (v_old.group1 IS DISTINCT FROM v_op_network OR upper(coalesce(v_old."group", '')) = 'ADMIN') THEN
            return_value := 1;
            RETURN;
        END IF;
    END IF;

    IF addorupdate = 3 THEN
        DELETE FROM staff s WHERE s.userid = v_old.userid;
        RETURN;
    END IF;
    IF addorupdate NOT IN (1, 2) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;

    IF NOT v_all AND (v_network IS DISTINCT FROM v_op_network OR upper(v_group) = 'ADMIN') THEN
        return_value := 1;
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_attribute a
                    WHERE a.attrelid = 'stagg_kestrova'::regclass AND a.attnum > 3 AND NOT a.attisdropped
                      AND upper(a.attname) = upper(v_group)) THEN
        return_value := 4;
        RETURN;
    END IF;

    IF addorupdate = 1 THEN
        IF coalesce(st_kestrova_user_save.passwd, '') = '' THEN
            return_value := 3;
            RETURN;
        END IF;
        IF v_userid = '' THEN
            RAISE EXCEPTION 'a user needs an id' USING ERRCODE = '22023';
        END IF;
        INSERT INTO staff (userid, name, passwd, ns_code, station, dept, "group", group1, level, remark)
        VALUES (v_userid,
                btrim(coalesce(st_kestrova_user_save.name, '')),
                kestrova_passwd_hash(st_kestrova_user_save.passwd),
                nullif(btrim(st_kestrova_user_save.ns_code), ''),
                nullif(btrim(st_kestrova_user_save.station), ''),
                nullif(btrim(st_kestrova_user_save.dept), ''),
                v_group, v_network,
                coalesce(st_kestrova_user_save.level, false),
                nullif(btrim(st_kestrova_user_save.remark), ''));
    ELSE
        UPDATE staff s
           SET name    = btrim(coalesce(st_kestrova_user_save.name, '')),
               passwd  = CASE WHEN coalesce(st_kestrova_user_save.passwd, '') = '' THEN s.passwd
                              ELSE kestrova_passwd_hash(st_kestrova_user_save.passwd) END,
               ns_code = nullif(btrim(st_kestrova_user_save.ns_code), ''),
               station = nullif(btrim(st_kestrova_user_save.station), ''),
               dept    = nullif(btrim(st_kestrova_user_save.dept), ''),
               "group" = v_group,
               group1  = v_network,
               level   = coalesce(st_kestrova_user_save.level, false),
               remark  = nullif(btrim(st_kestrova_user_save.remark), '')
         WHERE s.userid = v_old.userid;
    END IF;
END
$$;
