DROP FUNCTION IF EXISTS kestrova_band_charge;

-- The charge of one weight under a first-weight/next-weight price line: the
-- first price covers the weight up to igram; each started step of ngram
-- above it adds nunit; a capped line (isseal) charges at most sealquote.
-- Rounded to cents.  Used by the price request procedures, whose file
-- st_kestrova_quote_quote20070514.sql describes the whole rule.
CREATE FUNCTION kestrova_band_charge(
    weig numeric, igram numeric, iunit numeric, ngram numeric, nunit numeric,
    isseal boolean, sealquote numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    -- One expression without FROM, so the planner inlines it into the
    -- queries that call it: a function body planned anew at every call cost
    -- the price request most of its time.
    SELECT round(CASE WHEN (CASE WHEN coalesce($1, 0) <= $2 OR $4 <= 0 THEN $3
                                 ELSE $3 + ceil(($1 - $2) / $4) * $5 END) > $7 AND $6 AND $7 > 0
                      THEN $7
                      ELSE (CASE WHEN coalesce($1, 0) <= $2 OR $4 <= 0 THEN $3
                                 ELSE $3 + ceil(($1 - $2) / $4) * $5 END)
                 END, 2)
$$;
