DROP FUNCTION IF EXISTS st_kestrova_insert_eideclh20060616;

-- House waybill of a declaration.
-- return_value: 1 stored, 2 already declared (the stored record is kept).
CREATE FUNCTION st_kestrova_insert_eideclh20060616(
    OUT return_value integer,
    IN  awb_no varchar, IN decl_date timestamp, IN data_no varchar, IN hawb_no varchar,
    IN  flno_vcs varchar, IN cntry_cd varchar, IN act_pkgs numeric, IN pkg_unit varchar,
    IN  custom_no varchar, IN td_code varchar, IN td_name varchar, IN td_addr varchar,
    IN  spc_rmk varchar, IN user_id varchar, IN sys_date varchar, IN td_codeq varchar,
    IN  shpp_codeq varchar, IN msg_func varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_awb varchar := btrim(coalesce(awb_no, ''));
    v_hawb varchar := btrim(coalesce(hawb_no, ''));
BEGIN
    IF v_awb = '' OR v_hawb = '' OR decl_date IS NULL THEN
        RAISE EXCEPTION 'a house record needs its bag code, house number and date' USING ERRCODE = '22023';
    END IF;
    INSERT INTO eideclh (awb_no, decl_date, data_no, hawb_no, flno_vcs, cntry_cd, act_pkgs, pkg_unit, custom_no,
                         td_code, td_name, td_addr, spc_rmk, user_id, sys_date, td_codeq, shpp_codeq, msg_func)
    VALUES (v_awb, decl_date, btrim(coalesce(data_no, '')), v_hawb, btrim(coalesce(flno_vcs, '')),
            btrim(coalesce(cntry_cd, '')), coalesce(act_pkgs, 0), btrim(coalesce(pkg_unit, '')),
            btrim(coalesce(custom_no, '')), btrim(coalesce(td_code, '')), btrim(coalesce(td_name, '')),
            btrim(coalesce(td_addr, '')), btrim(coalesce(spc_rmk, '')), btrim(coalesce(user_id, '')),
            btrim(coalesce(sys_date, '')), btrim(coalesce(td_codeq, '')), btrim(coalesce(shpp_codeq, '')),
            btrim(coalesce(msg_func, '')))
    ON CONFLICT DO NOTHING;
    return_value := CASE WHEN FOUND THEN 1 ELSE 2 END;
END
$$;
