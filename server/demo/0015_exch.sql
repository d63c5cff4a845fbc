-- Exchange rates to try the rates window with: the Taipei station's rates
-- of the demo currencies into NTD, one of them with an older rate that a
-- newer one replaced, and a customer of its own (C0001, billed in USD).
INSERT INTO exch (kind, loc_code, loc_name, cu_no, standard_cur, exch, date_start, operator, update_date) VALUES
    ('2', 'TPE',   '臺北中山站', 'USD', 'NTD', 31.2000, '2024-01-01', 'tpc01', '2023-12-28 10:00:00'),
    ('2', 'TPE',   '臺北中山站', 'USD', 'NTD', 31.5000, '2024-03-01', 'tpc01', '2024-02-27 10:00:00'),
    ('2', 'TPE',   '臺北中山站', 'RMB', 'NTD', 4.3800,  '2024-01-01', 'tpc01', '2023-12-28 10:00:00'),
    ('2', 'TPE',   '臺北中山站', 'HKD', 'NTD', 4.0300,  '2024-01-01', 'tpc01', '2023-12-28 10:00:00'),
    ('2', 'KHH',   '高雄前鎮站', 'USD', 'NTD', 31.4500, '2024-01-01', 'khc01', '2023-12-28 11:00:00'),
    ('3', 'C0001', '瑞昇電子',   'USD', 'NTD', 31.0000, '2024-02-01', 'tpc01', '2024-01-30 15:30:00');
