-- A waybill's delete now takes its customs lines with it
-- (st_kestrova_manifest_del20060316, st_kestrova_deleteaddress20060113);
-- before, they stayed, and the customs detail list showed them and pushed
-- them to the broker without a consignee.  The lines earlier deletes left
-- go here: lines whose number names no waybill while the operation log
-- holds a delete of that waybill.  Lines typed for a number whose waybill
-- does not exist yet (the line dialog lets the user go on) were never
-- tied to a deleted waybill and stay; they wait for their waybill.  For
-- the same reason, and because numbers match without regard to case, the
-- tie is kept by the procedures rather than a foreign key.
DELETE FROM cocustom_subo c
 WHERE NOT EXISTS (SELECT 1 FROM manifest m WHERE upper(m.jobno) = upper(c.jobno))
   AND EXISTS (SELECT 1 FROM log l
                WHERE l.name IN ('提單刪除', '收件入庫刪除')
                  AND upper(l.jobno) = upper(c.jobno));
