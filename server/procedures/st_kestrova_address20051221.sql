DROP FUNCTION IF EXISTS st_kestrova_address20051221;

-- One parcel received on a station's scale: creates its waybill, the
-- receiving scan ("PU") at the receiving station from the hand-over party
-- and, when the parcel left at once (isshipment), the shipping scan ("DF")
-- towards the next station.  All in this call's transaction: either the
-- waybill comes with its scans or nothing is stored.
--
-- mani_id is the id the row got when it entered the station's buffer and
-- keeps on every retry: a waybill already there under that same id is an
-- earlier try of this very row whose answer the station never heard, so it
-- is answered "already there" and nothing is stored again.  Two stations
-- receiving one number at once: the unique index on upper(jobno) makes the
-- second wait for the first and then answer 1.
--
-- The collect-on-delivery currency comes in made, the traffic kind in
-- traffic: each value in its own parameter.
--
-- return_value:
--   0  stored
--   1  kept: the waybill number is on the server from another entry
--   2  already there: stored earlier by this same row (same mani_id)
CREATE FUNCTION st_kestrova_address20051221(
    OUT return_value integer,
    IN  jobno varchar, IN mani_id varchar, IN dest varchar, IN enaddr2 varchar,
    IN  tran_code varchar, IN tran_name varchar, IN pcs integer, IN weig numeric,
    IN  cc varchar, IN cur varchar, IN cc_charge numeric, IN cod_charge numeric,
    IN  "type" boolean, IN connote varchar, IN product varchar, IN traffic varchar,
    IN  remark varchar, IN manino varchar, IN loc_code varchar, IN loc_name varchar,
    IN  nextcode varchar, IN nextname varchar, IN isagent boolean, IN custno varchar,
    IN  shipp1 varchar, IN ctrno varchar, IN ctrname varchar, IN operator varchar,
    IN  stat_name varchar, IN stat_name_df varchar, IN "date" timestamp, IN date_ctrno varchar,
    IN  datem timestamp, IN enaddr1 varchar, IN isvalidshipment boolean, IN isshipment boolean,
    IN  isaddresspod boolean, IN isaddressmani boolean, IN bagno varchar, IN mutliated boolean,
    IN  "value" varchar, IN deliordest integer, IN made varchar)
-- Runs as its owner: stations may not write manifest and pod themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_jobno    varchar := upper(btrim(coalesce(st_kestrova_address20051221.jobno, '')));
    v_mani_id  varchar := btrim(coalesce(st_kestrova_address20051221.mani_id, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_address20051221.operator, ''));
    v_loc      varchar := upper(btrim(coalesce(st_kestrova_address20051221.loc_code, '')));
    v_datem    timestamp := coalesce(st_kestrova_address20051221.datem, localtimestamp(0));
    v_day      timestamp := date_trunc('day', coalesce(st_kestrova_address20051221."date", v_datem));
    v_pcs      integer := greatest(coalesce(st_kestrova_address20051221.pcs, 1), 1);
    v_found    varchar;
    v_id       bigint;
    v_uploader varchar;
