#pragma once
// The ledger generation's own statements, on the run's write transaction: the
// locked months and the journals it replaces and removes. The documents are
// read by their journal sources, each from its own domain's store.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/gl_journals.h"
#include "ledger/journal_sources.h"
#include "ledger/posting.h"

namespace tavorin::ledger::glstore {

// ---- on the run's transaction --------------------------------------------------

// The journals and lines a run will insert, copied before the write lock into
// temporary tables of the run's own connection (nothing of the books is
// locked by that), so that the write binds no value: it inserts them with one
// statement per table (insert_staged). The tables are emptied when this
// goes, on every road out, and stay on the connection for its next run
// (fresh_temp_table); the connection's temporary tables live in memory.
class StagedJournals {
 public:
  // Outside any transaction of `c`.
  explicit StagedJournals(db::Connection& c);
  ~StagedJournals();
  StagedJournals(const StagedJournals&) = delete;
  StagedJournals& operator=(const StagedJournals&) = delete;

  // Copies one journal and its lines (with their amount texts), in the order
  // they are to be written.
  void add(const GlJournal& j, const std::vector<GlEntry>& entries, const std::vector<GlEntryTexts>& texts);
  // Every journal added: the copy's own transaction ends.
  void close();

 private:
  db::Connection& c_;
  bool open_ = false;
  std::optional<db::Statement> journal_, line_;
};

// On the write transaction: the staged journals into gl_journal, then their
// lines into gl_entry, each table in the order the rows were staged (row
// numbers as a row-by-row write would give them), the columns' defaults and
// triggers as for any insert.
void insert_staged(db::Connection& tx);

// The company's locked months, all of them.
std::set<std::string> locked_months(db::Connection& tx, std::string_view company_id);
// Deletes the source's journal and its lines (explicitly: no cascade is
// counted on); answers the date it had.
std::optional<std::string> delete_journal(db::Connection& tx, std::string_view company_id,
                                          std::string_view source_type, std::string_view source_id);
// The source ids of the journals of one source type dated (first ten characters) in the range.
std::vector<std::string> journals_in_range(db::Connection& tx, std::string_view company_id,
                                           std::string_view source_type, std::string_view from, std::string_view to);

// The id and the date of the source's journal; none when it has none.
std::optional<std::pair<std::string, std::string>> journal_of(db::Connection& c, std::string_view company_id,
                                                              std::string_view source_type,
                                                              std::string_view source_id);

// Whether the transaction still holds a stored-sums batch (balances::Batch)
// open: its commit would leave the sums' triggers aside for every writer.
bool balance_batch_open(db::Connection& tx);

// Whether the company's chart has accounts but not this one: a program
// account a journal names is then added to it by the write.
bool chart_lacks(db::Connection& c, std::string_view company_id, std::string_view account_code);

// The id of the source's journal; none when it has none.
std::optional<std::string> journal_pk(db::Connection& tx, std::string_view company_id, std::string_view source_type,
                                      std::string_view source_id);

// The company's journals of the given source types dated in the range (as
// stored text), by source type and id. Only the types asked for are read: a
// month holds as many journals of other kinds (manual notes, closings,
// revaluations), which the generation never compares or replaces.
std::map<std::pair<std::string, std::string>, StoredJournal> stored_journals(
    db::Connection& tx, std::string_view company_id, std::string_view from, std::string_view to,
    const std::vector<std::string>& source_types);
// The source's journal as stored text; none when it has none.
std::optional<StoredJournal> stored_journal(db::Connection& tx, std::string_view company_id,
                                            std::string_view source_type, std::string_view source_id);
// The same text of a journal built to be written by insert_gl_journal and insert_gl_entry.
std::string journal_text(const BuiltJournal& b);

}  // namespace tavorin::ledger::glstore
