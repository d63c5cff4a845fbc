DROP FUNCTION IF EXISTS kestrova_road_step;

-- Where a scan status stands on a parcel's road: taken or received first,
-- then bagged, shipped, arrived, out for delivery, and the sign-off last;
-- problem events and any other status between delivery and sign-off.
-- Orders the events that one time cannot: several at the same time, and a
-- sign-off whose time was typed to the minute against the delivery scan of
-- that minute.
CREATE FUNCTION kestrova_road_step(stat_code varchar) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE upper(btrim(coalesce(kestrova_road_step.stat_code, '')))
               WHEN 'PK' THEN 1 WHEN 'PU' THEN 1 WHEN 'OM' THEN 1
               WHEN 'BI' THEN 2
               WHEN 'DF' THEN 3 WHEN 'BD' THEN 3
               WHEN 'AF' THEN 4 WHEN 'BA' THEN 4
               WHEN 'OD' THEN 5
               WHEN 'OK' THEN 7
               ELSE 6
           END
$$;
