#include "ledger/gl_generation.h"

#include <map>
#include <optional>
#include <set>

#include "support/log.h"
#include "error/app_error.h"
#include "ledger/fiscal_receipt_posting.h"
#include "ledger/cash_vat.h"
#include "ledger/gl_generation_store.h"
#include "ledger/gl_journals.h"
#include "ledger/posting.h"
#include "support/test_hooks.h"

namespace tavorin::ledger {

const char* const kGenerationBusyText =
    "O altă generare a notelor contabile este în curs — reîncercați peste câteva secunde.";

namespace {

constexpr const char* kLogTarget = "rovendra_desktop_lib::db::gl";

std::string locked_text(std::string_view month) {
  return "Perioada " + std::string(month) +
         " este blocată (declarație depusă) — regenerarea ar modifica cifrele declarate. Deblocați perioada sau "
         "depuneți o declarație rectificativă.";
}

// The rate a document is booked at: none for lei, the usable rate for a
// foreign document; nothing at all (the outer optional) for a foreign document
// without one, which is never booked.
std::optional<std::optional<Decimal>> booking_rate(std::string_view currency, std::optional<double> stored) {
  if (is_ron_currency(currency)) return std::optional<Decimal>{};
  auto r = usable_rate(stored);
  if (lacks_usable_rate(currency, r)) return std::nullopt;
  return r;
}

constexpr const char* kSourceTypes[] = {"INVOICE",         "ADVANCE_STORNO",  "RECEIVED_INVOICE",
                                        "ADVANCE_RECV_STORNO", "PAYMENT", "RECEIVED_PAYMENT"};

struct Run {
  db::Pool& pool;
  db::Connection& tx;
  db::Connection& read;
  std::string company, from, to;
  CashVatSettings cash;
  std::set<std::string> partners;
  std::set<std::string> locked;
  GlGenerationSummary sum;
  // The documents of each source type whose journal stays: posted now, or
  // selected and left as they were.
  std::map<std::string, std::set<std::string>, std::less<>> kept;
  std::set<std::string> no_rate_seen;

  void keep(std::string_view type, const std::string& id) { kept[std::string(type)].insert(id); }

  void no_rate(const std::string& ref) {
    if (no_rate_seen.insert(ref).second) sum.skipped_no_rate_refs.push_back(ref);
  }

  void refuse_locked(const std::optional<std::string>& date) {
    if (!date || date->size() < 7) return;
    const std::string month = date->substr(0, 7);
    if (locked.count(month)) throw AppError::validation(locked_text(month));
  }

  void post(BuiltJournal b) {
    const auto& j = b.journal;
    ensure_journal_balanced(b.entries, j.source_id);
    // The journal being replaced may stand in a month outside the range (the
    // document's date moved): that month must be open as well.
    if (auto old = glstore::delete_journal(tx, company, j.source_type, j.source_id)) {
      refuse_locked(old);
      ++sum.journals_replaced;
    }
    insert_gl_journal(tx, j);
    ++sum.journals_inserted;
    for (const auto& e : b.entries) {
      insert_gl_entry(tx, j.id, e);
      ++sum.entries_inserted;
    }
    keep(j.source_type, j.source_id);
  }

  void sales_invoices() {
    for (auto& row : glstore::select_sales_invoices(read, company, from, to)) {
      auto& inv = row.values;
      auto rate = booking_rate(row.currency, row.exchange_rate);
      if (!rate) {
        no_rate(inv.full_number.empty() ? inv.id : inv.full_number);
        continue;
      }
      inv.currency = row.currency;
      inv.rate = *rate;
      const auto lines = glstore::sales_lines(read, inv.id);
      if (lines.empty()) {
        keep("INVOICE", inv.id);
        continue;
      }
      CashVatSplitMap split;
      if (inv.storno_of_invoice_id && cash.cash_vat)
        split = credit_note_cash_vat_split(pool, company, inv.id, inv.issue_date, inv.currency,
                                           *inv.storno_of_invoice_id, from, to, inv.rate);
      auto built = build_sales_journal(company, inv, lines, cash, split);
      if (built) post(std::move(*built));
    }
  }

