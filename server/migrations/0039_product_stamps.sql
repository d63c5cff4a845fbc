-- Goods names taken from the customs broker: the station, the user and the
-- time of the last download that gave a product its names. The goods-name
-- table dialog does not stamp them.
ALTER TABLE product
    ADD COLUMN loc_code    varchar(30),
    ADD COLUMN operator    varchar(30),
    ADD COLUMN update_date timestamp;
