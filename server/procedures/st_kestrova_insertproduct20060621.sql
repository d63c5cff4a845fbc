DROP FUNCTION IF EXISTS st_kestrova_insertproduct20060621;

-- Goods names from the customs broker into the product master.
-- addorupdate 4 adds the product of the code, or gives the product of that
-- code (compared without regard to case) the Chinese and English names; the
-- other columns of a product already there stay as the clerk left them (the
-- download sends them empty). A product whose names are already those is
-- not written again, so a download repeated changes nothing. Other codes
-- are not served here: the goods-name table dialog writes product itself.
--
-- Texts are trimmed and cut to their columns' widths; the code is never
-- cut (two codes would become one).
--
-- Two workstations storing the same code at once: the second waits on the
-- row (or on the unique index) and then updates, or finds it unchanged.
--
-- The parameters the download leaves empty may be left out of the call.
--
-- return_value: 0 added; 1 names changed; 2 already so, nothing written;
-- 3 no code; 4 the code is longer than a product code.
CREATE FUNCTION st_kestrova_insertproduct20060621(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  no varchar,
    IN  descr varchar,
    IN  cndescr varchar DEFAULT NULL,
    IN  class varchar DEFAULT NULL,
    IN  inv_en varchar DEFAULT NULL,
    IN  price numeric DEFAULT NULL,
    IN  uinit varchar DEFAULT NULL,
    IN  tax_way varchar DEFAULT NULL,
    IN  country varchar DEFAULT NULL,
    IN  loc_code varchar DEFAULT NULL,
    IN  operator varchar DEFAULT NULL)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_code     varchar := btrim(coalesce(st_kestrova_insertproduct20060621.no, ''));
    v_descr    varchar := left(btrim(coalesce(st_kestrova_insertproduct20060621.descr, '')), 60);
    v_inv_en   varchar := nullif(left(btrim(coalesce(st_kestrova_insertproduct20060621.inv_en, '')), 60), '');
    v_loc_code varchar := nullif(left(btrim(coalesce(st_kestrova_insertproduct20060621.loc_code, '')), 30), '');
    v_operator varchar := left(btrim(coalesce(st_kestrova_insertproduct20060621.operator, '')), 30);
    v_row      product%ROWTYPE;
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'the acting user "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N2032 報關明細 call this.
    PERFORM kestrova_session_require_right('2032');
    IF addorupdate IS DISTINCT FROM 4 THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    IF v_code = '' THEN
        return_value := 3;
        RETURN;
    END IF;
    IF length(v_code) > 20 THEN
        return_value := 4;
        RETURN;
    END IF;
    LOOP
        SELECT p.* INTO v_row FROM product p WHERE upper(p.no) = upper(v_code) FOR UPDATE;
        IF FOUND THEN
            IF v_row.descr IS NOT DISTINCT FROM v_descr AND v_row.inv_en IS NOT DISTINCT FROM v_inv_en THEN
                return_value := 2;
                RETURN;
            END IF;
            UPDATE product p
               SET descr = v_descr, inv_en = v_inv_en, loc_code = v_loc_code, operator = v_operator,
                   update_date = localtimestamp
             WHERE p.no = v_row.no;
            return_value := 1;
            RETURN;
        END IF;
        -- Another workstation adding the code at this moment wins the key;
        -- the loop then finds its row.
        INSERT INTO product AS p (no, descr, inv_en, loc_code, operator, update_date)
        VALUES (v_code, v_descr, v_inv_en, v_loc_code, v_operator, localtimestamp)
        ON CONFLICT DO NOTHING;
        IF FOUND THEN
            return_value := 0;
            RETURN;
        END IF;
    END LOOP;
END
$$;
