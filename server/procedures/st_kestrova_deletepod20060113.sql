DROP FUNCTION IF EXISTS st_kestrova_deletepod20060113;

-- A scan record deleted in the scan-record delete window.  For a record of
-- the server (islocal false) the server deletes it here, by id, after its
-- own checks (kestrova_pod_delete_one); for a record of a station's local
-- buffer (islocal true) the deletion is only written to pod_audit and the
-- station removes its row itself.  jobno .. stat_name describe the record
-- for the audit of a local one; c1..c3 and n1..n2 are part of the client's
-- call.  operator is the acting user, who must be an enabled user (42501
-- otherwise).  own_station: the record must be of the user's own station
-- whatever the user's group (the bag search).
--
-- return_value: 0 deleted (or reported), 1 gone, 2 settled, 3 another
-- station's record.
CREATE FUNCTION st_kestrova_deletepod20060113(
    OUT return_value integer,
    IN  jobno varchar,
    IN  loc_code varchar,
    IN  loc_name varchar,
    IN  stat_code varchar,
    IN  ctrname varchar,
    IN  operator varchar,
    IN  stat_name varchar,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  c3 varchar,
    IN  n1 numeric,
    IN  n2 numeric,
    IN  id numeric,
    IN  islocal boolean,
    IN  own_station boolean)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_operator varchar := btrim(coalesce(st_kestrova_deletepod20060113.operator, ''));
BEGIN
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator "%" is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N34 掃描槍記錄刪除 call this.
    PERFORM kestrova_session_require_right('34');
    IF coalesce(st_kestrova_deletepod20060113.islocal, false) THEN
        INSERT INTO pod_audit (action, local, jobno, stat_code, loc_code, acted_by, before)
        VALUES ('delete', true,
                left(btrim(coalesce(st_kestrova_deletepod20060113.jobno, '')), 20),
                left(btrim(coalesce(st_kestrova_deletepod20060113.stat_code, '')), 5),
                left(btrim(coalesce(st_kestrova_deletepod20060113.loc_code, '')), 10),
                left(v_operator, 20),
                jsonb_build_object('jobno', st_kestrova_deletepod20060113.jobno,
                                   'loc_code', st_kestrova_deletepod20060113.loc_code,
                                   'loc_name', st_kestrova_deletepod20060113.loc_name,
                                   'stat_code', st_kestrova_deletepod20060113.stat_code,
                                   'ctrname', st_kestrova_deletepod20060113.ctrname,
                                   'stat_name', st_kestrova_deletepod20060113.stat_name));
        return_value := 0;
        RETURN;
    END IF;
    IF st_kestrova_deletepod20060113.id IS NULL THEN
        return_value := 1;
        RETURN;
    END IF;
    return_value := kestrova_pod_delete_one(st_kestrova_deletepod20060113.id::bigint, v_operator,
                                            st_kestrova_deletepod20060113.own_station);
END
$$;
