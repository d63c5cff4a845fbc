DROP FUNCTION IF EXISTS kestrova_exchange_rate;

-- The exchange rate in force on a day: of the rates of the owner (kind "2"
-- a station, "3" a customer, and its code) that convert cu_no into
-- standard_cur, the one with the latest start date on or before on_date;
-- NULL when there is none.  Codes compare without regard to case, as the
-- rates window stores them.  What pricing and finance read, exactly as the
-- rates window saved it.
CREATE FUNCTION kestrova_exchange_rate(kind varchar, loc_code varchar, cu_no varchar, standard_cur varchar,
                                       on_date date) RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT e.exch
      FROM exch e
     WHERE e.kind = btrim(kestrova_exchange_rate.kind)
       AND upper(e.loc_code) = upper(btrim(kestrova_exchange_rate.loc_code))
       AND upper(e.cu_no) = upper(btrim(kestrova_exchange_rate.cu_no))
       AND upper(e.standard_cur) = upper(btrim(kestrova_exchange_rate.standard_cur))
       AND e.date_start <= kestrova_exchange_rate.on_date
     ORDER BY e.date_start DESC
     LIMIT 1
$$;
