/*
 * Turns a stored fiscal receipt into ledger journals: one for the sale and one for the settlement
 * of its card takings. Posting the sale groups the receipt's VAT lines by category and rate, takes
 * out what linked invoices already cover, and splits the rest over cash, card and vouchers. The
 * lines are built in memory and checked before the old journal is replaced, so posting again does
 * not add a second one. The functions that take a connection must run inside a transaction and
 * check the period lock before they write; storno deletes both journals.
 */
#include "ledger/fiscal_receipt_posting.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "error/app_error.h"
#include "ledger/posting.h"
#include "ledger/saft_tax_codes.h"
#include "receipts_fiscal/fiscal_receipts.h"
#include "receipts_fiscal/fiscal_receipts_store.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::ledger {

using support::Decimal;

namespace {

// Together with the receipt id, these name the journal to replace or delete. Two values keep the
// journals independent, so posting the sale again leaves its settlement in place.
constexpr std::string_view kSaleSource = "FISCAL_RECEIPT";
constexpr std::string_view kSettleSource = "FISCAL_RECEIPT_SETTLE";

// (category, rate) exactly as stored; std::string compares byte by byte.
using Key = std::pair<std::string, std::string>;
struct Amounts {
  Decimal base, vat;
};

Decimal cents(const Decimal& d) { return d.round_dp(2); }
Decimal max0(const Decimal& d) { return d.is_negative() ? Decimal() : d; }

// Must run before the other receipt reads: it is the one given the company, while vat_lines and
// invoice_links take only the receipt id.
fiscal::FiscalReceipt need_receipt(db::Connection& conn, std::string_view company_id, std::string_view id) {
  auto r = fiscal::store::find_receipt(conn, id, company_id);
  if (!r) throw AppError::not_found();
  return std::move(*r);
}

// Collects journal lines in memory and numbers them from 1 in the order they are added.
struct Builder {
  std::vector<GlEntry> lines;
  void add(std::string_view account, const Decimal& debit, const Decimal& credit) {
    lines.push_back(plain_gl_entry(static_cast<std::int64_t>(lines.size()) + 1, account, debit, credit));
  }
  // Adds a credit line with its tax details. A null base or vat leaves that field unset, which
  // lets the 707 line state both while the 4427 line beside it does not repeat them. A rate that
  // does not parse is treated as zero, giving the percentage "0.00".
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

}  // namespace

void post_fiscal_receipt(db::Connection& conn, std::string_view company_id, std::string_view receipt_id) {
  db::require_transaction(conn, "post_fiscal_receipt");
  const auto r = need_receipt(conn, company_id, receipt_id);
  ensure_period_unlocked(conn, company_id, r.report_date, "bonul fiscal nu poate fi postat");

  const Decimal total = parse_gl_amount(r.total), numerar = parse_gl_amount(r.numerar),
                card = parse_gl_amount(r.card), tichete = parse_gl_amount(r.tichete);

  // Keys match by exact text, so an invoice line is set against the receipt's VAT line only when
  // category and rate are written the same way in both.
  std::map<Key, Amounts> z;
  for (const auto& l : fiscal::store::vat_lines(conn, receipt_id)) {
    auto& a = z[{l.vat_category, l.rate}];
    a.base += parse_gl_amount(l.baza);
    a.vat += parse_gl_amount(l.tva);
  }

  const auto links = fiscal::store::invoice_links(conn, receipt_id);
  std::map<Key, Amounts> invoiced;
  Decimal cash_links, card_links, link_sum;
  std::vector<Decimal> link_amounts;
  for (const auto& l : links) {
    const Decimal amount = parse_gl_amount(l.amount);
    link_amounts.push_back(amount);
    link_sum += amount;
    if (l.pay_means == "CASH") cash_links += amount;
    if (l.pay_means == "CARD") card_links += amount;
    std::map<Key, Amounts> inv;
    Decimal gross;
    for (const auto& il : fiscal::store::invoice_line_amounts(conn, l.invoice_id)) {
      auto& a = inv[{il.vat_category, il.vat_rate}];
      const Decimal b = parse_gl_amount(il.subtotal), v = parse_gl_amount(il.vat);
      a.base += b;
      a.vat += v;
      gross += b + v;
    }
    // A link may pay only part of an invoice, so each VAT group is taken in proportion. A link of
    // 60.50 on an invoice of 100 + 21 has share 0.5 and covers base 50 and VAT 10.50. A gross of
    // zero takes the invoice whole, which avoids a division by zero.
    const Decimal share = gross.is_zero() ? Decimal::from_int(1) : amount / gross;
    for (const auto& [k, a] : inv) {
      auto& t = invoiced[k];
      t.base += a.base * share;
      t.vat += a.vat * share;
    }
  }

  // Proportional shares need not end on a whole cent, so a rest down to -0.01 is accepted and
  // becomes zero; -0.02 is refused.
  const Decimal shortfall = Decimal::parse("-0.01").value();
  std::vector<std::pair<Key, Amounts>> rest;
  for (const auto& [k, a] : z) {
    Amounts inv;
    if (auto it = invoiced.find(k); it != invoiced.end()) inv = it->second;
    const Decimal rb = a.base - inv.base, rv = a.vat - inv.vat;
    if (rb < shortfall || rv < shortfall)
      throw AppError::validation("Facturile legate depășesc Z pe cota " + k.second + "%: baza_z=" +
                                 a.base.to_fixed(2) + " net_facturat=" + inv.base.to_fixed(2) +
                                 " rest=" + rb.to_fixed(2));
    // Rounded before the split, so every part and the vouchers' rest are whole cents.
    rest.push_back({k, {cents(max0(rb)), cents(max0(rv))}});
  }

  // What each means of payment still has to cover once the linked amounts are taken out. These
  // serve only as weights for the split below.
  const Decimal cash_rest = max0(numerar - cash_links), card_rest = max0(card - card_links),
                voucher_rest = max0(tichete);
  const Decimal pay_rem = cash_rest + card_rest + voucher_rest;

  Builder b;
  // Money received for an invoice settles 4111 and touches neither 707 nor 4427, because the
  // invoiced part was removed from the rest above.
  for (std::size_t i = 0; i < links.size(); ++i) {
    b.add(links[i].pay_means == "CARD" ? "5125" : "5311", link_amounts[i], Decimal());
    b.add("4111", Decimal(), link_amounts[i]);
  }
  Decimal rest_sum;
  for (const auto& [k, a] : rest) {
    rest_sum += a.base + a.vat;
    if (a.base.is_zero() && a.vat.is_zero()) continue;
    Amounts parts[3];
    if (!pay_rem.is_zero()) {
      parts[0] = {Decimal::divide(a.base * cash_rest, pay_rem, 2), Decimal::divide(a.vat * cash_rest, pay_rem, 2)};
      parts[1] = {Decimal::divide(a.base * card_rest, pay_rem, 2), Decimal::divide(a.vat * card_rest, pay_rem, 2)};
      // The last part is what remains, not a third division, so the parts add up exactly to the
      // group. A base of 10.00 over equal cash, card and voucher amounts gives 3.33, 3.33 and
      // 3.34.
      parts[2] = {a.base - parts[0].base - parts[1].base, a.vat - parts[0].vat - parts[1].vat};
    } else {
      // With no payment left to weigh by, the whole group goes to cash.
      parts[0] = a;
    }
    static const char* accounts[3] = {"5311", "5125", "5328"};
    for (int p = 0; p < 3; ++p) {
      const auto& part = parts[p];
      if (part.base.is_zero() && part.vat.is_zero()) continue;
      // Each part balances by itself: the debit is base plus VAT, and the credits are the base on
      // 707 and the VAT, if any, on 4427.
      b.add(accounts[p], part.base + part.vat, Decimal());
      b.add_tax("707", part.base, k, &part.base, &part.vat);
      if (!part.vat.is_zero()) b.add_tax("4427", part.vat, k, nullptr, nullptr);
    }
  }

  ensure_journal_balanced(b.lines, receipt_id);

  // The balance check cannot notice an amount missing from both sides, so links plus rest are also
  // compared with the receipt's own total. A difference of exactly 0.05 passes; 0.06 is refused.
  const Decimal identity = link_sum + rest_sum;
  if ((identity - total).abs() > Decimal::parse("0.05").value())
    throw AppError::validation("Net-once identity eșuată: Σlinks(" + link_sum.to_fixed(2) + ") + Σremainder(" +
                               rest_sum.to_fixed(2) + ") = " + identity.to_fixed(2) + " ≠ total_Z(" +
                               total.to_fixed(2) + ")");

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
  // Deleting comes after every check above, so a refused posting has not yet touched the earlier
  // journal.
  delete_source_journal(conn, company_id, kSaleSource, receipt_id);
  insert_gl_journal(conn, j);
  for (const auto& e : b.lines) insert_gl_entry(conn, j.id, e);
}

// Opens the transaction that the connection overload requires.
void post_fiscal_receipt(db::Pool& pool, std::string_view company_id, std::string_view receipt_id) {
  db::with_transaction(pool, [&](db::Connection& c) { post_fiscal_receipt(c, company_id, receipt_id); });
}

// Removes the journals instead of posting reversing entries. The settlement goes too, since it
// clears the 5125 balance that the sale created.
void storno_fiscal_receipt(db::Connection& conn, std::string_view company_id, std::string_view receipt_id) {
  db::require_transaction(conn, "storno_fiscal_receipt");
  const auto r = need_receipt(conn, company_id, receipt_id);
  ensure_period_unlocked(conn, company_id, r.report_date, "bonul fiscal nu poate fi stornat");
  delete_source_journal(conn, company_id, kSaleSource, receipt_id);
  delete_source_journal(conn, company_id, kSettleSource, receipt_id);
}

void post_fiscal_receipt_settlement(db::Connection& conn, std::string_view company_id, std::string_view receipt_id,
                                    const Decimal& commission) {
  db::require_transaction(conn, "post_fiscal_receipt_settlement");
  const auto r = need_receipt(conn, company_id, receipt_id);
  ensure_period_unlocked(conn, company_id, r.report_date, "decontul POS nu poate fi postat");
  const Decimal card = parse_gl_amount(r.card);
  // Without card takings there is nothing to settle, whatever the commission.
  if (card.is_zero()) return;
  Builder b;
  // The card amount moves in full from 5125 to 5121, and the commission is then taken out of 5121.
  // For 100 with a commission of 1.50, 5125 falls by 100, 5121 rises by 98.50 net and 627 takes
  // 1.50.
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

}  // namespace tavorin::ledger
