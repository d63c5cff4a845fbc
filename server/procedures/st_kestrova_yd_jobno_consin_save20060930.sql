DROP FUNCTION IF EXISTS st_kestrova_yd_jobno_consin_save20060930;

-- Saves the consignee a clerk typed on a waybill into the consignee book
-- (consin).  A receiver is the customer (id), the phone and the person,
-- compared trimmed and without regard to case: a known receiver is
-- updated, a new one added, in one statement on the book's unique key, so
-- two workstations saving the same receiver at once leave one row.
-- A field sent empty (after trimming) keeps what the book holds: a clerk
-- who leaves the company or address blank on a waybill, and the dialogs
-- that never send the English address, must not wipe what an earlier save
-- stored.  A new receiver stores such a field as NULL.  enaddr2 is the
-- clerk's station for a new row; last_num counts the saves.
-- return_value 0 for a new receiver, 1 for an update.
CREATE FUNCTION st_kestrova_yd_jobno_consin_save20060930(
    OUT return_value integer,
    IN  clno varchar,
    IN  consin varchar,
    IN  unifyno varchar,
    IN  cnaddr varchar,
    IN  consinee varchar,
    IN  tel varchar,
    IN  enconsin1 varchar,
    IN  enaddr3 varchar,
    IN  recity varchar,
    IN  restate varchar,
    IN  operator varchar)
-- Runs as its owner: stations may not write consin themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
-- Plain names in the statement below are the book's columns; the
-- parameters are always written with the function's name.
#variable_conflict use_column
DECLARE
    v_user    varchar := kestrova_acting_user(st_kestrova_yd_jobno_consin_save20060930.operator);
    v_station varchar;
    v_new     boolean;
BEGIN
    SELECT s.ns_code INTO v_station
      FROM staff s
     WHERE upper(s.userid) = upper(v_user);

    INSERT INTO consin AS c (id, consin, unifyno, cnaddr, consinee, tel, enconsin1, enaddr3, city, state,
                             enaddr2, update_date, update_name, last_date, last_num)
    VALUES (btrim(coalesce(st_kestrova_yd_jobno_consin_save20060930.clno, '')),
            nullif(btrim(st_kestrova_yd_jobno_consin_save20060930.consin), ''),
            nullif(btrim(st_kestrova_yd_jobno_consin_save20060930.unifyno), ''),
            nullif(btrim(st_kestrova_yd_jobno_consin_save20060930.cnaddr), ''),
            btrim(coalesce(st_kestrova_yd_jobno_consin_save20060930.consinee, '')),
            btrim(coalesce(st_kestrova_yd_jobno_consin_save20060930.tel, '')),
            nullif(btrim(st_kestrova_yd_jobno_consin_save20060930.enconsin1), ''),
            nullif(btrim(st_kestrova_yd_jobno_consin_save20060930.enaddr3), ''),
            nullif(btrim(st_kestrova_yd_jobno_consin_save20060930.recity), ''),
            nullif(btrim(st_kestrova_yd_jobno_consin_save20060930.restate), ''),
            v_station, localtimestamp(0),
            nullif(v_user, ''), localtimestamp(0), 1)
    ON CONFLICT ((upper(id)), (upper(tel)), (upper(consinee))) DO UPDATE
       SET consin      = coalesce(excluded.consin, c.consin),
           unifyno     = coalesce(excluded.unifyno, c.unifyno),
           cnaddr      = coalesce(excluded.cnaddr, c.cnaddr),
           enconsin1   = coalesce(excluded.enconsin1, c.enconsin1),
           enaddr3     = coalesce(excluded.enaddr3, c.enaddr3),
           city        = coalesce(excluded.city, c.city),
           state       = coalesce(excluded.state, c.state),
           update_date = excluded.update_date,
           update_name = excluded.update_name,
           last_date   = excluded.last_date,
           last_num    = c.last_num + 1
    RETURNING (xmax = 0) INTO v_new;

    return_value := CASE WHEN v_new THEN 0 ELSE 1 END;
END
$$;
