#include "receipts_fiscal/fiscal_receipt_posting.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "error/app_error.h"
#include "ledger/journal_lines.h"
#include "ledger/journal_sources.h"
#include "ledger/posting.h"
#include "ledger/saft_tax_codes.h"
#include "ledger/vat_figure_sources.h"
#include "receipts_fiscal/fiscal_receipt_journal_store.h"
#include "receipts_fiscal/fiscal_receipts.h"
#include "receipts_fiscal/fiscal_receipts_store.h"
#include "payments/payment_reads.h"
#include "support/ids.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::fiscal {

using namespace ledger;
using support::Decimal;

namespace {

constexpr std::string_view kSaleSource = "FISCAL_RECEIPT";
constexpr std::string_view kSettleSource = "FISCAL_RECEIPT_SETTLE";

// (category, rate) exactly as stored; std::string compares byte by byte.
using Key = std::pair<std::string, std::string>;
struct Amounts {
  Decimal base, vat;
};

Decimal cents(const Decimal& d) { return d.round_dp(2); }
// A stored rate as a sentence writes it ("9.00" gives 9, "5.5" gives 5,5).
std::string rate_words(const std::string& stored) {
  const auto d = Decimal::parse(text::trim(stored));
  return d ? support::ro_number(*d) : stored;
}
Decimal max0(const Decimal& d) { return d.is_negative() ? Decimal() : d; }

FiscalReceipt need_receipt(db::Connection& conn, std::string_view company_id, std::string_view id) {
  auto r = store::find_receipt(conn, id, company_id);
  if (!r) throw AppError::not_found();
  return std::move(*r);
}

struct Builder {
  std::vector<GlEntry> lines;
  void add(std::string_view account, const Decimal& debit, const Decimal& credit) {
    lines.push_back(plain_gl_entry(static_cast<std::int64_t>(lines.size()) + 1, account, debit, credit));
  }
  void add_tax(std::string_view account, const Decimal& credit, const Key& key, const Decimal* base,
               const Decimal* vat) {
    auto e = plain_gl_entry(static_cast<std::int64_t>(lines.size()) + 1, account, Decimal(), credit);
    const auto rate = Decimal::parse(text::trim(key.second));
    e.tax_type = "300";
    e.tax_code = saft_tax_code(key.first, rate.value_or(Decimal()), false);
    e.tax_percentage = rate ? rate->to_fixed(2) : std::string("0.00");
    if (base) e.tax_base = base->to_fixed(2);
    if (vat) e.tax_amount = vat->to_fixed(2);
    lines.push_back(std::move(e));
  }
};

// The report's base and VAT by (category, rate), as its VAT lines give them.
std::map<Key, Amounts> z_amounts(db::Connection& conn, std::string_view receipt_id) {
  std::map<Key, Amounts> z;
  for (const auto& l : store::vat_lines(conn, receipt_id)) {
    auto& a = z[{l.vat_category, l.rate}];
    a.base += parse_gl_amount(l.baza);
    a.vat += parse_gl_amount(l.tva);
  }
  return z;
}

// The part of the report that the linked invoices already account for, by
// (category, rate): each invoice's lines in the share of it the link pays.
std::map<Key, Amounts> invoiced_amounts(db::Connection& conn, const std::vector<FiscalReceiptInvoiceLink>& links) {
  std::map<Key, Amounts> invoiced;
  for (const auto& l : links) {
    const Decimal amount = parse_gl_amount(l.amount);
    std::map<Key, Amounts> inv;
    Decimal gross;
    for (const auto& il : store::invoice_line_amounts(conn, l.invoice_id)) {
      auto& a = inv[{il.vat_category, il.vat_rate}];
      const Decimal b = parse_gl_amount(il.subtotal), v = parse_gl_amount(il.vat);
      a.base += b;
      a.vat += v;
      gross += b + v;
    }
    const Decimal share = gross.is_zero() ? Decimal::from_int(1) : amount / gross;
    for (const auto& [k, a] : inv) {
      auto& t = invoiced[k];
      t.base += a.base * share;
      t.vat += a.vat * share;
    }
  }
  return invoiced;
}

BuiltJournal build_journal(db::Connection& conn, std::string_view company_id, const FiscalReceipt& r) {
  const std::string_view receipt_id = r.id;

  const Decimal total = parse_gl_amount(r.total), numerar = parse_gl_amount(r.numerar),
                card = parse_gl_amount(r.card), tichete = parse_gl_amount(r.tichete);

  const std::map<Key, Amounts> z = z_amounts(conn, receipt_id);
  const auto links = store::invoice_links(conn, receipt_id);
  const std::map<Key, Amounts> invoiced = invoiced_amounts(conn, links);
  Decimal cash_links, card_links, link_sum;
  std::vector<Decimal> link_amounts;
  for (const auto& l : links) {
    const Decimal amount = parse_gl_amount(l.amount);
    link_amounts.push_back(amount);
    link_sum += amount;
    if (l.pay_means == "CASH") cash_links += amount;
    if (l.pay_means == "CARD") card_links += amount;
  }

  const Decimal shortfall = Decimal::parse("-0.01").value();
  std::vector<std::pair<Key, Amounts>> rest;
  for (const auto& [k, a] : z) {
    Amounts inv;
    if (auto it = invoiced.find(k); it != invoiced.end()) inv = it->second;
    const Decimal rb = a.base - inv.base, rv = a.vat - inv.vat;
    if (rb < shortfall || rv < shortfall)
      throw AppError::validation("Facturile legate depășesc raportul Z pe cota " + rate_words(k.second) +
                                 "%: baza din raport " + support::ro_lei(a.base) + ", facturat " +
                                 support::ro_lei(inv.base) + ", rest " + support::ro_lei(rb) + ".");
    // Rounded before the split, so every part and the vouchers' rest are whole cents.
    rest.push_back({k, {cents(max0(rb)), cents(max0(rv))}});
  }

  const Decimal cash_rest = max0(numerar - cash_links), card_rest = max0(card - card_links),
                voucher_rest = max0(tichete);

  Builder b;
  for (std::size_t i = 0; i < links.size(); ++i) {
    b.add(links[i].pay_means == "CARD" ? "5125" : "5311", link_amounts[i], Decimal());
    b.add("4111", Decimal(), link_amounts[i]);
  }
  // The rest of the report, what no linked invoice accounts for, goes to the
  // cash desk, the card account and the vouchers. The gross of each rate is
  // split first by means of payment: every means but the last takes its
  // share of each rate, the last rate taking what is left of that means, so
  // 5311 and 5125 receive exactly the cash and card typed; the last means
  // takes what is left of each rate, and 5328 appears only for vouchers.
  // Each part's VAT is then its share of the rate's VAT, the last part of a
  // rate taking what is left of it.
  Decimal rest_sum;
  std::vector<Decimal> gross;
  for (const auto& [k, a] : rest) {
    gross.push_back(a.base + a.vat);
    rest_sum += gross.back();
  }
  // Whole cents, so every part is whatever the stored lines will hold.
  const Decimal means[3] = {cents(cash_rest), cents(card_rest), cents(voucher_rest)};
  int last_means = -1;
  for (int m = 0; m < 3; ++m)
    if (!means[m].is_zero()) last_means = m;
  int last_rate = -1;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (!gross[i].is_zero()) last_rate = static_cast<int>(i);
  std::vector<std::array<Decimal, 3>> cells(rest.size());
  if (last_means < 0 || rest_sum.is_zero()) {
    for (std::size_t i = 0; i < rest.size(); ++i) cells[i][0] = gross[i];
  } else {
    for (int m = 0; m < last_means; ++m) {
      Decimal given;
      for (int i = 0; i < last_rate; ++i) {
        if (gross[i].is_zero()) continue;
        cells[i][m] = Decimal::divide(gross[i] * means[m], rest_sum, 2);
        given += cells[i][m];
      }
      cells[last_rate][m] = means[m] - given;
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
      Decimal taken;
      for (int m = 0; m < last_means; ++m) taken += cells[i][m];
      cells[i][last_means] = gross[i] - taken;
    }
  }
  static const char* accounts[3] = {"5311", "5125", "5328"};
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto& [k, a] = rest[i];
    if (gross[i].is_zero()) continue;
    int last_part = -1;
    for (int m = 0; m < 3; ++m)
      if (!cells[i][m].is_zero()) last_part = m;
    Decimal vat_given;
    for (int m = 0; m < 3; ++m) {
      const Decimal& cell = cells[i][m];
      if (cell.is_zero()) continue;
      const Decimal vat = m == last_part ? a.vat - vat_given : Decimal::divide(a.vat * cell, gross[i], 2);
      vat_given += vat;
      const Decimal base = cell - vat;
      b.add(accounts[m], cell, Decimal());
      b.add_tax("707", base, k, &base, &vat);
      if (!vat.is_zero()) b.add_tax("4427", vat, k, nullptr, nullptr);
    }
  }

