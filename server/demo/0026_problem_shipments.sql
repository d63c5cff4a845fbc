-- Problem shipments on the Taiwan network besides the one of the messages:
-- one in hand at Kaohsiung and one finished, so that the problem list shows
-- both colours; each was entered at Taipei and is Kaohsiung's to handle.
INSERT INTO mark (isproblem, jobno, "date", name, userid, subject, dialog, answer, status, stat_code, stat_name,
                  loc_code, loc_name, ctrno, ctrname, dispose_date, dispose_name, dispose_userid)
VALUES
    ('1', 'KTW4000001', localtimestamp(0) - interval '5 hours', '陳怡君', 'tpe01', '關於KTW4000001的問題件通知',
     '外箱一角壓扁，收件時已拍照存證。', '已聯絡寄件人，約定明日派件時當面開箱點收。', '處理中', 'W04', '貨件破損',
     'TPE', '臺北中山站', 'KHH', '高雄前鎮站', localtimestamp(0) - interval '2 hours', '蔡宗翰', 'khh01'),
    ('1', 'KTW4000003', localtimestamp(0) - interval '20 hours', '陳怡君', 'tpe01', '關於KTW4000003的問題件通知',
     '收件人拒收，表示未訂購此貨。', '寄件人確認地址後改派，已簽收。', '處理完畢', 'W02', '收件人拒收',
     'TPE', '臺北中山站', 'KHH', '高雄前鎮站', localtimestamp(0) - interval '4 hours', '蔡宗翰', 'khh01');
