-- The main road walked by hand: a parcel weighed and received at Taipei
-- (TPE, clerk tpe01), checked, priced, bagged and shipped there, arrived,
-- delivered and signed for at Kaohsiung (KHH, clerk khh01).
--
-- Every demo waybill must price in check dialog A. The contract of C0001
-- priced only its parcels on the land route it was first written for; its
-- documents to the south and its collect parcels found no price line, and
-- C0001 has no quote file to fall back on. The contract now covers them.
INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, dest,
                            wt_break1, wt_break2, igram, iunit, ngram, nunit, isseal, sealquote,
                            loc_code, operator) VALUES
    ('HT2024001', 'LAND', 'B', 'PP', 'DOX', 'MIN', 'Z2', 0,  10,  0.5, 70,  0.5, 12, false, 0,    'TPE', 'admin'),
    ('HT2024001', 'LAND', 'B', 'PP', 'DOX', 'MIN', 'Z2', 10, 100, 10,  298, 1,   15, true,  1200, 'TPE', 'admin'),
    ('HT2024001', 'LAND', 'B', 'CC', 'DOX', 'MIN', 'Z1', 0,  100, 0.5, 60,  0.5, 10, true,  900,  'TPE', 'admin'),
    ('HT2024001', 'LAND', 'B', 'CC', 'DOX', 'MIN', 'Z2', 0,  100, 0.5, 80,  0.5, 14, true,  1400, 'TPE', 'admin'),
    ('HT2024001', 'LAND', 'B', 'CC', 'SPX', 'MIN', 'Z2', 0,  100, 1,   95,  1,   20, true,  1600, 'TPE', 'admin');

-- The Taipei walk-in customer (the one a counter parcel is written to) is
-- priced by the Taipei station's general quote file.
UPDATE cust SET discnt = 1001 WHERE clno = 'C0009' AND discnt IS NULL;
