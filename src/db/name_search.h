#pragma once
// The search of a kind of named rows of a company (partners, products) by a
// piece of their name or code: each row keeps its name folded as a search
// compares it (search_name), and a full-text table of trigrams of that name
// and the code finds the few rows a longer text names without walking them all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::db {

// The kind's tables: `entity` holds the rows (its `code` column the code);
// the others are named after `kind`: <kind>_search (the trigrams, by row
// number), <kind>_search_rows (<kind>_id, search_rowid: numbers a VACUUM
// keeps) and <kind>_search_pending (the companies an import left waiting for
// their full-text rows). Their triggers keep them for rows written one by one.
struct NameSearchTables {
  std::string_view kind;    // "contact", "product"
  std::string_view entity;  // "contacts", "products"
  std::string_view code;    // "cui", "code"
};

// How a search's text is compared with a row. The text as typed is matched
// against the code (LIKE: letter case aside for ASCII, '%' and '_' as
// wildcards), folded against the stored folded name: the same matches as
// folding every name at each search. A text with a wildcard is read by LIKE
// on the name too; any other by instr, which is the same there.
struct NameSearchText {
  std::string folded, raw;
  bool wildcard = false;
  // The full-text rows of those that may match, as a JSON array for
  // json_each; none when the name index is the better road.
  std::optional<std::string> rows;
};

// The text, and the full-text rows that may match it when the table answers
// it: a text of three characters or more without a wildcard, that at most a
// few hundred rows hold, of a company no import left waiting for its rows.
// Its trigrams fold letter case as widely as LIKE does or wider, so it finds
// at least what LIKE finds; the row's own comparison keeps the same matches.
NameSearchText name_search_text(Connection& c, const NameSearchTables& tables, std::string_view company_id,
                                const std::string& text);

// The condition on the text: the company bound as ?1, the folded text as ?2,
// the text as typed as ?3 and the full-text rows as ?4 (bind_name_search_text
// binds the last three); the company is compared on the rows found when the
// full-text table found them.
std::string name_search_match(const NameSearchTables& tables, const NameSearchText& t);
void bind_name_search_text(Statement& st, const NameSearchText& t);

// After an import's commit: the full-text rows of the company's rows that have
// none, in short transactions of their own on `c`, with a pause before each
// (writers waiting for the lock look again only now and then). Until then the
// company's searches walk the name index, which finds the same rows. Answers
// how many were written; none, and no write lock taken, for a company not waiting.
std::int64_t write_name_search_rows(Connection& c, const NameSearchTables& tables, std::string_view company_id);

// The same for every company waiting, as the books open (an import stopped
// between its commit and these rows).
std::int64_t mend_name_search_rows(Connection& c, const NameSearchTables& tables);

}  // namespace tavorin::db
