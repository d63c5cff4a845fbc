-- Rows the server refuses on their data, and values checked where they enter
-- the buffer, so that one bad row can never hold up every later upload.
--
-- pod gets the checks its values must pass to be stored on the server:
-- weights (hundredths) within numeric(9,2), piece counts within integer,
-- times real "yyyy-MM-dd HH:mm:ss" texts (SQLite's datetime() takes day 31 of
-- any month, so the text must come back unchanged through a date
-- calculation), texts without NUL or other control characters.  SQLite
-- cannot add a CHECK to a table, so the table is rebuilt; rows already held
-- that fail the checks are moved to pod_refused with the reason.
--
-- pod_problems gives the reason a row fails the checks (NULL when it passes);
-- the upload asks it before sending a row, since an old file or a writer
-- that bypassed the checks can still hold one.  Its conditions are those of
-- the checks below: change them together.

-- Rows set aside: the buffer's columns as they were, why, and when.  No
-- checks here: a refused row is kept whatever it holds.
CREATE TABLE pod_refused (
    id          INTEGER PRIMARY KEY,
    mani_id     VARCHAR(25),
    jobno       VARCHAR(20),
    refno       VARCHAR(20),
    bagno       VARCHAR(30),
    stat_code   VARCHAR(5),
    stat_name   VARCHAR(60),
    stat_date   DATETIME,
    stat_time   VARCHAR(4),
    "date"      DATETIME,
    loc_code    VARCHAR(10),
    loc_name    VARCHAR(30),
    ctrno       VARCHAR(10),
    ctrname     VARCHAR(30),
    pcs         INTEGER,
    n1          INTEGER,
    n2          INTEGER,
    scale_weig  INTEGER,
    c1          VARCHAR(30),
    c2          VARCHAR(30),
    dest        VARCHAR(30),
    operator    VARCHAR(10),
    manino      VARCHAR(20),
    visible     BOOLEAN,
    isserver    VARCHAR(1),
    remark      VARCHAR(30),
    reason      TEXT NOT NULL,
    refused_at  TEXT NOT NULL
);

DROP INDEX pod_stat_code;
ALTER TABLE pod RENAME TO pod_unchecked;

CREATE TABLE pod (
    id          INTEGER PRIMARY KEY,
    mani_id     VARCHAR(25) CHECK (length(mani_id) <= 25),
    jobno       VARCHAR(20) CHECK (length(jobno) <= 20),
    refno       VARCHAR(20) CHECK (length(refno) <= 20),
    bagno       VARCHAR(30) CHECK (length(bagno) <= 30),
    stat_code   VARCHAR(5)  CHECK (length(stat_code) <= 5),
    stat_name   VARCHAR(60) CHECK (length(stat_name) <= 60),
    stat_date   DATETIME    CHECK (datetime(stat_date, '+0 days') IS stat_date),
    stat_time   VARCHAR(4)  CHECK (length(stat_time) <= 4),
    "date"      DATETIME    CHECK (datetime("date", '+0 days') IS "date"),
    loc_code    VARCHAR(10) CHECK (length(loc_code) <= 10),
    loc_name    VARCHAR(30) CHECK (length(loc_name) <= 30),
    ctrno       VARCHAR(10) CHECK (length(ctrno) <= 10),
    ctrname     VARCHAR(30) CHECK (length(ctrname) <= 30),
    pcs         INTEGER     CHECK (typeof(pcs) IN ('integer', 'null') AND pcs BETWEEN -2147483648 AND 2147483647),
    n1          INTEGER     CHECK (typeof(n1) IN ('integer', 'null') AND n1 BETWEEN -2147483648 AND 2147483647),
    n2          INTEGER     CHECK (typeof(n2) IN ('integer', 'null') AND n2 BETWEEN -999999999 AND 999999999),
    scale_weig  INTEGER     CHECK (typeof(scale_weig) IN ('integer', 'null')
                                   AND scale_weig BETWEEN -999999999 AND 999999999),
    c1          VARCHAR(30) CHECK (length(c1) <= 30),
    c2          VARCHAR(30) CHECK (length(c2) <= 30),
    dest        VARCHAR(30) CHECK (length(dest) <= 30),
    operator    VARCHAR(10) CHECK (length(operator) <= 10),
    manino      VARCHAR(20) CHECK (length(manino) <= 20),
    visible     BOOLEAN     CHECK (visible IN (0, 1)),
    isserver    VARCHAR(1)  CHECK (length(isserver) <= 1),
    remark      VARCHAR(30) CHECK (length(remark) <= 30),
    -- Every text at once: || keeps a NUL inside a text, GLOB stops at it.
    CHECK (instr(CAST(coalesce(mani_id, '') || coalesce(jobno, '') || coalesce(refno, '') || coalesce(bagno, '')
                      || coalesce(stat_code, '') || coalesce(stat_name, '') || coalesce(stat_time, '')
                      || coalesce(loc_code, '') || coalesce(loc_name, '') || coalesce(ctrno, '')
                      || coalesce(ctrname, '') || coalesce(c1, '') || coalesce(c2, '') || coalesce(dest, '')
                      || coalesce(operator, '') || coalesce(manino, '') || coalesce(isserver, '')
                      || coalesce(remark, '') AS BLOB), x'00') = 0),
    CHECK ((coalesce(mani_id, '') || coalesce(jobno, '') || coalesce(refno, '') || coalesce(bagno, '')
            || coalesce(stat_code, '') || coalesce(stat_name, '') || coalesce(stat_time, '')
            || coalesce(loc_code, '') || coalesce(loc_name, '') || coalesce(ctrno, '')
            || coalesce(ctrname, '') || coalesce(c1, '') || coalesce(c2, '') || coalesce(dest, '')
            || coalesce(operator, '') || coalesce(manino, '') || coalesce(isserver, '')
            || coalesce(remark, '')) NOT GLOB '*[' || char(1) || '-' || char(31) || char(127) || ']*')
);
CREATE INDEX pod_stat_code ON pod (stat_code);

