DROP FUNCTION IF EXISTS st_kestrova_by_quote_insertquote20061027;

-- The price rows of a general quote file: addorupdate 1 adds a row, 2
-- changes the row id, 3 deletes it, 4 adds a copy of a row (the client
-- sends the copy's values; for the server it is an add).
--
-- A station writes only the rows of files it keeps; the acting user
-- (operator) must be an enabled user.  The type is stored in capitals
-- ("", "ALL", "DOX" or "SPX"), the pricing area in the spelling of the
-- file's zone scheme (hub_area), the route in that of hub; texts trimmed,
-- never SQL.  Weights and prices are never negative.  c1, c2 and n1 are
-- spare parameters of the client's call.
--
-- Weight bands.  The rows of one file with the same customer, type, area,
-- goods class and route (compared without regard to case) are one quote.
-- In a file priced by weight (quotetype "A") a band covers the weights
-- above wt_break1 up to and including wt_break2, so it must end above its
-- start, and the bands of one quote must neither overlap nor leave a gap:
-- sorted by their start, each band starts exactly where the band before it
-- ends ("0-5" then "5-30"; "0-5" then "6-30" leaves 5 to 6 unpriced).  The
-- first band may start anywhere.  A band may be added below the lowest or
-- above the highest band; only the lowest or the highest band may be
-- deleted or moved to another quote.  Files per waybill or per piece have
-- no bands.
--
-- Two workstations writing rows of one file at once: every write locks the
-- file's header first, so the second waits and then checks against the
-- rows the first stored (or finds the file gone).  The unique index
-- quote_line keeps one row per quote and band.
--
-- return_value: 0 done (deleting a row that is gone included); 1 the row
-- exists; 2 the file does not exist; 3 the file is kept by another station;
-- 4 the row to change is gone; 5 the band overlaps a band of the quote;
-- 6 the band leaves a gap; 7 the pricing area is no area of the file's
-- zone scheme; 8 the band does not end above its start; 9 the change or
-- delete would leave a gap; 10 the route does not exist.
CREATE FUNCTION st_kestrova_by_quote_insertquote20061027(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  id integer,
    IN  quoteno integer,
    IN  clno varchar,
    IN  "type" varchar,
    IN  dest varchar,
    IN  "class" varchar,
    IN  hub varchar,
    IN  wt_break1 numeric,
    IN  wt_break2 numeric,
    IN  igram numeric,
    IN  ngram numeric,
    IN  iunit numeric,
    IN  nunit numeric,
    IN  isseal boolean,
    IN  sealquote numeric,
    IN  operator varchar,
    IN  loc_code varchar,
    IN  price numeric,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  n1 numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_op       integer := CASE WHEN addorupdate = 4 THEN 1 ELSE addorupdate END;
    v_id       integer := coalesce(st_kestrova_by_quote_insertquote20061027.id, 0);
    v_clno     varchar := btrim(coalesce(st_kestrova_by_quote_insertquote20061027.clno, ''));
    v_type     varchar := upper(btrim(coalesce(st_kestrova_by_quote_insertquote20061027."type", '')));
    v_dest     varchar := btrim(coalesce(st_kestrova_by_quote_insertquote20061027.dest, ''));
    v_class    varchar := btrim(coalesce(st_kestrova_by_quote_insertquote20061027."class", ''));
    v_hub      varchar := btrim(coalesce(st_kestrova_by_quote_insertquote20061027.hub, ''));
    v_b1       numeric := coalesce(st_kestrova_by_quote_insertquote20061027.wt_break1, 0);
    v_b2       numeric := coalesce(st_kestrova_by_quote_insertquote20061027.wt_break2, 0);
    v_igram    numeric := coalesce(st_kestrova_by_quote_insertquote20061027.igram, 0);
    v_ngram    numeric := coalesce(st_kestrova_by_quote_insertquote20061027.ngram, 0);
    v_iunit    numeric := coalesce(st_kestrova_by_quote_insertquote20061027.iunit, 0);
    v_nunit    numeric := coalesce(st_kestrova_by_quote_insertquote20061027.nunit, 0);
    v_seal     numeric := coalesce(st_kestrova_by_quote_insertquote20061027.sealquote, 0);
    v_price    numeric := coalesce(st_kestrova_by_quote_insertquote20061027.price, 0);
    v_loc      varchar := btrim(coalesce(st_kestrova_by_quote_insertquote20061027.loc_code, ''));
    v_operator varchar := btrim(coalesce(st_kestrova_by_quote_insertquote20061027.operator, ''));
    v_file     quoteno%ROWTYPE;
    v_old      quote%ROWTYPE;
    v_moved    boolean;
BEGIN
    return_value := 0;
    IF addorupdate NOT IN (1, 2, 3, 4) THEN
        RAISE EXCEPTION 'unknown operation %', addorupdate USING ERRCODE = '22023';
    END IF;
    v_operator := kestrova_acting_user(v_operator);
    IF NOT kestrova_operator_is_user(v_operator) THEN
        RAISE EXCEPTION 'operator % is no enabled user', v_operator USING ERRCODE = '42501';
    END IF;
    -- Only the windows of menu item N51 一般報價 call this.
    PERFORM kestrova_session_require_right('51');

    -- Every write of the file's rows waits here for the one before.
    SELECT q.* INTO v_file FROM quoteno q
     WHERE q.quoteno = st_kestrova_by_quote_insertquote20061027.quoteno FOR UPDATE;
    IF NOT FOUND THEN
        return_value := CASE WHEN v_op = 3 THEN 0 ELSE 2 END;
        RETURN;
    END IF;
    IF upper(coalesce(v_file.loc_code, '')) <> upper(v_loc) THEN
        return_value := 3;
        RETURN;
    END IF;

    IF v_op IN (2, 3) THEN
        SELECT r.* INTO v_old FROM quote r WHERE r.id = v_id AND r.quoteno = v_file.quoteno;
        IF NOT FOUND THEN
            return_value := CASE WHEN v_op = 3 THEN 0 ELSE 4 END;
            RETURN;
        END IF;
    END IF;

    IF v_op = 3 THEN
        IF v_file.quotetype = 'A' AND NOT kestrova_quote_bands_close(v_file.quoteno, v_old, v_old.id) THEN
            return_value := 9;
            RETURN;
        END IF;
        DELETE FROM quote r WHERE r.id = v_old.id;
        RETURN;
    END IF;

    IF v_type NOT IN ('', 'ALL', 'DOX', 'SPX') THEN
        RAISE EXCEPTION 'unknown shipment type %', v_type USING ERRCODE = '22023';
    END IF;
    IF least(v_b1, v_b2, v_igram, v_ngram, v_iunit, v_nunit, v_seal, v_price) < 0 THEN
        RAISE EXCEPTION 'weights and prices cannot be negative' USING ERRCODE = '22023';
    END IF;

    SELECT h.area INTO v_dest FROM hub_area h
     WHERE upper(h.hub) = upper(coalesce(v_file.quote_area, '')) AND upper(h.area) = upper(v_dest)
       FOR KEY SHARE;
    IF NOT FOUND THEN
        return_value := 7;
        RETURN;
    END IF;
    IF v_hub <> '' THEN
        SELECT h.hub INTO v_hub FROM hub h WHERE upper(h.hub) = upper(v_hub);
        IF NOT FOUND THEN
            return_value := 10;
            RETURN;
        END IF;
    END IF;

    -- The row as it will be stored, for the checks.
    v_old.quoteno := v_file.quoteno;
    v_old.clno := v_clno;
    v_old.type := v_type;
    v_old.dest := v_dest;
    v_old.class := v_class;
    v_old.hub := v_hub;
    v_old.wt_break1 := v_b1;
    v_old.wt_break2 := v_b2;

    IF EXISTS (SELECT 1 FROM quote r
                WHERE kestrova_quote_same_quote(r, v_old) AND r.wt_break1 = v_b1 AND r.wt_break2 = v_b2
                  AND r.id <> v_id) THEN
        return_value := 1;
        RETURN;
    END IF;

    IF v_file.quotetype = 'A' THEN
        IF v_b2 <= v_b1 THEN
            return_value := 8;
            RETURN;
        END IF;
        IF EXISTS (SELECT 1 FROM quote r
                    WHERE kestrova_quote_same_quote(r, v_old) AND r.id <> v_id
                      AND v_b1 < r.wt_break2 AND r.wt_break1 < v_b2) THEN
            return_value := 5;
            RETURN;
        END IF;
        IF NOT kestrova_quote_bands_close(v_file.quoteno, v_old, v_id, v_b1, v_b2) THEN
            return_value := 6;
            RETURN;
        END IF;
        IF v_op = 2 THEN
            -- A band moved to another quote must not leave a gap behind.
            SELECT NOT kestrova_quote_same_quote(r, v_old) INTO v_moved FROM quote r WHERE r.id = v_id;
            IF v_moved AND NOT kestrova_quote_bands_close(v_file.quoteno, (SELECT r FROM quote r WHERE r.id = v_id),
                                                          v_id) THEN
                return_value := 9;
                RETURN;
            END IF;
        END IF;
    END IF;

    BEGIN
        IF v_op = 1 THEN
            INSERT INTO quote (clno, quoteno, type, dest, wt_break1, wt_break2, class, hub, igram, iunit, ngram, nunit,
                               isseal, sealquote, price)
            VALUES (v_clno, v_file.quoteno, v_type, v_dest, v_b1, v_b2, v_class, v_hub, v_igram, v_iunit, v_ngram,
                    v_nunit, coalesce(st_kestrova_by_quote_insertquote20061027.isseal, false), v_seal, v_price);
        ELSE
            UPDATE quote r
               SET clno = v_clno, type = v_type, dest = v_dest, wt_break1 = v_b1, wt_break2 = v_b2,
                   class = v_class, hub = v_hub, igram = v_igram, iunit = v_iunit, ngram = v_ngram,
                   nunit = v_nunit, isseal = coalesce(st_kestrova_by_quote_insertquote20061027.isseal, false),
                   sealquote = v_seal, price = v_price
             WHERE r.id = v_id;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        return_value := 1;
    END;
END
$$;
