DROP FUNCTION IF EXISTS kestrova_currency_save;

-- The currency list's writes (幣種資料, menu item N15, right item 15):
-- operation 1 adds a currency, 2 changes its name and rate, 3 deletes it.
-- Stations write the table through here only.
--
-- Who may: the user of the connection's login session (operator, when
-- given, must be that user), with the right to the currency list's menu
-- item.
--
-- The code is stored trimmed and in capitals, the name trimmed (NULL when
-- empty); the home currency (currcur) is not the list's to change.
-- isserver is decided here and answered for the list to show: "1" for a
-- row edited on this system, "2" for one that other programs keep ("2" or
-- "3" before).  Codes are unique without regard to case: of two stations
-- adding one code at once, the second waits for the first and is then
-- refused with 1.  A change or delete waits for another station's change
-- of the same currency and then acts on it as that one left it.
--
-- return_value: 0 done; 1 the code exists already; 2 no such currency
-- (change, delete); 3 no code; 4 no rate.
CREATE FUNCTION kestrova_currency_save(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  cu_no varchar,
    IN  cu_name varchar,
    IN  exch numeric,
    IN  operator varchar,
    OUT isserver varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_op   integer := kestrova_currency_save.addorupdate;
    v_no   varchar := upper(btrim(coalesce(kestrova_currency_save.cu_no, '')));
    v_name varchar := nullif(btrim(coalesce(kestrova_currency_save.cu_name, '')), '');
    v_rate numeric := kestrova_currency_save.exch;
BEGIN
    PERFORM kestrova_acting_user(kestrova_currency_save.operator);
    PERFORM kestrova_session_require_right('15');
    IF v_op IS NULL OR v_op NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', v_op USING ERRCODE = '22023';
    END IF;
    return_value := 0;
    IF v_no = '' THEN
        return_value := 3;
        RETURN;
    END IF;

    IF v_op = 3 THEN
        DELETE FROM currency c WHERE upper(c.cu_no) = v_no;
        IF NOT FOUND THEN
            return_value := 2;
        END IF;
        RETURN;
    END IF;

    IF v_rate IS NULL THEN
        return_value := 4;
        RETURN;
    END IF;
    IF v_op = 1 THEN
        INSERT INTO currency AS c (cu_no, cu_name, exch, isserver)
        VALUES (v_no, v_name, v_rate, '1')
        ON CONFLICT DO NOTHING
        RETURNING c.isserver INTO kestrova_currency_save.isserver;
        IF NOT FOUND THEN
            return_value := 1;
        END IF;
    ELSE
        UPDATE currency c
           SET cu_name = v_name,
               exch = v_rate,
               isserver = CASE WHEN c.isserver IN ('2', '3') THEN '2' ELSE '1' END
         WHERE upper(c.cu_no) = v_no
        RETURNING c.isserver INTO kestrova_currency_save.isserver;
        IF NOT FOUND THEN
            return_value := 2;
        END IF;
    END IF;
END
$$;
