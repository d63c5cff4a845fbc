DROP FUNCTION IF EXISTS st_kestrova_savedeser20060629;
-- One customs item line of the line list: added (isstatus 1), changed (2),
-- deleted (3), or given a flight and master waybill number (4, an empty
-- value leaving its column as it is).  Texts are trimmed and cut to their
-- columns; the waybill number compares without regard to case.
--
-- id and row_version are INOUT (ours): an added line answers its new id,
-- every write the line's new version, so the list can change or delete the
-- line again without reading it first.  A change or delete sends the
-- version it read; another workstation's change since then refuses it.
--
-- return_value:
--   0  done (a delete of a line that is gone already is done too)
--   1  the goods name is under this piece serial number of the waybill
--      already (add, change)
--   2  the piece serial number is under another customs barcode of the
--      waybill already (add, change)
--   3  the line changed on another workstation since it was read (change,
--      delete; nothing written)
--   4  the line is gone (change, isstatus 4)
-- A line of two workstations saved at once: the second waits for the first,
-- then the index or the exclusion constraint of cocustom_subo decides.
-- bagno_num and idnum are part of the call and not stored.
-- rs1 holds the answer once more (return_value, id, row_version), so that
-- several lines sent in one request each get theirs.
CREATE FUNCTION st_kestrova_savedeser20060629(
    OUT return_value integer,
    IN  loc_code varchar,
    IN  operator varchar,
    IN  jobno varchar,
    INOUT id integer,
    IN  idnum integer,
    IN  item integer,
    IN  cocustom_type varchar,
    IN  flight_no varchar,
    IN  manino varchar,
    IN  bagno varchar,
    IN  bagno_num varchar,
    IN  inoucode varchar,
    IN  outcode varchar,
    IN  descrno varchar,
    IN  descr varchar,
    IN  descren varchar,
    IN  class varchar,
    IN  tax_way varchar,
    IN  country varchar,
    IN  nw numeric,
    IN  gw numeric,
    IN  pcs integer,
    IN  pcs_num varchar,
    IN  qan numeric,
    IN  unit varchar,
    IN  price numeric,
    IN  amount numeric,
    IN  cur varchar,
    IN  remark varchar,
    IN  isstatus integer,
    INOUT row_version integer,
    OUT rs1 refcursor)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    -- The line save stamps the session's user and refuses any other; the
    -- line lists are reached from check dialog A too, under no menu right.
    PERFORM kestrova_acting_user(st_kestrova_savedeser20060629.operator);
    SELECT s.return_value, s.id, s.row_version
      INTO return_value, id, row_version
      FROM kestrova_cocustom_line_save(
               st_kestrova_savedeser20060629.loc_code,
               st_kestrova_savedeser20060629.operator,
               st_kestrova_savedeser20060629.jobno,
               st_kestrova_savedeser20060629.id,
               st_kestrova_savedeser20060629.idnum,
               st_kestrova_savedeser20060629.item,
               st_kestrova_savedeser20060629.cocustom_type,
               st_kestrova_savedeser20060629.flight_no,
               st_kestrova_savedeser20060629.manino,
               st_kestrova_savedeser20060629.bagno,
               st_kestrova_savedeser20060629.bagno_num,
               st_kestrova_savedeser20060629.inoucode,
               st_kestrova_savedeser20060629.outcode,
               st_kestrova_savedeser20060629.descrno,
               st_kestrova_savedeser20060629.descr,
               st_kestrova_savedeser20060629.descren,
               st_kestrova_savedeser20060629.class,
               st_kestrova_savedeser20060629.tax_way,
               st_kestrova_savedeser20060629.country,
               st_kestrova_savedeser20060629.nw,
               st_kestrova_savedeser20060629.gw,
               st_kestrova_savedeser20060629.pcs,
               st_kestrova_savedeser20060629.pcs_num,
               st_kestrova_savedeser20060629.qan,
               st_kestrova_savedeser20060629.unit,
               st_kestrova_savedeser20060629.price,
               st_kestrova_savedeser20060629.amount,
               st_kestrova_savedeser20060629.cur,
               st_kestrova_savedeser20060629.remark,
               st_kestrova_savedeser20060629.isstatus,
               st_kestrova_savedeser20060629.row_version) s;
    rs1 := 'rs1';
    OPEN rs1 FOR SELECT return_value AS return_value, id AS id, row_version AS row_version;
END
$$;