CREATE VIEW pod_problems AS
SELECT id,
       CASE
       WHEN instr(CAST(coalesce(mani_id, '') || coalesce(jobno, '') || coalesce(refno, '') || coalesce(bagno, '')
                       || coalesce(stat_code, '') || coalesce(stat_name, '') || coalesce(stat_time, '')
                       || coalesce(loc_code, '') || coalesce(loc_name, '') || coalesce(ctrno, '')
                       || coalesce(ctrname, '') || coalesce(c1, '') || coalesce(c2, '') || coalesce(dest, '')
                       || coalesce(operator, '') || coalesce(manino, '') || coalesce(isserver, '')
                       || coalesce(remark, '') AS BLOB), x'00') <> 0
         OR (coalesce(mani_id, '') || coalesce(jobno, '') || coalesce(refno, '') || coalesce(bagno, '')
             || coalesce(stat_code, '') || coalesce(stat_name, '') || coalesce(stat_time, '')
             || coalesce(loc_code, '') || coalesce(loc_name, '') || coalesce(ctrno, '')
             || coalesce(ctrname, '') || coalesce(c1, '') || coalesce(c2, '') || coalesce(dest, '')
             || coalesce(operator, '') || coalesce(manino, '') || coalesce(isserver, '')
             || coalesce(remark, '')) GLOB '*[' || char(1) || '-' || char(31) || char(127) || ']*'
           THEN '文字含有控制字元'
       WHEN NOT (typeof(pcs) IN ('integer', 'null') AND coalesce(pcs BETWEEN -2147483648 AND 2147483647, 1))
         OR NOT (typeof(n1) IN ('integer', 'null') AND coalesce(n1 BETWEEN -2147483648 AND 2147483647, 1))
           THEN '件數超出範圍'
       WHEN NOT (typeof(n2) IN ('integer', 'null') AND coalesce(n2 BETWEEN -999999999 AND 999999999, 1))
         OR NOT (typeof(scale_weig) IN ('integer', 'null')
                 AND coalesce(scale_weig BETWEEN -999999999 AND 999999999, 1))
           THEN '重量超出範圍'
       WHEN datetime(stat_date, '+0 days') IS NOT stat_date OR datetime("date", '+0 days') IS NOT "date"
           THEN '日期無效'
       WHEN length(mani_id) > 25 OR length(jobno) > 20 OR length(refno) > 20 OR length(bagno) > 30
         OR length(stat_code) > 5 OR length(stat_name) > 60 OR length(stat_time) > 4 OR length(loc_code) > 10
         OR length(loc_name) > 30 OR length(ctrno) > 10 OR length(ctrname) > 30 OR length(c1) > 30
         OR length(c2) > 30 OR length(dest) > 30 OR length(operator) > 10 OR length(manino) > 20
         OR length(isserver) > 1 OR length(remark) > 30
           THEN '文字太長'
       WHEN visible NOT IN (0, 1)
           THEN '標記無效'
       END AS problem
  FROM pod;

-- The rows held so far, each under its own id; those that fail the checks
-- move to pod_refused.
PRAGMA ignore_check_constraints = ON;
INSERT INTO pod SELECT * FROM pod_unchecked;
PRAGMA ignore_check_constraints = OFF;
INSERT INTO pod_refused (mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, "date",
                         loc_code, loc_name, ctrno, ctrname, pcs, n1, n2, scale_weig, c1, c2, dest, operator,
                         manino, visible, isserver, remark, reason, refused_at)
SELECT p.mani_id, p.jobno, p.refno, p.bagno, p.stat_code, p.stat_name, p.stat_date, p.stat_time, p."date",
       p.loc_code, p.loc_name, p.ctrno, p.ctrname, p.pcs, p.n1, p.n2, p.scale_weig, p.c1, p.c2, p.dest,
       p.operator, p.manino, p.visible, p.isserver, p.remark, x.problem,
       strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')
  FROM pod p JOIN pod_problems x ON x.id = p.id
 WHERE x.problem IS NOT NULL
 ORDER BY p.id;
DELETE FROM pod WHERE id IN (SELECT id FROM pod_problems WHERE problem IS NOT NULL);
DROP TABLE pod_unchecked;
