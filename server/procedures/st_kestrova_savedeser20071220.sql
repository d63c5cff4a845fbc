DROP FUNCTION IF EXISTS st_kestrova_savedeser20071220;
-- Check dialog A's customs item lines: a line added (isstatus 1), changed
-- (2) or deleted (3) with the columns that dialog keeps (bag, clearance
-- bag, goods name and code, class, quantity, two weights); a change leaves
-- the line's other columns as they are.  Texts trimmed and cut to their
-- columns; the waybill number compares without regard to case.
--
-- row_version is INOUT (ours): a change or delete sends the version the
-- dialog read; another workstation's change since then refuses it.
--
-- return_value:
--   1   done (a delete of a line that is gone already is done too)
--   0   isstatus 4: check dialog A makes no batch change
--   11  the goods name is under this piece serial number of the waybill
--       already (the lines of this dialog share the piece serial number '')
--   12  the piece serial number is under another customs barcode already
--   13  the line changed on another workstation since it was read
--   14  the line to change is gone
-- The refusals are the table's own (index, exclusion constraint), so they
-- hold when two workstations save at once.
CREATE FUNCTION st_kestrova_savedeser20071220(
    OUT return_value integer,
    IN  id integer,
    IN  jobno varchar,
    IN  item integer,
    IN  bagno varchar,
    IN  inoucode varchar,
    IN  descr varchar,
    IN  class varchar,
    IN  nw numeric,
    IN  gw numeric,
    IN  qan numeric,
    IN  isstatus integer,
    IN  operator varchar,
    IN  descrno varchar,
    INOUT row_version integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
    v_operator     varchar := left(btrim(coalesce(st_kestrova_savedeser20071220.operator, '')), 30);
    v_jobno        varchar := left(btrim(coalesce(st_kestrova_savedeser20071220.jobno, '')), 30);
    v_bagno        varchar := left(btrim(coalesce(st_kestrova_savedeser20071220.bagno, '')), 20);
    v_inoucode     varchar := left(btrim(coalesce(st_kestrova_savedeser20071220.inoucode, '')), 20);
    v_descr        varchar := left(btrim(coalesce(st_kestrova_savedeser20071220.descr, '')), 60);
    v_class        varchar := left(btrim(coalesce(st_kestrova_savedeser20071220.class, '')), 10);
    v_descrno      varchar := left(btrim(coalesce(st_kestrova_savedeser20071220.descrno, '')), 20);
    v_item         integer := coalesce(st_kestrova_savedeser20071220.item, 0);
    v_qan          numeric := coalesce(st_kestrova_savedeser20071220.qan, 0);
    v_gw           numeric := coalesce(st_kestrova_savedeser20071220.gw, 0);
    v_nw           numeric := coalesce(st_kestrova_savedeser20071220.nw, 0);
    v_id           integer := coalesce(st_kestrova_savedeser20071220.id, 0);
    v_sent_version integer := coalesce(st_kestrova_savedeser20071220.row_version, 0);
    v_status       integer := coalesce(st_kestrova_savedeser20071220.isstatus, 0);
    v_stored       integer;
    v_constraint   text;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    IF v_status = 4 THEN
        return_value := 0;
        RETURN;
    END IF;
    IF v_status NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'isstatus % is no operation', v_status USING ERRCODE = '22023';
    END IF;
    return_value := 1;

    -- The waybill before the line, in the order the waybill deletes take
    -- them: a delete at the same moment either waits for this save and then
    -- deletes the line too, or comes first.
    IF v_status IN (1, 2) AND v_jobno <> '' THEN
        PERFORM 1 FROM manifest m WHERE upper(m.jobno) = upper(v_jobno) FOR KEY SHARE;
    END IF;

    IF v_status IN (2, 3) AND v_id > 0 THEN
        SELECT c.row_version INTO v_stored FROM cocustom_subo c WHERE c.id = v_id FOR UPDATE;
        IF NOT FOUND THEN
            return_value := CASE WHEN v_status = 3 THEN 1 ELSE 14 END;
            RETURN;
        END IF;
        IF v_stored <> v_sent_version THEN
            return_value := 13;
            row_version := v_stored;
            RETURN;
        END IF;
    END IF;
    IF v_status = 3 THEN
        DELETE FROM cocustom_subo c WHERE c.id = v_id;
        row_version := 0;
        RETURN;
    END IF;

    IF v_jobno = '' THEN
        RAISE EXCEPTION 'no waybill number' USING ERRCODE = '22023';
    END IF;
    IF v_qan < 0 OR v_gw < 0 OR v_nw < 0 THEN
        RAISE EXCEPTION 'a quantity or weight is negative' USING ERRCODE = '22023';
    END IF;

    BEGIN
        IF v_status = 2 AND v_id > 0 THEN
            UPDATE cocustom_subo c
               SET jobno = v_jobno, item = v_item, bagno = v_bagno, inoucode = v_inoucode, descr = v_descr,
                   class = v_class, nw = v_nw, gw = v_gw, qan = v_qan, descrno = v_descrno,
                   operator = v_operator
             WHERE c.id = v_id
             RETURNING c.row_version INTO row_version;
        ELSE
            INSERT INTO cocustom_subo AS c (jobno, item, bagno, inoucode, descr, class, nw, gw, qan, descrno, operator)
            VALUES (v_jobno, v_item, v_bagno, v_inoucode, v_descr, v_class, v_nw, v_gw, v_qan, v_descrno, v_operator)
            RETURNING c.row_version INTO row_version;
        END IF;
    EXCEPTION
        WHEN unique_violation OR exclusion_violation THEN
            GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
            IF v_constraint = 'cocustom_subo_piece_goods' THEN
                return_value := 11;
            ELSIF v_constraint = 'cocustom_subo_piece_one_barcode' THEN
                return_value := 12;
            ELSE
                RAISE;
            END IF;
    END;
END
$$;
