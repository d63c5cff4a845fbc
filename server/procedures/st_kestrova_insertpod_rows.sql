DROP FUNCTION IF EXISTS st_kestrova_insertpod_rows;

-- A batch of uploaded scan records in one call and one transaction, so a
-- batch costs one commit (one flush of the log) instead of one per row.
--
-- p_rows is a JSON array with one array per record: the values of
-- st_kestrova_insertpod20060119's parameters in its order (return_value
-- left out), each a text or null.  Every record goes through that procedure
-- with all its checks, in a savepoint of its own, and gets one answer row,
-- in the order of p_rows: its return_value, or the SQLSTATE and message of
-- the error that undid it (and only it; a value that is not of its
-- parameter's type is such an error).  The records after a failed one still
-- run.  The server cancelling the statement or shutting down (class 57)
-- undoes the whole batch, as does a lost connection.
--
-- A station without a login session is refused for the whole call (42501)
-- before any record is looked at.
--
-- Two stations uploading the same waybills at once: the waybills a record
-- locks (shipping, arrival, bagging scans and sign-offs) are locked for the
-- whole batch first, in one order, so two batches queue instead of locking
-- each other out; the second counts what the first stored.
CREATE FUNCTION st_kestrova_insertpod_rows(p_rows jsonb)
RETURNS TABLE (return_value integer, error_state varchar, error_text varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    r jsonb;
BEGIN
    PERFORM kestrova_acting_user(NULL);
    IF jsonb_typeof(p_rows) IS DISTINCT FROM 'array' THEN
        RAISE EXCEPTION 'the records are not a JSON array' USING ERRCODE = '22023';
    END IF;

    PERFORM 1
       FROM manifest m
      WHERE upper(m.jobno) IN (SELECT upper(btrim(e ->> 0))
                                 FROM jsonb_array_elements(p_rows) e
                                WHERE jsonb_typeof(e) = 'array'
                                  AND upper(btrim(e ->> 9)) IN ('DF', 'AF', 'BI', 'OK')
                                  AND coalesce(btrim(e ->> 0), '') <> '')
      ORDER BY m.id
        FOR UPDATE OF m;

    FOR r IN SELECT e FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS x(e, n) ORDER BY x.n LOOP
        error_state := NULL;
        error_text := NULL;
        BEGIN
            IF jsonb_typeof(r) IS DISTINCT FROM 'array' OR jsonb_array_length(r) <> 30 THEN
                RAISE EXCEPTION 'a record is not an array of 30 values' USING ERRCODE = '22023';
            END IF;
            return_value := st_kestrova_insertpod20060119(
                r ->> 0, r ->> 1, r ->> 2, (r ->> 3)::boolean, r ->> 4, r ->> 5, r ->> 6, r ->> 7, r ->> 8,
                r ->> 9, r ->> 10, r ->> 11, r ->> 12, (r ->> 13)::integer, (r ->> 14)::integer,
                (r ->> 15)::numeric, (r ->> 16)::numeric, r ->> 17, r ->> 18, (r ->> 19)::timestamp, r ->> 20,
                (r ->> 21)::timestamp, r ->> 22, r ->> 23, r ->> 24, r ->> 25, r ->> 26, r ->> 27,
                (r ->> 28)::boolean, (r ->> 29)::boolean);
        EXCEPTION WHEN OTHERS THEN
            GET STACKED DIAGNOSTICS error_state = RETURNED_SQLSTATE, error_text = MESSAGE_TEXT;
            -- The server shutting down or cancelling: the whole batch goes,
            -- as when it strikes between two records.
            IF error_state LIKE '57%' THEN
                RAISE;
            END IF;
            return_value := NULL;
        END;
        RETURN NEXT;
    END LOOP;
END
$$;
