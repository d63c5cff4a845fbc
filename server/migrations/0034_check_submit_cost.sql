-- The unchecked list reads the unsubmitted waybills of a period: rows whose
-- iskm is not set, which on a network's manifest are few beside the
-- submitted ones, so a partial index keeps them apart.
CREATE INDEX manifest_open_datem ON manifest (datem)
    WHERE coalesce(iskm, false) = false;
