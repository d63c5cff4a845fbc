DROP FUNCTION IF EXISTS st_kestrova_insertcosin20060118;

-- Adds a receiver to the consignee book (consin) from the book's add
-- dialog.  A receiver is the customer (id), the phone and the person,
-- compared trimmed and without regard to case, as the waybill's consignee
-- save compares them: the book's unique key decides, so of two workstations
-- adding the same receiver at once one stores it and the other is told it
-- exists.  The customer row is share-locked while the receiver goes in, so a
-- customer deleted at the same moment cannot leave a receiver behind.
--
-- The dialog sends "*" for an optional text left empty; every text is stored
-- trimmed.  id takes the customer's own spelling of its code (the local copy
-- and the pickers compare it exactly).  c1 names the acting user, who must be
-- the login session's (kestrova_acting_user) and is stamped as update_name.
-- enaddr2 is the station the receiver belongs to: the one sent, else the
-- station of the acting user.  no, c2, c3, n1 and n2 are carried for the
-- caller's signature and not used.
-- return_value 0 stored, 1 the customer has this phone and person already,
-- 2 no such customer.
CREATE FUNCTION st_kestrova_insertcosin20060118(
    OUT return_value integer,
    IN  addorupdate boolean,
    IN  clno varchar,
    IN  consin varchar,
    IN  enconsin1 varchar,
    IN  cnaddr varchar,
    IN  enaddr2 varchar,
    IN  enaddr3 varchar,
    IN  city varchar,
    IN  state varchar,
    IN  tel varchar,
    IN  consinee varchar,
    IN  unifyno varchar,
    IN  "no" numeric,
    IN  c1 varchar,
    IN  c2 varchar,
    IN  c3 varchar,
    IN  n1 numeric,
    IN  n2 numeric)
-- Runs as its owner: stations may not add to consin themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
-- Plain names in the statements below are columns; the parameters are
-- always written with the function's name.
#variable_conflict use_column
DECLARE
    v_clno    varchar;
    v_station varchar;
    v_user    varchar := kestrova_acting_user(st_kestrova_insertcosin20060118.c1);
    v_stored  integer;
BEGIN
    -- Only the windows of menu item N105 收件人資料 call this.
    PERFORM kestrova_session_require_right('105');
    SELECT cu.clno INTO v_clno
      FROM cust cu
     WHERE upper(cu.clno) = upper(btrim(coalesce(st_kestrova_insertcosin20060118.clno, '')))
     ORDER BY cu.clno
     LIMIT 1
       FOR KEY SHARE;
    IF v_clno IS NULL THEN
        return_value := 2;
        RETURN;
    END IF;

    v_station := nullif(btrim(coalesce(st_kestrova_insertcosin20060118.enaddr2, '')), '');
    IF v_station IS NULL THEN
        SELECT s.ns_code INTO v_station
          FROM staff s
         WHERE upper(s.userid) = upper(v_user);
    END IF;

    INSERT INTO consin AS o (id, unifyno, consin, consinee, tel, cnaddr, enconsin1, enaddr2, enaddr3,
                             city, state, update_date, update_name, last_num)
    VALUES (v_clno,
            btrim(st_kestrova_insertcosin20060118.unifyno),
            btrim(st_kestrova_insertcosin20060118.consin),
            btrim(coalesce(st_kestrova_insertcosin20060118.consinee, '')),
            btrim(coalesce(st_kestrova_insertcosin20060118.tel, '')),
            btrim(st_kestrova_insertcosin20060118.cnaddr),
            btrim(st_kestrova_insertcosin20060118.enconsin1),
            v_station,
            btrim(st_kestrova_insertcosin20060118.enaddr3),
            btrim(st_kestrova_insertcosin20060118.city),
            btrim(st_kestrova_insertcosin20060118.state),
            localtimestamp(0), nullif(v_user, ''), 0)
    ON CONFLICT ((upper(id)), (upper(tel)), (upper(consinee))) DO NOTHING;
    GET DIAGNOSTICS v_stored = ROW_COUNT;

    return_value := CASE WHEN v_stored = 0 THEN 1 ELSE 0 END;
END
$$;
