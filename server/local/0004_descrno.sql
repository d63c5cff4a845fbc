-- Customs item lines typed in the menu's line list and not yet taken by the
-- server: the list writes them here as soon as they are marked, so a crash
-- before saving loses none, and reads them back when it opens.  One row per
-- marked line, in list order (seq).  line_id is the server's id of a changed
-- line (0 for an added one), row_version the version it was read at;
-- idnum 1 added, 2 changed.  Quantities, weights and values are hundredths
-- (times 100), so nothing passes through a binary float.
CREATE TABLE descrno (
    seq            INTEGER PRIMARY KEY,
    line_id        INTEGER NOT NULL DEFAULT 0 CHECK (typeof(line_id) = 'integer'),
    idnum          INTEGER NOT NULL CHECK (idnum IN (1, 2)),
    row_version    INTEGER NOT NULL DEFAULT 0 CHECK (typeof(row_version) = 'integer'),
    jobno          VARCHAR(30) NOT NULL CHECK (length(jobno) <= 30),
    item           INTEGER CHECK (typeof(item) IN ('integer', 'null')),
    cocustom_type  VARCHAR(30) CHECK (length(cocustom_type) <= 30),
    flight_no      VARCHAR(30) CHECK (length(flight_no) <= 30),
    manino         VARCHAR(30) CHECK (length(manino) <= 30),
    bagno          VARCHAR(20) CHECK (length(bagno) <= 20),
    inoucode       VARCHAR(20) CHECK (length(inoucode) <= 20),
    outcode        VARCHAR(20) CHECK (length(outcode) <= 20),
    descrno        VARCHAR(20) CHECK (length(descrno) <= 20),
    descr          VARCHAR(60) CHECK (length(descr) <= 60),
    descren        VARCHAR(40) CHECK (length(descren) <= 40),
    class          VARCHAR(10) CHECK (length(class) <= 10),
    tax_way        VARCHAR(30) CHECK (length(tax_way) <= 30),
    country        VARCHAR(30) CHECK (length(country) <= 30),
    qan            INTEGER CHECK (typeof(qan) IN ('integer', 'null') AND qan >= 0),
    unit           VARCHAR(20) CHECK (length(unit) <= 20),
    price          INTEGER CHECK (typeof(price) IN ('integer', 'null') AND price >= 0),
    amount         INTEGER CHECK (typeof(amount) IN ('integer', 'null') AND amount >= 0),
    cur            VARCHAR(30) CHECK (length(cur) <= 30),
    pcs            INTEGER CHECK (typeof(pcs) IN ('integer', 'null') AND pcs >= 0),
    pcs_num        VARCHAR(20) CHECK (length(pcs_num) <= 20),
    gw             INTEGER CHECK (typeof(gw) IN ('integer', 'null') AND gw >= 0),
    nw             INTEGER CHECK (typeof(nw) IN ('integer', 'null') AND nw >= 0),
    remark         VARCHAR(60) CHECK (length(remark) <= 60)
);
