DROP FUNCTION IF EXISTS kestrova_banks_save;

-- The bank list's writes (銀行資料, menu item N116, right item 116):
-- operation 1 adds a bank, 2 changes its name and account, 3 deletes it.
-- Stations write the table through here only.
--
-- Who may: the user of the connection's login session (operator, when
-- given, must be that user), with the right to the bank list's menu item.
-- The balance is money and never comes from a station: a new bank starts
-- at the column's default and a change leaves it alone; balance answers
-- what the server holds, for the list to show.
--
-- Code and name are stored trimmed and in capitals, the account trimmed
-- (NULL when empty).  Codes are unique without regard to case: of two
-- stations adding one code at once, the second waits for the first and is
-- then refused with 1.  A change or delete waits for another station's
-- change of the same bank and then acts on the bank as that one left it.
--
-- return_value: 0 done; 1 the code exists already; 2 no such bank (change,
-- delete); 3 no code; 4 no name.
CREATE FUNCTION kestrova_banks_save(
    OUT return_value integer,
    IN  addorupdate integer,
    IN  bank_no varchar,
    IN  bank_nam varchar,
    IN  bank_acc varchar,
    IN  operator varchar,
    OUT balance numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_op   integer := kestrova_banks_save.addorupdate;
    v_no   varchar := upper(btrim(coalesce(kestrova_banks_save.bank_no, '')));
    v_name varchar := upper(btrim(coalesce(kestrova_banks_save.bank_nam, '')));
    v_acc  varchar := nullif(btrim(coalesce(kestrova_banks_save.bank_acc, '')), '');
BEGIN
    PERFORM kestrova_acting_user(kestrova_banks_save.operator);
    PERFORM kestrova_session_require_right('116');
    IF v_op IS NULL OR v_op NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'unknown operation %', v_op USING ERRCODE = '22023';
    END IF;
    return_value := 0;
    IF v_no = '' THEN
        return_value := 3;
        RETURN;
    END IF;

    IF v_op = 3 THEN
        DELETE FROM banks b WHERE upper(b.bank_no) = v_no;
        IF NOT FOUND THEN
            return_value := 2;
        END IF;
        RETURN;
    END IF;

    IF v_name = '' THEN
        return_value := 4;
        RETURN;
    END IF;
    IF v_op = 1 THEN
        INSERT INTO banks AS b (bank_no, bank_nam, bank_acc)
        VALUES (v_no, v_name, v_acc)
        ON CONFLICT DO NOTHING
        RETURNING b.balance INTO kestrova_banks_save.balance;
        IF NOT FOUND THEN
            return_value := 1;
        END IF;
    ELSE
        UPDATE banks b
           SET bank_nam = v_name,
               bank_acc = v_acc
         WHERE upper(b.bank_no) = v_no
        RETURNING b.balance INTO kestrova_banks_save.balance;
        IF NOT FOUND THEN
            return_value := 2;
        END IF;
    END IF;
END
$$;
