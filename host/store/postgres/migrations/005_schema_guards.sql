-- The guards as the migrations make them (each trigger and each function of the schema, its
-- definition without the schema's name, and whether it fires), for every schema version:
-- written by the program when it has brought the schema to a version, from a schema of its
-- own made from the migrations alone, and compared with the schema's own at every open.
-- Rows are only ever added.
CREATE TABLE schema_guards (
  version bigint NOT NULL,
  name text NOT NULL,
  definition text NOT NULL,
  enabled boolean NOT NULL,
  PRIMARY KEY (version, name)
);
CREATE TRIGGER schema_guards_never_change BEFORE UPDATE ON schema_guards
  FOR EACH ROW EXECUTE FUNCTION refuse('the guards of a version never change');
CREATE TRIGGER schema_guards_never_go BEFORE DELETE ON schema_guards
  FOR EACH ROW EXECUTE FUNCTION refuse('the guards of a version never change');
CREATE TRIGGER schema_guards_never_truncated BEFORE TRUNCATE ON schema_guards
  FOR EACH STATEMENT EXECUTE FUNCTION refuse('the guards of a version never change');
