-- The operation log: who did what to which waybill, when and where.  Written
-- by the server procedures that change or remove records; read by the
-- system log monitor.
CREATE TABLE log (
    datetm      timestamp    NOT NULL DEFAULT localtimestamp(0),
    name        varchar(30),          -- kind of operation, one of sysname
    userid      varchar(20),
    jobno       varchar(30),
    loc_code    varchar(20),
    descriptio  varchar(200),
    network     varchar(20)
);
CREATE INDEX log_datetm ON log (datetm);
CREATE INDEX log_jobno ON log (jobno);

-- The kinds of operation the log knows, offered by the log monitor.
CREATE TABLE sysname (
    name varchar(30) PRIMARY KEY
);
