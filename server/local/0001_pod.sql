-- The scan buffer: scan records made on this workstation, kept until the
-- server takes them.  The layout is the server's pod table; texts are checked
-- against the widths of the upload's parameters, since SQLite ignores them.
-- n2 and scale_weig are hundredths (kilograms times 100), so sums stay exact;
-- stat_date and date are texts "yyyy-MM-dd HH:mm:ss"; visible is 1/0;
-- isserver is the text "1" or "0".
CREATE TABLE pod (
    id          INTEGER PRIMARY KEY,
    mani_id     VARCHAR(25) CHECK (length(mani_id) <= 25),
    jobno       VARCHAR(20) CHECK (length(jobno) <= 20),
    refno       VARCHAR(20) CHECK (length(refno) <= 20),
    bagno       VARCHAR(30) CHECK (length(bagno) <= 30),
    stat_code   VARCHAR(5)  CHECK (length(stat_code) <= 5),
    stat_name   VARCHAR(60) CHECK (length(stat_name) <= 60),
    stat_date   DATETIME,
    stat_time   VARCHAR(4)  CHECK (length(stat_time) <= 4),
    "date"      DATETIME,
    loc_code    VARCHAR(10) CHECK (length(loc_code) <= 10),
    loc_name    VARCHAR(30) CHECK (length(loc_name) <= 30),
    ctrno       VARCHAR(10) CHECK (length(ctrno) <= 10),
    ctrname     VARCHAR(30) CHECK (length(ctrname) <= 30),
    pcs         INTEGER,
    n1          INTEGER,
    n2          INTEGER,
    scale_weig  INTEGER,
    c1          VARCHAR(30) CHECK (length(c1) <= 30),
    c2          VARCHAR(30) CHECK (length(c2) <= 30),
    dest        VARCHAR(30) CHECK (length(dest) <= 30),
    operator    VARCHAR(10) CHECK (length(operator) <= 10),
    manino      VARCHAR(20) CHECK (length(manino) <= 20),
    visible     BOOLEAN     CHECK (visible IN (0, 1)),
    isserver    VARCHAR(1)  CHECK (length(isserver) <= 1),
    remark      VARCHAR(30) CHECK (length(remark) <= 30)
);
-- Each scan window lists the rows of its status code.
CREATE INDEX pod_stat_code ON pod (stat_code);
