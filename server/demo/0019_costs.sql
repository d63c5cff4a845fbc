-- Demo cost files: what the Taipei and Kaohsiung stations pay the agents
-- that deliver for them (Hualien Shunda to the east and the islands, North
-- Tao within Taiwan, Macau Hongda to Macau and Hong Kong), by zone of the
-- scheme TWZ, shipment type and weight band.
INSERT INTO areacode (loc_code, "type", dest, hub, country, wt_break1, wt_break2, igram1, ngram1, iunit1, nunit1) VALUES
    ('TPE', 'SPX', 'Z3', 'HLA',   'TAIWAN',    0,  5,   1,  60,  0.5, 15),
    ('TPE', 'SPX', 'Z3', 'HLA',   'TAIWAN',    5,  30,  5,  180, 1,   20),
    ('TPE', 'DOX', 'Z3', 'HLA',   'TAIWAN',    0,  2,   0.5, 45, 0.5, 10),
    ('TPE', 'SPX', 'Z2', 'A0003', 'TAIWAN',    0,  5,   1,  40,  0.5, 10),
    ('TPE', 'SPX', 'Z2', 'A0003', 'TAIWAN',    5,  30,  5,  120, 1,   12),
    ('TPE', 'SPX', 'Z4', 'MFA',   'MACAU',     0,  10,  0.5, 95, 0.5, 30),
    ('KHH', 'SPX', 'Z1', 'A0003', 'TAIWAN',    0,  5,   1,  45,  0.5, 12),
    ('KHH', 'DOX', 'Z1', 'A0003', 'TAIWAN',    0,  2,   0.5, 35, 0.5, 8);
