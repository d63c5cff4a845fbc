-- Couriers and areas to try their windows with, beside those of 0002: at
-- TPE and TYN a courier whom no customer names (so 刪除 deletes him) next
-- to those the demo customers name (so 刪除 is refused), a salesperson
-- at KHH, and two areas that no station or destination names (deletable)
-- next to the areas the stations and destinations use.

INSERT INTO area (areano, areaname) VALUES
    ('ISL', '離島'),
    ('W',   '西部沿海');

INSERT INTO sector (member, name, loc_code, "group", phone, inp_iunit, inp_nunit, area,
                    pickuparea, recetype, network, operator, update_date) VALUES
    ('TPE04', '劉冠宇', 'TPE', '外務', '0917-245-660', 101, 201, '中正區、萬華區', 'TPE-A3', 'SMS',  'ktw', 'tpe01', '2024-02-01 09:30:00'),
    ('TYN02', '蔡佩珊', 'TYN', '外務', '0958-330-114', 102, 202, '桃園區、龜山區', 'TYN-A1', 'GPRS', 'ktw', 'tyn01', '2024-02-01 09:30:00'),
    ('KHH06', '洪振宏', 'KHH', '業務', '0970-118-925', 0,   0,   '',               NULL,     NULL,   'ktw', 'khh01', '2024-02-01 09:30:00');
