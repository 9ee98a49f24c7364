// The invoices of a part of a batch's commit: planned before the write lock, written under it.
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


namespace tavorin::imports::detail {

namespace {

std::string lock_text(db::Connection& c, std::string_view company_id, std::string_view period) {
  return ledger::locked_period_text(c, company_id, period, "factura importată nu poate fi înregistrată");
}

std::string kept_text(const db::CommitInvoice& inv, const std::vector<std::string>& lines) {
  std::string out = invoice_of_file(inv) + " a fost importată cu sumele din fișier, care diferă de calculul "
                                           "programului: ";
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "; " : "") + lines[i];
  out[0] = 'F';  // a sentence of its own in the report
  return out + ".";
}

std::string refusal_text(const db::CommitInvoice& inv, std::string_view what, const std::vector<std::string>& lines) {
  std::string out = invoice_of_file(inv) + " nu a fost importată, are " + std::string(what) + ": ";
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "; " : "") + lines[i];
  return out + ".";
}

const char* const kPartnerNameRequired = "fișierul nu dă denumirea partenerului";

}  // namespace

std::string partner_name_of(const db::CommitInvoice& inv) {
  return inv.partner_name ? text::trim(*inv.partner_name) : std::string("(partener necunoscut)");
}

// The partner an issued invoice's name makes when the company has none of it
// and the invoice brings no code.
db::NewPartner named_partner(const std::string& company_id, const std::string& name) {
  db::NewPartner p;
  p.company_id = company_id;
  p.contact_type = "BOTH";
  p.legal_name = name;
  p.vat_payer = false;
  p.is_individual = false;
  p.country = "RO";
  return p;
}

std::vector<std::string> names_to_make(const std::vector<PlannedInvoice>& invoices) {
  std::vector<std::string> out;
  for (const auto& p : invoices) {
    if (p.step != PlannedInvoice::Step::Issued || p.inv.partner_matched_id || p.inv.partner_staging_id) continue;
    const std::string name = partner_name_of(p.inv);
    if (p.inv.partner_name && name.empty()) continue;
    out.push_back(name);
  }
  return out;
}

namespace {

class InvoicePlanner {
 public:
  InvoicePlanner(db::Connection& c, const std::string& batch_id, CommitPlan& plan, bool keep_source_figures,
                 const StagedLines& lines, const PartnerFacts& facts, const db::CommitPart& part, const VatByCode& vat)
      : c_(c), batch_(batch_id), plan_(plan), vat_(vat), keep_(keep_source_figures), lines_(lines), facts_(facts),
        part_(part) {
    for (const auto& r : plan_.res.rows)
      if (r.table == StagingTable::Contact) staged_contacts_.emplace(r.id, &r);
  }

  void run() {
    plan_.invoices.clear();
    plan_.staged_assumed.clear();
    plan_.stored.clear();
    db::begin_staged_outcomes(c_);
    for (auto& inv : db::commit_invoices(c_, batch_, part_)) {
      plan_.stored[inv.id] = CommitPlan::Stored{inv.dedup_key,         inv.matched_id,         inv.resolution,
                                                inv.error,             inv.partner_matched_id, inv.partner_staging_id};
      if (auto it = plan_.res.invoices.find(inv.id); it != plan_.res.invoices.end()) {
        inv.resolution = plan_.res.rows[it->second].resolution;
        inv.error = plan_.res.rows[it->second].error;
      }
      if (auto it = plan_.res.invoice_partners.find(inv.id); it != plan_.res.invoice_partners.end()) {
        inv.partner_matched_id = it->second.first;
        inv.partner_staging_id = it->second.second;
      }
      PlannedInvoice p;
      p.inv = std::move(inv);
      plan(p);
      // What the staged row becomes, kept for the write; a received invoice's
      // is written with it.
      if (p.step != PlannedInvoice::Step::Received)
        plan_.staged_outcome(c_, p.inv.id, p.draft_id ? p.draft_id : p.live_id,
                             p.failure ? std::optional<std::string>(p.failure->text) : std::nullopt, true);
      plan_.invoices.push_back(std::move(p));
    }
  }

