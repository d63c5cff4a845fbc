-- Issued waybill numbers, so that track search can tell to whom a demo
-- waybill number went: the head office gave Taipei a range, Taipei gave
-- part of it to a courier and a few numbers to a customer.
INSERT INTO connote ("date", curr_code, curr_name, custid, custname, kind, "first", "last", copies, operator, ramark)
SELECT v.*
  FROM (VALUES
    (timestamp '2026-01-05 09:00', 'HQ', '總公司', 'TPE', '臺北中山站', 'ST', 'KTW4000001', 'KTW4000999', 999,
     'admin', '年度配發'),
    (timestamp '2026-01-06 10:30', 'TPE', '臺北中山站', 'TPE01', '臺北外務一', 'SE', 'KTW4000001', 'KTW4000100', 100,
     'tpe01', ''),
    (timestamp '2026-01-07 14:00', 'TPE', '臺北中山站', 'C0002', '前鎮五金行', 'CU', 'KTW4000002', 'KTW4000002', 1,
     'tpe01', '月結客戶自填'))
       AS v("date", curr_code, curr_name, custid, custname, kind, "first", "last", copies, operator, ramark)
 WHERE NOT EXISTS (SELECT 1 FROM connote c WHERE c."first" = v."first" AND c.kind = v.kind);
