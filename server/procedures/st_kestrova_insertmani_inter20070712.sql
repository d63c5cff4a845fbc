DROP FUNCTION IF EXISTS st_kestrova_insertmani_inter20070712;
-- The save of the international check dialog: one waybill, checked (forno
-- true) or corrected (forno false), by the rules of check dialog A's save
-- (kestrova_manifest_check_save, which see for the answers 0 to 6).  This
-- dialog has no postcode, country, quantity, declared value or English
-- address 1: an existing row keeps what it holds in them.  row_version is
-- the version the workstation read (0 for a waybill it adds); after a save
-- it holds the row's new one.
CREATE FUNCTION st_kestrova_insertmani_inter20070712(
    OUT return_value integer,
    IN  jobno varchar,
    IN  mani_id varchar,
    IN  hub varchar,
    IN  bagno varchar,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  "date" timestamp,
    IN  datem timestamp,
    IN  cc varchar,
    IN  clno varchar,
    IN  shipp varchar,
    IN  sdtel varchar,
    IN  sdaddr1 varchar,
    IN  sdname varchar,
    IN  unifyno varchar,
    IN  tel varchar,
    IN  consinee varchar,
    IN  cnaddr varchar,
    IN  consin varchar,
    IN  ctrno varchar,
    IN  deli_code varchar,
    IN  deli_name varchar,
    IN  dest varchar,
    IN  enaddr2 varchar,
    IN  weig numeric,
    IN  actual numeric,
    IN  charge numeric,
    IN  product varchar,
    IN  cur varchar,
    IN  cc_charge numeric,
    IN  insurance numeric,
    IN  cod_charge numeric,
    IN  otherfee numeric,
    IN  cost numeric,
    IN  custno varchar,
    IN  shipp1 varchar,
    IN  manino varchar,
    IN  refno varchar,
    IN  enaddr3 varchar,
    IN  prodno varchar,
    IN  descr varchar,
    IN  enconsin1 varchar,
    IN  recity varchar,
    IN  restate varchar,
    IN  pcs integer,
    IN  remark varchar,
    IN  forno boolean,
    IN  iskm boolean,
    IN  sdaddr2 varchar,
    IN  enconsin2 varchar,
    IN  pro_charge numeric,
    IN  oth_charge numeric,
    IN  cust_charge numeric,
    IN  total_charge numeric,
    IN  recountry varchar,
    INOUT row_version integer)
-- Runs as its owner: stations may not write manifest themselves.
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    r record;
BEGIN
    SELECT * INTO r FROM kestrova_manifest_check_save(
        $1, $2, $4, $5, $6, $8, $9, $10, $11, $14, $12, $13, $20, $21, $22, $23, $24, $25, $26, $27, $29, $28, $30, $31, $32, $33, $48, $55, $19, $15, $18, $17, $16, $3, $35, $36, $46, $45, CASE WHEN coalesce($47, false) THEN 1 ELSE 0 END, $7, $37, $38, $41, $42, $39, $43, $44, $34, $40, $51, $53, $52, $54, $49, $50, '', '', 0, 0, '', true, $56);
    return_value := r.return_value;
    st_kestrova_insertmani_inter20070712.row_version := r.row_version;
END
$$;
