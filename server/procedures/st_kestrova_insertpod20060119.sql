DROP FUNCTION IF EXISTS st_kestrova_insertpod20060119;

-- One uploaded scan record, and with it, when stat_code1 is given, the
-- arrival ("AF") the scan asks for at the same time: at the row's station,
-- from ctrno1/ctrname1, with the status text stat_name1.  Both rows are
-- written in this call's transaction, so either both are there or neither.
--
-- return_value:
--   0  stored
--   1  refused, nothing stored: no record id or no status code; a sign-off
--      of a waybill already signed off; a shipping, arrival or bagging scan
--      of a waybill whose pieces are all scanned so already (shipping and
--      arrival at the row's station, bagging in any bag); a whole-bag scan
--      ("BD", "BA") of a bag that already left or reached the row's
--      station; a row read from a scanner file (remark "A") whose scan is
--      already there under another id
--   2  already there: this record id with this status code was stored by an
--      earlier call (the client did not hear the answer, or could not take
--      the row out of its buffer); nothing is stored again
--
-- Who uploads and who scanned may be two people.  The upload needs a live
-- login session (error 42501 without one, whatever the row): its user is
-- the uploader, who sends the workstation's buffer as it is.  operator is
-- who scanned, stored as given: a scan buffered by another user of the same
-- workstation, logged off since or disabled since, goes up with its
-- scanner, since a user disabled later makes no fault of a scan made
-- before.  The scanner must still be a user of the network (a row of staff,
-- enabled or not); an empty one is the uploader.  Rows read from a scanner
-- file (remark "A") name the handheld's operator, who need not be a user,
-- and are stored as given.  Error 23503: the scanner is no user (a repeat
-- of a stored row is still answered 2).
--
-- issave_bag is part of the call but no caller sets it.
CREATE FUNCTION st_kestrova_insertpod20060119(
    OUT return_value integer,
    IN  jobno varchar,
    IN  bagno varchar,
    IN  refno varchar,
    IN  issave_bag boolean,
    IN  mani_id varchar,
    IN  loc_code varchar,
    IN  loc_name varchar,
    IN  ctrno varchar,
    IN  ctrname varchar,
    IN  stat_code varchar,
    IN  stat_name varchar,
    IN  remark varchar,
    IN  operator varchar,
    IN  pcs integer,
    IN  n1 integer,
    IN  n2 numeric,
    IN  scale_weig numeric,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  stat_date timestamp,
    IN  stat_time varchar,
    IN  "date" timestamp,
    IN  manino varchar,
    IN  ctrno1 varchar,
    IN  ctrname1 varchar,
    IN  stat_time1 varchar,
    IN  stat_code1 varchar,
    IN  stat_name1 varchar,
    IN  visible boolean,
    IN  isserver boolean)
-- Runs as its owner: stations may not write pod themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
-- The conflict targets name columns that are also arguments.
#variable_conflict use_column
DECLARE
    v_mani_id   varchar := btrim(st_kestrova_insertpod20060119.mani_id);
    v_stat_code varchar := upper(btrim(st_kestrova_insertpod20060119.stat_code));
    v_jobno     varchar := btrim(st_kestrova_insertpod20060119.jobno);
    v_stat_time varchar := btrim(st_kestrova_insertpod20060119.stat_time);
    v_loc_code  varchar := btrim(st_kestrova_insertpod20060119.loc_code);
    v_remark    varchar := btrim(st_kestrova_insertpod20060119.remark);
    v_operator  varchar := btrim(st_kestrova_insertpod20060119.operator);
    v_new_id    bigint;
    v_pieces    integer;
    v_bag       varchar;
    v_code      varchar;
    v_bag_id    bigint;
    v_uploader  varchar;
BEGIN
    -- Before anything else: a station without a session uploads nothing.
    v_uploader := kestrova_acting_user(NULL);

    IF coalesce(v_mani_id, '') = '' OR coalesce(v_stat_code, '') = '' THEN
        return_value := 1;
        RETURN;
    END IF;

    IF coalesce(v_remark, '') <> 'A' THEN
        IF coalesce(v_operator, '') = '' THEN
            v_operator := v_uploader;
        END IF;
        IF NOT EXISTS (SELECT 1 FROM staff s WHERE upper(s.userid) = upper(v_operator)) THEN
            IF EXISTS (SELECT 1 FROM pod p
                        WHERE p.mani_id = v_mani_id AND p.mani_id <> '' AND p.stat_code = v_stat_code) THEN
                return_value := 2;
                RETURN;
            END IF;
            RAISE EXCEPTION '掃描員「%」不是本網絡的用戶', v_operator USING ERRCODE = '23503';
        END IF;
    END IF;

    -- The refusals below look at what is stored; a repeat of the row itself
    -- is answered as a repeat first.  ("<> ''" lets the plan use the
    -- partial unique index.)
    IF v_stat_code = 'OK' OR v_remark = 'A' THEN
        IF EXISTS (SELECT 1 FROM pod p
                    WHERE p.mani_id = v_mani_id AND p.mani_id <> '' AND p.stat_code = v_stat_code) THEN
            return_value := 2;
            RETURN;
        END IF;
        -- A sign-off at the desk locks the waybill the same way, so two
        -- sign-offs of one waybill at once are taken one after the other.
        IF v_stat_code = 'OK' AND coalesce(v_jobno, '') <> '' THEN
            PERFORM 1 FROM manifest m WHERE upper(m.jobno) = upper(v_jobno) FOR UPDATE;
        END IF;
        IF v_stat_code = 'OK' AND coalesce(v_jobno, '') <> ''
           AND EXISTS (SELECT 1 FROM pod p WHERE upper(p.jobno) = upper(v_jobno) AND p.stat_code = 'OK') THEN
            return_value := 1;
            RETURN;
        END IF;
        IF v_remark = 'A' AND EXISTS (
               SELECT 1 FROM pod p
                WHERE p.jobno IS NOT DISTINCT FROM v_jobno
                  AND p.stat_code = v_stat_code
                  AND p.loc_code IS NOT DISTINCT FROM v_loc_code
                  AND p.stat_date IS NOT DISTINCT FROM st_kestrova_insertpod20060119.stat_date
                  AND p.stat_time IS NOT DISTINCT FROM v_stat_time) THEN
            return_value := 1;
            RETURN;
        END IF;
    END IF;

    -- Shipping, arrival and bagging scans stop at the waybill's pieces (a
    -- repeat of a stored row is still answered as a repeat, below).  Two
    -- workstations uploading the same waybill at once queue on its row, and
    -- the second counts what the first stored.  A waybill the server does
    -- not know, or knows without pieces, is not capped.
    IF v_stat_code IN ('DF', 'AF', 'BI') AND coalesce(v_jobno, '') <> '' THEN
        SELECT m.pcs INTO v_pieces FROM manifest m WHERE upper(m.jobno) = upper(v_jobno) FOR UPDATE;
        IF coalesce(v_pieces, 0) > 0
           AND NOT EXISTS (SELECT 1 FROM pod p
                            WHERE p.mani_id = v_mani_id AND p.mani_id <> '' AND p.stat_code = v_stat_code)
           AND (SELECT coalesce(sum(coalesce(p.pcs, 0)), 0) FROM pod p
                 WHERE upper(p.jobno) = upper(v_jobno) AND p.stat_code = v_stat_code
                   AND (v_stat_code = 'BI' OR upper(p.loc_code) = upper(v_loc_code))) >= v_pieces THEN
            return_value := 1;
            RETURN;
        END IF;
    END IF;

    -- A repeat, or two calls with the same record at once: the unique index
    -- turns the second into no row, answered as a repeat.
    INSERT INTO pod AS p (mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, "date",
                          loc_code, loc_name, ctrno, ctrname, pcs, n1, n2, scale_weig, c1, c2, operator,
                          manino, visible, isserver, remark)
    VALUES (v_mani_id, v_jobno, btrim(st_kestrova_insertpod20060119.refno),
            btrim(st_kestrova_insertpod20060119.bagno), v_stat_code,
            btrim(st_kestrova_insertpod20060119.stat_name), st_kestrova_insertpod20060119.stat_date,
            v_stat_time, st_kestrova_insertpod20060119."date", v_loc_code,
            btrim(st_kestrova_insertpod20060119.loc_name), btrim(st_kestrova_insertpod20060119.ctrno),
            btrim(st_kestrova_insertpod20060119.ctrname), st_kestrova_insertpod20060119.pcs,
            st_kestrova_insertpod20060119.n1, st_kestrova_insertpod20060119.n2,
            st_kestrova_insertpod20060119.scale_weig, btrim(st_kestrova_insertpod20060119.c1),
            btrim(st_kestrova_insertpod20060119.c2), v_operator,
            btrim(st_kestrova_insertpod20060119.manino), st_kestrova_insertpod20060119.visible,
            st_kestrova_insertpod20060119.isserver, v_remark)
    ON CONFLICT (mani_id, stat_code) WHERE mani_id <> '' DO NOTHING
    RETURNING p.id INTO v_new_id;
    IF v_new_id IS NULL THEN
        return_value := 2;
        RETURN;
    END IF;

    -- A whole bag leaves ("BD") or reaches ("BA") a station once: its
    -- bagtobag record, whose key decides between two workstations at once.
    -- Every waybill bagged into it ("BI") gets a shipping or arrival scan of
    -- its own at the same station (unless it has one there), so that the
    -- waybill checks and tracking see it moved; those rows carry the bag
    -- number in c1 and no record id.
    v_bag := upper(btrim(st_kestrova_insertpod20060119.bagno));
    IF v_stat_code IN ('BD', 'BA') AND coalesce(v_bag, '') <> '' THEN
        v_code := CASE v_stat_code WHEN 'BD' THEN 'DF' ELSE 'AF' END;
        INSERT INTO bagtobag AS b (bagno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", weig, pcs,
                                   airno, air_date, operator, mani_id)
        VALUES (v_bag, v_code, coalesce(v_loc_code, ''), btrim(st_kestrova_insertpod20060119.loc_name),
                btrim(st_kestrova_insertpod20060119.ctrno), btrim(st_kestrova_insertpod20060119.ctrname),
                st_kestrova_insertpod20060119."date",
                CASE WHEN v_stat_code = 'BD' THEN st_kestrova_insertpod20060119.n2 END,
                (SELECT count(DISTINCT upper(x.jobno)) FROM pod x
                  WHERE upper(x.bagno) = v_bag AND x.stat_code = 'BI' AND coalesce(x.jobno, '') <> ''),
                nullif(btrim(st_kestrova_insertpod20060119.c1), ''),
                nullif(btrim(st_kestrova_insertpod20060119.c2), ''),
                v_operator, v_mani_id)
        ON CONFLICT DO NOTHING
        RETURNING b.id INTO v_bag_id;
        IF v_bag_id IS NULL THEN
            DELETE FROM pod p WHERE p.id = v_new_id;
            return_value := 1;
            RETURN;
        END IF;

        INSERT INTO pod AS p (jobno, stat_code, stat_name, stat_date, stat_time, "date", loc_code, loc_name,
                              ctrno, ctrname, pcs, n1, n2, c1, operator, manino, visible, isserver)
        SELECT w.jobno, v_code, btrim(st_kestrova_insertpod20060119.stat_name),
               st_kestrova_insertpod20060119.stat_date, v_stat_time, st_kestrova_insertpod20060119."date",
               v_loc_code, btrim(st_kestrova_insertpod20060119.loc_name),
               btrim(st_kestrova_insertpod20060119.ctrno), btrim(st_kestrova_insertpod20060119.ctrname),
               w.pcs, m.pcs, m.weig, v_bag, v_operator,
               btrim(st_kestrova_insertpod20060119.manino), false, false
          FROM (SELECT upper(x.jobno) AS jobno, sum(coalesce(x.pcs, 0))::integer AS pcs
                  FROM pod x
                 WHERE upper(x.bagno) = v_bag AND x.stat_code = 'BI' AND coalesce(x.jobno, '') <> ''
                 GROUP BY upper(x.jobno)) w
          LEFT JOIN manifest m ON upper(m.jobno) = w.jobno
         WHERE NOT EXISTS (SELECT 1 FROM pod y
                            WHERE upper(y.jobno) = w.jobno AND y.stat_code = v_code
                              AND upper(y.loc_code) IS NOT DISTINCT FROM upper(v_loc_code));
    END IF;

    -- The companion arrival carries the record id of the scan that asked
    -- for it, so it is recognised with it.
    IF coalesce(btrim(stat_code1), '') <> '' AND upper(btrim(stat_code1)) <> v_stat_code THEN
        INSERT INTO pod AS p (mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, "date",
                              loc_code, loc_name, ctrno, ctrname, pcs, n1, operator, manino)
        VALUES (v_mani_id, v_jobno, btrim(st_kestrova_insertpod20060119.refno),
                btrim(st_kestrova_insertpod20060119.bagno), upper(btrim(stat_code1)), btrim(stat_name1),
                st_kestrova_insertpod20060119.stat_date,
                coalesce(nullif(btrim(stat_time1), ''), v_stat_time), st_kestrova_insertpod20060119."date",
                v_loc_code, btrim(st_kestrova_insertpod20060119.loc_name), btrim(ctrno1), btrim(ctrname1),
                st_kestrova_insertpod20060119.pcs, st_kestrova_insertpod20060119.n1,
                v_operator, btrim(st_kestrova_insertpod20060119.manino))
        ON CONFLICT (mani_id, stat_code) WHERE mani_id <> '' DO NOTHING;
    END IF;

    return_value := 0;
END
$$;
