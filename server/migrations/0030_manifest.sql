-- The waybill record as the check dialogs save it (manifest of 0013).
--
-- Widths: where two writers declare different widths for one column, the
-- wider one, so no writer's value is cut on the server: bagno, shipp1,
-- cnaddr, remark, value and recountry take the widths of the import
-- upload's parameters.  Amounts and weights keep two decimals (every screen
-- and the local buffer work in hundredths); their digits follow the import
-- upload's 18.  Flags get false as default; NULL still counts as false.
ALTER TABLE manifest
    ALTER COLUMN bagno         TYPE varchar(90),
    ALTER COLUMN shipp1        TYPE varchar(60),
    ALTER COLUMN cnaddr        TYPE varchar(150),
    ALTER COLUMN remark        TYPE varchar(200),
    ALTER COLUMN value         TYPE varchar(30),
    ALTER COLUMN recountry     TYPE varchar(30),
    ALTER COLUMN n5            TYPE numeric(18,2),
    ALTER COLUMN actual        TYPE numeric(18,2),
    ALTER COLUMN weig          TYPE numeric(18,2),
    ALTER COLUMN scale_weig    TYPE numeric(18,2),
    ALTER COLUMN declare_value TYPE numeric(18,2),
    ALTER COLUMN cc_charge     TYPE numeric(18,2),
    ALTER COLUMN charge        TYPE numeric(18,2),
    ALTER COLUMN pro_charge    TYPE numeric(18,2),
    ALTER COLUMN cust_charge   TYPE numeric(18,2),
    ALTER COLUMN oth_charge    TYPE numeric(18,2),
    ALTER COLUMN otherfee      TYPE numeric(18,2),
    ALTER COLUMN insurance     TYPE numeric(18,2),
    ALTER COLUMN total_charge  TYPE numeric(18,2),
    ALTER COLUMN cod_charge    TYPE numeric(18,2),
    ALTER COLUMN cost          TYPE numeric(18,2),
    ALTER COLUMN loc_cost      TYPE numeric(18,2),
    ALTER COLUMN consignfee    TYPE numeric(18,2),
    ALTER COLUMN deli_charge   TYPE numeric(18,2),
    ALTER COLUMN charge_ca     TYPE numeric(18,2),
    ALTER COLUMN charge_cc     TYPE numeric(18,2),
    ALTER COLUMN charge_pp     TYPE numeric(18,2),
    ALTER COLUMN charge_dp     TYPE numeric(18,2),
    ALTER COLUMN charge_b      TYPE numeric(18,2),
    ALTER COLUMN cc_charge_b   TYPE numeric(18,2),
    ALTER COLUMN cod_charge_b  TYPE numeric(18,2),
    ALTER COLUMN iskm          SET DEFAULT false,
    ALTER COLUMN baluefor      SET DEFAULT false,
    ALTER COLUMN charge_ok     SET DEFAULT false,
    ALTER COLUMN cc_charge_ok  SET DEFAULT false,
    ALTER COLUMN cod_charge_ok SET DEFAULT false,
    ALTER COLUMN insurance_ok  SET DEFAULT false,
    ALTER COLUMN otherfee_ok   SET DEFAULT false,
    ALTER COLUMN mutliated     SET DEFAULT false,
    ALTER COLUMN isreturn      SET DEFAULT false,
    ALTER COLUMN nots          SET DEFAULT false,
    ALTER COLUMN isagent       SET DEFAULT false,
    ALTER COLUMN type          SET DEFAULT false,
    ALTER COLUMN islinux       SET DEFAULT false,
    ALTER COLUMN invoice       SET DEFAULT false,
    -- Our own: counts the changes of the row, so a save made from what a
    -- workstation read earlier can tell that another one changed the row
    -- meanwhile.  Every UPDATE raises it (trigger below), whoever writes.
    ADD COLUMN row_version integer NOT NULL DEFAULT 1;

CREATE FUNCTION manifest_bump_version() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    NEW.row_version := OLD.row_version + 1;
    RETURN NEW;
END
$$;

CREATE TRIGGER manifest_version BEFORE UPDATE ON manifest
    FOR EACH ROW EXECUTE FUNCTION manifest_bump_version();

-- Waybill numbers compare without regard to case, as every code: two
-- spellings of one number are one waybill.  (manifest_jobno stays for the
-- joins on the number as stored.)
CREATE UNIQUE INDEX manifest_jobno_upper ON manifest (upper(jobno));

-- The submission sets the checks of one checker of the last days.
CREATE INDEX manifest_recountry_checkdate ON manifest (upper(recountry), checkdate);

-- The waybill delete is written to the operation log under this kind.
INSERT INTO sysname (name) VALUES ('提單刪除') ON CONFLICT DO NOTHING;
