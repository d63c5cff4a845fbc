-- Status codes as the status window writes them.
--
-- The network's own codes (iscommon false) may not share a Chinese text:
-- problem lists and scans show the text, and two codes of one text could
-- not be told apart.  The shared codes are kept by the networks together and
-- are left out.  The index keeps two workstations from saving the same text
-- at once; the status procedure answers its violation as a text in use.
CREATE UNIQUE INDEX prob_reason_own_upper ON prob (upper(reason)) WHERE NOT iscommon;
