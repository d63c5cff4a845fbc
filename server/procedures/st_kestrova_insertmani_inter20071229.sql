DROP FUNCTION IF EXISTS st_kestrova_insertmani_inter20071229;
-- The save of check dialog A (the work is kestrova_manifest_check_save's): one waybill, checked (forno 1) or corrected
-- (forno 0).  Texts are trimmed and cut to their columns; codes compare
-- without regard to case.
--
-- return_value:
--   0  saved; row_version holds the row's new version
--   1  clno names no customer; nothing changed
--   2  sdaddr2 (the collect customer) is given and names no customer
--   3  the row changed since the workstation read it (its row_version is no
--      longer the one sent), or a row the workstation thought new (0) was
--      added meanwhile by another one
--   4  the workstation read the row (row_version above 0) and it is gone
--   5  check mode, and the waybill is checked (iskm) by now
--   6  modify mode, and the waybill is not checked, or does not exist
-- The row is locked before it is compared, so of two workstations saving one
-- waybill at once the second waits and is then told 3.
--
-- A check (forno 1) stores iskm as sent (the dialogs send false), the
-- checker in recountry and stamps checkdate; a correction (forno 0) leaves
-- the check as it stands.  mani_id, sdaddr1 and enaddr3, which this dialog
-- sends empty, keep what the row holds.  cc_charge is 0 and cur empty
-- unless cc is a collect kind (CC, DP).  deli_code and deli_name carry the
-- delivery station the dialog shows.
CREATE FUNCTION st_kestrova_insertmani_inter20071229(
    OUT return_value integer,
    IN  jobno varchar,
    IN  mani_id varchar,
    IN  bagno varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  datem timestamp,
    IN  cc varchar,
    IN  clno varchar,
    IN  shipp varchar,
    IN  sdname varchar,
    IN  sdtel varchar,
    IN  sdaddr1 varchar,
    IN  ctrno varchar,
    IN  deli_code varchar,
    IN  deli_name varchar,
    IN  dest varchar,
    IN  enaddr2 varchar,
    IN  weig numeric,
    IN  actual numeric,
    IN  charge numeric,
    IN  cur varchar,
    IN  product varchar,
    IN  cc_charge numeric,
    IN  insurance numeric,
    IN  cod_charge numeric,
    IN  otherfee numeric,
    IN  iskm boolean,
    IN  recountry varchar,
    IN  consin varchar,
    IN  unifyno varchar,
    IN  cnaddr varchar,
    IN  consinee varchar,
    IN  tel varchar,
    IN  hub varchar,
    IN  custno varchar,
    IN  shipp1 varchar,
    IN  remark varchar,
    IN  pcs integer,
    IN  forno integer,
    IN  "date" timestamp,
    IN  manino varchar,
    IN  refno varchar,
    IN  descr varchar,
    IN  enconsin1 varchar,
    IN  enaddr3 varchar,
    IN  recity varchar,
    IN  restate varchar,
    IN  cost numeric,
    IN  prodno varchar,
    IN  pro_charge numeric,
    IN  cust_charge numeric,
    IN  oth_charge numeric,
    IN  total_charge numeric,
    IN  sdaddr2 varchar,
    IN  enconsin2 varchar,
    IN  rezip varchar,
    IN  recountry1 varchar,
    IN  n5 numeric,
    IN  declare_value numeric,
    IN  enaddr1 varchar,
    INOUT row_version integer)
-- Runs as its owner: stations may not write manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    r record;
BEGIN
    -- Check dialog A is under no menu right; the save stamps the session's
    -- user and refuses any other.
    PERFORM kestrova_acting_user(st_kestrova_insertmani_inter20071229.operator);
    -- $1 is return_value: output parameters are numbered too.
    SELECT * INTO r FROM kestrova_manifest_check_save($2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23, $24, $25, $26, $27, $28, $29, $30, $31, $32, $33, $34, $35, $36, $37, $38, $39, $40, $41, $42, $43, $44, $45, $46, $47, $48, $49, $50, $51, $52, $53, $54, $55, $56, $57, $58, $59, $60, $61, false, $62);
    return_value := r.return_value;
    st_kestrova_insertmani_inter20071229.row_version := r.row_version;
END
$$;
