DROP FUNCTION IF EXISTS st_kestrova_jobno_ok;

-- Submits a checker's checks: sets iskm on the waybills that recountry
-- checked (checkdate stamped, iskm not set yet).  jobnos (ours) names the
-- waybills the submit list showed, one number a line; then only those are
-- submitted, so a check made meanwhile on another workstation is not
-- submitted unseen.  Without numbers every open check of the last seven days
-- is submitted, as the list shows them.
--
-- The checker stays as recorded: a waybill is submitted once, and a second
-- submission (a second press, or the same list on another workstation)
-- changes nothing of it.  The rows are locked in one order first, so two
-- submissions at once do not deadlock: the second waits, then finds the
-- rows submitted and leaves them alone.
--
-- return_value:
--   0  every waybill named was submitted by this call
--   1  some waybill named was not: submitted already (or no longer this
--      checker's open check); the others were submitted
CREATE FUNCTION st_kestrova_jobno_ok(
    OUT return_value integer,
    IN  recountry varchar,
    IN  jobnos text)
-- Runs as its owner: stations may not write manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_checker varchar := btrim(coalesce(st_kestrova_jobno_ok.recountry, ''));
    v_numbers varchar[];
    v_ids     bigint[];
BEGIN
    IF NOT kestrova_operator_is_user(v_checker) THEN
        RAISE EXCEPTION 'checker "%" is no enabled user', v_checker USING ERRCODE = '42501';
    END IF;

    SELECT coalesce(array_agg(DISTINCT upper(btrim(n))), '{}') INTO v_numbers
      FROM regexp_split_to_table(coalesce(st_kestrova_jobno_ok.jobnos, ''), E'\\s*\\n\\s*') AS n
     WHERE btrim(n) <> '';

    WITH locked AS (
        SELECT m.id FROM manifest m
         WHERE upper(m.recountry) = upper(v_checker)
           AND coalesce(m.iskm, false) = false
           AND m.checkdate IS NOT NULL
           AND (CASE WHEN cardinality(v_numbers) > 0
                     THEN upper(m.jobno) = ANY (v_numbers)
                     ELSE m.checkdate BETWEEN localtimestamp - interval '7 days' AND localtimestamp END)
         ORDER BY m.id
           FOR UPDATE)
    SELECT coalesce(array_agg(l.id), '{}') INTO v_ids FROM locked l;

    -- A row another submission changed while this one waited is read again
    -- by the lock: it is left out when it no longer qualifies.
    UPDATE manifest m SET iskm = true
     WHERE m.id = ANY (v_ids)
       AND coalesce(m.iskm, false) = false;

    return_value := CASE WHEN cardinality(v_numbers) > 0 AND cardinality(v_ids) < cardinality(v_numbers)
                         THEN 1 ELSE 0 END;
END
$$;
