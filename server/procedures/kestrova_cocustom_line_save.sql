DROP FUNCTION IF EXISTS kestrova_cocustom_line_save;
-- The work of st_kestrova_savedeser20060629 (which see), apart so that the
-- procedure can hand its answer back as a row set as well: a list saves
-- all its lines in one round trip.  Runs as its owner like the procedure;
-- called directly it does exactly what the procedure does.
CREATE FUNCTION kestrova_cocustom_line_save(
    OUT return_value integer,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  jobno varchar,
    INOUT id integer,
    IN  idnum integer,
    IN  item integer,
    IN  cocustom_type varchar,
    IN  flight_no varchar,
    IN  manino varchar,
    IN  bagno varchar,
    IN  bagno_num varchar,
    IN  inoucode varchar,
    IN  outcode varchar,
    IN  descrno varchar,
    IN  descr varchar,
    IN  descren varchar,
    IN  class varchar,
    IN  tax_way varchar,
    IN  country varchar,
    IN  nw numeric,
    IN  gw numeric,
    IN  pcs integer,
    IN  pcs_num varchar,
    IN  qan numeric,
    IN  unit varchar,
    IN  price numeric,
    IN  amount numeric,
    IN  cur varchar,
    IN  remark varchar,
    IN  isstatus integer,
    INOUT row_version integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
    v_loc_code     varchar := left(btrim(coalesce(kestrova_cocustom_line_save.loc_code, '')), 20);
    v_operator     varchar := left(btrim(coalesce(kestrova_cocustom_line_save.operator, '')), 30);
    v_jobno        varchar := left(btrim(coalesce(kestrova_cocustom_line_save.jobno, '')), 30);
    v_type         varchar := left(btrim(coalesce(kestrova_cocustom_line_save.cocustom_type, '')), 30);
    v_flight_no    varchar := left(btrim(coalesce(kestrova_cocustom_line_save.flight_no, '')), 30);
    v_manino       varchar := left(btrim(coalesce(kestrova_cocustom_line_save.manino, '')), 30);
    v_bagno        varchar := left(btrim(coalesce(kestrova_cocustom_line_save.bagno, '')), 20);
    v_inoucode     varchar := left(btrim(coalesce(kestrova_cocustom_line_save.inoucode, '')), 20);
    v_outcode      varchar := left(btrim(coalesce(kestrova_cocustom_line_save.outcode, '')), 20);
    v_descrno      varchar := left(btrim(coalesce(kestrova_cocustom_line_save.descrno, '')), 20);
    v_descr        varchar := left(btrim(coalesce(kestrova_cocustom_line_save.descr, '')), 60);
    v_descren      varchar := left(btrim(coalesce(kestrova_cocustom_line_save.descren, '')), 40);
    v_class        varchar := left(btrim(coalesce(kestrova_cocustom_line_save.class, '')), 10);
    v_tax_way      varchar := left(btrim(coalesce(kestrova_cocustom_line_save.tax_way, '')), 30);
    v_country      varchar := left(btrim(coalesce(kestrova_cocustom_line_save.country, '')), 30);
    v_unit         varchar := left(btrim(coalesce(kestrova_cocustom_line_save.unit, '')), 20);
    v_cur          varchar := left(btrim(coalesce(kestrova_cocustom_line_save.cur, '')), 30);
    v_pcs_num      varchar := left(btrim(coalesce(kestrova_cocustom_line_save.pcs_num, '')), 20);
    v_remark       varchar := left(btrim(coalesce(kestrova_cocustom_line_save.remark, '')), 60);
    v_item         integer := coalesce(kestrova_cocustom_line_save.item, 0);
    v_pcs          integer := coalesce(kestrova_cocustom_line_save.pcs, 0);
    v_qan          numeric := coalesce(kestrova_cocustom_line_save.qan, 0);
    v_gw           numeric := coalesce(kestrova_cocustom_line_save.gw, 0);
    v_nw           numeric := coalesce(kestrova_cocustom_line_save.nw, 0);
    v_price        numeric := coalesce(kestrova_cocustom_line_save.price, 0);
    v_amount       numeric := coalesce(kestrova_cocustom_line_save.amount, 0);
    v_id           integer := coalesce(kestrova_cocustom_line_save.id, 0);
    v_sent_version integer := coalesce(kestrova_cocustom_line_save.row_version, 0);
    v_status       integer := coalesce(kestrova_cocustom_line_save.isstatus, 0);
    v_stored       integer;
    v_constraint   text;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    IF v_status NOT IN (1, 2, 3, 4) THEN
        RAISE EXCEPTION 'isstatus % is no operation', v_status USING ERRCODE = '22023';
    END IF;
    return_value := 0;

    -- The waybill before the line, in the order the waybill deletes take
    -- them: a delete at the same moment either waits for this save and then
    -- deletes the line too, or comes first.
    IF v_status IN (1, 2) AND v_jobno <> '' THEN
        PERFORM 1 FROM manifest m WHERE upper(m.jobno) = upper(v_jobno) FOR KEY SHARE;
    END IF;

    IF v_status IN (2, 3, 4) AND v_id > 0 THEN
        SELECT c.row_version INTO v_stored FROM cocustom_subo c WHERE c.id = v_id FOR UPDATE;
        IF NOT FOUND THEN
            -- A delete of a line that is gone is done; a change is not.
            return_value := CASE WHEN v_status = 3 THEN 0 ELSE 4 END;
            RETURN;
        END IF;
        IF v_status IN (2, 3) AND v_stored <> v_sent_version THEN
            return_value := 3;
            row_version := v_stored;
            RETURN;
        END IF;
    END IF;

    IF v_status = 3 THEN
        DELETE FROM cocustom_subo c WHERE c.id = v_id;
        id := 0;
        row_version := 0;
        RETURN;
    END IF;
    IF v_status = 4 THEN
        IF v_id <= 0 THEN
            return_value := 4;
            RETURN;
        END IF;
        UPDATE cocustom_subo c
           SET flight_no = CASE WHEN v_flight_no = '' THEN c.flight_no ELSE v_flight_no END,
               manino = CASE WHEN v_manino = '' THEN c.manino ELSE v_manino END,
               operator = v_operator
         WHERE c.id = v_id
         RETURNING c.row_version INTO row_version;
        RETURN;
    END IF;

    IF v_jobno = '' THEN
        RAISE EXCEPTION 'no waybill number' USING ERRCODE = '22023';
    END IF;
    IF v_qan < 0 OR v_gw < 0 OR v_nw < 0 OR v_price < 0 OR v_amount < 0 OR v_pcs < 0 THEN
        RAISE EXCEPTION 'a quantity, weight, value or piece count is negative' USING ERRCODE = '22023';
    END IF;

    -- The refusals are told before writing; the constraints decide a race.
    IF v_descr <> '' AND EXISTS (
            SELECT 1 FROM cocustom_subo c
             WHERE upper(c.jobno) = upper(v_jobno) AND c.pcs_num = v_pcs_num
               AND upper(c.descr) = upper(v_descr) AND c.id <> v_id) THEN
        return_value := 1;
        RETURN;
    END IF;
    IF EXISTS (
            SELECT 1 FROM cocustom_subo c
             WHERE upper(c.jobno) = upper(v_jobno) AND c.pcs_num = v_pcs_num
               AND upper(c.outcode) <> upper(v_outcode) AND c.id <> v_id) THEN
        return_value := 2;
        RETURN;
    END IF;

    BEGIN
        IF v_status = 2 AND v_id > 0 THEN
            UPDATE cocustom_subo c
               SET jobno = v_jobno, item = v_item, cocustom_type = v_type, flight_no = v_flight_no,
                   manino = v_manino, bagno = v_bagno, inoucode = v_inoucode, outcode = v_outcode,
                   descrno = v_descrno, descr = v_descr, descren = v_descren, class = v_class,
                   tax_way = v_tax_way, country = v_country, qan = v_qan, unit = v_unit, price = v_price,
                   amount = v_amount, cur = v_cur, pcs = v_pcs, pcs_num = v_pcs_num, gw = v_gw, nw = v_nw,
                   remark = v_remark, loc_code = v_loc_code, operator = v_operator
             WHERE c.id = v_id
             RETURNING c.row_version INTO row_version;
        ELSE
            -- An add, or a change of a line the list never got an id for.
            INSERT INTO cocustom_subo AS c
                   (jobno, item, cocustom_type, flight_no, manino, bagno, inoucode, outcode, descrno, descr,
                    descren, class, tax_way, country, qan, unit, price, amount, cur, pcs, pcs_num, gw, nw,
                    remark, loc_code, operator)
            VALUES (v_jobno, v_item, v_type, v_flight_no, v_manino, v_bagno, v_inoucode, v_outcode, v_descrno,
                    v_descr, v_descren, v_class, v_tax_way, v_country, v_qan, v_unit, v_price, v_amount, v_cur,
                    v_pcs, v_pcs_num, v_gw, v_nw, v_remark, v_loc_code, v_operator)
            RETURNING c.id, c.row_version INTO id, row_version;
        END IF;
    EXCEPTION
        WHEN unique_violation OR exclusion_violation THEN
            GET STACKED DIAGNOSTICS v_constraint = CONSTRAINT_NAME;
            IF v_constraint = 'cocustom_subo_piece_goods' THEN
                return_value := 1;
            ELSIF v_constraint = 'cocustom_subo_piece_one_barcode' THEN
                return_value := 2;
            ELSE
                RAISE;
            END IF;
    END;
END
$$;
