-- The consignee book's searches compare a short name and a phone without
-- regard to case (a short name is often a customer's abbreviation in
-- Latin letters); the pickers of the waybill windows search the phone on
-- every Enter.  Indexes on the compared form keep those searches off a scan
-- of the whole book.
CREATE INDEX consin_unifyno_upper ON consin (upper(unifyno));
CREATE INDEX consin_tel_upper ON consin (upper(tel));