  void advance_settlements() {
    for (auto& row : glstore::select_advance_settlements(read, company, from, to)) {
      auto& s = row.values;
      auto final_rate = booking_rate(row.final_currency, row.final_rate);
      auto advance_rate = booking_rate(row.advance_currency, row.advance_rate);
      if (!advance_rate) no_rate(row.advance_ref);
      if (!advance_rate || !final_rate) continue;
      s.currency = row.advance_currency;
      s.rate = *advance_rate;
      auto built = build_advance_storno_journal(company, s);
      if (built)
        post(std::move(*built));
      else
        keep("ADVANCE_STORNO", s.settlement_id);
    }
  }

  void received_invoices() {
    const auto rows = glstore::select_received_invoices(read, company, from, to);
    try {
      sum.skipped_received_refs = glstore::unrecorded_received_refs(read, company, from, to);
    } catch (const db::Error&) {
      // The list is a courtesy to the user: without it the run still holds.
      sum.skipped_received_refs.clear();
    }
    for (auto row : rows) {
      auto& inv = row.values;
      auto rate = booking_rate(row.currency, row.exchange_rate);
      if (!rate) {
        no_rate(inv.doc_ref);
        continue;
      }
      inv.currency = row.currency;
      inv.rate = *rate;
      const auto lines = glstore::purchase_lines(read, inv.id);
      if (lines.empty()) {
        sum.skipped_received_refs.push_back(inv.doc_ref);
        continue;
      }
      const bool cash_vat_purchase = cash_vat_applies_to_purchase(
          cash, inv.issue_date, inv.is_advance, is_cash_vat_supplier(partners, inv.issuer_cui));
      auto built = build_purchase_journal(company, inv, lines, cash_vat_purchase);
      if (built) post(std::move(*built));
    }
  }

  void received_settlements() {
    for (auto& row : glstore::select_received_settlements(read, company, from, to)) {
      auto& s = row.values;
      if (row.advance_is_reverse_charge) {
        log::warn(kLogTarget,
                  "generate_gl_entries: sar peste ADVANCE_RECV_STORNO pentru un avans primit cu taxare inversă "
                  "(AE/K) — storno-ul de avans (art.282) ar lăsa orfan piciorul 4427 al autolichidării; TVA se "
                  "închide pe factura finală RC, nu prin storno de avans",
                  {{"settlement_id", s.settlement_id}, {"advance_received_id", row.advance_received_id}});
        keep("ADVANCE_RECV_STORNO", s.settlement_id);
        continue;
      }
      auto final_rate = booking_rate(row.final_currency, row.final_rate);
      auto advance_rate = booking_rate(row.advance_currency, row.advance_rate);
      if (!advance_rate) no_rate(row.advance_ref);
      if (!advance_rate || !final_rate) continue;
      s.currency = row.advance_currency;
      s.rate = *advance_rate;
      auto built = build_received_advance_storno_journal(company, s);
      if (built)
        post(std::move(*built));
      else
        keep("ADVANCE_RECV_STORNO", s.settlement_id);
    }
  }

  void payments() {
    for (auto& row : glstore::select_payments(read, company, from, to)) {
      auto& p = row.values;
      auto rate = booking_rate(p.currency, row.exchange_rate);
      if (!rate) {
        no_rate(row.inv_ref);
        continue;
      }
      p.foreign = rate->has_value();
      Decimal prior, carrying;
      if (p.foreign) {
        prior = glstore::prior_payments(read, p.invoice_id, p.paid_at, p.id);
        carrying = last_month_end_rate(pool, company, p.invoice_id, FxInvoiceKind::Issued, p.paid_at.substr(0, 7), **rate);
      }
      const auto values = payment_values(p.amount, *rate, usable_rate(row.pay_rate), row.inv_total, prior, carrying);
      std::vector<PaymentVatShare> shares;
      if (row.inv_kind != "advance" &&
          cash_vat_applies_to_sale(cash, row.inv_issue_date, row.inv_storno_ref.has_value(), row.inv_status))
        shares = payment_cash_vat_shares(pool, amount_in_ron(p.amount, p.currency, *rate), p.invoice_id, p.id,
                                         p.paid_at, p.currency, *rate);
      post(build_payment_journal(company, p, values, shares));
    }
  }