  ensure_journal_balanced(b.lines, receipt_id);

  const Decimal identity = link_sum + rest_sum;
  if ((identity - total).abs() > Decimal::parse("0.05").value())
    throw AppError::validation("Facturile legate (" + support::ro_lei(link_sum) + ") și restul raportului (" +
                               support::ro_lei(rest_sum) + ") dau " + support::ro_lei(identity) +
                               ", nu totalul raportului Z (" + support::ro_lei(total) + ").");

  GlJournal j;
  j.id = new_id();
  j.company_id = std::string(company_id);
  j.journal_id = "VANZARI";
  j.journal_type = "SALES";
  const std::string nr = std::to_string(r.nr_z);
  j.transaction_id = "Z" + nr + "/" + r.serie_casa;
  j.transaction_date = r.report_date;
  j.description = "Raport Z " + nr + " / " + r.serie_casa + " / " + r.report_date;
  j.source_type = std::string(kSaleSource);
  j.source_id = std::string(receipt_id);
  return BuiltJournal{std::move(j), std::move(b.lines)};
}

// The POSTED reports of the range, posted again by the ledger generation on
// its snapshot and its transaction. The run's summary counts a report as one
// journal and leaves its lines out of the line count.
void build_posted_receipts(JournalRun& run) {
  for (const auto& id : journal_store::posted_in_range(run.read(), run.company(), run.from(), run.to())) {
    run.write(build_fiscal_receipt_journal(run.read(), run.company(), id));
    ++run.summary().journals_inserted;
  }
}

