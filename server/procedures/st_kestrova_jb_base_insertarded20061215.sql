DROP FUNCTION IF EXISTS st_kestrova_jb_base_insertarded20061215;

-- The receivable and payable subjects' writes: addorupdate 1 adds a
-- subject, 2 changes its name, direction and remark, 3 deletes it.
-- operator is the user who saves (login_userid); a name that is no enabled
-- user is refused (42501).  way true is a debit subject.
--
-- Codes and names compare without regard to case, as the unique indexes on
-- upper(no) and upper(name) do; a new code is stored trimmed as typed.
-- Texts are stored trimmed, an empty remark as NULL; the subject's type is
-- not the window's and stays as it is.  Every value is a bound argument;
-- none becomes SQL.
--
-- A delete of a subject that is gone is done: what the user wanted is so.
-- A change of a subject that is gone is refused (3): the change would be
-- stored nowhere.
--
-- Two workstations saving the same code or name at once: the second waits
-- for the first on the unique indexes and gets the answer the checks would
-- have given.
--
-- return_value: 0 done; 1 the code exists; 2 the name is another
-- subject's; 3 the subject to change is gone.
CREATE FUNCTION st_kestrova_jb_base_insertarded20061215(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  operator varchar,
    IN  no varchar,
    IN  name varchar,
    IN  way boolean,
    IN  remark varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_no         varchar := btrim(coalesce(st_kestrova_jb_base_insertarded20061215.no, ''));
    v_name       varchar := btrim(coalesce(st_kestrova_jb_base_insertarded20061215.name, ''));
    v_way        boolean := coalesce(st_kestrova_jb_base_insertarded20061215.way, true);
    v_remark     varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertarded20061215.remark, '')), '');
    v_operator   varchar := btrim(coalesce(st_kestrova_jb_base_insertarded20061215.operator, ''));
    v_old        arded%ROWTYPE;
    v_constraint text;
BEGIN
    return_value := 0;
    IF addorupdate IS NULL OR addorupdate NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of the menu items N124 應收應付科目, N127 會計科目 call this.
    PERFORM kestrova_require_any_right('124', '127');
    IF v_no = '' THEN
        RAISE EXCEPTION 'a subject needs a code' USING ERRCODE = '22023';
    END IF;

    IF addorupdate IN (2, 3) THEN
        -- Two workstations at once: the second waits for the first.
        SELECT * INTO v_old FROM arded a WHERE upper(a.no) = upper(v_no) FOR UPDATE;
        IF NOT FOUND THEN
            return_value := CASE WHEN addorupdate = 3 THEN 0 ELSE 3 END;
            RETURN;
        END IF;
    END IF;

    IF addorupdate = 3 THEN
        DELETE FROM arded a WHERE a.no = v_old.no;
        RETURN;
    END IF;

    IF v_name = '' THEN
        RAISE EXCEPTION 'a subject needs a name' USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 1 AND EXISTS (SELECT 1 FROM arded a WHERE upper(a.no) = upper(v_no)) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM arded a
                WHERE upper(a.name) = upper(v_name)
                  AND (addorupdate = 1 OR a.no <> v_old.no)) THEN
        return_value := 2;
        RETURN;
    END IF;

    BEGIN
        IF addorupdate = 1 THEN
            INSERT INTO arded (no, name, way, remark, operator, update_date)
            VALUES (v_no, v_name, v_way, v_remark, v_operator, localtimestamp(0));
        ELSE
            UPDATE arded a
               SET name        = v_name,
                   way         = v_way,
                   remark      = v_remark,
                   operator    = v_operator,
                   update_date = localtimestamp(0)
             WHERE a.no = v_old.no;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        -- Another workstation stored the same code or name since the checks
        -- above.
        GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
        return_value := CASE WHEN v_constraint = 'arded_name_upper' THEN 2 ELSE 1 END;
    END;
END
$$;
