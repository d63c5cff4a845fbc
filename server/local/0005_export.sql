-- Parcels received on the scale and not yet taken by the server: one row per
-- waybill, written as each parcel is weighed so that a crash loses none, and
-- shown again the next time the receiving window opens.  The columns are the
-- waybill record's the receiving upload sends, with its widths (checked
-- here, since SQLite ignores them).  Amounts and weights are hundredths
-- (times 100), so sums stay exact; flags 1/0; times are texts
-- "yyyy-MM-dd HH:mm:ss".  mani_id is made when the row is stored and sent on
-- every try of its upload, so the server recognises a repeat.  One row per
-- waybill number, compared without regard to case.
CREATE TABLE export (
    id          INTEGER PRIMARY KEY,
    jobno       VARCHAR(20) NOT NULL CHECK (length(jobno) BETWEEN 1 AND 20),
    mani_id     VARCHAR(25) NOT NULL CHECK (length(mani_id) BETWEEN 1 AND 25),
    "date"      DATETIME CHECK (datetime("date", '+0 days') IS "date"),
    datem       DATETIME CHECK (datetime(datem, '+0 days') IS datem),
    enaddr1     VARCHAR(10) CHECK (length(enaddr1) <= 10),
    product     VARCHAR(10) CHECK (length(product) <= 10),
    pcs         INTEGER CHECK (typeof(pcs) = 'integer' AND pcs BETWEEN 1 AND 2147483647),
    weig        INTEGER CHECK (typeof(weig) = 'integer' AND weig BETWEEN 0 AND 99999999999),
    actual      INTEGER CHECK (typeof(actual) IN ('integer', 'null') AND actual BETWEEN 0 AND 99999999999),
    scale_weig  INTEGER CHECK (typeof(scale_weig) IN ('integer', 'null') AND scale_weig BETWEEN 0 AND 99999999999),
    n5          INTEGER NOT NULL DEFAULT 0 CHECK (typeof(n5) = 'integer'),
    cod_charge  INTEGER NOT NULL DEFAULT 0 CHECK (typeof(cod_charge) = 'integer' AND cod_charge BETWEEN 0 AND 99999999999),
    made        VARCHAR(20) CHECK (length(made) <= 20),
    traffic     VARCHAR(20) CHECK (length(traffic) <= 20),
    cc          VARCHAR(3) CHECK (length(cc) <= 3),
    cur         VARCHAR(10) CHECK (length(cur) <= 10),
    cc_charge   INTEGER NOT NULL DEFAULT 0 CHECK (typeof(cc_charge) = 'integer' AND cc_charge BETWEEN 0 AND 99999999999),
    loc_code    VARCHAR(10) CHECK (length(loc_code) <= 10),
    operator    VARCHAR(10) CHECK (length(operator) <= 10),
    manino      VARCHAR(25) CHECK (length(manino) <= 25),
    remark      VARCHAR(60) CHECK (length(remark) <= 60),
    ctrno       VARCHAR(10) CHECK (length(ctrno) <= 10),
    clno        VARCHAR(10) CHECK (length(clno) <= 10),
    enconsin2   VARCHAR(30) CHECK (length(enconsin2) <= 30),
    shipp       VARCHAR(30) CHECK (length(shipp) <= 30),
    type        BOOLEAN CHECK (type IN (0, 1)),
    custno      VARCHAR(10) CHECK (length(custno) <= 10),
    shipp1      VARCHAR(30) CHECK (length(shipp1) <= 30),
    bagno       VARCHAR(20) CHECK (length(bagno) <= 20),
    cost        INTEGER CHECK (cost IN (0, 1, 2)),
    dest        VARCHAR(10) CHECK (length(dest) <= 10),
    enaddr2     VARCHAR(20) CHECK (length(enaddr2) <= 20),
    tran_code   VARCHAR(30) CHECK (length(tran_code) <= 30),
    tran_name   VARCHAR(40) CHECK (length(tran_name) <= 40),
    MUTLIATED   BOOLEAN CHECK (MUTLIATED IN (0, 1)),
    value       VARCHAR(20) CHECK (length(value) <= 20),
    hub         VARCHAR(10) CHECK (length(hub) <= 10),
    enaddr3     VARCHAR(20) CHECK (length(enaddr3) <= 20),
    sdzip       VARCHAR(10) CHECK (length(sdzip) <= 10),
    connote     VARCHAR(2000) CHECK (length(connote) <= 2000)
);
CREATE UNIQUE INDEX export_jobno ON export (upper(jobno));
