DROP FUNCTION IF EXISTS st_kestrova_insert_eideclm20060616;

-- Declaration header of a customs bag code.
-- return_value: 1 stored, 2 already declared (the stored header is kept).
CREATE FUNCTION st_kestrova_insert_eideclm20060616(
    OUT return_value integer,
    IN  data_no varchar, IN decl_date varchar, IN decl_type varchar, IN box_no varchar,
    IN  mawb_no varchar, IN awb_no varchar, IN flno_vcs varchar, IN imp_date varchar,
    IN  curr_code varchar, IN user_id varchar, IN sys_date varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_awb varchar := btrim(coalesce(awb_no, ''));
    v_date varchar := btrim(coalesce(decl_date, ''));
BEGIN
    IF v_awb = '' OR v_date = '' THEN
        RAISE EXCEPTION 'a declaration header needs its bag code and date' USING ERRCODE = '22023';
    END IF;
    INSERT INTO eideclm AS h (data_no, decl_date, decl_type, box_no, mawb_no, awb_no, flno_vcs, imp_date,
                              curr_code, user_id, sys_date)
    VALUES (btrim(coalesce(data_no, '')), v_date, btrim(coalesce(decl_type, '')), btrim(coalesce(box_no, '')),
            btrim(coalesce(mawb_no, '')), v_awb, btrim(coalesce(flno_vcs, '')), btrim(coalesce(imp_date, '')),
            btrim(coalesce(curr_code, '')), btrim(coalesce(user_id, '')), btrim(coalesce(sys_date, '')))
    ON CONFLICT DO NOTHING;
    return_value := CASE WHEN FOUND THEN 1 ELSE 2 END;
END
$$;
