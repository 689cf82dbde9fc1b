-- An order is charged its marks and its talk once, whichever of its services ends and however:
-- finished, expired, or reported again by a blank the module made anew for the order.
-- order_session tells apart the blanks the module made for one order (a new one reports the
-- whole order again); claim_notes (a comma list of marks) and claim_talk (the talk's price)
-- are what the order comes to as the service's latest request tells it. Services of before
-- are each a session of their own, claiming what they reported.
ALTER TABLE services ADD COLUMN order_session TEXT;
ALTER TABLE services ADD COLUMN claim_notes TEXT NOT NULL DEFAULT '';
ALTER TABLE services ADD COLUMN claim_talk INTEGER NOT NULL DEFAULT 0;
UPDATE services SET order_session = 'service ' || id, claim_notes = notes,
  claim_talk = per_minute * ((max(last_duration, 0) + 59) / 60);
CREATE INDEX services_by_blank_session ON services (blank_id, order_session, side);
