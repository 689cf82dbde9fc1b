-- The text of the engine's refusal of a service for an order the host's blank store does not
-- keep (another blank's record, a record that could not be written).
INSERT INTO error_texts (db_index, code, text)
  VALUES (-1, 208, 'Заказ не сохранен в хранилище бланков')
  ON CONFLICT (db_index, code) DO NOTHING;
