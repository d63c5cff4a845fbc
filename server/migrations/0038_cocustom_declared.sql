-- Customs lines sent to the customs broker: one mark per line, kept beside
-- the line so that marking does not move the line's row_version (a line
-- dialog open elsewhere stays valid). Written only through
-- kestrova_cocustom_mark_declared.
CREATE TABLE cocustom_declared (
    subo_id      integer      PRIMARY KEY REFERENCES cocustom_subo (id) ON DELETE CASCADE,
    decl_date    timestamp    NOT NULL,
    declared_at  timestamp    NOT NULL DEFAULT localtimestamp,
    operator     varchar(30)  NOT NULL
);
