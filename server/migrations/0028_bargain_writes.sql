-- Quote contracts written through their procedures: the weights and
-- amounts of a contract's price rows are never negative, whoever writes
-- them.
--
-- Locks of a contract's writes (the procedures take them): route and price
-- writes hold the header row FOR SHARE while they check that the contract
-- is not effective and write; the audit, a header change and a header
-- delete hold it FOR UPDATE.  So an audit waits for the route and price
-- writes under way and then audits what they stored, and a write that
-- comes after the audit finds the contract effective and is refused.
ALTER TABLE bargain_detail
    ADD CONSTRAINT bargain_detail_amounts CHECK (
        least(direct_weig, wt_break1, wt_break2, igram, ngram, iunit, nunit, sealquote,
              direct_area1, direct_area2, direct_area3, direct_area4, direct_area5,
              direct_area6, direct_area7, direct_area8, direct_area9, direct_area10,
              direct_area11, direct_area12, direct_area13, direct_area14, direct_area15,
              direct_area16, direct_area17, direct_area18, direct_area19, direct_area20) >= 0);

