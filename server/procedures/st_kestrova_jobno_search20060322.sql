DROP FUNCTION IF EXISTS st_kestrova_jobno_search20060322;
-- To whom a waybill number was issued: for each kind of receiver (station,
-- customer, courier) the latest issued range that holds the number, with
-- its issue time as text (yyyy-mm-dd hh24:mi:ss) and the receiver's name
-- (its code when it has none); the flag says whether there is one.  The
-- number is trimmed and compared without regard to case.
CREATE FUNCTION st_kestrova_jobno_search20060322(
    OUT   return_value integer,
    IN    jobno varchar,
    INOUT stat_date varchar,
    INOUT cust_date varchar,
    INOUT sector_date varchar,
    INOUT stat varchar,
    INOUT cust varchar,
    INOUT sector varchar,
    INOUT stat_b boolean,
    INOUT cust_b boolean,
    INOUT sector_b boolean)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_no varchar := upper(btrim(coalesce(st_kestrova_jobno_search20060322.jobno, '')));
    v_kind varchar;
    v_date varchar;
    v_name varchar;
BEGIN
    return_value := 0;
    stat_date := ''; cust_date := ''; sector_date := '';
    stat := ''; cust := ''; sector := '';
    stat_b := false; cust_b := false; sector_b := false;
    IF v_no = '' THEN
        RETURN;
    END IF;
    FOREACH v_kind IN ARRAY ARRAY['ST', 'CU', 'SE'] LOOP
        SELECT to_char(c."date", 'YYYY-MM-DD HH24:MI:SS'), coalesce(nullif(btrim(c.custname), ''), c.custid)
          INTO v_date, v_name
          FROM connote c
         WHERE c.kind = v_kind
           AND upper(c."first") <= v_no AND upper(c."last") >= v_no
           AND length(c."first") = length(v_no)
         ORDER BY c."date" DESC, c.id DESC
         LIMIT 1;
        IF FOUND THEN
            CASE v_kind
                WHEN 'ST' THEN stat_date := v_date; stat := v_name; stat_b := true;
                WHEN 'CU' THEN cust_date := v_date; cust := v_name; cust_b := true;
                ELSE sector_date := v_date; sector := v_name; sector_b := true;
            END CASE;
        END IF;
    END LOOP;
END
$$;
