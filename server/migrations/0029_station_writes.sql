-- The station's rights as in 0014, and two more lists that post their rows
-- straight into their tables:
-- * fuel: the fuel-surcharge list edits its periods in place (the table's
--   constraints refuse a bad or overlapping period);
-- * areacode: the cost window posts and deletes cost rows (every column but
--   the server's row id).
CREATE OR REPLACE FUNCTION kestrova_grant_station() RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    r record;
BEGIN
    GRANT USAGE ON SCHEMA public TO kestrova_station;

    FOR r IN
        SELECT c.oid::regclass AS name
          FROM pg_class c
         WHERE c.relnamespace = 'public'::regnamespace
           AND c.relkind IN ('r', 'p', 'v', 'm')
           AND c.relowner = current_user::regrole
           AND c.relname <> 'kestrova_schema_migrations'
    LOOP
        EXECUTE format('GRANT SELECT ON %s TO kestrova_station', r.name);
    END LOOP;

    FOR r IN
        SELECT p.oid::regprocedure AS signature,
               p.proname IN ('kestrova_passwd_hash', 'kestrova_passwd_matches', 'kestrova_grant_station')
                   OR p.prorettype = 'trigger'::regtype AS owner_only
          FROM pg_proc p
         WHERE p.pronamespace = 'public'::regnamespace
           AND p.proowner = current_user::regrole
           AND NOT EXISTS (SELECT 1 FROM pg_depend d
                            WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
    LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', r.signature);
        IF r.owner_only THEN
            EXECUTE format('REVOKE ALL ON FUNCTION %s FROM kestrova_station', r.signature);
        ELSE
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO kestrova_station', r.signature);
        END IF;
    END LOOP;

    GRANT UPDATE (isread) ON mark TO kestrova_station;
    GRANT INSERT (bank_no, bank_nam, bank_acc), UPDATE (bank_no, bank_nam, bank_acc), DELETE
        ON banks TO kestrova_station;
    GRANT INSERT, UPDATE, DELETE ON currency, cc, product, hub, feelist TO kestrova_station;
    GRANT UPDATE (cname, chname, sector, dayofweek, redytime, ename1, loc_code, caddr, enaddr1, city,
                  state, country, phone, faxno, post_dist, email, ctc_sale, account, invtitle, invno,
                  invaddr, bill_cycle, pickuparea, ctc_acc, enaddr2, payterm, paydate, discnt, balance,
                  quotype, susp_date, isagent, agree_date, remark, iscommon, ename2, lano, isinvoice,
                  discnt_out),
          DELETE
        ON cust, cust_temp TO kestrova_station;
    GRANT UPDATE (id, consin, consinee, tel, cnaddr, enconsin1, enaddr3, city, state, update_name,
                  update_date),
          DELETE
        ON consin TO kestrova_station;
    GRANT INSERT, UPDATE, DELETE ON fuel TO kestrova_station;
    GRANT INSERT (loc_code, "type", dest, hub, country, wt_break1, wt_break2, igram1, ngram1, iunit1, nunit1,
                  igram2, ngram2, iunit2, nunit2, igram3, ngram3, iunit3, nunit3, surcharge),
          UPDATE (loc_code, "type", dest, hub, country, wt_break1, wt_break2, igram1, ngram1, iunit1, nunit1,
                  igram2, ngram2, iunit2, nunit2, igram3, ngram3, iunit3, nunit3, surcharge),
          DELETE
        ON areacode TO kestrova_station;
END
$$;

SELECT kestrova_grant_station();
