DROP FUNCTION IF EXISTS st_kestrova_okmanage_od;

-- Who delivers a waybill: the station and the courier of its latest
-- delivery scan (status OD).
--
-- return_value: 0 found; 1 the waybill has no delivery scan (both names
-- empty).
CREATE FUNCTION st_kestrova_okmanage_od(
    OUT return_value integer,
    IN  jobno varchar,
    OUT loc_name varchar,
    OUT ctrname varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno varchar := upper(btrim(coalesce(st_kestrova_okmanage_od.jobno, '')));
BEGIN
    SELECT coalesce(p.loc_name, ''), coalesce(p.ctrname, '')
      INTO loc_name, ctrname
      FROM pod p
     WHERE upper(p.jobno) = v_jobno AND p.stat_code = 'OD'
     ORDER BY p."date" DESC NULLS LAST, p.id DESC
     LIMIT 1;
    IF NOT FOUND THEN
        return_value := 1;
        loc_name := '';
        ctrname := '';
    ELSE
        return_value := 0;
    END IF;
END
$$;
