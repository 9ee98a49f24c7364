#pragma once
// What the steps of an import batch's commit share: the report of what it
// made, the invoices' figures as the file states them, the resolution of the
// staged rows against the books, and the plan of a part's invoices. The stage
// and the preview read the same resolution and figures (stage.cpp); the
// partners, products, accounts and their opening stock are made by
// commit_rows.cpp, the invoices by commit_invoices.cpp, and commit.cpp writes
// a batch part after part with them.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "contacts/partner_batch.h"
#include "contacts/partner_writes.h"
#include "error/app_error.h"
#include "import/helpers.h"
#include "import/import_store.h"
#include "invoices/issued.h"
#include "support/decimal.h"
#include "support/text.h"

namespace tavorin::imports::detail {

using db::StagingTable;

inline std::string trimmed(const std::optional<std::string>& s) { return s ? text::trim(*s) : std::string(); }

struct CommitCounts {
  std::uint32_t created = 0, matched = 0, skipped = 0, errors = 0;
  Json json() const {
    Json o = Json::object();
    o["created"] = created;
    o["matched"] = matched;
    o["skipped"] = skipped;
    o["errors"] = errors;
    return o;
  }
};

struct Report {
  std::string batch_id;
  CommitCounts contacts, products, accounts, invoices;
  std::vector<std::string> errors, warnings;
  // The products' opening stock: the names whose quantity does not read, those
  // entered, and those that could not be entered with why (a part each).
  std::vector<std::string> stock_unreadable, stock_opened;
  std::vector<std::pair<std::string, std::vector<std::string>>> stock_failed;
};

struct VatOfProduct {
  std::optional<std::string> vat_rate, vat_category;
};

// What an issued invoice takes when its source leaves it out.
inline constexpr const char* kNoIssueDate = "2000-01-01";
inline constexpr const char* kImportSeries = "IMP";

// The batch's articles by code: a line without a rate of its own takes its article's.
using VatByCode = std::unordered_map<std::string, VatOfProduct>;
VatByCode vat_by_code(db::Connection& c, std::string_view batch_id);
std::optional<std::string> rate_text(const db::CommitLine& l, const VatByCode& vat,
                                     std::optional<std::string>& category_fallback);
Decimal import_amount(const std::optional<std::string>& s, std::string_view label, const Decimal& fallback,
                      std::vector<std::string>& messages);

// The staged lines of an issued invoice as the commit creates them, their
// figures exact. `messages` gets what the report mentions without refusing;
// `refusals` (when given) every figure that does not read: such an invoice is
// not imported, since a price taken for 0 or a quantity for 1 is no longer
// the source's.
struct IssuedLines {
  std::vector<invoicing::DecimalLineInput> lines;
  std::vector<db::CommitLine> staged;  // the staged line of each, in the same order
};
IssuedLines issued_lines_of(std::vector<db::CommitLine> staged, const VatByCode& vat, std::vector<std::string>& messages,
                            std::vector<std::string>* refusals = nullptr);
IssuedLines issued_lines(db::Connection& c, std::string_view staged_id, const VatByCode& vat,
                         std::vector<std::string>& messages, std::vector<std::string>* refusals = nullptr);
// The lines whose figures in the source are not those the invoice gets.
std::vector<std::string> differing_lines(const IssuedLines& in, const invoicing::DocumentTotals& totals);
// The source's amounts of each line, for an invoice kept as the file states it.
std::vector<invoicing::GivenNumberInvoiceInput::SourceAmounts> source_amounts(
    const IssuedLines& in, const invoicing::DocumentTotals& totals, const db::CommitInvoice& inv,
    std::vector<std::string>& problems);
// How the report names an invoice of the file, and a line of the report about it.
std::string invoice_of_file(const db::CommitInvoice& inv);
std::string invoice_report_line(const db::CommitInvoice& inv, const std::string& text);
unsigned date_forms_of(std::string_view source);
// Every staged date that is no real day, each naming its invoice and the reason.
std::vector<std::string> date_problems(const std::vector<db::CommitInvoice>& invoices, unsigned forms);
bool staged_total_agrees(const std::optional<std::string>& staged, const std::string& live);
bool lines_total_agrees(const std::vector<invoicing::DecimalLineInput>& lines, std::string_view issue_date,
                        const std::string& live);
inline constexpr const char* kKeepHint =
    " Pentru a păstra sumele din fișier, alegeți „Păstrează sumele din fișier” în previzualizarea importului.";
std::string mismatch_text(std::string_view full_number);

// The resolution of a batch's staged rows against the company's books, as
// update_staged_resolution would write it, row by row in the order resolved.
struct StagedResolution {
  StagingTable table;
  std::string id, key;
  std::optional<std::string> matched;
  std::string resolution;
  std::optional<std::string> error;
};
struct Resolution {
  std::string company_id;
  std::vector<StagedResolution> rows;
  std::unordered_map<std::string, std::size_t> invoices;  // staged invoice id -> its row
  // A new invoice's partner found by its code: live, or a new staged partner
  // (neither: none found).
  std::unordered_map<std::string, std::pair<std::optional<std::string>, std::optional<std::string>>> invoice_partners;
  // What was read of the books, for resolution_witness.
  std::set<std::string> cuis, account_codes;
  std::set<std::string> product_keys[3];
  std::vector<db::ResolveInvoice> received;
};

// The resolution of the batch's rows of `part` (the stage: all of them); `vat`
// the batch's articles by code when the caller has them.
Resolution plan_resolution(db::Connection& c, std::string_view batch_id, invoicing::GivenNumberBatch& numbers,
                           const db::CommitPart& part = db::kWholeBatch, const VatByCode* vat_known = nullptr);
void write_resolution(db::Connection& c, const Resolution& res, bool invoices);
// What the resolution read of the books that another writer could change.
std::string resolution_witness(db::Connection& c, std::string_view company_id, const Resolution& res);

// The lines of the batch's staged invoices by staging id: staged once and
// never changed by a later step, they are read before the write transaction.
using StagedLines = std::unordered_map<std::string, std::vector<db::CommitLine>>;

// What the commit does with one staged invoice, decided before the write lock
// on a read of the books, and what it writes for it under the lock.
struct Failure {
  std::string text;
  bool listed = true;
  std::string list_text;  // the report's words when not the text
};

struct PlannedInvoice {
  enum class Step { Matched, Skipped, Refused, Issued, Received };
  Step step = Step::Skipped;
  bool counted = false;               // a NEW row: the commit handles it
  db::CommitInvoice inv;              // with the plan's resolution
  std::vector<std::string> messages;  // the report's notes on its lines, first
  std::optional<Failure> failure;     // refused (an issued one after its partner is found)
  std::optional<std::string> live_id; // issued: the company's invoice it is
  std::optional<std::string> draft_id;  // issued: the draft prepared for it
  std::string contact_key;              // issued: how its partner is found
  std::optional<std::string> kept;  // the report's words for source figures kept
  bool partner_expected = true;     // issued: the plan found its partner
};

// What the plan takes for given of the partners the commit makes: `staged`
// (none before the write) the staged partners' ids once they are made, and the
// names a partner could not be made under, with why.
struct PartnerFacts {
  std::optional<std::unordered_map<std::string, std::optional<std::string>>> staged;
  std::map<std::string, std::string> refused_names;
};

// An issued invoice the plan counted on whose partner could not be made: the
// invoices are planned again knowing it.
struct PartnerRefused {
  std::string name, text;
};

// The partner an issued invoice's name makes, and the name it goes by.
db::NewPartner named_partner(const std::string& company_id, const std::string& name);
std::string partner_name_of(const db::CommitInvoice& inv);

// The partners the plan's issued invoices make by name, checked and kept on
// the connection before the write lock (a batch of the partners' own), and
// written under it at once, before the invoices: only those an invoice that
// is created names, as the one-by-one making kept only those.
class NamedPartners {
 public:
  static constexpr const char* kTable = "import_named_contacts";