BEGIN
    -- The uploader is the login session's user (42501 without a session);
    -- operator is who entered the row, kept as given: another user of the
    -- workstation, or one disabled since, is no fault of the row.  He must
    -- still be a user of the network; an empty one is the uploader.
    v_uploader := kestrova_acting_user(NULL);
    IF v_operator = '' THEN
        v_operator := v_uploader;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM staff s WHERE upper(s.userid) = upper(v_operator)) THEN
        RAISE EXCEPTION '操作員「%」不是本網絡的用戶', v_operator USING ERRCODE = '23503';
    END IF;
    IF v_jobno = '' OR length(v_jobno) > 20 THEN
        RAISE EXCEPTION 'waybill number "%" must have 1 to 20 characters', v_jobno USING ERRCODE = '22023';
    END IF;
    IF v_mani_id = '' THEN
        RAISE EXCEPTION 'waybill "%" comes without its record id', v_jobno USING ERRCODE = '22023';
    END IF;

    INSERT INTO manifest AS m (
        jobno, mani_id, bagno, loc_code, operator, "date", datem, manino,
        clno, shipp, custno, shipp1, ctrno, enconsin2, enaddr1,
        hub, dest, enaddr2, tran_code, tran_name, product, pcs, actual, weig, scale_weig,
        cc, cur, cc_charge, cod_charge, made, cost, mutliated, "value", remark,
        isagent, traffic, "type", enaddr3, sdzip)
    VALUES (
        v_jobno, v_mani_id,
        btrim(st_kestrova_address20051221.bagno),
        v_loc,
        v_operator,
        v_day,
        v_datem,
        btrim(st_kestrova_address20051221.manino),
        btrim(st_kestrova_address20051221.ctrno),
        btrim(st_kestrova_address20051221.ctrname),
        v_loc,
        btrim(st_kestrova_address20051221.loc_name),
        btrim(st_kestrova_address20051221.ctrno),
        btrim(st_kestrova_address20051221.ctrname),
        btrim(st_kestrova_address20051221.enaddr1),
        upper(btrim(st_kestrova_address20051221.nextcode)),
        upper(btrim(st_kestrova_address20051221.dest)),
        btrim(st_kestrova_address20051221.enaddr2),
        upper(btrim(st_kestrova_address20051221.tran_code)),
        btrim(st_kestrova_address20051221.tran_name),
        upper(btrim(st_kestrova_address20051221.product)),
        v_pcs,
        st_kestrova_address20051221.weig,
        st_kestrova_address20051221.weig,
        st_kestrova_address20051221.weig,
        upper(btrim(coalesce(st_kestrova_address20051221.cc, 'PP'))),
        upper(btrim(st_kestrova_address20051221.cur)),
        coalesce(st_kestrova_address20051221.cc_charge, 0),
        coalesce(st_kestrova_address20051221.cod_charge, 0),
        upper(btrim(st_kestrova_address20051221.made)),
        coalesce(st_kestrova_address20051221.deliordest, 0),
        coalesce(st_kestrova_address20051221.mutliated, false),
        upper(btrim(st_kestrova_address20051221."value")),
        btrim(st_kestrova_address20051221.remark),
        coalesce(st_kestrova_address20051221.isagent, false),
        btrim(st_kestrova_address20051221.traffic),
        coalesce(st_kestrova_address20051221."type", false),
        btrim(st_kestrova_address20051221.nextname),
        btrim(st_kestrova_address20051221.date_ctrno))
    ON CONFLICT DO NOTHING
    RETURNING m.id INTO v_id;

    IF v_id IS NULL THEN
        SELECT m.mani_id INTO v_found FROM manifest m WHERE upper(m.jobno) = v_jobno;
        return_value := CASE WHEN btrim(coalesce(v_found, '')) = v_mani_id THEN 2 ELSE 1 END;
        RETURN;
    END IF;

    -- The receiving scan, and the shipping scan a minute later; both carry
    -- the waybill's record id, which with the status code keys a scan.
    INSERT INTO pod AS p (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date",
                          loc_code, loc_name, ctrno, ctrname, pcs, n1, operator, manino)
    VALUES (v_mani_id, v_jobno, 'PU', btrim(st_kestrova_address20051221.stat_name), v_day,
            btrim(st_kestrova_address20051221.enaddr1), v_datem, v_loc,
            btrim(st_kestrova_address20051221.loc_name), btrim(st_kestrova_address20051221.ctrno),
            btrim(st_kestrova_address20051221.ctrname), v_pcs, 1, v_operator,
            btrim(st_kestrova_address20051221.bagno));

    IF coalesce(st_kestrova_address20051221.isshipment, false)
       AND btrim(coalesce(st_kestrova_address20051221.nextcode, '')) <> '' THEN
        INSERT INTO pod AS p (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, "date",
                              loc_code, loc_name, ctrno, ctrname, pcs, n1, n2, scale_weig, operator, manino)
        VALUES (v_mani_id, v_jobno, 'DF', btrim(st_kestrova_address20051221.stat_name_df), v_day,
                btrim(st_kestrova_address20051221.date_ctrno), v_datem + interval '1 minute', v_loc,
                btrim(st_kestrova_address20051221.loc_name),
                upper(btrim(st_kestrova_address20051221.nextcode)),
                btrim(st_kestrova_address20051221.nextname), v_pcs, v_pcs,
                st_kestrova_address20051221.weig, st_kestrova_address20051221.weig, v_operator,
                btrim(st_kestrova_address20051221.bagno));
    END IF;
    return_value := 0;
END
$$;
