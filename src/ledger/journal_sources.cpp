#include "ledger/journal_sources.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "error/app_error.h"
#include "ledger/balances_store.h"
#include "ledger/fx_vat.h"
#include "ledger/gl_generation_store.h"
#include "ledger/posting.h"

namespace tavorin::ledger {

namespace {

struct Registry {
  std::mutex mu;
  std::vector<JournalSource> sources;
};

// Filled by the registrars while the program's static objects are built.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::string generation_locked_text(std::string_view month) {
  return "Perioada " + std::string(month) +
         " este blocată (declarație depusă) — regenerarea ar modifica cifrele declarate. Deblocați perioada sau "
         "depuneți o declarație rectificativă.";
}

JournalSourceRegistrar::JournalSourceRegistrar(JournalSource s) {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  for (const auto& e : r.sources)
    if (e.name == s.name) throw std::logic_error("journal source registered twice: " + s.name);
  auto before = [](const JournalSource& a, const JournalSource& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  };
  r.sources.insert(std::upper_bound(r.sources.begin(), r.sources.end(), s, before), std::move(s));
}

std::vector<JournalSource> journal_sources() {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  return r.sources;
}

JournalRun::JournalRun(db::Connection& tx, db::Connection& read, std::string company, std::string from,
                       std::string to, std::set<std::string> locked_months)
    : tx_(tx),
      read_(read),
      company_(std::move(company)),
      from_(std::move(from)),
      to_(std::move(to)),
      locked_(std::move(locked_months)) {
  batch_ = std::make_unique<balances::Batch>(tx_);
  stored_ = glstore::stored_journals(tx_, company_, from_, to_);
}

JournalRun::~JournalRun() = default;

void JournalRun::refuse_locked(const std::optional<std::string>& date) const {
  if (!date || date->size() < 7) return;
  const std::string month = date->substr(0, 7);
  if (locked_.count(month)) throw AppError::validation(generation_locked_text(month));
}

std::optional<std::string> JournalRun::drop(std::string_view source_type, const std::string& source_id) {
  std::optional<std::string> pk;
  auto it = stored_.find({std::string(source_type), source_id});
  if (it != stored_.end()) {
    pk = it->second.id;
    stored_.erase(it);
  } else {
    pk = glstore::journal_pk(tx_, company_, source_type, source_id);
  }
  if (pk) batch_->remove(*pk);
  return glstore::delete_journal(tx_, company_, source_type, source_id);
}

bool JournalRun::write(BuiltJournal b) {
  const auto& j = b.journal;
  ensure_journal_balanced(b.entries, j.source_id);
  // A journal built exactly as it is stored stays: the same books without
  // deleting and writing it again (counted as replaced all the same).
  if (auto it = stored_.find({j.source_type, j.source_id});
      it != stored_.end() && it->second.text == glstore::journal_text(b)) {
    add_program_accounts(tx_, it->second.id, b.entries);
    stored_.erase(it);
    keep(j.source_type, j.source_id);
    return true;
  }
  // The journal being replaced may stand in a month outside the range (the
  // document's date moved): that month must be open as well.
  bool replaced = false;
  if (auto old = drop(j.source_type, j.source_id)) {
    refuse_locked(old);
    replaced = true;
  }
  insert_gl_journal(tx_, j);
  for (const auto& e : b.entries) insert_gl_entry(tx_, j.id, e);
  batch_->add(j, b.entries);
  keep(j.source_type, j.source_id);
  return replaced;
}

void JournalRun::post(BuiltJournal b) {
  const auto lines = b.entries.size();
  if (write(std::move(b))) ++sum_.journals_replaced;
  ++sum_.journals_inserted;
  sum_.entries_inserted += lines;
}

void JournalRun::keep(std::string_view source_type, const std::string& source_id) {
  auto it = kept_.find(source_type);
  if (it == kept_.end()) it = kept_.emplace(std::string(source_type), std::set<std::string>{}).first;
  it->second.insert(source_id);
}

void JournalRun::no_rate(const std::string& ref) {
  if (no_rate_seen_.insert(ref).second) sum_.skipped_no_rate_refs.push_back(ref);
}

void JournalRun::remove_stale(std::string_view source_type) {
  static const std::set<std::string> none;
  const auto it = kept_.find(source_type);
  const auto& keep_set = it == kept_.end() ? none : it->second;
  for (const auto& id : glstore::journals_in_range(tx_, company_, source_type, from_, to_)) {
    if (keep_set.count(id)) continue;
    if (drop(source_type, id)) ++sum_.journals_removed;
  }
}

void JournalRun::finish() { batch_->finish(); }

std::optional<std::optional<Decimal>> booking_rate(std::string_view currency, std::optional<double> stored) {
  if (is_ron_currency(currency)) return std::optional<Decimal>{};
  auto r = usable_rate(stored);
  if (lacks_usable_rate(currency, r)) return std::nullopt;
  return r;
}

Decimal stored_amount(const std::optional<std::string>& text) { return text ? parse_gl_amount(*text) : Decimal{}; }

}  // namespace tavorin::ledger
