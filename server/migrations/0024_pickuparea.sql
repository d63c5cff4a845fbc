-- Pickup areas as their window writes them.
--
-- A ready time is two times, from and to, as "HH:mm,HH:mm": 11 characters,
-- one more than redytime held, so every full ready time lost its last digit.
-- The customers' download view reads the column; it goes while the column
-- changes, and its procedure file makes it again after the migrations.
DROP VIEW IF EXISTS kestrova_cust_cache;
ALTER TABLE cust ALTER COLUMN redytime TYPE varchar(11);
ALTER TABLE cust_temp ALTER COLUMN redytime TYPE varchar(11);

-- Deleting an area takes the bindings of the customers waiting in cust_temp
-- with it too; this finds them as cust_pickuparea finds the customers'.
CREATE INDEX cust_temp_pickuparea ON cust_temp (upper(pickuparea));
