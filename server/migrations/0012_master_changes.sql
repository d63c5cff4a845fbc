-- What a station needs to download only the master rows that changed since
-- its last download: a change stamp on every row and a record of the keys
-- that went away.
--
-- The stamp is the id of the transaction that wrote the row, not a number
-- from a sequence: a writer that drew a low number could commit after a
-- reader had already seen higher ones, and its row would never be sent.
-- A download hands the station the oldest transaction still running when it
-- read (the xmin of its snapshot); everything it could not see was written
-- by that transaction or a later one, so the next download asks for rows
-- stamped at or after it. Some rows come twice; merging them is idempotent.
--
-- Only the customers are downloaded this way (st_kestrova_getbase_changes):
-- the one master table that grows to a hundred thousand rows.  The other
-- kinds are small or joined from several tables and stay whole downloads.

ALTER TABLE cust ADD COLUMN chg_xid xid8;  -- NULL: written before stamps existed
CREATE INDEX cust_chg_xid ON cust (chg_xid);

CREATE FUNCTION kestrova_stamp_change() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.chg_xid := pg_current_xact_id();
    RETURN NEW;
END
$$;

CREATE TRIGGER cust_stamp_change BEFORE INSERT OR UPDATE ON cust
    FOR EACH ROW EXECUTE FUNCTION kestrova_stamp_change();

-- Keys that left a table, or left a station's set of rows: a deleted row, a
-- row whose key changed (gone under its old key) and a row that moved to
-- another station (gone from the old station's rows).  loc_code is the
-- station the row belonged to before.
CREATE TABLE master_deleted (
    id          bigint        GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    table_name  varchar(30)   NOT NULL,
    key         varchar(60)   NOT NULL,
    loc_code    varchar(20),
    xid         xid8          NOT NULL DEFAULT pg_current_xact_id(),
    deleted_at  timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX master_deleted_xid ON master_deleted (table_name, xid);
CREATE INDEX master_deleted_at ON master_deleted (deleted_at);

-- The newest stamp of a record pruned from master_deleted, per table: a
-- station whose last download is not newer may have missed that deletion
-- and gets the whole table.
CREATE TABLE master_deleted_horizon (
    table_name  varchar(30)   PRIMARY KEY,
    pruned_xid  xid8          NOT NULL
);

-- How long deleted keys are kept: a station that has not downloaded for
-- longer gets the whole table.
CREATE FUNCTION kestrova_prune_master_deleted() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    WITH gone AS (
        DELETE FROM master_deleted d
         WHERE d.deleted_at < now() - interval '60 days'
        RETURNING d.table_name, d.xid)
    INSERT INTO master_deleted_horizon AS h (table_name, pruned_xid)
    SELECT g.table_name, max(g.xid) FROM gone g GROUP BY g.table_name
    ON CONFLICT (table_name) DO UPDATE SET pruned_xid = greatest(h.pruned_xid, excluded.pruned_xid);
END
$$;

-- TG_ARGV: the key column and the station column.  Runs as the owner, so
-- whoever may write the table may record what left it.
CREATE FUNCTION kestrova_record_deleted() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    old_row jsonb := to_jsonb(OLD);
BEGIN
    INSERT INTO master_deleted (table_name, key, loc_code)
    VALUES (TG_TABLE_NAME, old_row ->> TG_ARGV[0], old_row ->> TG_ARGV[1]);
    -- Pruned where deletions happen; the index finds nothing to do on most
    -- calls.
    PERFORM kestrova_prune_master_deleted();
    RETURN NULL;
END
$$;

CREATE TRIGGER cust_record_deleted AFTER DELETE ON cust
    FOR EACH ROW EXECUTE FUNCTION kestrova_record_deleted('clno', 'loc_code');
-- A changed key is a deletion of the old one; a move to another station is
-- a deletion from the old station's rows.
CREATE TRIGGER cust_record_moved AFTER UPDATE ON cust
    FOR EACH ROW
    WHEN (OLD.clno IS DISTINCT FROM NEW.clno OR upper(OLD.loc_code) IS DISTINCT FROM upper(NEW.loc_code))
    EXECUTE FUNCTION kestrova_record_deleted('clno', 'loc_code');

-- A truncation records no keys: every station's copy is then out of date.
CREATE FUNCTION kestrova_record_truncated() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    INSERT INTO master_deleted_horizon AS h (table_name, pruned_xid)
    VALUES (TG_TABLE_NAME, pg_current_xact_id())
    ON CONFLICT (table_name) DO UPDATE SET pruned_xid = greatest(h.pruned_xid, excluded.pruned_xid);
    RETURN NULL;
END
$$;

CREATE TRIGGER cust_record_truncated AFTER TRUNCATE ON cust
    FOR EACH STATEMENT EXECUTE FUNCTION kestrova_record_truncated();
