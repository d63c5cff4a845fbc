-- Contact-log notes that customer service at Taipei took today: one inquiry
-- still open, one that was closed after a second call, so the open-inquiry
-- search lists only the first.
INSERT INTO mark (isproblem, jobno, "date", name, clno, dialog, answer, status, remark, userid) VALUES
    ('3', 'KTW300000002', date_trunc('day', localtimestamp(0)) + interval '9 hours', '蔡佩珊', '大同電子',
     '客戶詢問包裹何時送達。', '已聯絡高雄站確認派件時間。', '處理中', '', 'cs01'),
    ('3', 'KTW300000012', date_trunc('day', localtimestamp(0)) + interval '9 hours 30 minutes', '蔡佩珊', '永和企業',
     '收件人表示未收到通知。', '已請派件員再次聯絡收件人。', '處理中', '', 'cs01'),
    ('3', 'KTW300000012', date_trunc('day', localtimestamp(0)) + interval '10 hours', '蔡佩珊', '永和企業',
     '收件人已簽收。', '結案。', '處理完畢', '', 'cs01');