  void received_payments() {
    for (auto& row : glstore::select_received_payments(read, company, from, to)) {
      auto& p = row.values;
      auto rate = booking_rate(p.currency, row.exchange_rate);
      if (!rate) {
        no_rate(row.inv_ref);
        continue;
      }
      p.foreign = rate->has_value();
      Decimal prior, carrying;
      if (p.foreign) {
        prior = glstore::prior_received_payments(read, p.invoice_id, p.paid_at, p.id);
        carrying =
            last_month_end_rate(pool, company, p.invoice_id, FxInvoiceKind::Received, p.paid_at.substr(0, 7), **rate);
      }
      const auto values = payment_values(p.amount, *rate, usable_rate(row.pay_rate), row.inv_total, prior, carrying);
      std::vector<PaymentVatShare> shares;
      if (cash_vat_applies_to_purchase(cash, row.inv_issue_date, row.is_advance,
                                       is_cash_vat_supplier(partners, p.partner_cui.value_or(""))))
        shares = cash_vat_deductible_on_payment(pool, amount_in_ron(p.amount, p.currency, *rate), p.invoice_id, p.id,
                                                p.paid_at, p.currency, *rate);
      post(build_received_payment_journal(company, p, values, shares));
    }
  }

  // Journals of the range whose document is gone, no longer selected, or
  // skipped and reported.
  void remove_stale() {
    for (const char* type : kSourceTypes) {
      const auto& keep_set = kept[type];
      for (const auto& id : glstore::journals_in_range(tx, company, type, from, to)) {
        if (keep_set.count(id)) continue;
        if (glstore::delete_journal(tx, company, type, id)) ++sum.journals_removed;
      }
    }
  }
};

}  // namespace

GlGenerationSummary generate_gl_journals(db::Pool& pool, std::string_view company_id, std::string_view from_text,
                                         std::string_view to_text) {
  const std::string from = validate_iso_date("Data de început", from_text);
  const std::string to = validate_iso_date("Data de sfârșit", to_text);

  // Both connections first: once the write lock is held the run asks the
  // pool for nothing more, so writers waiting on the lock cannot starve it.
  auto tx_conn = pool.acquire();
  auto read_conn = pool.acquire();
  std::optional<db::Transaction> tx;
  try {
    tx.emplace(*tx_conn);
  } catch (const db::Error& e) {
    if ((e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED)
      throw AppError::conflict(kGenerationBusyText);
    throw;
  }
  // On the write transaction: a lock committed before it stops the run.
  const auto locked_in_range = locked_periods_between(*tx_conn, company_id, from, to);
  if (!locked_in_range.empty()) throw AppError::validation(locked_text(locked_in_range.front()));

  // One snapshot for every read of the run: with the write lock held, the
  // books as committed before it.
  db::Transaction snapshot(*read_conn, db::Transaction::Mode::Deferred);

  Run run{pool, *tx_conn, *read_conn, std::string(company_id), from, to, {}, {}, {}, {}, {}, {}};
  run.locked = glstore::locked_months(*tx_conn, company_id);
  run.cash = glstore::load_cash_vat_settings(*read_conn, company_id);
  run.partners = glstore::load_cash_vat_partners(*read_conn, company_id);

  run.sales_invoices();
  // A crash test stops a run here, its sales journals written, nothing committed.
  test_hooks::pause_point("ledger.generate.after_sales");
  run.advance_settlements();
  run.received_invoices();
  run.received_settlements();
  run.payments();
  run.received_payments();
  run.remove_stale();

  const auto receipts = glstore::posted_fiscal_receipts(*read_conn, company_id, from, to);
  snapshot.commit();
  tx->commit();

  GlGenerationSummary sum = std::move(run.sum);
  for (const auto& id : receipts) {
    post_fiscal_receipt(pool, company_id, id);
    ++sum.journals_inserted;
  }
  return sum;
}

}  // namespace tavorin::ledger
