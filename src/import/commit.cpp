#include "import/commit.h"
#include "import/commit_steps.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "companies/companies.h"
#include "contacts/partner_reads.h"
#include "contacts/partner_batch.h"
#include "contacts/partner_writes.h"
#include "db/period_locks.h"
#include "import/helpers.h"
#include "import/import_store.h"
#include "import/smartbill_rest.h"
#include "import/winmentor.h"
#include "import/xml_common.h"
#include "invoices/document_reads.h"
#include "invoices/issued.h"
#include "invoices/received_invoices.h"
#include "ledger/account_batch.h"
#include "ledger/accounts.h"
#include "ledger/chart_reads.h"
#include "ledger/posting.h"
#include "products/product_batch.h"
#include "products/products.h"
#include "stock/opening_stock.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/file_hash.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::imports {

using namespace detail;

namespace {

constexpr std::string_view kLogTarget = "rovendra_desktop_lib::import";

}  // namespace

// The page cache of a part's write, in KiB: what a part's invoices with their
// lines, search rows and events dirty, with room to spare.
constexpr std::int64_t kWriteCacheKiB = 256 * 1024;

// A part of this many issued invoices or more is written with the
// connection's foreign keys set aside: for 50,000 invoices some 350,000
// look-ups under the write lock (each invoice's company, partner and batch,
// each line's and event's invoice, each link's staged row), 100 to 180 ms of
// it, of references the commit makes itself. The invoices, lines, events and
// links are written from the same kept drafts, with the drafts' own ids; the
// company and the batch are read on the write transaction; the partners and
// products matched are the plan's witness, which makes the plan again when
// another writer removed one, and the others are made in the same
// transaction. A smaller part keeps the keys, so a fault in those
// references still shows there.
constexpr std::int64_t kKeysAsideFrom = 1000;

namespace {

// How many staged rows (an invoice counts with its lines) one part of a commit
// writes in its own write transaction. A batch of 50,000 invoices or 180,000
// articles written in one transaction held the write lock for two to three
// seconds, and every other client's save waited behind it; a part of this
// size holds it for a small part of a second.
constexpr std::size_t kCommitPartRows = 5000;
std::atomic<std::size_t> part_rows{kCommitPartRows};

// The batches a call of this program is committing now: one batch is
// committed by one call at a time (its parts follow one another).
std::mutex committing_mu;
std::set<std::string> committing;

class Committing {
 public:
  explicit Committing(std::string id) : id_(std::move(id)) {
    std::lock_guard lk(committing_mu);
    if (!committing.insert(id_).second) throw AppError::conflict(kBatchBeingCommitted);
  }
  ~Committing() {
    std::lock_guard lk(committing_mu);
    committing.erase(id_);
  }
  Committing(const Committing&) = delete;
  Committing& operator=(const Committing&) = delete;

