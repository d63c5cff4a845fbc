-- Pricing zones as their window keeps them.
--
-- The window lists the schemes of the user's station, the areas of one
-- scheme and the destinations of one area; codes compare without regard to
-- case.  Deleting an area removes its destinations through the foreign key
-- of area_dest, which without an index on (hub, area) would read the whole
-- table for every area deleted.
CREATE INDEX quote_area_loc_code_upper ON quote_area (upper(loc_code));
CREATE INDEX area_dest_hub_area ON area_dest (hub, area);
CREATE INDEX area_dest_area_upper ON area_dest (upper(hub), upper(area));
