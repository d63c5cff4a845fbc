DROP FUNCTION IF EXISTS kestrova_quote_same_quote;

-- Whether two price rows belong to one quote: the same file, customer,
-- type, pricing area, goods class and route, compared without regard to
-- case as the unique index quote_line compares them.  The weight bands of
-- one quote are checked together (st_kestrova_by_quote_insertquote20061027).
CREATE FUNCTION kestrova_quote_same_quote(a quote, b quote) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT a.quoteno = b.quoteno
       AND upper(a.clno) = upper(b.clno) AND upper(a.type) = upper(b.type) AND upper(a.dest) = upper(b.dest)
       AND upper(a.class) = upper(b.class) AND upper(a.hub) = upper(b.hub)
$$;
