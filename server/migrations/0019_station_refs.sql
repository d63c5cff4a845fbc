-- The station file refuses to delete a station that waybills still name
-- (st_kestrova_jb_base_insertstat20070626).  Without an index that question
-- would read every waybill of the network; codes compare without regard to
-- case.  Scan records are found through pod_stat_loc_date of 0013.
CREATE INDEX manifest_loc_code_upper ON manifest (upper(loc_code));
