-- Demo notes, dated relative to the moment the demo is loaded, so that the
-- Taiwan network (company option n2 = 1, n3 = 3 days) shows the latest
-- messages at the first logins: a published message to all stations, one to
-- a list of stations, a problem shipment the Taipei station has to handle,
-- and an older message outside the three days.

INSERT INTO mark (isproblem, "date", name, subject, dialog, loc_code, loc_name, ctrno, ctrname) VALUES
    ('2', localtimestamp(0) - interval '2 hours', '林志明', '春節收件安排',
     '除夕至初三暫停收件，初四起恢復正常作業。請各站於除夕前兩天完成所有派件，並提醒客戶提早寄件。',
     'HQ', '臺北總公司', 'ktw', '所有站點'),
    ('2', localtimestamp(0) - interval '1 day', '黃建宏', '北高線班車調整',
     '自下週一起，桃園往高雄的晚班車提早至 21:30 發車，請臺北、高雄兩站提前完成出貨掃描。',
     'TYN', '桃園分撥中心', 'ktw', '臺北中山站;高雄前鎮站;'),
    ('2', localtimestamp(0) - interval '6 days', '林志明', '年度盤點',
     '各站請於月底前完成倉庫盤點並回報差異。',
     'HQ', '臺北總公司', 'ktw', '所有站點');

INSERT INTO mark (isproblem, jobno, "date", name, subject, dialog, status, stat_code, stat_name,
                  loc_code, loc_name, ctrno, ctrname) VALUES
    ('1', 'KTW100000018', localtimestamp(0) - interval '3 hours', '蔡宗翰', '關於KTW100000018的問題件通知',
     '收件人地址只寫到路名，缺門牌號碼，電話兩次無人接聽。', '未處理', 'W01', '地址不詳',
     'KHH', '高雄前鎮站', 'TPE', '臺北中山站');