const JournalSourceRegistrar kSource({.name = "fiscal_receipts", .order = 70, .covers = {std::string(kSaleSource)},
                                      .build = build_posted_receipts});

// The VAT the period's POSTED reports collect, as the return counts it: each
// rate's VAT less what the linked invoices (counted with the invoices)
// already hold, in whole cents, as the report's journal books it.
VatFigures posted_receipts_vat(db::Connection& read, std::string_view company_id, std::string_view from,
                               std::string_view to) {
  VatFigures f;
  for (const auto& id : journal_store::posted_in_range(read, company_id, from, to)) {
    const auto invoiced = invoiced_amounts(read, store::invoice_links(read, id));
    for (const auto& [k, a] : z_amounts(read, id)) {
      Decimal inv;
      if (auto it = invoiced.find(k); it != invoiced.end()) inv = it->second.vat;
      f.collected += cents(max0(a.vat - inv));
    }
  }
  return f;
}

const VatFigureRegistrar kVat({.name = "fiscal_receipts", .figures = posted_receipts_vat});

}  // namespace

BuiltJournal build_fiscal_receipt_journal(db::Connection& conn, std::string_view company_id,
                                          std::string_view receipt_id) {
  return build_journal(conn, company_id, need_receipt(conn, company_id, receipt_id));
}

void post_fiscal_receipt(db::Connection& conn, std::string_view company_id, std::string_view receipt_id) {
  db::require_transaction(conn, "post_fiscal_receipt");
  const auto r = need_receipt(conn, company_id, receipt_id);
  ensure_period_unlocked(conn, company_id, r.report_date, "bonul fiscal nu poate fi postat");
  auto built = build_journal(conn, company_id, r);
  delete_source_journal(conn, company_id, kSaleSource, receipt_id);
  insert_gl_journal(conn, built.journal);
  for (const auto& e : built.entries) insert_gl_entry(conn, built.journal.id, e);
}

void post_fiscal_receipt(db::Pool& pool, std::string_view company_id, std::string_view receipt_id) {
  db::with_transaction(pool, [&](db::Connection& c) { post_fiscal_receipt(c, company_id, receipt_id); });
}

void storno_fiscal_receipt(db::Connection& conn, std::string_view company_id, std::string_view receipt_id) {
  db::require_transaction(conn, "storno_fiscal_receipt");
  const auto r = need_receipt(conn, company_id, receipt_id);
  ensure_period_unlocked(conn, company_id, r.report_date, "bonul fiscal nu poate fi stornat");
  // The report's cash leaves the box with its journal: what was paid out of
  // it since must stay covered.
  if (const auto lines = source_journal_lines(conn, company_id, kSaleSource, receipt_id)) {
    Decimal cash;
    for (const auto& l : *lines)
      if (l.account_code == "5311") cash += l.debit - l.credit;
    if (cash > Decimal())
      payments::ensure_cash_covers(conn, company_id, r.report_date, cash,
                                   "stornarea raportului Z " + std::to_string(r.nr_z) + " / " + r.serie_casa +
                                       " (numerar " + support::ro_lei(cash) + ")");
  }
  delete_source_journal(conn, company_id, kSaleSource, receipt_id);
  delete_source_journal(conn, company_id, kSettleSource, receipt_id);
}

void post_fiscal_receipt_settlement(db::Connection& conn, std::string_view company_id, std::string_view receipt_id,
                                    const Decimal& commission) {
  db::require_transaction(conn, "post_fiscal_receipt_settlement");
  const auto r = need_receipt(conn, company_id, receipt_id);
  ensure_period_unlocked(conn, company_id, r.report_date, "decontul POS nu poate fi postat");
  const Decimal card = parse_gl_amount(r.card);
  if (card.is_zero()) return;
  Builder b;
  b.add("5121", card, Decimal());
  b.add("5125", Decimal(), card);
  if (!commission.is_zero()) {
    b.add("627", commission, Decimal());
    b.add("5121", Decimal(), commission);
  }
  ensure_journal_balanced(b.lines, receipt_id);
  GlJournal j;
  j.id = new_id();
  j.company_id = std::string(company_id);
  j.journal_id = "BANCA";
  j.journal_type = "PAYMENT";
  const std::string nr = std::to_string(r.nr_z);
  j.transaction_id = "POS-Z" + nr + "/" + r.serie_casa;
  j.transaction_date = r.report_date;
  j.description = "Decontare POS Z" + nr + "/" + r.serie_casa + "/" + r.report_date;
  j.source_type = std::string(kSettleSource);
  j.source_id = std::string(receipt_id);
  delete_source_journal(conn, company_id, kSettleSource, receipt_id);
  insert_gl_journal(conn, j);
  for (const auto& e : b.lines) insert_gl_entry(conn, j.id, e);
}

}  // namespace tavorin::fiscal
