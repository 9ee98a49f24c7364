#include "ledger/journal_sources.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "error/app_error.h"
#include "ledger/balances_store.h"
#include "ledger/fx_vat.h"
#include "ledger/gl_generation_store.h"
#include "ledger/posting.h"
#include "support/dates.h"

namespace tavorin::ledger {

namespace {

// The page cache of the run's write, in KiB: what a month's journals dirty.
constexpr std::int64_t kWriteCacheKiB = 64 * 1024;

// From this many journals inserted and removed, a run's write sets the
// connection's triggers and foreign keys aside (JournalRun::large_write).
// Measured on a month of issued and received invoices and payments posted for
// the first time: 98 journals 43-51 ms with them aside against 60-62 ms with
// the triggers keeping the sums line by line, 1,000 journals 157-183 against
// 220-259 ms, 23,000 journals 2.0-3.1 s against 3.0-4.2 s; the same month
// written again (every journal replaced) took as long either way up to 2,300
// journals. Each aside costs the connection's next users its kept statements
// prepared again: some 4 ms a run on a test's connection of 175 of them.
std::atomic<std::size_t> large_write_from_{100};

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

std::string generation_locked_text(db::Connection& conn, std::string_view company_id, std::string_view month) {
  return locked_period_lead(conn, company_id, month) +
         " — regenerarea ar modifica cifrele declarate. Deblocați perioada sau "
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

std::size_t set_large_write_from(std::size_t journals) { return large_write_from_.exchange(journals); }

std::vector<JournalSource> journal_sources() {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  return r.sources;
}

JournalRun::JournalRun(db::Connection& read, std::string company, std::string from, std::string to,
                       std::set<std::string> locked_months, std::vector<std::string> source_types)
    : read_(read),
      company_(std::move(company)),
      from_(std::move(from)),
      to_(std::move(to)),
      locked_(std::move(locked_months)),
      source_types_(std::move(source_types)) {
  std::sort(source_types_.begin(), source_types_.end());
  source_types_.erase(std::unique(source_types_.begin(), source_types_.end()), source_types_.end());
  stored_ = glstore::stored_journals(read_, company_, from_, to_, source_types_);
}

JournalRun::~JournalRun() = default;

void JournalRun::refuse_locked(const std::optional<std::string>& date, const std::set<std::string>& locked) const {
  if (!date || date->size() < 7) return;
  const std::string month = date->substr(0, 7);
  if (locked.count(month)) throw AppError::validation(generation_locked_text(read_, company_, month));
}

std::optional<std::string> JournalRun::drop(std::string_view source_type, const std::string& source_id) {
  sealed_ = false;
  staged_ = false;
  // A journal this run planned already (a source posting one document
  // twice) is no longer written.
  if (auto p = planned_.find({std::string(source_type), source_id}); p != planned_.end()) {
    Step& earlier = plan_[p->second];
    earlier.kind = Step::Kind::Nothing;
    planned_.erase(p);
    return earlier.built.journal.transaction_date;
  }
  Step step{Step::Kind::Remove, std::string(source_type), source_id, {}, std::nullopt, {}};
  auto it = stored_.find({std::string(source_type), source_id});
  if (it != stored_.end()) {
    step.pk = it->second.id;
    step.date = it->second.date;
    stored_.erase(it);
  } else if (auto found = glstore::journal_of(read_, company_, source_type, source_id)) {
    step.pk = found->first;
    step.date = found->second;
  }
  if (!step.date) return std::nullopt;
  const std::string month = step.date->substr(0, 7);
  if (month < from_.substr(0, 7) || month > to_.substr(0, 7)) months_outside_.insert(month);
  auto date = step.date;
  plan_.push_back(std::move(step));
  return date;
}

bool JournalRun::write(BuiltJournal b) {
  sealed_ = false;
  staged_ = false;
  const auto& j = b.journal;
  if (!dates::parse_date(j.transaction_date))
    throw AppError::validation(invalid_date_text("Data documentului", j.transaction_date));
  ensure_journal_balanced(b.entries, j.source_id);
  // A journal of a type no source covers was not read with the range: its
  // own stored text, read now, to be compared the same way.
  if (!std::binary_search(source_types_.begin(), source_types_.end(), j.source_type) &&
      looked_up_.emplace(j.source_type, j.source_id).second)
    if (auto one = glstore::stored_journal(read_, company_, j.source_type, j.source_id);
        one && one->date >= from_ && one->date <= to_)
      stored_.emplace(std::make_pair(j.source_type, j.source_id), std::move(*one));
  // A journal built exactly as it is stored stays: the same books without
  // deleting and writing it again (counted as replaced all the same).
  if (auto it = stored_.find({j.source_type, j.source_id});
      it != stored_.end() && it->second.text == glstore::journal_text(b)) {
    const std::string pk = it->second.id;
    stored_.erase(it);
    keep(j.source_type, j.source_id);
    plan_.push_back({Step::Kind::KeepAccounts, j.source_type, j.source_id, pk, std::nullopt, std::move(b)});
    return true;
  }
  // The journal being replaced may stand in a month outside the range (the
  // document's date moved): that month must be open as well.
  bool replaced = false;
  if (auto old = drop(j.source_type, j.source_id)) {
    refuse_locked(old, locked_);
    replaced = true;
  }
  keep(j.source_type, j.source_id);
  planned_[{j.source_type, j.source_id}] = plan_.size();
  std::string type = j.source_type, id = j.source_id;
  plan_.push_back({Step::Kind::Insert, std::move(type), std::move(id), {}, std::nullopt, std::move(b)});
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
  for (const auto& id : glstore::journals_in_range(read_, company_, source_type, from_, to_)) {
    if (keep_set.count(id)) continue;
    if (leave_stale_) {
      if (auto it = stored_.find({std::string(source_type), id}); it != stored_.end())
        left_.push_back({std::string(source_type), id, it->second.id});
      else if (auto found = glstore::journal_of(read_, company_, source_type, id))
        left_.push_back({std::string(source_type), id, found->first});
      continue;
    }
    if (drop(source_type, id)) ++sum_.journals_removed;
  }
}

void JournalRun::remove_left(const std::vector<Left>& left) {
  for (const auto& l : left) {
    if (auto k = kept_.find(l.source_type); k != kept_.end() && k->second.count(l.source_id)) continue;
    const auto now = glstore::journal_of(read_, company_, l.source_type, l.source_id);
    if (!now || now->first != l.pk) continue;
    if (drop(l.source_type, l.source_id)) ++sum_.journals_removed;
  }
}

void JournalRun::seal() {
  inserted_ = balances::Turnover{};
  insert_months_.clear();
  program_accounts_named_.clear();
  auto note_accounts = [&](const std::string& pk, const std::vector<GlEntry>& entries) {
    for (const auto& e : entries)
      if (is_program_account(e.account_code)) program_accounts_named_.try_emplace(e.account_code, pk, e);
  };
  for (auto& step : plan_) {
    switch (step.kind) {
      case Step::Kind::Insert: {
        step.texts.clear();
        step.texts.reserve(step.built.entries.size());
        for (const auto& e : step.built.entries) step.texts.push_back(gl_entry_texts(e));
        inserted_.add(step.built.journal, step.built.entries, step.texts);
        insert_months_.insert(step.built.journal.transaction_date.substr(0, 7));
        note_accounts(step.built.journal.id, step.built.entries);
        break;
      }
      case Step::Kind::KeepAccounts:
        note_accounts(step.pk, step.built.entries);
        break;
      case Step::Kind::Remove:
      case Step::Kind::Nothing:
        break;
    }
  }
  const auto written = static_cast<std::size_t>(std::count_if(plan_.begin(), plan_.end(), [](const Step& s) {
    return s.kind == Step::Kind::Insert || s.kind == Step::Kind::Remove;
  }));
  large_write_ = written >= large_write_from_.load();
  writes_nothing_ = written == 0 &&
                    std::none_of(program_accounts_named_.begin(), program_accounts_named_.end(), [&](const auto& named) {
                      return glstore::chart_lacks(read_, company_, named.first);
                    });
  sealed_ = true;
}

void JournalRun::stage(glstore::StagedJournals& staged) {
  if (!sealed_) seal();
  for (const auto& step : plan_)
    if (step.kind == Step::Kind::Insert) staged.add(step.built.journal, step.built.entries, step.texts);
  staged.close();
  staged_ = true;
}

void JournalRun::apply(db::Connection& tx) {
  db::require_transaction(tx, "JournalRun::apply");
  if (!sealed_) seal();
  const std::set<std::string> locked = glstore::locked_months(tx, company_);
  // A month locked since the plan was read: nothing of the run is written.
  for (const auto& month : insert_months_)
    if (locked.count(month)) throw AppError::validation(locked_period_text(tx, company_, month, "nota contabilă nu poate fi postată"));
  // The lines go into the middle of every index of ten years of books (an
  // account's, a partner's): with the connection's small cache their pages
  // would be written out and read back again and again within the one write.
  db::CacheSize cache(tx, kWriteCacheKiB);
  // A large write keeps the stored sums itself; a small one leaves them to
  // the triggers, which keep them line by line as for any other journal.
  std::optional<balances::Batch> batch;
  if (large_write_) batch.emplace(tx);
  GlJournalWriter writer(tx);
  for (const auto& step : plan_) {
    switch (step.kind) {
      case Step::Kind::Remove:
        refuse_locked(step.date, locked);
        if (batch && !step.pk.empty()) batch->remove(step.pk);
        if (auto date = glstore::delete_journal(tx, company_, step.source_type, step.source_id); date && batch)
          batch->removed(company_, *date);
        break;
      case Step::Kind::Insert:
        // A source's journal is removed before its new one is planned, so
        // the staged inserts all come after every removal.
        if (!staged_) writer.insert(step.built.journal, step.built.entries, step.texts);
        break;
      case Step::Kind::KeepAccounts:
      case Step::Kind::Nothing:
        break;
    }
  }
  if (staged_) glstore::insert_staged(tx);
  if (batch) batch->add(inserted_);
  for (const auto& [code, named] : program_accounts_named_) add_program_accounts(tx, named.first, {named.second});
  if (batch) batch->finish();
}

std::optional<std::optional<Decimal>> booking_rate(std::string_view currency, std::optional<double> stored) {
  if (is_ron_currency(currency)) return std::optional<Decimal>{};
  auto r = usable_rate(stored);
  if (lacks_usable_rate(currency, r)) return std::nullopt;
  return r;
}

Decimal stored_amount(const std::optional<std::string>& text) { return text ? parse_gl_amount(*text) : Decimal{}; }

}  // namespace tavorin::ledger