  NamedPartners(db::Connection& c, const std::string& company_id) : company_(company_id), batch_(c, company_id, kTable) {
    for (const auto& k : db::list_uncoded_partner_keys(c, company_id))
      if (!k.cui || text::trim(*k.cui).empty()) live_.insert(k.legal_name);
  }

  // Each name the plan's issued invoices make a partner of, once; answers
  // whether one was refused (its words in `refused`).
  bool add(db::Connection& c, const std::vector<std::string>& names, std::map<std::string, std::string>& refused) {
    bool any = false;
    for (const auto& name : names) {
      if (live_.contains(name) || ids_.contains(name) || refused.contains(name)) continue;
      const auto added = batch_.add(c, named_partner(company_, name));
      if (added.id) {
        ids_.emplace(name, *added.id);
      } else {
        refused.emplace(name, added.refusal);
        any = true;
      }
    }
    return any;
  }

  std::optional<std::string> id_of(const std::string& name) const {
    const auto it = ids_.find(name);
    return it == ids_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }

  // On the write transaction: the partners of `used` (names) are written, the
  // others dropped. Answers a name the write refused, with why.
  std::optional<PartnerRefused> write(db::Connection& c, const std::set<std::string>& used) {
    std::unordered_map<std::string, std::string> names;
    for (const auto& [name, id] : ids_) {
      if (used.contains(name)) names.emplace(id, name);
      else batch_.drop(c, id);
    }
    if (names.empty()) return std::nullopt;
    for (const auto& [id, text] : batch_.write(c))
      if (auto it = names.find(id); it != names.end()) return PartnerRefused{it->second, text};
    return std::nullopt;
  }

