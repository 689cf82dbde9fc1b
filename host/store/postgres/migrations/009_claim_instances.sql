-- A claim names the program that made it as well as its workstation's name (now kept as the
-- store keeps every text: the connection's Windows-1251, stored as UTF-8): a second program
-- started with the same name is another claimant, refused while the first one's lease lives.
-- Claims of before name no program and stand until their lease runs out.
ALTER TABLE order_claims ADD COLUMN instance text NOT NULL DEFAULT '';
