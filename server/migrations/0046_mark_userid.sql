-- Notes carry the id of the user who wrote them.  User names are not unique,
-- so an author's unpublished messages are found by this id, never by name.
ALTER TABLE mark ADD COLUMN userid varchar(20);
-- An author's unpublished messages, and publishing them.
CREATE INDEX mark_isproblem_userid ON mark (isproblem, userid);
