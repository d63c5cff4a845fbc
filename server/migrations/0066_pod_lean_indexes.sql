-- Indexes of pod that no query of the program uses: every scan uploaded
-- paid for them (a row written into each, and pages to flush), and they
-- held more room than the table.  What stays, and who reads through it:
--   pod_pkey              a record by id (edits, deletes, the audit)
--   pod_mani_id           the upload's repeat check and its conflict target
--   pod_bag_problem       one bag problem per waybill, bag and reason
--   pod_jobno             jobno compared as stored: settlement clearing,
--                         manifest joins (outbound list, monitors), the
--                         duplicate-scan list
--   pod_jobno_code        upper(jobno) with or without the status: the
--                         upload's piece counts, sign-off checks, tracking,
--                         the delete window's search by waybill
--   pod_bagno_upper_all   upper(bagno): bagging queries, bag procedures,
--                         the delete window's search by bag
--   pod_c1                the waybills the server wrote for a whole bag
--   pod_stat_loc_date     one kind of scan at one station over a period
--   pod_stat_ctrno_date   the same by the counterpart station
--   pod_code_date         one kind of scan over a period, any station
--   pod_date_loc_jobno    every scan of a period (monitors, the network flow)
--   pod_refno_upper, pod_childjobno_upper   tracking by reference and by
--                         child piece number
-- Dropped: pod_jobno_upper and pod_bagno_upper (the leading column of
-- pod_jobno_code, and pod_bagno_upper_all, serve the same lookups), pod_date
-- (pod_date_loc_jobno holds the same order), pod_bagno and pod_stat_date (no
-- query compares bagno as stored or looks up scans by stat_date).
DROP INDEX IF EXISTS pod_jobno_upper;
DROP INDEX IF EXISTS pod_bagno_upper;
DROP INDEX IF EXISTS pod_date;
DROP INDEX IF EXISTS pod_bagno;
DROP INDEX IF EXISTS pod_stat_date;
