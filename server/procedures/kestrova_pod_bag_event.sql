DROP FUNCTION IF EXISTS kestrova_pod_bag_event;

-- What an uploaded whole-bag scan ("BD" shipped, "BA" arrived) implies,
-- given the scan row just stored: the bag's record in bagtobag ("DF" or
-- "AF") and, for every waybill bagged into it ("BI" scans), a shipping or
-- arrival scan of its own at the same station (unless the waybill has one
-- there already), so that the waybill checks and tracking see the bag's
-- waybills moved.  Those rows carry the bag number in c1 and no record id.
--
-- false, and nothing written: the bag already has that record at that
-- station (a second workstation got there first; the unique key decides).
--
-- Called by the scan upload only; it runs with the caller's rights, so a
-- station calling it directly cannot write.
CREATE FUNCTION kestrova_pod_bag_event(p_pod_id bigint)
RETURNS boolean
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    r       pod%ROWTYPE;
    v_code  varchar;
    v_bag   varchar;
    v_new   bigint;
BEGIN
    SELECT * INTO r FROM pod WHERE id = p_pod_id;
    IF NOT FOUND OR r.stat_code NOT IN ('BD', 'BA') OR coalesce(btrim(r.bagno), '') = '' THEN
        RETURN true;
    END IF;
    v_code := CASE r.stat_code WHEN 'BD' THEN 'DF' ELSE 'AF' END;
    v_bag := upper(btrim(r.bagno));

    INSERT INTO bagtobag (bagno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", weig, pcs,
                          airno, air_date, operator, mani_id)
    VALUES (v_bag, v_code, coalesce(r.loc_code, ''), r.loc_name, r.ctrno, r.ctrname, r."date",
            CASE WHEN r.stat_code = 'BD' THEN r.n2 END,
            (SELECT count(DISTINCT upper(b.jobno)) FROM pod b
              WHERE upper(b.bagno) = v_bag AND b.stat_code = 'BI' AND coalesce(b.jobno, '') <> ''),
            nullif(r.c1, ''), nullif(r.c2, ''), r.operator, r.mani_id)
    ON CONFLICT DO NOTHING
    RETURNING id INTO v_new;
    IF v_new IS NULL THEN
        RETURN false;
    END IF;

    INSERT INTO pod (jobno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name,
                     ctrno, ctrname, pcs, n1, n2, c1, operator, manino, visible, isserver)
    SELECT w.jobno, v_code, r.stat_name, r.stat_date, r.stat_time, r."date", r.loc_code, r.loc_name,
           r.ctrno, r.ctrname, w.pcs, m.pcs, m.weig, v_bag, r.operator, r.manino, false, false
      FROM (SELECT upper(b.jobno) AS jobno, sum(coalesce(b.pcs, 0))::integer AS pcs
              FROM pod b
             WHERE upper(b.bagno) = v_bag AND b.stat_code = 'BI' AND coalesce(b.jobno, '') <> ''
             GROUP BY upper(b.jobno)) w
      LEFT JOIN manifest m ON upper(m.jobno) = w.jobno
     WHERE NOT EXISTS (SELECT 1 FROM pod x
                        WHERE upper(x.jobno) = w.jobno AND x.stat_code = v_code
                          AND upper(x.loc_code) IS NOT DISTINCT FROM upper(r.loc_code));
    RETURN true;
END
$$;
