/*
 * Computes a period's VAT in lei from invoices, credit notes and payments. The reconciliation
 * first sums the VAT of the invoice lines, then adds what payments release under cash VAT and the
 * deferred part of credit notes. Sales and purchases share one payment routine, which receives its
 * line and payment readers as function pointers. Foreign documents without a usable rate are
 * collected during a pass and refused together after it, so one error can name several of them.
 */
#include "ledger/vat_aggregates.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "companies/cash_vat_regime.h"
#include "contacts/cash_vat_partners.h"
#include "error/app_error.h"
#include "invoices/vat_reads.h"
#include "payments/payment_reads.h"

namespace tavorin::ledger {

namespace invoice_reads = invoicing;
namespace payment_reads = payments;

CashVatSettings load_cash_vat_settings(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return cash_vat_settings(*c, company_id);
}

CashVatSettings load_cash_vat_settings(db::Connection& conn, std::string_view company_id) {
  return cash_vat_settings(conn, company_id);
}

// A company that applies cash VAT itself is answered before a connection is taken from the pool.
bool has_cash_vat_contacts(db::Pool& pool, std::string_view company_id, bool company_cash_vat) {
  if (company_cash_vat) return true;
  auto c = pool.acquire();
  return contacts::has_cash_vat_partner(*c, company_id);
}

bool has_cash_vat_contacts(db::Connection& conn, std::string_view company_id, bool company_cash_vat) {
  return company_cash_vat || contacts::has_cash_vat_partner(conn, company_id);
}

std::string missing_rate_text(const std::vector<std::string>& refs) {
  constexpr std::size_t kShown = 10;
  std::string list;
  for (std::size_t i = 0; i < refs.size() && i < kShown; ++i) list += (i ? ", " : "") + refs[i];
  // Exactly ten references print without the ellipsis; eleven print the first ten followed by it.
  if (refs.size() > kShown) list += " …";
  return "Documente în valută fără curs de schimb utilizabil: " + list +
         " — completați cursul de schimb al documentului, apoi reluați calculul TVA.";
}

namespace {

// The references of refused documents, each once, in the order met.
class MissingRates {
 public:
  // The search keeps the list free of duplicates, so a document reported twice does not use up two
  // of the places shown in the message.
  void add(const std::string& ref) {
    if (std::find(refs_.begin(), refs_.end(), ref) == refs_.end()) refs_.push_back(ref);
  }
  void throw_if_any() const {
    if (!refs_.empty()) throw AppError::validation(missing_rate_text(refs_));
  }

 private:
  std::vector<std::string> refs_;
};

// Lets a credit note whose lines are all zero pass without a usable rate, since there is nothing
// to convert.
bool any_amount(const std::vector<CashVatLine>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const CashVatLine& l) { return !l.base.is_zero() || !l.vat.is_zero(); });
}

// The VAT of the period's lines per document and (category, rate) group, in
// lei; `reverse_charge_vat` receives the part of categories exactly K or AE.
Decimal period_vat(const invoice_reads::PeriodVatRows& rows, MissingRates& missing, Decimal* reverse_charge_vat) {
  // Lines are gathered by document first because the conversion works on a document's groups as a
  // whole. A document without lines gets an empty list here and adds nothing.
  std::unordered_map<std::string, std::vector<VatGroupLine>> by_doc;
  for (const auto& l : rows.lines)
    by_doc[l.document_id].push_back(VatGroupLine{l.category.value_or(std::string()), l.rate, Decimal{}, l.vat});
  Decimal sum;
  for (const auto& doc : rows.documents) {
    const auto rate = usable_rate(doc.exchange_rate);
    // The groups are built before the rate is tested because their VAT in the document's own
    // currency decides whether a missing rate matters: a foreign document whose groups all have
    // zero VAT is passed over and not refused.
    const auto groups = vat_groups_in_ron(by_doc[doc.id], doc.currency, rate);
    if (lacks_usable_rate(doc.currency, rate)) {
      if (std::any_of(groups.begin(), groups.end(), [](const auto& g) { return !g.second.vat_doc.is_zero(); }))
        missing.add(doc.ref);
      continue;
    }
    for (const auto& [key, g] : groups) {
      sum += g.vat;
      // The reverse-charge part is a copy, not a split: the same VAT stays in the returned sum.
      // Sales pass null and skip it.
      if (reverse_charge_vat && (key.category == "K" || key.category == "AE")) *reverse_charge_vat += g.vat;
    }
  }
  return sum;
}

