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
    SELECT round(CASE WHEN c.v > $7 AND $6 AND $7 > 0 THEN $7 ELSE c.v END, 2)
      FROM (SELECT CASE WHEN coalesce($1, 0) <= $2 OR $4 <= 0 THEN $3
                        ELSE $3 + ceil(($1 - $2) / $4) * $5 END AS v) c
$$;
