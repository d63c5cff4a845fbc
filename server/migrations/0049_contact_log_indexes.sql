-- The contact-log search reads notes of one kind by time through
-- mark_isproblem_date (0048).
-- Open inquiries leave out every waybill whose contact log was once marked
-- finished; these waybills are few, so their numbers are kept apart.
CREATE INDEX mark_contact_finished_jobno ON mark (jobno)
    WHERE isproblem = '3' AND status = '處理完畢';