 private:
  void plan(PlannedInvoice& p) {
    const auto& inv = p.inv;
    if (inv.resolution == "MATCH") {
      p.step = PlannedInvoice::Step::Matched;
      return;
    }
    // An invoice of the same series and number with another day or total is
    // not this one: it is refused, never created or counted as created.
    if (inv.resolution == "REVIEW" && inv.error && inv.error->starts_with("Există deja factura ")) {
      p.step = PlannedInvoice::Step::Refused;
      p.failure = Failure{*inv.error, true, {}};
      return;
    }
    if (inv.resolution != "NEW") {
      p.step = PlannedInvoice::Step::Skipped;
      return;
    }
    p.counted = true;
    const std::string direction = text::upper(inv.direction);
    if (direction == "ISSUED") {
      issued(p);
    } else if (direction == "RECEIVED") {
      p.step = PlannedInvoice::Step::Received;
    } else {
      p.step = PlannedInvoice::Step::Refused;
      p.failure = Failure{"tip de factură necunoscut: " + inv.direction, false, {}};
    }
  }

  // Why the invoice's partner cannot be had; none when the plan finds one,
  // with `key` naming how.
  std::optional<std::string> partner_missing(const db::CommitInvoice& inv, std::string& key) {
    if (inv.partner_matched_id) {
      key = "id:" + *inv.partner_matched_id;
      return std::nullopt;
    }
    if (inv.partner_staging_id) {
      key = "staged:" + *inv.partner_staging_id;
      if (facts_.staged) {
        if (auto it = facts_.staged->find(*inv.partner_staging_id); it != facts_.staged->end() && it->second)
          return std::nullopt;
      } else {
        // A staged partner has an id after the partners are made when it is
        // matched, or new (made then; the check after the making sees the rest).
        const auto it = staged_contacts_.find(*inv.partner_staging_id);
        const bool has = it != staged_contacts_.end() &&
                         (it->second->matched.has_value() || it->second->resolution == "NEW");
        plan_.staged_assumed.emplace(*inv.partner_staging_id, has);
        if (has) return std::nullopt;
      }
    }
    const std::string name = partner_name_of(inv);
    key = "name:" + name;
    if (inv.partner_name && name.empty()) return std::string(kPartnerNameRequired);
    if (auto it = facts_.refused_names.find(name); it != facts_.refused_names.end()) return it->second;
    return std::nullopt;
  }

  void issued(PlannedInvoice& p) {
    p.step = PlannedInvoice::Step::Issued;
    const auto& inv = p.inv;
    std::vector<std::string> unreadable;
    const IssuedLines mapped = issued_lines_of(lines_of(inv.id), vat_, p.messages, &unreadable);
    const std::vector<invoicing::DecimalLineInput>& lines = mapped.lines;
    if (!unreadable.empty()) {
      p.step = PlannedInvoice::Step::Refused;
      p.failure = Failure{refusal_text(inv, "cifre care nu se pot citi", unreadable), true, {}};
      return;
    }
    if (auto missing = partner_missing(inv, p.contact_key)) {
      p.partner_expected = false;
      p.failure = Failure{"partenerul facturii nu poate fi stabilit: " + *missing, true, {}};
      return;
    }
    const std::string issue_date = inv.issue_date.value_or(kNoIssueDate);
    const std::string series = inv.series.value_or(kImportSeries);
    try {
      if (lines.empty()) {
        p.failure = Failure{"factura nu are linii care să poată fi importate", false, {}};
        return;
      }
      const auto number = inv.number ? invoice_number_digits(*inv.number) : std::nullopt;
      if (!number) {
        p.failure = Failure{"număr factură lipsă sau nenumeric — nu poate fi importată ca factură emisă", true,
                            "număr invalid"};
        return;
      }
      if (auto live = plan_.numbers.by_number(series, *number)) {
        if (text::trim(live->issue_date) == issue_date &&
            (staged_total_agrees(inv.total_amount, live->total_amount) ||
             lines_total_agrees(lines, issue_date, live->total_amount)))
          p.live_id = live->id;
        else
          p.failure = Failure{mismatch_text(live->full_number), true, {}};
        return;
      }
      // The figures are the source's: an invoice whose lines the program
      // would turn into other amounts is refused with every line that
      // differs, or, when the user chose so in the preview, kept with the
      // source's amounts and named in the report.
      invoicing::GivenNumberInvoiceInput in;
      std::optional<std::string> kept;
      const auto totals = invoicing::compute_document_totals(lines, issue_date);
      if (const auto differ = differing_lines(mapped, totals); !differ.empty()) {
        if (!keep_) {
          p.failure = Failure{refusal_text(inv, "sume care nu se regăsesc în linii", differ) + kKeepHint, true, {}};
          return;
        }
        std::vector<std::string> problems;
        in.source_amounts = source_amounts(mapped, totals, inv, problems);
        if (!problems.empty()) {
          p.failure = Failure{refusal_text(inv, "sume din fișier care nu pot fi păstrate", problems), true, {}};
          return;
        }
        kept = kept_text(inv, differ);
      }
      in.company_id = plan_.res.company_id;
      in.series = series;
      in.full_number = inv.full_number;
      in.number_text = inv.number.value_or("");
      in.issue_date = issue_date;
      in.due_date = inv.due_date.value_or(issue_date);
      in.currency = inv.currency.value_or("RON");
      in.exchange_rate = inv.exchange_rate;
      in.payment_means_code = "30";
      in.lines = lines;
      p.draft_id = plan_.numbers.add_draft(in, *number, p.contact_key);
      p.kept = std::move(kept);
    } catch (const AppError& e) {
      if (e.kind() == AppError::Kind::Database) throw;
      p.failure = Failure{invoice_of_file(inv) + ": " + e.display(), true, {}};
    }
  }

