-- Check submission, the unchecked list and cost correction.
--
-- The submit list reads one checker's unsubmitted checks of the last seven
-- days, the unchecked list the unsubmitted waybills of a period: both only
-- ever want rows whose iskm is not set, which on a network's manifest are
-- few beside the submitted ones, so partial indexes keep them apart.
CREATE INDEX manifest_open_checks ON manifest (upper(recountry), checkdate)
    WHERE coalesce(iskm, false) = false;
CREATE INDEX manifest_open_datem ON manifest (datem)
    WHERE coalesce(iskm, false) = false;