 private:
  std::string id_;
};

Json counts_of(const CommitCounts& n) { return n.json(); }
void add_counts(CommitCounts& into, const Json& j) {
  into.created += j.value("created", 0u);
  into.matched += j.value("matched", 0u);
  into.skipped += j.value("skipped", 0u);
  into.errors += j.value("errors", 0u);
}

// A part's share of the commit's answer, kept with the part.
Json part_report(const Report& r) {
  Json o = Json::object();
  o["contacts"] = counts_of(r.contacts);
  o["products"] = counts_of(r.products);
  o["accounts"] = counts_of(r.accounts);
  o["invoices"] = counts_of(r.invoices);
  o["errors"] = r.errors;
  o["warnings"] = r.warnings;
  o["stockUnreadable"] = r.stock_unreadable;
  o["stockOpened"] = r.stock_opened;
  Json failed = Json::array();
  for (const auto& [error, names] : r.stock_failed) failed.push_back({{"error", error}, {"names", names}});
  o["stockFailed"] = std::move(failed);
  return o;
}

void add_part(Report& into, const Json& j) {
  add_counts(into.contacts, j.at("contacts"));
  add_counts(into.products, j.at("products"));
  add_counts(into.accounts, j.at("accounts"));
  add_counts(into.invoices, j.at("invoices"));
  for (const auto& e : j.at("errors")) into.errors.push_back(e.get<std::string>());
  for (const auto& w : j.at("warnings")) into.warnings.push_back(w.get<std::string>());
  for (const auto& n : j.at("stockUnreadable")) into.stock_unreadable.push_back(n.get<std::string>());
  for (const auto& n : j.at("stockOpened")) into.stock_opened.push_back(n.get<std::string>());
  for (const auto& f : j.at("stockFailed")) {
    std::vector<std::string> names;
    for (const auto& n : f.at("names")) names.push_back(n.get<std::string>());
    const std::string error = f.at("error").get<std::string>();
    auto same = std::find_if(into.stock_failed.begin(), into.stock_failed.end(),
                             [&](const auto& x) { return x.first == error; });
    if (same == into.stock_failed.end()) into.stock_failed.emplace_back(error, std::move(names));
    else same->second.insert(same->second.end(), names.begin(), names.end());
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The commit's answer of the whole batch, from its parts' reports in order:
// the opening stock said once for every part, before the invoices' notes.
Json batch_answer(const std::string& batch_id, const std::vector<db::CommittedPart>& parts) {
  Report r;
  for (const auto& p : parts) add_part(r, Json::parse(p.report_json));
  std::vector<std::string> warnings;
  if (!r.stock_unreadable.empty())
    warnings.push_back("Stoc necitibil, neînregistrat pentru: " + joined(r.stock_unreadable) + ".");
  if (!r.stock_opened.empty())
    warnings.push_back("Stocul inițial a fost înregistrat la cost 0,00 pentru: " + joined(r.stock_opened) +
                       ". Înregistrați valoarea stocului inițial în contabilitate.");
  for (const auto& [error, names] : r.stock_failed)
    warnings.push_back("Stocul inițial nu a putut fi înregistrat (" + error + ") pentru: " + joined(names) + ".");
  warnings.insert(warnings.end(), r.warnings.begin(), r.warnings.end());
  Json out = Json::object();
  out["batchId"] = batch_id;
  out["contacts"] = r.contacts.json();
  out["products"] = r.products.json();
  out["accounts"] = r.accounts.json();
  out["invoices"] = r.invoices.json();
  out["errors"] = r.errors;
  out["warnings"] = warnings;
  return out;
}

// What a part keeps on the connection goes when it ends, whichever way.
void discard_kept(db::Connection& c) {
  invoicing::GivenNumberBatch::discard(c);
  db::end_staged_outcomes(c);
  BatchRows::discard(c);
  NamedPartners::discard(c);
}

}  // namespace

std::size_t commit_part_rows() { return part_rows.load(); }
void set_commit_part_rows(std::size_t rows) { part_rows.store(rows ? rows : kCommitPartRows); }

Json commit_import(db::Pool& pool, std::string_view company_id_in, std::string_view batch_id_in,
                   bool keep_source_figures) {
  const std::string batch_id(batch_id_in);
  const std::string company_id(company_id_in);
  auto conn = pool.acquire();
  db::Connection& c = *conn;
  struct Kept {
    db::Connection& c;
    ~Kept() {
      try {
        discard_kept(c);
      } catch (...) {
      }
    }
  } kept{c};
  auto checked_batch = [&] {
    auto batch = db::load_import_batch(c, batch_id);
    if (!batch || batch->company_id != company_id_in) throw AppError::not_found();
    if (batch->status == "COMMITTED") throw AppError::conflict(kBatchCommitted);
    if (!db::has_staged_rows(c, batch_id)) throw AppError::validation(kBatchEmpty);
    return *batch;
  };
  {
    // A batch of another company is not found, whether or not it is being committed.
    db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
    checked_batch();
    snapshot.commit();
  }
  const Committing one_call(batch_id);
  // What the whole batch is checked for before its first part is written,
  // and what every part reads of it: its staged lines and articles, staged
  // once and never changed by a later step.
  StagedLines staged_lines;
  VatByCode vat;
  {
    db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
    const auto batch = checked_batch();
    // A date that is no real day refuses the whole batch, before anything is
    // written: every such date, with its invoice and the reason.
    if (const auto bad = date_problems(db::commit_invoices(c, batch_id), date_forms_of(batch.source)); !bad.empty()) {
      std::string m = "Importul nu a fost făcut: ";
      for (std::size_t i = 0; i < bad.size(); ++i) m += (i ? "; " : "") + bad[i];
      throw AppError::validation(m + ". Corectați fișierul și importați-l din nou.");
    }
    staged_lines = db::commit_batch_invoice_lines(c, batch_id);
    vat = vat_by_code(c, batch_id);
    snapshot.commit();
  }
  // The batch is written in parts, each in a short write transaction of its
  // own that also records the part: a commit stopped in between resumes
  // after the last part recorded, and the other clients' saves go on
  // between the parts. Each part is planned as the whole batch was: read,
  // checked and computed before the write lock, on the books as the parts
  // before it left them; the write transaction then checks that what the
  // plan read is as it was, and writes.
  for (;;) {
    std::vector<db::CommittedPart> done;
    db::CommitPart part;
    PartnerFacts facts;
    std::optional<CommitPlan> plan;
    std::optional<BatchRows> rows;
    std::optional<NamedPartners> named;
    std::string witness;
    {
      db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
      checked_batch();
      done = db::load_committed_parts(c, batch_id);
      part = db::next_commit_part(c, batch_id, done.empty() ? nullptr : &done.back(), commit_part_rows());
      if (part.empty()) {
        snapshot.commit();
        break;
      }
      plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
      // The partners its invoices make by name, checked now: a name that cannot
      // be one refuses its invoices, which are planned again knowing it. (A part
      // whose invoices all bring a partner of their own reads nothing more.)
      if (!names_to_make(plan->invoices).empty()) {
        named.emplace(c, company_id);
        for (int attempt = 0; named->add(c, names_to_make(plan->invoices), facts.refused_names); ++attempt) {
          if (attempt >= 100) throw AppError::other("Importul nu a putut stabili partenerii facturilor.");
          plan.reset();
          plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
        }
      }
      witness = plan->witness(c, company_id);
      rows.emplace(c, batch_id, company_id, plan->res, part);
      snapshot.commit();
    }
    test_hooks::pause_point("import.commit.prepared");

    std::optional<db::CacheSize> cache;
    cache.emplace(c, kWriteCacheKiB);
    std::optional<db::ForeignKeysAside> keys_aside;
    if (plan->numbers.prepared() >= kKeysAsideFrom) keys_aside.emplace(c);
    db::Transaction tx(c);
    // Again on the write transaction: another commit of the batch may have come
    // first, and another writer may have changed what the plan read (a number
    // of the series taken, a month locked, a partner removed): then the plan is
    // made again, under the lock.
    checked_batch();
    if (plan->witness(c, company_id) != witness) {
      plan.reset();
      plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
      rows.emplace(c, batch_id, company_id, plan->res, part);
    }

    Report r;
    r.batch_id = batch_id;
    rows->write(c, batch_id, company_id, r);

    // The invoices' partners made just now: a plan that took another outcome
    // for them is made again, knowing them.
    facts.staged = rows->take_staged_contacts();
    if (!plan->assumptions_hold(*facts.staged)) {
      plan.reset();
      plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
    }
    for (int attempt = 0;; ++attempt) {
      const Report before = r;
      try {
        db::Savepoint sp(c, "import_invoices");
        write_invoices(c, batch_id, company_id, r, *plan, *facts.staged, staged_lines, named ? &*named : nullptr, vat);
        sp.release();
        break;
      } catch (const PartnerRefused& p) {
        r = before;
        if (attempt >= 100 || !facts.refused_names.emplace(p.name, p.text).second)
          throw AppError::other("Importul nu a putut stabili partenerii facturilor.");
        plan.reset();
        plan.emplace(make_plan(c, batch_id, company_id, keep_source_figures, staged_lines, facts, part, vat));
      }
    }

    // The part's mark, with what it made: the next part begins after it.
    const db::CommittedPart* last = done.empty() ? nullptr : &done.back();
    db::CommittedPart mark;
    mark.part = last ? last->part + 1 : 1;
    mark.account_through = part.accounts.through ? part.accounts.through : part.accounts.after;
    mark.contact_through = part.contacts.through ? part.contacts.through : part.contacts.after;
    mark.product_through = part.products.through ? part.products.through : part.products.after;
    mark.invoice_through = part.invoices.through ? part.invoices.through : part.invoices.after;
    mark.report_json = compact(part_report(r));
    if (!db::insert_committed_part(c, batch_id, mark, now_unix())) throw AppError::conflict(kBatchBeingCommitted);
    test_hooks::pause_point("import.commit.before_commit");
    tx.commit();
    keys_aside.reset();
    cache.reset();
    // The issued invoices' search rows, derived from them, in a short
    // transaction of their own: until it commits, or after a stop before it
    // until the books open again, a search looks in every invoice instead.
    test_hooks::pause_point("import.commit.before_search_rows");
    try {
      plan->numbers.write_search_rows(c, batch_id);
    } catch (const std::exception& e) {
      log::warn(kLogTarget, "The imported invoices' search rows are left for the next opening of the books",
                {{"batch", batch_id}, {"err", e.what()}});
    }
    plan.reset();
    rows.reset();
    named.reset();
    discard_kept(c);
    test_hooks::pause_point("import.commit.between_parts");
  }

  // Every part written: the batch is committed, with its counts as its staged
  // rows now stand, and the answer is that of all its parts (those of an
  // earlier call stopped part-way included).
  Json answer;
  {
    db::Transaction tx(c);
    checked_batch();
    const auto parts = db::load_committed_parts(c, batch_id);
    const Json counts = count_batch(c, batch_id);
    if (!db::mark_import_batch_committed(c, batch_id, now_unix(), compact(counts)))
      throw AppError::conflict(kBatchCommitted);
    answer = batch_answer(batch_id, parts);
    tx.commit();
  }
  // The partners' and products' search rows likewise, in short transactions after it: until
  // then the company's searches walk the name index, which finds the same.
  try {
    db::PartnerBatch::write_search_rows(c, company_id);
    db::ProductBatch::write_search_rows(c, company_id);
  } catch (const std::exception& e) {
    log::warn(kLogTarget, "The imported partners' and products' search rows are left for the next import",
              {{"batch", batch_id}, {"err", e.what()}});
  }
  return answer;
}

}  // namespace tavorin::imports