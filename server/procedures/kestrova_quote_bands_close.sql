DROP FUNCTION IF EXISTS kestrova_quote_bands_close;

-- Whether the weight bands of the quote of `key` (kestrova_quote_same_quote)
-- leave no gap: the stored bands but the row `without`, and the band b1..b2
-- when one is given.  The caller has refused overlaps already, so the bands
-- close up exactly when together they are as long as the span from the
-- lowest start to the highest end.  No band at all leaves no gap.
CREATE FUNCTION kestrova_quote_bands_close(file integer, key quote, without integer,
                                           b1 numeric DEFAULT NULL, b2 numeric DEFAULT NULL)
RETURNS boolean
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
DECLARE
    v_low   numeric;
    v_high  numeric;
    v_total numeric;
BEGIN
    SELECT min(x.s), max(x.e), sum(x.e - x.s) INTO v_low, v_high, v_total
      FROM (SELECT r.wt_break1 AS s, r.wt_break2 AS e
              FROM quote r
             WHERE r.quoteno = file AND kestrova_quote_same_quote(r, key) AND r.id <> coalesce(without, 0)
            UNION ALL
            SELECT b1, b2 WHERE b1 IS NOT NULL) x;
    RETURN v_total IS NULL OR v_high - v_low = v_total;
END
$$;
