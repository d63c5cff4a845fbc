DROP FUNCTION IF EXISTS kestrova_problem_shipment;

-- Whether a waybill is a problem shipment (問題件): while a problem-shipment
-- note (mark, isproblem "1") names its number, compared without regard to
-- case.  The one rule of every screen that shows the flag (track search,
-- the sign-off monitor); manifest.nots is not it, no procedure keeps that
-- column.  A NULL number (no waybill) is no problem shipment.
--
-- Reads only, as its caller (stations read every table); the table is
-- qualified, so the caller's search_path does not choose it.
CREATE FUNCTION kestrova_problem_shipment(jobno varchar) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM public.mark k
                    WHERE k.isproblem = '1' AND upper(k.jobno) = upper(kestrova_problem_shipment.jobno))
$$;