  // The staged lines of an invoice, as read before the write transaction.
  std::vector<db::CommitLine> lines_of(const std::string& staged_id) const {
    const auto it = lines_.find(staged_id);
    return it == lines_.end() ? std::vector<db::CommitLine>{} : it->second;
  }

  db::Connection& c_;
  const std::string& batch_;
  CommitPlan& plan_;
  const VatByCode& vat_;
  const bool keep_;
  const StagedLines& lines_;
  const PartnerFacts& facts_;
  const db::CommitPart& part_;
  std::unordered_map<std::string, const StagedResolution*> staged_contacts_;
};


// Writes what the plan decided, on the write transaction: each invoice's rows
// through the invoices' batch, each staged row's outcome in one statement. The
// partners of the issued invoices are found (or made, by name) here, as the
// partners of the batch are made just before.
class InvoiceWrites {
 public:
  InvoiceWrites(db::Connection& c, std::string batch_id, std::string company_id, Report& report, CommitPlan& plan,
                const std::unordered_map<std::string, std::optional<std::string>>& staged, const StagedLines& lines,
                NamedPartners* named, const VatByCode& vat)
      : c_(c), batch_(std::move(batch_id)), company_(std::move(company_id)), r_(report), plan_(plan),
        staged_(staged), lines_(lines), vat_(vat), named_(named) {
    for (const auto& k : db::list_uncoded_partner_keys(c_, company_))
      if (!k.cui || text::trim(*k.cui).empty()) by_name_.emplace(k.legal_name, k.id);
  }

  void run() {
    std::size_t handled = 0;
    for (auto& p : plan_.invoices) {
      switch (p.step) {
        case PlannedInvoice::Step::Matched:
          ++r_.invoices.matched;
          break;
        case PlannedInvoice::Step::Skipped:
          ++r_.invoices.skipped;
          break;
        case PlannedInvoice::Step::Refused:
          notes(p);
          report(p.inv, *p.failure);
          break;
        case PlannedInvoice::Step::Issued:
          issued(p);
          break;
        case PlannedInvoice::Step::Received:
          received(p.inv);
          break;
      }
      // Crash tests stop here, with part of the invoices written.
      if (p.counted && ++handled == 1) test_hooks::pause_point("import.commit.invoices");
    }
    // The partners made by name, the issued invoices at once, then every
    // staged row's outcome, and the few that came out otherwise than planned
    // (a partner that could not be made for a refused invoice names that
    // instead).
    if (named_)
      if (auto refused = named_->write(c_, named_used_)) throw *refused;
    plan_.numbers.write(c_, contacts_, batch_);
    db::write_staged_outcomes(c_);
    for (const auto& [id, text] : otherwise_) plan_.staged_outcome(c_, id, std::nullopt, text, false);
  }

 private:
  void notes(const PlannedInvoice& p) {
    for (const auto& m : p.messages) r_.errors.push_back(invoice_report_line(p.inv, m));
  }

