DROP FUNCTION IF EXISTS st_kestrova_copyquoteno20051122;

-- Copies a whole quote file under a new number for the station loc_code:
-- the header (basequote the source, multiple the factor) and every price
-- row, each price (iunit, nunit, sealquote, price, and the header's price)
-- multiplied by per and rounded to cents.  Weights and bands are copied as
-- they are.
--
-- The source must be kept by a station of the same network as loc_code
-- (comnetwork names it too; the station's own network decides): another
-- network's prices are neither copied nor told apart from a missing file.
-- A file by weight (quotetype "A") without rows has nothing to copy; a file
-- per waybill or per piece prices by its header alone and is copied.
--
-- Nothing is overwritten: an existing target is refused, and two stations
-- copying onto the same number at once are decided by the primary key (the
-- second waits, then is refused as "exists").  Everything happens in one
-- transaction: a failed copy leaves nothing behind.  The copy is stamped
-- with the user of the login session (kestrova_acting_user).
--
-- return_value: 0 copied; 1 no such source file; 2 the target exists;
-- 3 the source (by weight) has no rows; 4 the copy failed (a factor that is
-- not above 0, a number out of range, a price too large after the factor).
CREATE FUNCTION st_kestrova_copyquoteno20051122(
    OUT return_value integer,
    IN  loc_code varchar,
    IN  comnetwork varchar,
    IN  source integer,
    IN  dest integer,
    IN  per numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_loc     varchar := btrim(coalesce(st_kestrova_copyquoteno20051122.loc_code, ''));
    v_per     numeric := coalesce(st_kestrova_copyquoteno20051122.per, 0);
    v_network varchar;
    v_src     quoteno%ROWTYPE;
    v_user    varchar := kestrova_acting_user(NULL);
BEGIN
    -- Only the windows of menu item N51 一般報價 call this.
    PERFORM kestrova_session_require_right('51');
    return_value := 0;
    SELECT t.stano, t.balance INTO v_loc, v_network FROM stat t WHERE upper(t.stano) = upper(v_loc);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'unknown station %', st_kestrova_copyquoteno20051122.loc_code USING ERRCODE = '42501';
    END IF;

    -- Held until the copy is done, so the source is not changed under it.
    SELECT q.* INTO v_src FROM quoteno q
     WHERE q.quoteno = st_kestrova_copyquoteno20051122.source
       AND EXISTS (SELECT 1 FROM stat s
                    WHERE upper(s.stano) = upper(q.loc_code)
                      AND coalesce(s.balance, '') = coalesce(v_network, ''))
       FOR SHARE;
    IF NOT FOUND THEN
        return_value := 1;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM quoteno q WHERE q.quoteno = st_kestrova_copyquoteno20051122.dest) THEN
        return_value := 2;
        RETURN;
    END IF;
    IF v_src.quotetype = 'A' AND NOT EXISTS (SELECT 1 FROM quote r WHERE r.quoteno = v_src.quoteno) THEN
        return_value := 3;
        RETURN;
    END IF;
    IF v_per <= 0 OR st_kestrova_copyquoteno20051122.dest IS NULL THEN
        return_value := 4;
        RETURN;
    END IF;

    BEGIN
        INSERT INTO quoteno (quoteno, quotename, quotetype, price, network, basequote, quote_area, remark, multiple,
                             loc_code, operator, update_date)
        VALUES (st_kestrova_copyquoteno20051122.dest, v_src.quotename, v_src.quotetype,
                round(v_src.price * v_per, 2), v_src.network, v_src.quoteno, v_src.quote_area, v_src.remark,
                v_per, v_loc, nullif(v_user, ''), localtimestamp(0));
        INSERT INTO quote (clno, quoteno, type, dest, wt_break1, wt_break2, class, hub, igram, iunit, ngram, nunit,
                           isseal, sealquote, price)
        SELECT r.clno, st_kestrova_copyquoteno20051122.dest, r.type, r.dest, r.wt_break1, r.wt_break2, r.class,
               r.hub, r.igram, round(r.iunit * v_per, 2), r.ngram, round(r.nunit * v_per, 2), r.isseal,
               round(r.sealquote * v_per, 2), round(r.price * v_per, 2)
          FROM quote r
         WHERE r.quoteno = v_src.quoteno
         ORDER BY r.id;
    EXCEPTION
        WHEN unique_violation THEN
            return_value := 2;
        WHEN check_violation OR numeric_value_out_of_range OR not_null_violation THEN
            return_value := 4;
    END;
END
$$;
