DROP FUNCTION IF EXISTS kestrova_group_column;

-- The column of stagg_kestrova that holds a group's rights: its exact name,
-- or NULL when the group has none (the item columns are no group).  The
-- group procedures quote only a name found here into a statement.
CREATE FUNCTION kestrova_group_column(group_name varchar) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT a.attname::text
      FROM pg_attribute a
     WHERE a.attrelid = 'stagg_kestrova'::regclass AND a.attnum > 0 AND NOT a.attisdropped
       AND a.attname::text = group_name::text
       AND a.attname::text NOT IN ('item_id', 'item_name', 'item_num')
$$;