  static void discard(db::Connection& c) { db::PartnerBatch::discard(c, kTable); }

 private:
  std::string company_;
  db::PartnerBatch batch_;
  std::unordered_set<std::string> live_;
  std::unordered_map<std::string, std::string> ids_;  // name -> the id it is written under
};

// The names the plan's issued invoices would make partners of: those with no

// The names the plan's issued invoices would make partners of: those with no
// partner of their own (matched, or staged).
std::vector<std::string> names_to_make(const std::vector<PlannedInvoice>& invoices);

struct CommitPlan {
  explicit CommitPlan(db::Connection& c, const std::string& company_id) : numbers(c, company_id) {}
  Resolution res;
  invoicing::GivenNumberBatch numbers;
  std::vector<PlannedInvoice> invoices;
  std::unordered_map<std::string, bool> staged_assumed;  // staged partner -> taken to have an id
  // Each staged invoice's resolution as stored (before the commit, then as
  // the commit writes it): the commit writes only those it changes, and
  // counts the batch's invoices by them.
  struct Stored {
    std::optional<std::string> key, matched, resolution, error, partner_matched, partner_staging;
  };
  mutable std::unordered_map<std::string, Stored> stored;

  // The batch's staged invoices by resolution, as count_staged_resolutions
  // would count them once the commit's outcomes are written.
  db::ResolutionCountsRow invoice_counts() const {
    db::ResolutionCountsRow n;
    for (const auto& [id, s] : stored) {
      const std::string& r = s.resolution ? *s.resolution : std::string();
      if (r == "NEW") ++n.new_;
      else if (r == "MATCH") ++n.matched;
      else if (r == "DUP_IN_BATCH") ++n.dup;
      else if (r == "REVIEW") ++n.review;
      else if (r == "ERROR") ++n.error;
    }
    return n;
  }

