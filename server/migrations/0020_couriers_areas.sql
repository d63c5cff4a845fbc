-- Couriers and areas as their windows write them.
--
-- A courier's name is refused when another courier of the same station
-- bears it (the courier editor's "姓名已存在"): station lists and the
-- couriers' lookups show names, and within one station two equal names
-- could not be told apart.  Stations apart, equal names are allowed.  The
-- index keeps two workstations from saving the same name at once.
CREATE UNIQUE INDEX sector_name_per_station ON sector (upper(coalesce(loc_code, '')), upper(name));

-- The courier procedure refuses to delete a courier whom customers still
-- name as their pickup courier or sales representative; these find them.
CREATE INDEX cust_sector_upper ON cust (upper(sector));
CREATE INDEX cust_account_upper ON cust (upper(account));
CREATE INDEX cust_temp_sector_upper ON cust_temp (upper(sector));
CREATE INDEX cust_temp_account_upper ON cust_temp (upper(account));
