-- The reason of a row set aside is what the clerk reads: Chinese words.  The
-- server's own words (often PostgreSQL's English) are kept beside it in
-- detail for whoever looks into a refusal, and never shown.
--
-- Rows set aside before kept the server's words as their reason: they move to
-- detail, and the reason becomes a Chinese one.  A reason that begins with a
-- CJK character is already Chinese, except the two this program composed
-- with a technical tail: the duplicate key ("重復鍵：" and the server's text)
-- and a value that did not fit its parameter ("參數@name的值無效：…").
ALTER TABLE pod_refused ADD COLUMN detail TEXT;

UPDATE pod_refused
   SET detail = reason,
       reason = CASE
                WHEN reason LIKE '重復鍵%' THEN '記錄重複'
                WHEN reason LIKE '參數@%' THEN '資料格式無效'
                ELSE '服務器拒收此記錄'
                END
 WHERE reason LIKE '重復鍵%'
    OR reason LIKE '參數@%'
    OR coalesce(unicode(ltrim(reason)), 0) < 11904;  -- U+2E80, the first CJK block
