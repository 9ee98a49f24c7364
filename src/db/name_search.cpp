/*
 * Finds a company's rows by a piece of name or code, with a full-text lookup to narrow the
 * candidates when that pays. name_search_text picks the road and leaves rows unset for the plain
 * walk; name_search_match and bind_name_search_text must then get that same result, since it
 * decides whether ?4 exists. write_name_search_rows fills in the full-text rows an import left
 * out, and until it clears the company's pending mark, searches of that company avoid the
 * full-text table.
 */
#include "db/name_search.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "support/text.h"

namespace tavorin::db {

namespace {

// A full-text lookup answers at most this many rows; a text that more rows
// hold is looked for along the name index instead, where the first page of
// them comes after a few hundred rows.
constexpr std::int64_t kTrigramRowsMost = 400;

// A few thousand rows a transaction (some tens of milliseconds).
constexpr std::int64_t kRowsAtOnce = 5000;

// Counts the bytes that do not continue a UTF-8 character: "ș" is C8 99, where C8 counts and 99
// does not, giving 1.
std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

std::string named(std::string_view kind, std::string_view suffix) {
  return std::string(kind) + std::string(suffix);
}

}  // namespace

NameSearchText name_search_text(Connection& c, const NameSearchTables& tables, std::string_view company_id,
                                const std::string& text) {
  NameSearchText t;
  t.raw = text;
  t.folded = text::search_fold(text);
  t.wildcard = text.find_first_of("%_") != std::string::npos;
  // Trigrams cannot answer fewer than three characters, and both forms are looked up, so each must
  // be long enough after folding.
  if (t.wildcard || code_points(t.folded) < 3 || code_points(t.raw) < 3) return t;
  {
    // A waiting company has rows without full-text entries, which a lookup would silently miss.
    auto pending = c.cached("SELECT EXISTS (SELECT 1 FROM " + named(tables.kind, "_search_pending") +
                            " WHERE company_id = ?1)");
    pending.bind(1, company_id);
    if (pending.step() && pending.get_int(0) != 0) return t;
  }
  const std::string search = named(tables.kind, "_search");
  std::vector<std::int64_t> rows;
  for (const auto& [column, needle] : {std::pair{std::string("name"), &t.folded}, std::pair{std::string(tables.code), &t.raw}}) {
    // One row above the limit is asked for, to tell "exactly 400" from "more". Rows of all
    // companies count, and a row matching by both name and code counts twice: 250 and 200 make
    // 450, which gives up the lookup.
    auto st = c.cached("SELECT rowid FROM " + search + " WHERE " + column + " LIKE '%' || ?1 || '%' LIMIT ?2");
    st.bind(1, *needle).bind(2, kTrigramRowsMost + 1);
    while (st.step()) rows.push_back(st.get_int(0));
    if (static_cast<std::int64_t>(rows.size()) > kTrigramRowsMost) return t;
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::string json = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) json += (i ? "," : "") + std::to_string(rows[i]);
  // No hits give "[]", which matches nothing; that differs from unset rows, which mean the
  // full-text table was not used.
  t.rows = json + "]";
  return t;
}

// Table and column names are spliced into the SQL because identifiers cannot be bound, so they
// must be fixed names and never typed text.
std::string name_search_match(const NameSearchTables& tables, const NameSearchText& t) {
  const std::string name = t.wildcard ? "search_name LIKE '%' || ?2 || '%'" : "instr(search_name, ?2) > 0";
  const std::string match = "(" + name + " OR " + std::string(tables.code) + " LIKE '%' || ?3 || '%')";
  if (!t.rows) return " company_id = ?1 AND " + match;
  // The unary plus keeps SQLite from using an index on company_id, leaving the short list of ids
  // to lead the search.
  return " id IN (SELECT " + named(tables.kind, "_id") + " FROM " + named(tables.kind, "_search_rows") +
         " WHERE search_rowid IN (SELECT value FROM json_each(?4))) AND +company_id = ?1 AND " + match;
}

void bind_name_search_text(Statement& st, const NameSearchText& t) {
  st.bind(2, t.folded).bind(3, t.raw);
  if (t.rows) st.bind(4, *t.rows);
}

std::int64_t write_name_search_rows(Connection& c, const NameSearchTables& tables, std::string_view company_id) {
  const std::string pending_table = named(tables.kind, "_search_pending");
  const std::string rows_table = named(tables.kind, "_search_rows");
  const std::string id = named(tables.kind, "_id");
  const std::string entity(tables.entity);
  auto waiting = [&] {
    auto pending = c.cached("SELECT 1 FROM " + pending_table + " WHERE company_id = ?1");
    pending.bind(1, company_id);
    return pending.step();
  };
  // Most imports bring none: no write lock is taken for them.
  if (!waiting()) return 0;
  // Transactions back to back would keep the lock from the writers waiting
  // for it as long as all of them together: a pause comes before each.
  std::int64_t written = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    Transaction tx(c);
    // Asked again inside the transaction, since another connection may have finished the company
    // during the pause.
    if (!waiting()) return written;
    auto last = c.cached("SELECT COALESCE(MAX(search_rowid), 0) FROM " + rows_table);
    last.step();
    const std::int64_t numbered = last.get_int(0);
    last.reset();
    // Numbered after every row there is, so the new ones are those above.
    const std::int64_t n = c.cached("INSERT INTO " + rows_table + " (" + id + ") SELECT id FROM " + entity +
                                    " e WHERE company_id = ?1 AND NOT EXISTS (SELECT 1 FROM " + rows_table + " r WHERE r." +
                                    id + " = e.id) LIMIT ?2")
                               .bind(1, company_id)
                               .bind(2, kRowsAtOnce)
                               .run();
    c.cached("INSERT INTO " + named(tables.kind, "_search") + " (rowid, name, " + std::string(tables.code) +
             ") SELECT r.search_rowid, e.search_name, e." + std::string(tables.code) + " FROM " + rows_table +
             " r JOIN " + entity + " e ON e.id = r." + id + " WHERE r.search_rowid > ?1")
        .bind(1, numbered)
        .run();
    written += n;
    // A batch that is not full means no row is left: 12000 rows take batches of 5000, 5000 and
    // 2000, while 10000 need a third, empty one. The pending mark goes in the same transaction as
    // the last rows, so searches never trust a half-filled table.
    const bool done = n < kRowsAtOnce;
    if (done) c.cached("DELETE FROM " + pending_table + " WHERE company_id = ?1").bind(1, company_id).run();
    tx.commit();
    if (done) return written;
  }
}

std::int64_t mend_name_search_rows(Connection& c, const NameSearchTables& tables) {
  // The companies are collected first because each call below deletes from the table being read.
  std::vector<std::string> waiting;
  {
    auto st = c.prepare("SELECT company_id FROM " + named(tables.kind, "_search_pending"));
    while (st.step()) waiting.push_back(st.get_text(0));
  }
  std::int64_t written = 0;
  for (const auto& company : waiting) written += write_name_search_rows(c, tables, company);
  return written;
}

}  // namespace tavorin::db
