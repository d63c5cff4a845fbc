DROP FUNCTION IF EXISTS st_kestrova_getunifyno20060117;

-- The consignee of a phone number, from the consignee book (consin).  The
-- phone compares trimmed and without regard to case.  A consignee of the
-- customer clno comes first, the most recently used among several; with
-- isclno only those count; otherwise iskestnet widens the search to the
-- whole network's book, and without it consignees kept without a customer
-- count as well.  state answers the book's state, or its country when the
-- state is empty.
--
-- return_value: 0 found (the outputs filled), 1 none (the outputs empty).
CREATE FUNCTION st_kestrova_getunifyno20060117(
    OUT   return_value integer,
    IN    clno varchar,
    IN    tel varchar,
    IN    iskestnet boolean,
    IN    isclno boolean,
    INOUT consinee varchar,
    INOUT unifyno varchar,
    INOUT consin varchar,
    INOUT cnaddr varchar,
    INOUT state varchar,
    INOUT enconsin1 varchar,
    INOUT city varchar,
    INOUT enaddr3 varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_clno varchar := btrim(coalesce(st_kestrova_getunifyno20060117.clno, ''));
    v_tel  varchar := btrim(coalesce(st_kestrova_getunifyno20060117.tel, ''));
    v_row  consin%ROWTYPE;
BEGIN
    consinee := ''; unifyno := ''; consin := ''; cnaddr := ''; state := '';
    enconsin1 := ''; city := ''; enaddr3 := '';
    return_value := 1;
    IF v_tel = '' THEN
        RETURN;
    END IF;

    SELECT c.* INTO v_row
      FROM consin c
     WHERE upper(c.tel) = upper(v_tel)
       AND (upper(c.id) = upper(v_clno)
            OR (NOT coalesce(isclno, false) AND (coalesce(iskestnet, false) OR btrim(c.id) = '')))
     ORDER BY upper(c.id) = upper(v_clno) DESC, c.last_date DESC NULLS LAST, c.no DESC
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    consinee  := coalesce(v_row.consinee, '');
    unifyno   := coalesce(v_row.unifyno, '');
    consin    := coalesce(v_row.consin, '');
    cnaddr    := coalesce(v_row.cnaddr, '');
    state     := coalesce(nullif(btrim(v_row.state), ''), v_row.country, '');
    enconsin1 := coalesce(v_row.enconsin1, '');
    city      := coalesce(v_row.city, '');
    enaddr3   := coalesce(v_row.enaddr3, '');
    return_value := 0;
END
$$;
