// The PostgreSQL backend's check of the schema's pages with the server's amcheck: each B-tree
// index against its table (every row found through it), and each table's own pages.
#include "postgres_database.h"

Database::PageCheck PostgresDatabase::CheckPages(
    const std::function<void(const std::string&)>& progress) {
  PageCheck check;
  Statement& extension = Prepare(
      "SELECT n.nspname FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n"
      " ON n.oid = e.extnamespace WHERE e.extname = 'amcheck'");
  const std::string where = extension.Step() ? extension.Text(0) : std::string();
  extension.Reset();
  if (where.empty()) {
    check.unchecked = Name() +
                      " has no amcheck, so the server's pages were not checked"
                      " (CREATE EXTENSION amcheck, as a superuser, lets the check read them)";
    return check;
  }
  const std::string amcheck = QuotedName(where) + ".";
  struct Relation {
    std::string name;
    bool index;
  };
  std::vector<Relation> relations;
  Statement& list = Prepare(
      "SELECT c.relname, c.relkind = 'i' FROM pg_catalog.pg_class c"
      " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
      " LEFT JOIN pg_catalog.pg_am a ON a.oid = c.relam WHERE n.nspname = current_schema()"
      " AND (c.relkind = 'r' OR (c.relkind = 'i' AND a.amname = 'btree')) ORDER BY 2, 1");
  while (list.Step()) relations.push_back({list.Text(0), list.Int(1) != 0});
  list.Reset();
  for (size_t i = 0; i < relations.size(); ++i) {
    const Relation& r = relations[i];
    if (progress)
      progress("checking " + std::string(r.index ? "index " : "table ") + r.name + " (" +
               std::to_string(i + 1) + " of " + std::to_string(relations.size()) + ")");
    const std::string relation =
        QuotedText(QuotedName(FSchema) + "." + QuotedName(r.name)) + "::regclass";
    // Each check's own statement: what it finds is the check's answer, not a failure of the
    // connection, and the next check runs whatever this one found.
    const std::string sql =
        r.index ? "SELECT " + amcheck + "bt_index_check(" + relation + ", true)"
                : "SELECT blkno, offnum, msg FROM " + amcheck + "verify_heapam(" + relation + ")";
    PGresult* result =
        Call("check " + r.name, [&sql](PGconn* conn) { return PQsendQuery(conn, sql.c_str()); });
    const std::string kind = r.index ? "index " : "table ";
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
      std::string message = PQresultErrorMessage(result);
      while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
      check.faults.push_back(kind + r.name + ": " + message);
    } else if (!r.index) {
      for (int row = 0; row < PQntuples(result); ++row)
        check.faults.push_back(kind + r.name + " page " + PQgetvalue(result, row, 0) + " item " +
                               PQgetvalue(result, row, 1) + ": " + PQgetvalue(result, row, 2));
    }
    PQclear(result);
  }
  return check;
}
