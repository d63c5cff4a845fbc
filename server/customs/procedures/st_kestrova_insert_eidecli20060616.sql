DROP FUNCTION IF EXISTS st_kestrova_insert_eidecli20060616;

-- Declared item: one per sending line, known by data_no (the line's id at
-- the sender), so sending a line again adds nothing.
-- return_value: 1 stored, 2 already declared (the stored item is kept).
CREATE FUNCTION st_kestrova_insert_eidecli20060616(
    OUT return_value integer,
    IN  nw numeric, IN gw numeric, IN awb_no varchar, IN decl_date timestamp, IN flno_vcs varchar,
    IN  curr_code varchar, IN data_no varchar, IN hawb_no varchar, IN duty_qty numeric, IN duty_qtyu varchar,
    IN  unit_amt numeric, IN fob_ovs numeric, IN cus_amt numeric, IN cus_qty numeric, IN paym_type varchar,
    IN  descp1 varchar, IN p_ctycode varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_data varchar := btrim(coalesce(data_no, ''));
    v_awb varchar := btrim(coalesce(awb_no, ''));
    v_hawb varchar := btrim(coalesce(hawb_no, ''));
BEGIN
    IF v_data = '' OR v_awb = '' OR v_hawb = '' OR decl_date IS NULL THEN
        RAISE EXCEPTION 'an item needs its data number, bag code, house number and date' USING ERRCODE = '22023';
    END IF;
    INSERT INTO eidecli (data_no, nw, gw, awb_no, decl_date, flno_vcs, curr_code, hawb_no, duty_qty, duty_qtyu,
                         unit_amt, fob_ovs, cus_amt, cus_qty, paym_type, descp1, p_ctycode)
    VALUES (v_data, coalesce(nw, 0), coalesce(gw, 0), v_awb, decl_date, btrim(coalesce(flno_vcs, '')),
            btrim(coalesce(curr_code, '')), v_hawb, coalesce(duty_qty, 0), btrim(coalesce(duty_qtyu, '')),
            coalesce(unit_amt, 0), coalesce(fob_ovs, 0), coalesce(cus_amt, 0), coalesce(cus_qty, 0),
            btrim(coalesce(paym_type, '')), btrim(coalesce(descp1, '')), btrim(coalesce(p_ctycode, '')))
    ON CONFLICT DO NOTHING;
    return_value := CASE WHEN FOUND THEN 1 ELSE 2 END;
END
$$;
