DROP FUNCTION IF EXISTS st_kestrova_company_save;

-- Saves what the company, system and upgrade parameter dialogs changed in
-- the company row of a network.  changes is a JSON object with one member per
-- changed column: [value read, value saved], each a JSON string, number,
-- true/false or null.  Only the columns those dialogs show may be named; any
-- other is refused (42501), so no text of the call ever becomes SQL but as a
-- value.  Each column is written only while it still holds the value the
-- dialog read, so a change another workstation saved meanwhile to the same
-- column is never overwritten: return_value 2 then, and nothing is written.
-- The user who saves is the login session's (kestrova_acting_user; operator
-- may only name him).  He must be an enabled user of the group ADMIN or of
-- the network, and may change the columns of the company dialog only while
-- his group may use its menu item N103 公司基本資料設置; the system and
-- upgrade parameters (the settings menu, which the server cannot see) only
-- when his group begins with "ADMIN", since they steer every workstation
-- of the network (the upgrade program it runs, among them).
-- return_value 1: the network has no company row; 3: the user may not
-- change one of the columns named, nothing written; 0: saved.
CREATE FUNCTION st_kestrova_company_save(
    OUT return_value integer,
    IN  operator varchar,
    IN  network varchar,
    IN  changes text)
-- Runs as its owner: stations do not write the company row themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_user    varchar := kestrova_acting_user(st_kestrova_company_save.operator);
    v_changes jsonb := coalesce(changes, '{}')::jsonb;
    v_network varchar := lower(btrim(coalesce(st_kestrova_company_save.network, '')));
    v_column  text;
    v_type    text;
    v_sets    text[] := '{}';
    v_checks  text[] := '{}';
    v_count   integer;
BEGIN
    IF jsonb_typeof(v_changes) <> 'object' THEN
        RAISE EXCEPTION 'changes must be a JSON object' USING ERRCODE = '22023';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM staff s
                    WHERE upper(s.userid) = upper(v_user)
                      AND s.level
                      AND (s."group" = 'ADMIN' OR s.group1 = v_network)) THEN
        return_value := 3;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM jsonb_object_keys(v_changes) k
                WHERE k IN ('cname', 'ename', 'caddr', 'eaddr', 'tel', 'fax', 'guina', 'guiaddr', 'guino', 'url',
                            'email', 'ip', 'ipbak'))
       AND NOT kestrova_session_right('103') THEN
        return_value := 3;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM jsonb_object_keys(v_changes) k
                WHERE k IN ('ismanisql', 'ismaniarrive', 'ismanisend', 'iscenter', 'c3', 'n1', 'n2', 'n3',
                            'isweigproduct', 'doxweig', 'c2', 'isupgrape', 'currversion', 'c1', 'c5', 'c6'))
       AND NOT kestrova_operator_is_admin(v_user) THEN
        return_value := 3;
        RETURN;
    END IF;
    FOR v_column IN SELECT k FROM jsonb_object_keys(v_changes) k ORDER BY k LOOP
        IF v_column NOT IN ('cname', 'ename', 'caddr', 'eaddr', 'tel', 'fax', 'guina', 'guiaddr', 'guino', 'url',
                            'email', 'ip', 'ipbak', 'ismanisql', 'ismaniarrive', 'ismanisend', 'iscenter', 'c3',
                            'n1', 'n2', 'n3', 'isweigproduct', 'doxweig', 'c2', 'isupgrape', 'currversion', 'c1',
                            'c5', 'c6') THEN
            RAISE EXCEPTION 'column "%" of company cannot be saved this way', v_column USING ERRCODE = '42501';
        END IF;
        IF jsonb_typeof(v_changes -> v_column) IS DISTINCT FROM 'array'
           OR jsonb_array_length(v_changes -> v_column) <> 2 THEN
            RAISE EXCEPTION 'column "%" needs [value read, value saved]', v_column USING ERRCODE = '22023';
        END IF;
        -- The type without its size: a text too long for its column is then
        -- refused by the column, never cut.
        SELECT format_type(a.atttypid, NULL) INTO v_type
          FROM pg_attribute a
         WHERE a.attrelid = 'company'::regclass AND a.attname = v_column AND NOT a.attisdropped;
        v_sets := v_sets || format('%I = ($2 -> %L ->> 1)::%s', v_column, v_column, v_type);
        v_checks := v_checks || format('c.%I IS NOT DISTINCT FROM ($2 -> %L ->> 0)::%s', v_column, v_column, v_type);
    END LOOP;

    IF cardinality(v_sets) = 0 THEN
        return_value := CASE WHEN EXISTS (SELECT 1 FROM company c WHERE c.network = v_network) THEN 0 ELSE 1 END;
        RETURN;
    END IF;
    EXECUTE format('UPDATE company c SET %s WHERE c.network = $1 AND %s',
                   array_to_string(v_sets, ', '), array_to_string(v_checks, ' AND '))
        USING v_network, v_changes;
    GET DIAGNOSTICS v_count = ROW_COUNT;
    IF v_count = 1 THEN
        return_value := 0;
    ELSIF EXISTS (SELECT 1 FROM company c WHERE c.network = v_network) THEN
        return_value := 2;
    ELSE
        return_value := 1;
    END IF;
END
$$;
