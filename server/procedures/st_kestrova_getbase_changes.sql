DROP FUNCTION IF EXISTS st_kestrova_getbase_changes;

-- The master download of the login, moving only what changed since the
-- station's last download where a kind allows it.  The arguments are
-- st_kestrova_getbase20060606's, plus since: the watermark the station's
-- cache file was written with ('' for none).
--
--   rs1  the rows: the whole table as st_kestrova_getbase20060606 returns it,
--        or only the rows written since the watermark (same columns)
--   rs2  column key: the keys to delete from the cache before the rows of
--        rs1 are merged in (deleted, key changed, or left the station's set)
--   rs3  one row: mode 'full' (replace the file with rs1), 'delta' (merge),
--        or 'none' (a kind the server does not know: rs1 has no columns);
--        watermark, to store with the file (NULL: the kind has no delta);
--        key_field, the column of rs1 that rs2's keys match.
--
-- The watermark is the server's identity and the xmin of a snapshot taken
-- before any row set is opened (see 0012_master_changes.sql): rows written
-- by transactions the download could not see are stamped at or after it.
-- A watermark of another server or database, from the future, or older
-- than the deleted keys kept gets the whole table.  Only the customers
-- (kind 9) have a delta.
CREATE FUNCTION st_kestrova_getbase_changes(
    OUT return_value integer,
    IN  "index" integer,
    IN  isnetwork_stano boolean,
    IN  stattype varchar,
    IN  tablename varchar,
    IN  comnetwork varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  since varchar,
    OUT rs1 refcursor,
    OUT rs2 refcursor,
    OUT rs3 refcursor)
LANGUAGE plpgsql AS $$
DECLARE
    v_kind    integer := st_kestrova_getbase_changes."index";
    v_all     boolean := btrim(coalesce(st_kestrova_getbase_changes.stattype, '')) = '2';
    v_loc     varchar := upper(btrim(st_kestrova_getbase_changes.loc_code));
    v_since   text    := btrim(coalesce(st_kestrova_getbase_changes.since, ''));
    v_origin  text;
    v_now     xid8;
    v_from    xid8;
    v_pruned  xid8;
    v_mode    text := 'full';
    v_key     text;
    v_mark    text;
BEGIN
    return_value := 0;
    rs1 := 'rs1';
    rs2 := 'rs2';
    rs3 := 'rs3';

    IF v_kind = 9 THEN
        -- Before any row is read: what this download cannot see is newer.
        v_now := pg_snapshot_xmin(pg_current_snapshot());
        SELECT s.system_identifier::text || '.' || d.oid::text
          INTO v_origin
          FROM pg_control_system() s, pg_database d
         WHERE d.datname = current_database();
        v_mark := v_origin || ':' || v_now::text;
        v_key := 'clno';
        IF split_part(v_since, ':', 1) = v_origin AND split_part(v_since, ':', 2) ~ '^[0-9]{1,19}$' THEN
            v_from := split_part(v_since, ':', 2)::xid8;
            IF v_from <= pg_snapshot_xmax(pg_current_snapshot()) THEN
                -- Opened before the horizon is read: a pruning that removed
                -- keys this cursor lacks is then visible below.
                OPEN rs2 FOR
                    SELECT DISTINCT d.key
                      FROM master_deleted d
                     WHERE d.table_name = 'cust' AND d.xid >= v_from
                       AND (v_all OR upper(d.loc_code) = v_loc);
                SELECT h.pruned_xid INTO v_pruned FROM master_deleted_horizon h WHERE h.table_name = 'cust';
                IF v_pruned IS NULL OR v_from > v_pruned THEN
                    v_mode := 'delta';
                ELSE
                    CLOSE rs2;
                END IF;
            END IF;
        END IF;
    END IF;

    IF v_mode = 'delta' THEN
        -- Shaped as the whole download shapes them.
        OPEN rs1 FOR
            SELECT r.*
              FROM cust c
              JOIN kestrova_cust_cache r ON r.clno = c.clno
             WHERE c.chg_xid >= v_from
               AND (v_all OR upper(c.loc_code) = v_loc)
             ORDER BY c.clno COLLATE "C";
    ELSE
        -- The whole table, as the plain download gives it; its cursor is
        -- named rs1 too.
        SELECT g.return_value INTO return_value
          FROM st_kestrova_getbase20060606(st_kestrova_getbase_changes."index",
                                          st_kestrova_getbase_changes.isnetwork_stano,
                                          st_kestrova_getbase_changes.stattype,
                                          st_kestrova_getbase_changes.tablename,
                                          st_kestrova_getbase_changes.comnetwork,
                                          st_kestrova_getbase_changes.loc_code,
                                          st_kestrova_getbase_changes.operator) g;
        IF return_value <> 0 THEN
            v_mode := 'none';
            v_mark := NULL;
        END IF;
        OPEN rs2 FOR SELECT NULL::varchar AS key WHERE false;
    END IF;

    OPEN rs3 FOR SELECT v_mode AS mode, v_mark AS watermark, v_key AS key_field;
END
$$;
