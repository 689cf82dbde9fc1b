-- A claim names the program that made it as well as its workstation's name (now kept as the
-- store keeps every text, in Windows-1251): a second program started with the same name is
-- another claimant, refused while the first one's lease lives. Claims of before name no
-- program and stand until their lease runs out.
ALTER TABLE order_claims ADD COLUMN instance TEXT NOT NULL DEFAULT '';
