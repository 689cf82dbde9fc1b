-- A service opens only for an account that may be charged (full access): never for nobody,
-- so that no order is left to be free.
CREATE FUNCTION services_of_chargeable_accounts() RETURNS trigger LANGUAGE plpgsql
  SET search_path FROM CURRENT AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM accounts WHERE id = NEW.account_id AND full_access = 1
                 AND role = 'customer') THEN
    RAISE EXCEPTION 'a service opens only for an account with full access'
      USING ERRCODE = 'integrity_constraint_violation';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER services_of_chargeable_accounts BEFORE INSERT ON services
  FOR EACH ROW EXECUTE FUNCTION services_of_chargeable_accounts();

-- The texts of the engine's own refusals are in every database, so that the module can show
-- why a request was refused; texts a database has already are kept.
INSERT INTO error_texts (db_index, code, text) VALUES
  (-1, 4, 'Запрос тарификации короче своих полей'),
  (-1, 201, 'Нет счета для оплаты заказа'),
  (-1, 202, 'Счет разрешен только для просмотра'),
  (-1, 203, 'Услуга тарификации не найдена'),
  (-1, 204, 'Услуга тарификации не принимает запрос в своем состоянии'),
  (-1, 205, 'Номер не относится ни к одной зоне'),
  (-1, 206, 'Недостаточно денег на счете'),
  (-1, 207, 'База тарификации занята')
  ON CONFLICT (db_index, code) DO NOTHING;