  void report(const db::CommitInvoice& inv, const Failure& f) {
    if (f.listed) r_.errors.push_back(invoice_report_line(inv, f.list_text.empty() ? f.text : f.list_text));
    ++r_.invoices.errors;
  }

  // A received invoice's row is written as it goes.
  void finish(const std::string& id, const std::optional<std::string>& live_id) {
    plan_.staged_outcome(c_, id, live_id, std::nullopt, false);
  }

  void fail(const db::CommitInvoice& inv, const Failure& f) {
    plan_.staged_outcome(c_, inv.id, std::nullopt, f.text, false);
    report(inv, f);
  }

  std::optional<std::string> partner_of(const db::CommitInvoice& inv) const {
    if (inv.partner_matched_id) return inv.partner_matched_id;
    if (inv.partner_staging_id)
      if (auto it = staged_.find(*inv.partner_staging_id); it != staged_.end()) return it->second;
    return std::nullopt;
  }

  // The invoice's partner: its matched or staged one, else the company's
  // partner of its name (made when there is none, and kept only when `keep`).
  // Answers the id, or why there is none.
  std::pair<std::optional<std::string>, std::string> partner(const db::CommitInvoice& inv, bool keep) {
    if (auto id = partner_of(inv)) return {id, {}};
    const std::string name = partner_name_of(inv);
    if (inv.partner_name && name.empty()) return {std::nullopt, std::string(kPartnerNameRequired)};
    if (auto it = by_name_.find(name); it != by_name_.end()) return {it->second, {}};
    // Made before the lock: written with the invoices when one that is
    // created names it.
    if (auto id = named_ ? named_->id_of(name) : std::nullopt) {
      if (keep) named_used_.insert(name);
      return {id, {}};
    }
    try {
      db::Savepoint sp(c_, "import_partner");
      const std::string id = db::add_partner(c_, named_partner(company_, name)).id;
      // Made for an invoice that is refused after all, it goes with it.
      if (!keep) return {id, {}};
      sp.release();
      by_name_.emplace(name, id);
      return {id, {}};
    } catch (const AppError& e) {
      if (e.kind() == AppError::Kind::Database) throw;
      return {std::nullopt, e.display()};
    }
  }

  void issued(PlannedInvoice& p) {
    notes(p);
    const bool succeeds = !p.failure;
    const auto [contact, missing] = partner(p.inv, succeeds);
    if (!contact) {
      if (succeeds) throw PartnerRefused{partner_name_of(p.inv), missing};
      const Failure f{"partenerul facturii nu poate fi stabilit: " + missing, true, {}};
      if (f.text != p.failure->text) otherwise_.emplace_back(p.inv.id, f.text);
      report(p.inv, f);
      return;
    }
    if (!p.partner_expected) throw AppError::other("Importul nu a putut stabili partenerul facturii.");
    if (p.failure) {
      report(p.inv, *p.failure);
    } else if (p.live_id) {
      ++r_.invoices.matched;
    } else {
      contacts_.emplace(p.contact_key, *contact);
      ++r_.invoices.created;
      if (p.kept) r_.warnings.push_back(*p.kept);
    }
  }

