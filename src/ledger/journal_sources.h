#pragma once
// The one way into the books. A domain owns its journals: each document type
// that the ledger generation posts registers, from its own folder, how its
// journals for a range of days are built and which journal source types it
// covers, with one line at namespace scope:
//
//   const ledger::JournalSourceRegistrar kSource({.name = "sales", .order = 10,
//                                                 .covers = {"INVOICE"}, .build = build_sales});
//
// The ledger owns accounts, journals, locks and balances and never reads a
// domain's tables: `generate_gl_journals` asks the registered sources in
// ascending order, all on the run's one snapshot, plans the removal of the
// journals of the covered types dated in the range that no source kept, and
// writes the whole plan in one short transaction.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/balances_store.h"
#include "ledger/gl_generation.h"
#include "ledger/gl_journals.h"
#include "support/decimal.h"

namespace tavorin::ledger {

namespace glstore {
class StagedJournals;
}

// A journal as stored: its id, its date and the text of every column it was
// written with (its lines by number), to be compared with a journal built anew.
struct StoredJournal {
  std::string id, date, text;
};

// What a source sees of one generation run. Reads go through `read()`, a
// snapshot of the books; journals are given only through `post` and `write`,
// which plan them: nothing is written until `apply` writes the whole plan on
// the run's short write transaction.
class JournalRun {
 public:
  // `source_types`: the types the run's sources cover, whose stored journals
  // of the range it reads to compare with what it builds.
  JournalRun(db::Connection& read, std::string company, std::string from, std::string to,
             std::set<std::string> locked_months, std::vector<std::string> source_types);

  const std::string& company() const { return company_; }
  const std::string& from() const { return from_; }
  const std::string& to() const { return to_; }
  db::Connection& read() { return read_; }

  // Replaces the document's journal (balanced, the replaced one's month open),
  // counts it with its lines and keeps it.
  void post(BuiltJournal b);
  // The same without counting anything; answers whether a journal was replaced.
  bool write(BuiltJournal b);
  // The document's journal stays as it is (selected, nothing to post).
  void keep(std::string_view source_type, const std::string& source_id);
  // A foreign document without a usable rate: reported once, never booked.
  void no_rate(const std::string& ref);
  GlGenerationSummary& summary() { return sum_; }

  // The run's end: the journals of `source_type` dated in the range that no
  // source kept are removed, or left (`leave_stale`).
  void remove_stale(std::string_view source_type);
  // A journal no source of this month kept, which a run of a later month of
  // the same range removes or replaces: its document may be dated in that
  // month now, and is never left without a journal between the two months'
  // commits.
  struct Left {
    std::string source_type, source_id, pk;
  };
  // The stale journals are left (`left()`) instead of removed.
  void leave_stale() { leave_stale_ = true; }
  const std::vector<Left>& left() const { return left_; }
  // Removes the journals earlier months of the range left, unless this run
  // kept or posted their document or another journal now stands in their
  // place (a later month's run replaced it).
  void remove_left(const std::vector<Left>& left);
  // The months outside the range whose journals the plan removes.
  const std::set<std::string>& months_outside() const { return months_outside_; }
  // The plan complete (every source asked, the stale journals planned for
  // removal): what its inserts add to the stored sums, the months they are
  // dated in and the program's accounts their lines name are worked out now,
  // before the write, so that `apply` only writes.
  void seal();
  // The sealed plan inserts and removes no journal and adds no account to
  // the chart (as the snapshot shows it): the books would stay as they are.
  bool writes_nothing() const { return writes_nothing_; }
  // The sealed plan inserts and removes so many journals that its write pays
  // for setting the connection's triggers and foreign keys aside: the stored
  // sums are then summed in memory and written once (balances::Batch), the
  // references kept by the run itself. A smaller write leaves both to the
  // database, as every other writer of journals does: each change of those
  // settings expires every statement the connection keeps prepared, and the
  // run and whoever uses the connection next prepare them all again.
  bool large_write() const { return large_write_; }
  // Copies the journals the sealed plan inserts into `staged`, before the
  // write lock is taken; `apply` then writes them from there.
  void stage(glstore::StagedJournals& staged);
  // Writes the sealed plan on `tx` (a write transaction) with the stored
  // monthly sums it changes; before the commit. The months of every journal
  // it removes or inserts are checked open again on `tx`. A staged plan (on
  // `tx`'s own connection) has its removals written first, then every
  // journal it inserts at once.
  void apply(db::Connection& tx);
  ~JournalRun();