// The purchase rows without the invoices the books hold back for review: no
// purchase journal books them (their payable is at odds with their lines until
// the user reviews them), and the return deducts none of their VAT.
invoice_reads::PeriodVatRows without_held_back(db::Connection& c, std::string_view company_id,
                                               std::string_view from, std::string_view to,
                                               invoice_reads::PeriodVatRows rows) {
  // Documents and lines are filtered by the same set of ids, so the two lists keep describing the
  // same invoices.
  std::set<std::string> held;
  for (const auto& h : invoice_reads::received_held_for_review(c, company_id, from, to)) held.insert(h.id);
  if (held.empty()) return rows;
  std::erase_if(rows.documents, [&](const invoice_reads::VatDocument& d) { return held.count(d.id) != 0; });
  std::erase_if(rows.lines, [&](const invoice_reads::VatLineRow& l) { return held.count(l.document_id) != 0; });
  return rows;
}

using PaymentsOf = std::vector<payment_reads::PaidAmount> (*)(db::Connection&, std::string_view, std::string_view);
using LinesOf = std::vector<CashVatLine> (*)(db::Connection&, std::string_view);

// Walks each document's payments up to the end of the period and shares those dated inside it over
// the document's rates. Earlier payments are read too, because the share of a payment depends on
// how much was already paid.
CashVatRateMap by_rate_through_payments(db::Connection& conn, const std::vector<invoice_reads::VatDocument>& docs,
                                        std::string_view from, std::string_view to, LinesOf lines_of,
                                        PaymentsOf payments_of) {
  CashVatRateMap out;
  MissingRates missing;
  for (const auto& doc : docs) {
    const auto rate = usable_rate(doc.exchange_rate);
    const auto lines = lines_of(conn, doc.id);
    const CashVatBasis basis = cash_vat_basis(lines, doc.currency, rate);
    // Leaving before the rate test means a document with an empty basis never causes a refusal.
    if (basis.empty()) continue;
    if (lacks_usable_rate(doc.currency, rate)) {
      missing.add(doc.ref);
      continue;
    }
    const auto prorate = basis.prorate_lines();
    // Running total in bani of the payments already walked. If 50000 was paid before the period
    // and 30000 inside it, the first payment only raises this total, and the second is prorated
    // with 50000 as the amount paid before.
    std::int64_t paid_before = 0;
    for (const auto& p : payments_of(conn, doc.id, to)) {
      const std::int64_t bani = to_bani(amount_in_ron(p.amount, doc.currency, rate));
      // Refunds and amounts that come to zero bani are skipped entirely; they do not lower the
      // running total either.
      if (bani <= 0) continue;
      // Only the first ten characters are compared. A full "2024-03-31T18:00" would sort after the
      // limit "2024-03-31" and drop a payment made on the last day.
      const std::string_view day = std::string_view(p.paid_at).substr(0, std::min<std::size_t>(10, p.paid_at.size()));
      if (from <= day && day <= to) {
        const auto parts = prorate_by_payments(basis.gross_total, prorate, paid_before, bani);
        // The parts are matched to the rates by position, so prorate_lines, prorate_by_payments
        // and basis.rates must keep the same order.
        for (std::size_t i = 0; i < parts.size(); ++i) {
          auto [it, fresh] = out.try_emplace(CashVatRateKey{parts[i].rate_key, "S"});
          // The displayed rate is set only when the key is created; later documents with the same
          // key add to the sums and leave it alone.
          if (fresh) it->second.rate = basis.rates[i].rate;
          it->second.base += from_bani(parts[i].base);
          it->second.vat += from_bani(parts[i].vat);
        }
      }
      // Stops at the largest value instead of overflowing, which is undefined for signed integers.
      paid_before = paid_before > INT64_MAX - bani ? INT64_MAX : paid_before + bani;
    }
  }
  missing.throw_if_any();
  return out;
}

}  // namespace

CashVatRateMap cash_vat_collected_by_rate(db::Connection& conn, std::string_view company_id,
                                          std::string_view period_from, std::string_view period_to,
                                          const std::optional<std::string>& cash_vat_start,
                                          const std::optional<std::string>& cash_vat_end) {
  // The search starts from invoices with payments in the period and then keeps the cash-VAT ones,
  // so an unpaid invoice is not examined at all.
  const auto docs = invoice_reads::cash_vat_sales_among(
      conn, payment_reads::invoices_paid_in(conn, company_id, period_from, period_to), period_to, cash_vat_start,
      cash_vat_end);
  return by_rate_through_payments(conn, docs, period_from, period_to, &invoice_reads::issued_vat_lines,
                                  &payment_reads::issued_payments_until);
}

CashVatRateMap cash_vat_collected_by_rate(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                          std::string_view period_to, const std::optional<std::string>& cash_vat_start,
                                          const std::optional<std::string>& cash_vat_end) {
  auto c = pool.acquire();
  return cash_vat_collected_by_rate(*c, company_id, period_from, period_to, cash_vat_start, cash_vat_end);
}