  // What the plan read of the books that another writer could change.
  std::string witness(db::Connection& c, std::string_view company_id) const {
    return resolution_witness(c, company_id, res) + numbers.witness(c);
  }
  // The staged row as the commit leaves it: what became of it (a live
  // invoice, linked to it with the batch's links written at once; or an
  // error), and its resolution, written only where it is not the stored one
  // (most rows: the stage resolved them as the commit does); `keep` puts it
  // in the batch's outcomes written at once, else it is written now.
  void staged_outcome(db::Connection& c, const std::string& id, const std::optional<std::string>& live_id,
                      const std::optional<std::string>& error, bool keep) const {
    if (live_id && !error) db::keep_staged_link(c, id, *live_id);
    const auto it = res.invoices.find(id);
    if (it == res.invoices.end()) {
      if (error) {
        db::mark_staged_error(c, StagingTable::Invoice, id, *error);
        stored[id].resolution = "ERROR";
        stored[id].error = error;
      }
      return;
    }
    const StagedResolution& r = res.rows[it->second];
    std::optional<db::StagedPartners> partners;
    if (auto p = res.invoice_partners.find(id); p != res.invoice_partners.end())
      partners = db::StagedPartners{p->second.first, p->second.second};
    const std::string resolution = error ? std::string("ERROR") : r.resolution;
    const std::optional<std::string>& reason = error ? error : r.error;
    if (!error)
      if (const auto was = stored.find(id); was != stored.end()) {
        const Stored& w = was->second;
        if (w.key == r.key && w.matched == r.matched && w.resolution == resolution && w.error == reason &&
            (!partners || (w.partner_matched == partners->matched && w.partner_staging == partners->staging)))
          return;
      }
    (keep ? db::keep_staged_outcome : db::write_staged_invoice)(c, id, r.key, r.matched, resolution, reason,
                                                                partners);
    Stored& now = stored[id];
    now.key = r.key;
    now.matched = r.matched;
    now.resolution = resolution;
    now.error = reason;
    if (partners) {
      now.partner_matched = partners->matched;
      now.partner_staging = partners->staging;
    }
  }

  bool assumptions_hold(const std::unordered_map<std::string, std::optional<std::string>>& staged) const {
    for (const auto& [id, has] : staged_assumed) {
      const auto it = staged.find(id);
      if ((it != staged.end() && it->second.has_value()) != has) return false;
    }
    return true;
  }
};

// Decides every staged invoice as the commit would write them one after the
// other, reading the books and never writing: the issued invoices' drafts are
// prepared by the invoices' batch (numbers, totals, period locks and series

// The plan of a part's rows: their resolution, then every staged invoice of
// the part decided as the commit would write them one after the other.
CommitPlan make_plan(db::Connection& c, const std::string& batch_id, const std::string& company_id,
                     bool keep_source_figures, const StagedLines& lines, const PartnerFacts& facts,
                     const db::CommitPart& part, const VatByCode& vat);

// Writes what the plan decided of the part's invoices, on the write
// transaction (PartnerRefused when a partner the plan counted on cannot be made).
void write_invoices(db::Connection& c, const std::string& batch_id, const std::string& company_id, Report& report,
                    CommitPlan& plan, const std::unordered_map<std::string, std::optional<std::string>>& staged,
                    const StagedLines& lines, NamedPartners* named, const VatByCode& vat);

// The part's new accounts, partners and products and what becomes of every
// staged row of theirs, planned before the write lock and written under it
// with the products' opening stock (commit_rows.cpp).
class BatchRows {
 public:
  BatchRows(db::Connection& c, const std::string& batch_id, const std::string& company_id, const Resolution& res,
            const db::CommitPart& part);
  ~BatchRows();
  BatchRows(const BatchRows&) = delete;
  BatchRows& operator=(const BatchRows&) = delete;
  // On the write transaction: the rows, the staged rows' outcomes, the
  // products' opening stock; the report gets the counts, errors and warnings.
  void write(db::Connection& c, const std::string& batch_id, const std::string& company_id, Report& r);
  // Each staged partner's live partner as the write leaves it; taken once, after the write.
  std::unordered_map<std::string, std::optional<std::string>> take_staged_contacts();
  static void discard(db::Connection& c);

 private:
  class Rows;
  std::unique_ptr<Rows> rows_;
};

}  // namespace tavorin::imports::detail
