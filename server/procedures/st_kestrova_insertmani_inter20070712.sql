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
    -- The save checks its user itself; this dialog's own menu items are
    -- checked here, since check dialog A shares that save without them.
    PERFORM kestrova_acting_user(st_kestrova_insertmani_inter20070712.operator);
    -- Only the windows of the menu items N214 提單檢核, N29 提單修改 call this.
    PERFORM kestrova_require_any_right('214', '29');
    -- $1 is return_value: output parameters are numbered too.
    SELECT * INTO r FROM kestrova_manifest_check_save(
        $2, $3, $5, $6, $7, $9, $10, $11, $12, $15, $13, $14, $21, $22, $23, $24, $25, $26, $27, $28, $30, $29, $31, $32, $33, $34, $49, $56, $20, $16, $19, $18, $17, $4, $36, $37, $47, $46, CASE WHEN coalesce($48, false) THEN 1 ELSE 0 END, $8, $38, $39, $42, $43, $40, $44, $45, $35, $41, $52, $54, $53, $55, $50, $51, '', '', 0, 0, '', true, $57);
    return_value := r.return_value;
    st_kestrova_insertmani_inter20070712.row_version := r.row_version;
END
$$;