CashVatRateMap cash_vat_deductible_by_rate(db::Connection& conn, std::string_view company_id,
                                           std::string_view period_from, std::string_view period_to,
                                           bool company_cash_vat, const std::optional<std::string>& cash_vat_start,
                                           const std::optional<std::string>& cash_vat_end) {
  // The partner keys are read whether or not the company applies cash VAT itself, since a
  // supplier's regime alone can defer the deduction.
  const auto docs = invoice_reads::cash_vat_purchases_among(
      conn, payment_reads::received_invoices_paid_in(conn, company_id, period_from, period_to), company_cash_vat,
      cash_vat_start, cash_vat_end, contacts::cash_vat_partner_keys(conn, company_id));
  return by_rate_through_payments(conn, docs, period_from, period_to, &invoice_reads::received_vat_lines,
                                  &payment_reads::received_payments_until);
}

CashVatRateMap cash_vat_deductible_by_rate(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                           std::string_view period_to, bool company_cash_vat,
                                           const std::optional<std::string>& cash_vat_start,
                                           const std::optional<std::string>& cash_vat_end) {
  auto c = pool.acquire();
  return cash_vat_deductible_by_rate(*c, company_id, period_from, period_to, company_cash_vat, cash_vat_start,
                                     cash_vat_end);
}

std::map<std::int64_t, Decimal> cash_vat_storno_by_rate(db::Connection& conn, std::string_view company_id,
                                                        std::string_view period_from, std::string_view period_to) {
  const std::vector<invoice_reads::VatDocument> notes =
      invoice_reads::credit_notes_of(conn, company_id, period_from, period_to);
  // A first pass over the notes checks rates, so nothing is split until every note with amounts is
  // known to be convertible.
  MissingRates missing;
  for (const auto& n : notes)
    if (lacks_usable_rate(n.currency, usable_rate(n.exchange_rate)) &&
        any_amount(invoice_reads::issued_vat_lines(conn, n.id)))
      missing.add(n.ref);
  missing.throw_if_any();
  std::map<std::int64_t, Decimal> out;
  for (const auto& n : notes) {
    const auto split = credit_note_cash_vat_split(conn, company_id, n.id, n.issue_date, n.currency, n.storno_of,
                                                  usable_rate(n.exchange_rate));
    for (const auto& [key, s] : split)
      if (!s.deferred_vat.is_zero()) out[key] += s.deferred_vat;
  }
  return out;
}

std::map<std::int64_t, Decimal> cash_vat_storno_by_rate(db::Pool& pool, std::string_view company_id,
                                                        std::string_view period_from, std::string_view period_to) {
  auto c = pool.acquire();
  return cash_vat_storno_by_rate(*c, company_id, period_from, period_to);
}

// Builds both totals in two stages: invoice lines first, with the cash-VAT settings passed to the
// readers, then the amounts that payments and credit notes bring into the period. The settings are
// loaded once and used for both stages, so deferral and release follow the same window.
D300VatTotals reconcile_vat_with_d300(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                      std::string_view period_to) {
  const CashVatSettings s = load_cash_vat_settings(pool, company_id);
  const bool deferred_purchases = has_cash_vat_contacts(pool, company_id, s.cash_vat);
  Decimal collected, deductible;
  {
    // One collector serves sales and purchases, so a refusal names documents of both sides. The
    // enclosing block ends the life of this connection handle before the calls below acquire their
    // own.
    MissingRates missing;
    auto c = pool.acquire();
    collected += period_vat(invoice_reads::sales_vat_rows(*c, company_id, period_from, period_to, s.cash_vat, s),
                            missing, nullptr);
    Decimal reverse_charge;
    deductible += period_vat(
        without_held_back(*c, company_id, period_from, period_to,
                          invoice_reads::purchase_vat_rows(*c, company_id, period_from, period_to, deferred_purchases,
                                                           s,
                                                           deferred_purchases
                                                               ? contacts::cash_vat_partner_keys(*c, company_id)
                                                               : std::set<std::string>{})),
        missing, &reverse_charge);
    // Reverse-charge VAT counts on both sides: a K purchase with 19.00 of VAT raises deductible
    // and collected by 19.00 each, leaving their difference unchanged.
    collected += reverse_charge;
    missing.throw_if_any();
  }
  if (s.cash_vat) {
    for (const auto& [key, sums] :
         cash_vat_collected_by_rate(pool, company_id, period_from, period_to, s.cash_vat_start, s.cash_vat_end))
      collected += sums.vat;
    for (const auto& [key, v] : cash_vat_storno_by_rate(pool, company_id, period_from, period_to)) collected += v;
  }
  // This depends on the wider flag, not on the company's own: a company outside cash VAT still
  // deducts on payment for suppliers that apply it.
  if (deferred_purchases)
    for (const auto& [key, sums] : cash_vat_deductible_by_rate(pool, company_id, period_from, period_to, s.cash_vat,
                                                                s.cash_vat_start, s.cash_vat_end))
      deductible += sums.vat;
  // The totals are rounded only here, after all additions, so no intermediate total is rounded in
  // this function.
  return D300VatTotals{collected.round_dp(2), deductible.round_dp(2)};
}

}  // namespace tavorin::ledger