 private:
  void refuse_locked(const std::optional<std::string>& date, const std::set<std::string>& locked) const;
  // Plans the removal of the source's journal; the date it had.
  std::optional<std::string> drop(std::string_view source_type, const std::string& source_id);

  struct Step {
    enum class Kind { Remove, Insert, KeepAccounts, Nothing } kind;
    std::string source_type, source_id, pk;
    std::optional<std::string> date;  // of the journal removed
    BuiltJournal built;               // Insert; KeepAccounts uses its lines
    std::vector<GlEntryTexts> texts;  // Insert: its lines' amount texts, made by `seal`
  };

  db::Connection& read_;
  std::string company_, from_, to_;
  std::set<std::string> locked_;
  GlGenerationSummary sum_;
  std::map<std::string, std::set<std::string>, std::less<>> kept_;
  std::set<std::string> no_rate_seen_;
  // The journals of the covered types of the range as stored when the run
  // began, each as the text of every column it was written with: a journal
  // built the same is left as it is instead of being deleted and written
  // again. Journals of other types (manual notes, closings) are never read.
  std::vector<std::string> source_types_;
  std::map<std::pair<std::string, std::string>, StoredJournal> stored_;  // by source type and id
  // The journals of other types read one by one as a source wrote them.
  std::set<std::pair<std::string, std::string>> looked_up_;
  std::vector<Step> plan_;
  // The step of each journal planned for insertion, by source type and id.
  std::map<std::pair<std::string, std::string>, std::size_t> planned_;
  std::set<std::string> months_outside_;
  bool leave_stale_ = false;
  std::vector<Left> left_;
  // Made by `seal`.
  bool sealed_ = false;
  bool staged_ = false;
  bool writes_nothing_ = false;
  bool large_write_ = false;
  balances::Turnover inserted_;
  std::set<std::string> insert_months_;
  // The program's accounts the lines name, each with a journal of the
  // company that names it, to be added to the chart once.
  std::map<std::string, std::pair<std::string, GlEntry>> program_accounts_named_;
};

struct JournalSource {
  std::string name;  // unique; a crash test stops a run after it at "ledger.generate.after_<name>"
  int order = 0;     // the run asks the sources by ascending order (then name)
  // The journal source types whose journals this source writes.
  std::vector<std::string> covers;
  std::function<void(JournalRun&)> build;
};

// Every registered source in its run order.
std::vector<JournalSource> journal_sources();

// The number of journals (inserted and removed) from which a run's write is
// large (JournalRun::large_write); answers the number it had. For tests, to
// write a few documents' journals the way a large month is written.
std::size_t set_large_write_from(std::size_t journals);

struct JournalSourceRegistrar {
  explicit JournalSourceRegistrar(JournalSource s);
};

// ---- shared by the sources ------------------------------------------------------

// The refusal of a run that would change a locked month.
std::string generation_locked_text(db::Connection& conn, std::string_view company_id, std::string_view month);

// The rate a document is booked at: none for lei, the usable rate for a
// foreign document; nothing at all (the outer optional) for a foreign document
// without one, which is never booked.
std::optional<std::optional<Decimal>> booking_rate(std::string_view currency, std::optional<double> stored);

// A stored amount column as the ledger reads it: absent (not text) is 0,
// anything else through parse_gl_amount.
Decimal stored_amount(const std::optional<std::string>& text);

}  // namespace tavorin::ledger
