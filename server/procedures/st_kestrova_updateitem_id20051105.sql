DROP FUNCTION IF EXISTS st_kestrova_updateitem_id20051105;

-- Adds (addordel true) or removes (false) the row of one governed menu item
-- of stagg_kestrova.  Adding an item that has its row already renews its
-- caption and level and keeps the groups' rights; removing one that has none
-- changes nothing: a window that saves the same list twice, or two windows
-- at once, leave one row per item.
--
-- Only an enabled user of a group beginning with "ADMIN" (the login
-- session's user, as the group procedures require) may change the items;
-- anyone else, and a station without a session, is refused with 42501 and
-- nothing is written.  The return value is 0.
CREATE FUNCTION st_kestrova_updateitem_id20051105(
    OUT return_value integer,
    IN  addordel boolean,
    IN  item_id varchar,
    IN  item_name varchar,
    IN  item_num integer)
-- Runs as the table's owner: stations may only read it.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_id varchar := btrim(st_kestrova_updateitem_id20051105.item_id);
BEGIN
    IF NOT kestrova_operator_is_admin(NULL) THEN
        RAISE EXCEPTION 'only an administrator changes the governed menu items' USING ERRCODE = '42501';
    END IF;
    IF coalesce(v_id, '') = '' THEN
        RAISE EXCEPTION 'item_id: a menu item number expected' USING ERRCODE = '22023';
    END IF;

    -- Writers of the rights take turns (as the group procedures do).
    LOCK TABLE stagg_kestrova IN SHARE ROW EXCLUSIVE MODE;
    IF coalesce(addordel, false) THEN
        INSERT INTO stagg_kestrova AS s (item_id, item_name, item_num)
        VALUES (v_id, btrim(st_kestrova_updateitem_id20051105.item_name),
                coalesce(st_kestrova_updateitem_id20051105.item_num, 1))
        ON CONFLICT ON CONSTRAINT stagg_kestrova_pkey DO UPDATE
           SET item_name = excluded.item_name, item_num = excluded.item_num;
    ELSE
        DELETE FROM stagg_kestrova s WHERE s.item_id = v_id;
    END IF;
    return_value := 0;
END
$$;
