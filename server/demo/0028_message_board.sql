-- The message board of the demo network: a draft the administrator has not
-- published yet (the board lists it at the first save and publishes it with
-- the others), and a published message of the Kaohsiung station to two
-- stations, so the message list has rows of another author.

INSERT INTO mark (isproblem, "date", name, userid, subject, dialog, loc_code, loc_name, ctrno, ctrname) VALUES
    ('9', localtimestamp(0) - interval '30 minutes', '林志明', 'admin', '颱風停班通知',
     '颱風警報期間暫停南部各站收件，恢復時間另行通知。',
     'HQ', '臺北總公司', 'ktw', '高雄前鎮站;臺北中山站;'),
    ('2', localtimestamp(0) - interval '5 hours', '蔡宗翰', 'khh01', '退件集中處理',
     '本週退件請統一送回高雄前鎮站，由本站集中辦理退回。',
     'KHH', '高雄前鎮站', 'ktw', '臺北中山站;桃園分撥中心;');
