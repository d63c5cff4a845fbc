-- Fuel surcharges of the demo routes: a closed period and the current one
-- for air and sea, one for the island's land route with a customer of its
-- own, and a period without a route.
INSERT INTO fuel (date1, date2, percent, clno, hub) VALUES
    ('2024-01-01', '2024-06-30', 12.50, NULL,    'AIR'),
    ('2024-07-01', '2024-12-31', 14.00, NULL,    'AIR'),
    ('2024-01-01', '2024-12-31',  8.75, NULL,    'SEA'),
    ('2024-03-01', '2024-08-31',  3.00, 'C0001', 'LAND'),
    ('2024-01-01', '2024-12-31',  5.00, NULL,    NULL);
