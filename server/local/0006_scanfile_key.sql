-- Scanner-file rows carry a record id made from the line's own values, so a
-- line collected again (the same file twice, a file whose move failed) must
-- find its row instead of adding a second one.
CREATE UNIQUE INDEX pod_scanfile_line ON pod (mani_id, stat_code) WHERE remark = 'A';
