-- Customs item lines of the demo waybill KTW4000001 (two kinds of goods in
-- piece 1, one barcode), to open in the line list "報關品名".
INSERT INTO cocustom_subo (jobno, item, cocustom_type, flight_no, manino, bagno, inoucode, outcode, descrno, descr,
                           descren, class, tax_way, country, qan, unit, price, amount, cur, pcs, pcs_num, gw, nw,
                           remark, loc_code, operator)
SELECT v.*
  FROM (VALUES
    ('KTW4000001', 1, 'X2', 'CI0100', '297-10000001', 'B01', 'IN0001', 'OC0001', 'P004', '電子零件',
     'ELECTRONIC PARTS', '電子', '應稅', '臺灣', 10.00, 'PCE', 3.00, 30.00, 'USD', 1, '1', 2.50, 2.50, '',
     'TPE', 'tpe01'),
    ('KTW4000001', 2, 'X2', 'CI0100', '297-10000001', 'B01', 'IN0001', 'OC0001', 'P003', '烏龍茶葉',
     'OOLONG TEA LEAVES', '食品', '應稅', '臺灣', 2.00, 'KGM', 25.00, 50.00, 'USD', 1, '1', 1.00, 1.00, '',
     'TPE', 'tpe01'))
    AS v(jobno, item, cocustom_type, flight_no, manino, bagno, inoucode, outcode, descrno, descr, descren, class,
         tax_way, country, qan, unit, price, amount, cur, pcs, pcs_num, gw, nw, remark, loc_code, operator)
 WHERE NOT EXISTS (SELECT 1 FROM cocustom_subo c WHERE c.jobno = 'KTW4000001');