  void received(const db::CommitInvoice& inv) {
    std::vector<std::string> messages;
    std::optional<Decimal> net, vat, total;
    bool unreadable = false;
    auto read = [&](const std::optional<std::string>& s, const char* label) -> std::optional<Decimal> {
      const std::string t = trimmed(s);
      if (t.empty()) return std::nullopt;
      auto d = parse_source_decimal(t, label, messages);
      if (!d) unreadable = true;
      return d;
    };
    net = read(inv.subtotal_amount, "valoarea fără TVA");
    vat = read(inv.vat_amount, "TVA");
    total = read(inv.total_amount, "total");
    if (unreadable) {
      fail(inv, Failure{messages.empty() ? std::string("sumă necitibilă") : messages.back(), true, {}});
      return;
    }
    if (!net && !vat && !total) {
      Decimal n, v;
      for (const auto& l : lines_of(inv.id)) {
        const std::string name = trimmed(l.name).empty() ? std::string("(fără nume)") : trimmed(l.name);
        std::vector<std::string> quiet;
        const Decimal q = import_amount(l.quantity, "cantitate", Decimal::from_int(1), quiet);
        const Decimal p = import_amount(l.unit_price, "preț", Decimal{}, quiet);
        std::optional<std::string> cat;
        const auto rate = rate_text(l, vat_, cat);
        if (!rate) messages.push_back(fill("cotă TVA necunoscută — verificați linia \"{}\"", {name}));
        const Decimal r = rate ? import_amount(rate, "cotă TVA", Decimal{}, quiet) : Decimal{};
        try {
          n += q * p;
          v += (q * p * r).div100();
        } catch (const std::exception&) {
          fail(inv, Failure{"sumele facturii depășesc domeniul permis", true, {}});
          return;
        }
      }
      net = n.round_dp(2);
      vat = v.round_dp(2);
    }
    if (!total) total = net.value_or(Decimal{}) + vat.value_or(Decimal{});
    for (const auto& m : messages) r_.errors.push_back(invoice_report_line(inv, m));

    const std::string issue_date = inv.issue_date.value_or(kNoIssueDate);
    if (auto period = dates::month_of(issue_date); period && db::period_lock_exists(c_, company_, *period)) {
      fail(inv, Failure{lock_text(c_, company_, *period), true, {}});
      return;
    }
    std::string issuer_cui;
    if (auto contact = partner_of(inv)) issuer_cui = contacts::partner_cui(c_, *contact).value_or("");
    const std::string download_id = import_download_id(company_, inv.raw_json);
    ubl::ReceivedUblSummary s;
    s.issuer_cui = issuer_cui;
    s.issuer_name = inv.partner_name.value_or("(import)");
    s.series = inv.series;
    s.number = inv.number;
    s.invoice_id = inv.full_number;
    s.total_amount = total->to_fixed(2);
    s.net_amount = net ? std::optional<std::string>(net->to_fixed(2)) : std::nullopt;
    s.vat_amount = vat ? std::optional<std::string>(vat->to_fixed(2)) : std::nullopt;
    s.issue_date = issue_date;
    s.due_date = inv.due_date;
    s.currency = inv.currency.value_or("RON");
    s.exchange_rate = inv.exchange_rate;
    db::ReceivedIntake in;
    in.company_id = company_;
    in.anaf_download_id = download_id;
    in.xml_path = "import:" + download_id.substr(7, 16);
    in.summary = &s;
    in.now = now_unix();
    const auto id = db::insert_received_invoice(c_, in);
    if (!id) {
      fail(inv, Failure{"factura primită a fost importată deja", true, {}});
      return;
    }
    finish(inv.id, *id);
    ++r_.invoices.created;
  }

  std::vector<db::CommitLine> lines_of(const std::string& staged_id) const {
    const auto it = lines_.find(staged_id);
    return it == lines_.end() ? std::vector<db::CommitLine>{} : it->second;
  }

  db::Connection& c_;
  std::string batch_, company_;
  Report& r_;
  CommitPlan& plan_;
  const std::unordered_map<std::string, std::optional<std::string>>& staged_;
  const StagedLines& lines_;
  const VatByCode& vat_;
  NamedPartners* named_;
  std::set<std::string> named_used_;  // the names of named_ a created invoice takes
  std::unordered_map<std::string, std::string> by_name_;
  std::map<std::string, std::string> contacts_;  // the issued invoices' partners by the plan's key
  std::vector<std::pair<std::string, std::string>> otherwise_;
};

// The batch's new accounts, partners and products, and what becomes of every
// staged row of theirs: each made through its domain's batch, checked and

}  // namespace

CommitPlan make_plan(db::Connection& c, const std::string& batch_id, const std::string& company_id,
                     bool keep_source_figures, const StagedLines& lines, const PartnerFacts& facts,
                     const db::CommitPart& part, const VatByCode& vat) {
  CommitPlan plan(c, company_id);
  plan.res = plan_resolution(c, batch_id, plan.numbers, part, &vat);
  InvoicePlanner(c, batch_id, plan, keep_source_figures, lines, facts, part, vat).run();
  return plan;
}



void write_invoices(db::Connection& c, const std::string& batch_id, const std::string& company_id, Report& report,
                    CommitPlan& plan, const std::unordered_map<std::string, std::optional<std::string>>& staged,
                    const StagedLines& lines, NamedPartners* named, const VatByCode& vat) {
  InvoiceWrites(c, batch_id, company_id, report, plan, staged, lines, named, vat).run();
}

}  // namespace tavorin::imports::detail
