DROP FUNCTION IF EXISTS st_kestrova_jb_base_insertprob20070103;

-- The status codes' writes: addorupdate 1 adds a code, 2 changes its texts
-- and category, 3 deletes it.  operator is the user who saves
-- (login_userid); a name that is no enabled user is refused (42501).
--
-- Codes are stored in capitals and compare without regard to case; texts
-- are stored trimmed, an empty English text or category as NULL.  Every
-- value is a bound argument; none becomes SQL.
--
-- Only the network's own codes (iscommon false) are written here: a shared
-- code is answered as if it were missing, for a change and a delete alike.
-- A code that is gone is answered the same way, a delete included, so the
-- user learns that the list was stale.
--
-- The Chinese text may not be one that another code bears (own or shared).
-- Two workstations saving the same code or the same text at once: the
-- second waits for the first on the unique indexes and gets the answer the
-- checks would have given.
--
-- return_value: 0 done; 1 the code exists; 2 no own code of this code;
-- 11 the Chinese text is another code's.
CREATE FUNCTION st_kestrova_jb_base_insertprob20070103(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  id varchar,
    IN  reason varchar,
    IN  ereason varchar,
    IN  status varchar,
    IN  operator varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_id         varchar := upper(btrim(coalesce(st_kestrova_jb_base_insertprob20070103.id, '')));
    v_reason     varchar := btrim(coalesce(st_kestrova_jb_base_insertprob20070103.reason, ''));
    v_ereason    varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertprob20070103.ereason, '')), '');
    v_status     varchar := nullif(btrim(coalesce(st_kestrova_jb_base_insertprob20070103.status, '')), '');
    v_operator   varchar := btrim(coalesce(st_kestrova_jb_base_insertprob20070103.operator, ''));
    v_old        prob%ROWTYPE;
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
    -- Only the windows of menu item N17 狀態資料 call this.
    PERFORM kestrova_session_require_right('17');
    IF v_id = '' THEN
        RAISE EXCEPTION 'a status needs a code' USING ERRCODE = '22023';
    END IF;

    IF addorupdate IN (2, 3) THEN
        -- Two workstations at once: the second waits for the first.
        SELECT * INTO v_old FROM prob p WHERE upper(p.id) = v_id FOR UPDATE;
        IF NOT FOUND OR v_old.iscommon THEN
            return_value := 2;
            RETURN;
        END IF;
    END IF;

    IF addorupdate = 3 THEN
        DELETE FROM prob p WHERE p.id = v_old.id;
        RETURN;
    END IF;

    IF v_reason = '' THEN
        RAISE EXCEPTION 'a status needs its Chinese text' USING ERRCODE = '22023';
    END IF;
    IF addorupdate = 1 AND EXISTS (SELECT 1 FROM prob p WHERE upper(p.id) = v_id) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM prob p
                WHERE upper(btrim(p.reason)) = upper(v_reason)
                  AND (addorupdate = 1 OR p.id <> v_old.id)) THEN
        return_value := 11;
        RETURN;
    END IF;

    BEGIN
        IF addorupdate = 1 THEN
            INSERT INTO prob (id, reason, ereason, status, iscommon, operator, update_date)
            VALUES (v_id, v_reason, v_ereason, v_status, false, v_operator, localtimestamp(0));
        ELSE
            UPDATE prob p
               SET reason      = v_reason,
                   ereason     = v_ereason,
                   status      = v_status,
                   operator    = v_operator,
                   update_date = localtimestamp(0)
             WHERE p.id = v_old.id;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        -- Another workstation stored the same code or text since the checks
        -- above.
        GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
        return_value := CASE WHEN v_constraint = 'prob_reason_own_upper' THEN 11 ELSE 1 END;
    END;
END
$$;
