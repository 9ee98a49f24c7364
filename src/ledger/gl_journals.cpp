/*
 * Turns invoice, advance-settlement and payment values into double-entry journals in memory,
 * leaving storage to the caller. A builder fills a header, then makes entries with entry, taxed or
 * money_line and appends them through push, which fixes their numbering. Invoice and settlement
 * amounts are converted to lei before posting, and the customer or supplier total is summed from
 * the converted parts so that it matches the other lines. Payments arrive already converted:
 * payment_values has to run first, and its two lei figures go to the payment builders, which post
 * the gap between them as an exchange difference. An invoice without lines, or a settlement with
 * zero base and zero VAT, yields no journal.
 */
#include "ledger/gl_journals.h"

#include <cmath>
#include <tuple>

#include "ledger/partner_ids.h"
#include "ledger/saft_tax_codes.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::ledger {

namespace {

const Decimal kZero{};

// Used in pairs with neg_part to put a signed amount on one side of an entry: for debit pos(x) and
// credit neg_part(x), 119 gives 119 and 0, while -119 gives 0 and 119. Swapping the two functions
// makes the account a credit one for positive amounts.
Decimal pos(const Decimal& d) { return d > kZero ? d : kZero; }
Decimal neg_part(const Decimal& d) { return d < kZero ? -d : kZero; }

// Only builds the entry, without appending it; `out` is read for the next number. Partner and tax
// fields stay at their defaults for the caller to fill before push.
GlEntry entry(std::vector<GlEntry>& out, std::string_view account, const Decimal& debit, const Decimal& credit) {
  GlEntry e;
  e.id = new_id();
  e.record_id = static_cast<std::int64_t>(out.size()) + 1;
  e.account_code = std::string(account);
  e.debit = debit;
  e.credit = credit;
  return e;
}

// Numbers the entry again from its final position, so record ids run 1, 2, 3 without gaps even if
// others were appended since the entry was built.
void push(std::vector<GlEntry>& out, GlEntry e) {
  e.record_id = static_cast<std::int64_t>(out.size()) + 1;
  out.push_back(std::move(e));
}

// Leaves tax_base and tax_amount unset: callers add them on the lines that should report them, and
// the undo journal relies on telling set texts from unset ones.
GlEntry taxed(std::vector<GlEntry>& out, std::string_view account, const Decimal& debit, const Decimal& credit,
              std::string_view tax_code, const Decimal& rate) {
  GlEntry e = entry(out, account, debit, credit);
  e.tax_type = "300";
  e.tax_code = std::string(tax_code);
  e.tax_percentage = tax_text(rate);
  return e;
}

// Takes a new id on each call, so building the same document twice gives different journal ids;
// the source type and source id are what tie the journal to its document. The customer or supplier
// id is set by the builder afterwards.
GlJournal header(std::string_view company_id, std::string journal_id, std::string journal_type,
                 std::string transaction_id, std::string date, std::string description, std::string source_type,
                 std::string source_id) {
  GlJournal j;
  j.id = new_id();
  j.company_id = std::string(company_id);
  j.journal_id = std::move(journal_id);
  j.journal_type = std::move(journal_type);
  j.transaction_id = std::move(transaction_id);
  j.transaction_date = std::move(date);
  j.description = std::move(description);
  j.source_type = std::move(source_type);
  j.source_id = std::move(source_id);
  return j;
}

}  // namespace

std::string tax_text(const Decimal& d) { return gl_amount_text(d); }

// ---- issued invoices -----------------------------------------------------------

std::string revenue_account(std::string_view kind) {
  // Trimmed but case-sensitive: " service " gives 704, while "Service", an empty text or an
  // unknown kind falls through to 707.
  const std::string k = text::trim(kind);
  if (k == "product") return "701";
  if (k == "service") return "704";
  if (k == "reduction") return "709";
  return "707";
}

// Sums the lines per group, converts the groups to lei, then posts the customer against revenue
// and VAT. For base 100 and VAT 19 it debits 4111 with 119 and credits revenue with 100 and VAT
// with 19; negative amounts land on the opposite sides. When `split` replaces a credit note's VAT
// line, the journal balances if the two split amounts add up to the lei VAT reversed at that rate.
std::optional<BuiltJournal> build_sales_journal(std::string_view company_id, const SalesInvoiceValues& inv,
                                                const std::vector<SalesLineValues>& lines,
                                                const CashVatSettings& cash_vat, const CashVatSplitMap& split) {
  if (lines.empty()) return std::nullopt;
  struct Sums {
    Decimal base, vat;
  };
  // Byte-wise ordering of the three stored texts.
  std::map<std::tuple<std::string, std::string, std::string>, Sums> groups;
  for (const auto& l : lines) {
    // The first line of a group creates it with zero sums, so adding needs no check for presence.
    auto& g = groups[{l.vat_category, l.vat_rate, l.revenue_kind}];
    g.base += l.subtotal;
    g.vat += l.vat;
  }
  // Foreign amounts become lei once per (category, rate) group, the category
  // trimmed as the VAT return reads it ("S " is "S"); the revenue kinds of a
  // group take parts of it that add up to it exactly.
  {
    // Holds pointers into `groups` so the converted amounts can be written back in place. They
    // stay valid because a std::map does not move its nodes and nothing is inserted or erased
    // while they are used.
    std::map<std::pair<std::string, std::int64_t>, std::vector<Sums*>> vat_groups;
    for (auto& [key, g] : groups)
      vat_groups[{text::trim(std::get<0>(key)), vat_rate_key(parse_gl_amount(std::get<1>(key)))}].push_back(&g);
    for (auto& [vk, parts] : vat_groups) {
      std::vector<Decimal> bases, vats;
      for (auto* g : parts) bases.push_back(g->base), vats.push_back(g->vat);
      // The result is read back by index, so split_in_ron has to return one part per input, in the
      // same order. Base and VAT are converted apart from each other.
      bases = split_in_ron(bases, inv.currency, inv.rate);
      vats = split_in_ron(vats, inv.currency, inv.rate);
      for (std::size_t i = 0; i < parts.size(); ++i) parts[i]->base = bases[i], parts[i]->vat = vats[i];
    }
  }
  // Summed after the conversion, from the very parts posted below; converting the invoice total by
  // itself could differ from them by a rounding step.
  Decimal total;
  for (const auto& [key, g] : groups) total += g.base + g.vat;
  // A credit note is recognised by its link to the reversed invoice, not by the sign of its
  // amounts.
  const bool credit_note = inv.storno_of_invoice_id.has_value();
  const bool advance = inv.invoice_kind == "advance";
  const bool deferred = cash_vat_applies_to_sale(cash_vat, inv.issue_date, credit_note, inv.status);
  const std::string partner_id = saft_partner_id(inv.contact_cui.value_or(""), inv.contact_id);

  BuiltJournal b;
  std::string description = advance       ? "Factura de avans " + inv.full_number
                            : credit_note ? "Storno factura " + inv.full_number
                                          : "Factura " + inv.full_number;
  b.journal = header(company_id, "VANZARI", "SALES", inv.full_number, inv.issue_date, std::move(description),
                     "INVOICE", inv.id);
  b.journal.customer_id = partner_id;

  auto& out = b.entries;
  // The customer line is pushed first and so has record id 1. A total of -119 becomes a credit of
  // 119 on 4111.
  GlEntry customer = entry(out, "4111", pos(total), neg_part(total));
  customer.partner_cui = inv.contact_cui;
  customer.customer_id = partner_id;
  push(out, std::move(customer));

  // Kept per rate and outside the loop, because several groups can share a rate while differing in
  // revenue kind or in the rate's text.
  std::set<std::int64_t> split_used;
  // Follows the map's key order, so the order of entries depends on category, rate text and kind,
  // not on the order in which the lines came in.
  for (const auto& [key, g] : groups) {
    const auto& [category, rate_text, kind] = key;
    const Decimal rate = parse_gl_amount(rate_text);
    const std::string code = saft_tax_code(category, rate, false);
    // An advance is booked on 419 whatever its revenue kind, and its line then carries the partner
    // as the customer line does.
    GlEntry rev = taxed(out, advance ? "419" : revenue_account(kind), neg_part(g.base), pos(g.base), code, rate);
    // The tax texts keep their sign although debit and credit do not: a base of -100 is debited as
    // 100 with tax_base for -100.
    rev.tax_base = tax_text(g.base);
    rev.tax_amount = tax_text(g.vat);
    if (advance) {
      rev.partner_cui = inv.contact_cui;
      rev.customer_id = partner_id;
    }
    push(out, std::move(rev));
    if (credit_note && category == "S" && !split.empty()) {
      const std::int64_t k = vat_rate_key(rate);
      if (auto it = split.find(k); it != split.end()) {
        // The entry holds the credit note's whole VAT at the rate: posted once.
        if (split_used.insert(k).second) {
          if (!it->second.exigible_vat.is_zero())
            push(out, taxed(out, "4427", it->second.exigible_vat, kZero, code, rate));
          if (!it->second.deferred_vat.is_zero())
            push(out, taxed(out, "4428", it->second.deferred_vat, kZero, code, rate));
        }
        // Also reached by a later group at a rate already posted; falling through instead would
        // post that group's VAT a second time. A rate absent from the split does fall through to
        // the ordinary VAT line.
        continue;
      }
    }
    // The revenue line is already in place, so a zero-rated group still appears in the journal,
    // without a VAT line.
    if (g.vat.is_zero()) continue;
    // An advance's VAT too is due only once collected: its payment moves it to 4427.
    const char* vat_account = (deferred && category == "S") ? "4428" : "4427";
    push(out, taxed(out, vat_account, neg_part(g.vat), pos(g.vat), code, rate));
  }
  return b;
}

// ---- settlements of issued advances --------------------------------------------

std::optional<BuiltJournal> build_advance_storno_journal(std::string_view company_id,
                                                         const AdvanceSettlementValues& s) {
  if (s.base.is_zero() && s.vat.is_zero()) return std::nullopt;
  const Decimal base = amount_in_ron(s.base, s.currency, s.rate);
  const Decimal vat = amount_in_ron(s.vat, s.currency, s.rate);
  // Negated so that the customer is credited. With base 100 and VAT 19 the total is -119: 4111 is
  // credited with 119, 419 debited with 100 and the VAT account with 19. Base and VAT are debited
  // as they stand, so they are expected as positive amounts.
  const Decimal total = -(base + vat);
  const std::string partner_id = saft_partner_id(s.contact_cui.value_or(""), s.contact_id);
  const std::string code = saft_tax_code("S", s.vat_rate, false);
  BuiltJournal b;
  b.journal = header(company_id, "VANZARI", "SALES", s.settlement_id, s.final_date,
                     "Storno avans regularizare " + s.settlement_id, "ADVANCE_STORNO", s.settlement_id);
  b.journal.customer_id = partner_id;
  auto& out = b.entries;
  GlEntry customer = entry(out, "4111", pos(total), neg_part(total));
  customer.partner_cui = s.contact_cui;
  customer.customer_id = partner_id;
  push(out, std::move(customer));
  GlEntry adv = taxed(out, "419", base, kZero, code, s.vat_rate);
  adv.partner_cui = s.contact_cui;
  adv.customer_id = partner_id;
  // Negative texts on a debit line, since the settlement takes the advance's base and VAT back.
  adv.tax_base = tax_text(-base);
  adv.tax_amount = tax_text(-vat);
  push(out, std::move(adv));
  // The caller's flag picks the account, so the VAT is taken back from 4428 if it was still
  // deferred and from 4427 otherwise.
  if (!vat.is_zero()) push(out, taxed(out, s.deferred_vat ? "4428" : "4427", vat, kZero, code, s.vat_rate));
  return b;
}

std::optional<BuiltJournal> build_advance_storno_undo_journal(std::string_view company_id,
                                                              const AdvanceSettlementValues& s,
                                                              const std::string& cancelled_on) {
  // Rebuilds the settlement's journal from the same values and mirrors it, so both use the same
  // conversion and cancel out account by account. It needs the values the settlement was posted
  // with; a changed rate or amount would leave a remainder.
  auto b = build_advance_storno_journal(company_id, s);
  if (!b) return std::nullopt;
  // A separate source type lets this journal stand beside the one it reverses, both under the same
  // settlement id, and it bears the cancellation date rather than the settlement's.
  GlJournal j = header(company_id, "VANZARI", "SALES", s.settlement_id, cancelled_on,
                       "Anulare storno avans regularizare " + s.settlement_id + " (factura finală stornată)",
                       "ADVANCE_STORNO_UNDO", s.settlement_id);
  // Copied before the old header is overwritten on the next line.
  j.customer_id = b->journal.customer_id;
  b->journal = std::move(j);
  for (auto& e : b->entries) {
    // The 4111 credit of 119 becomes a debit of 119, and a tax_base of -100 becomes 100. Lines
    // without tax texts, such as the customer's, only change sides.
    std::swap(e.debit, e.credit);
    for (auto* t : {&e.tax_base, &e.tax_amount})
      if (*t) *t = tax_text(-parse_gl_amount(**t));
  }
  return b;
}

// ---- received invoices ---------------------------------------------------------

std::vector<Decimal> split_by_weights(const Decimal& total, const std::vector<Decimal>& weights) {
  // Parts come back in the order of the weights and add up to `total` exactly: 10.00 over weights
  // 1, 1, 1 gives 3.33, 3.33 and 3.34. Without weights the result is empty and the total is not
  // placed anywhere.
  std::vector<Decimal> out(weights.size());
  if (weights.empty()) return out;
  Decimal sum;
  for (const auto& w : weights) sum += w;
  // Avoids dividing by zero: the first part takes the whole total and the others stay zero.
  if (sum.is_zero()) {
    out[0] = total;
    return out;
  }
  Decimal given;
  for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
    out[i] = Decimal::divide(total * weights[i], sum, 2);
    given += out[i];
  }
  // The last part is the remainder rather than a rounded quotient, which is what makes the sum
  // exact.
  out.back() = total - given;
  return out;
}

bool is_cash_vat_supplier(const std::set<std::string>& partner_set, std::string_view issuer_cui) {
  if (partner_set.empty()) return false;
  // The set has to hold keys in the form cash_vat_cui_key produces; a CUI stored in another form
  // would not be found.
  return partner_set.count(cash_vat_cui_key(issuer_cui)) > 0;
}

// Posts expense and VAT line by line, in document order, and the supplier last. Amounts keep their
// sign here: a line of -100 becomes a debit of -100 instead of moving to the credit side as in the
// sales journal.
std::optional<BuiltJournal> build_purchase_journal(std::string_view company_id, const ReceivedInvoiceValues& inv,
                                                   const std::vector<PurchaseLineValues>& lines,
                                                   bool cash_vat_purchase, bool buyer_vat_payer) {
  if (lines.empty()) return std::nullopt;
  const std::string partner_id = saft_partner_id(inv.issuer_cui, inv.id);
  BuiltJournal b;
  b.journal = header(company_id, "CUMPARARI", "PURCHASE", inv.doc_ref, inv.issue_date,
                     (inv.is_advance ? "Factura de avans primită " : "Factura primită ") + inv.doc_ref,
                     "RECEIVED_INVOICE", inv.id);
  b.journal.supplier_id = partner_id;
  auto& out = b.entries;
  // Lei per (category, rate) group, each line taking its exact part of it.
  std::vector<Decimal> bases, vats;
  for (const auto& l : lines) bases.push_back(l.base), vats.push_back(l.vat);
  {
    // Groups hold line indexes, so converted amounts return to their own line's place and the
    // entries below can still follow the document's order.
    std::map<std::pair<std::string, std::int64_t>, std::vector<std::size_t>> vat_groups;
    for (std::size_t i = 0; i < lines.size(); ++i)
      vat_groups[{text::trim(lines[i].category), vat_rate_key(lines[i].rate)}].push_back(i);
    for (const auto& [vk, idx] : vat_groups) {
      std::vector<Decimal> b, v;
      for (auto i : idx) b.push_back(lines[i].base), v.push_back(lines[i].vat);
      b = split_in_ron(b, inv.currency, inv.rate);
      v = split_in_ron(v, inv.currency, inv.rate);
      for (std::size_t k = 0; k < idx.size(); ++k) bases[idx[k]] = b[k], vats[idx[k]] = v[k];
    }
  }
  Decimal total;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    const Decimal& base = bases[i];
    const Decimal& vat = vats[i];
    // For these categories the supplier is not owed the VAT. Base 100 with VAT 19 credits 401 with
    // 100; a VAT-paying buyer posts 19 to both 4426 and 4427, another buyer adds 19 to the cost
    // against 4423. In other categories 401 gets 119.
    const bool reverse = l.category == "K" || l.category == "AE";
    total += base;
    if (!reverse) total += vat;
    const std::string code = saft_tax_code(l.category, l.rate, true);
    // The expense side: one entry per account the line's base is booked on.
    std::vector<ExpenseShare> shares = l.expense;
    // An advance ignores the line's expense shares and goes whole to 4091; a line without shares
    // goes whole to 607. The single weight of 1 lets both pass through the same splitting code.
    if (inv.is_advance || shares.empty()) shares = {{inv.is_advance ? "4091" : "607", Decimal::from_int(1)}};
    std::vector<Decimal> weights;
    for (const auto& s : shares) weights.push_back(s.weight);
    const auto base_parts = split_by_weights(base, weights);
    // Split by the same weights as the base, both for the tax_amount texts and for the branch
    // where VAT is added to the cost accounts.
    const auto vat_parts = split_by_weights(vat, weights);
    for (std::size_t k = 0; k < shares.size(); ++k) {
      GlEntry exp = taxed(out, shares[k].account, base_parts[k], kZero, code, l.rate);
      exp.tax_base = tax_text(base_parts[k]);
      exp.tax_amount = tax_text(vat_parts[k]);
      if (inv.is_advance) {
        exp.partner_cui = inv.issuer_cui;
        exp.supplier_id = partner_id;
      }
      push(out, std::move(exp));
    }
    if (reverse && !buyer_vat_payer) {
      // Not deductible: the cost carries it, the budget is owed it.
      if (vat.is_zero()) continue;
      for (std::size_t k = 0; k < shares.size(); ++k)
        if (!vat_parts[k].is_zero()) push(out, taxed(out, shares[k].account, vat_parts[k], kZero, code, l.rate));
      // One credit for the whole VAT matches the debits above, because the parts add up to it
      // exactly.
      push(out, taxed(out, "4423", kZero, vat, code, l.rate));
      continue;
    }
    const char* vat_account = (!inv.is_advance && cash_vat_purchase && l.category == "S") ? "4428" : "4426";
    // Posted even when the VAT is zero, unlike in the sales journal, so a line that reaches this
    // point has a VAT entry.
    push(out, taxed(out, vat_account, vat, kZero, code, l.rate));
    if (reverse && !vat.is_zero()) push(out, taxed(out, "4427", kZero, vat, code, l.rate));
  }
  // Has to come after the loop, which accumulates `total` as it decides line by line whether VAT
  // belongs to the supplier's debt.
  GlEntry supplier = entry(out, "401", kZero, total);
  supplier.partner_cui = inv.issuer_cui;
  supplier.supplier_id = partner_id;
  push(out, std::move(supplier));
  return b;
}

// ---- settlements of received advances ------------------------------------------

std::optional<BuiltJournal> build_received_advance_storno_journal(std::string_view company_id,
                                                                  const ReceivedAdvanceSettlementValues& s) {
  if (s.base.is_zero() && s.vat.is_zero()) return std::nullopt;
  const Decimal base = amount_in_ron(s.base, s.currency, s.rate);
  const Decimal vat = amount_in_ron(s.vat, s.currency, s.rate);
  const std::string partner_id = saft_partner_id(s.issuer_cui, s.settlement_id);
  const std::string code = saft_tax_code("S", s.vat_rate, true);
  BuiltJournal b;
  b.journal = header(company_id, "CUMPARARI", "PURCHASE", s.settlement_id, s.final_date,
                     "Storno avans primit regularizare " + s.settlement_id, "ADVANCE_RECV_STORNO", s.settlement_id);
  b.journal.supplier_id = partner_id;
  auto& out = b.entries;
  // Base 100 and VAT 19 credit 4091 with 100 and the VAT account with 19, and debit 401 with 119.
  // All three lines are split by sign, so negative amounts give the mirrored journal.
  GlEntry adv = taxed(out, "4091", neg_part(base), pos(base), code, s.vat_rate);
  adv.tax_base = tax_text(-base);
  adv.tax_amount = tax_text(-vat);
  adv.partner_cui = s.issuer_cui;
  adv.supplier_id = partner_id;
  push(out, std::move(adv));
  if (!vat.is_zero())
    push(out, taxed(out, s.deferred_vat ? "4428" : "4426", neg_part(vat), pos(vat), code, s.vat_rate));
  GlEntry supplier = entry(out, "401", pos(base + vat), neg_part(base + vat));
  supplier.partner_cui = s.issuer_cui;
  supplier.supplier_id = partner_id;
  push(out, std::move(supplier));
  return b;
}

// ---- payments ------------------------------------------------------------------

PaymentValues payment_values(const Decimal& amount, const std::optional<Decimal>& rate,
                             const std::optional<Decimal>& pay_rate, const Decimal& inv_total, const Decimal& prior,
                             const Decimal& carrying_rate) {
  // Without a rate the amount is taken as lei already: both figures are equal, so no exchange
  // difference arises, and the invoice total and earlier payments play no part.
  if (!rate) return {amount, amount};
  const Decimal before = inv_total - prior;
  const Decimal after = before - amount;
  PaymentValues v;
  // Takes the difference of two rounded balances instead of rounding the payment itself, so
  // successive payments add up to the rounded invoice. For 10 at 4.9767, paid as 5 and 5, the
  // balances are 49.77, 24.88 and 0: the payments settle 24.89 and 24.88, together 49.77, where
  // rounding each one would give 49.76.
  v.settled = (before * carrying_rate).round_dp(2) - (after * carrying_rate).round_dp(2);
  // Uses the payment's own rate and falls back to `rate` when there is none; the settled figure
  // uses the carrying rate, and the gap between them is the exchange difference.
  v.bank = (amount * pay_rate.value_or(*rate)).round_dp(2);
  return v;
}

bool is_cash_method(std::string_view method) {
  // Case is ignored but spaces are not trimmed. Any other text, including an empty one, counts as
  // a bank method for both the journal and the money account.
  const std::string m = text::ascii_lower(method);
  return m == "cash" || m == "numerar";
}

// Keeps the leading ten characters, dropping a time part; a shorter text is returned whole.
std::string payment_date(std::string_view paid_at) { return std::string(paid_at.substr(0, 10)); }

namespace {

GlEntry money_line(std::vector<GlEntry>& out, const PaymentJournalValues& p, const Decimal& debit,
                   const Decimal& credit) {
  const bool cash = is_cash_method(p.method);
  const char* account = cash ? (p.foreign ? "5314" : "5311") : (p.foreign ? "5124" : "5121");
  GlEntry e = entry(out, account, debit, credit);
  // Debit and credit are in lei; the foreign amount is stored beside them without a sign, whether
  // money comes in or goes out.
  if (p.foreign) {
    e.amount_fx_foreign = p.amount;
    e.currency_code = p.currency;
  }
  return e;
}

}  // namespace

namespace {

// The reverse of a customer payment: 4111 is debited and money goes out, so paying more lei than
// are settled is a loss. With 500 settled and 510 paid, 665 is debited with 10 and both sides
// total 510.
BuiltJournal build_refund_journal(std::string_view company_id, const PaymentJournalValues& p,
                                  const PaymentValues& v) {
  const std::string partner_id = saft_partner_id(p.partner_cui.value_or(""), p.partner_fallback);
  BuiltJournal b;
  b.journal = header(company_id, is_cash_method(p.method) ? "CASA" : "BANCA", "PAYMENT", p.id, payment_date(p.paid_at),
                     "Restituire client factura storno " + p.invoice_id, "PAYMENT", p.id);
  b.journal.customer_id = partner_id;
  auto& out = b.entries;
  GlEntry customer = entry(out, "4111", v.settled, kZero);
  customer.partner_cui = p.partner_cui;
  customer.customer_id = partner_id;
  push(out, std::move(customer));
  push(out, money_line(out, p, kZero, v.bank));
  const Decimal diff = v.bank - v.settled;
  if (diff > kZero) push(out, entry(out, "665", diff, kZero));
  if (diff < kZero) push(out, entry(out, "765", kZero, -diff));
  return b;
}

}  // namespace

BuiltJournal build_payment_journal(std::string_view company_id, const PaymentJournalValues& p,
                                   const PaymentValues& v, const std::vector<PaymentVatShare>& shares) {
  // Refunds leave here, before the VAT shares are looked at, so `shares` has no effect on them.
  if (p.refund) return build_refund_journal(company_id, p, v);
  const std::string partner_id = saft_partner_id(p.partner_cui.value_or(""), p.partner_fallback);
  BuiltJournal b;
  b.journal = header(company_id, is_cash_method(p.method) ? "CASA" : "BANCA", "PAYMENT", p.id, payment_date(p.paid_at),
                     "Incasare factura " + p.invoice_id, "PAYMENT", p.id);
  b.journal.customer_id = partner_id;
  auto& out = b.entries;
  push(out, money_line(out, p, v.bank, kZero));
  GlEntry customer = entry(out, "4111", kZero, v.settled);
  customer.partner_cui = p.partner_cui;
  customer.customer_id = partner_id;
  push(out, std::move(customer));
  // More lei received than settled is a gain: 3000 in the bank against 2982 settled credits 765
  // with 18, and the opposite case debits 665. Equal figures add no line.
  const Decimal diff = v.bank - v.settled;
  if (diff > kZero) push(out, entry(out, "765", kZero, diff));
  if (diff < kZero) push(out, entry(out, "665", -diff, kZero));
  for (const auto& s : shares) {
    if (s.vat.is_zero()) continue;
    const std::string code = saft_tax_code("S", s.rate, false);
    // Moves the collected part of the deferred VAT from 4428 to 4427. The pair balances by itself,
    // so it does not disturb the money and customer lines; `s.vat` is posted unconverted and so
    // has to be in lei.
    push(out, taxed(out, "4428", s.vat, kZero, code, s.rate));
    GlEntry collected = taxed(out, "4427", kZero, s.vat, code, s.rate);
    collected.tax_amount = tax_text(s.vat);
    push(out, std::move(collected));
  }
  return b;
}

// Mirrors the customer payment: 401 is debited, money is credited, and the signs of the exchange
// difference turn round, since paying more lei than are settled is now a loss.
BuiltJournal build_received_payment_journal(std::string_view company_id, const PaymentJournalValues& p,
                                            const PaymentValues& v, const std::vector<PaymentVatShare>& shares) {
  const std::string partner_id = saft_partner_id(p.partner_cui.value_or(""), p.partner_fallback);
  BuiltJournal b;
  b.journal = header(company_id, is_cash_method(p.method) ? "CASA" : "BANCA", "PAYMENT", p.id, payment_date(p.paid_at),
                     "Plata furnizor factura " + p.invoice_id, "RECEIVED_PAYMENT", p.id);
  b.journal.supplier_id = partner_id;
  auto& out = b.entries;
  GlEntry supplier = entry(out, "401", v.settled, kZero);
  supplier.partner_cui = p.partner_cui;
  supplier.supplier_id = partner_id;
  push(out, std::move(supplier));
  push(out, money_line(out, p, kZero, v.bank));
  const Decimal diff = v.bank - v.settled;
  if (diff > kZero) push(out, entry(out, "665", diff, kZero));
  if (diff < kZero) push(out, entry(out, "765", kZero, -diff));
  for (const auto& s : shares) {
    if (s.vat.is_zero()) continue;
    const std::string code = saft_tax_code("S", s.rate, true);
    // Payment makes the supplier's deferred VAT deductible: 4426 is debited and 4428 credited with
    // the same amount. The tax_amount text goes on the 4426 line alone, so the amount is not
    // reported twice.
    GlEntry deductible = taxed(out, "4426", s.vat, kZero, code, s.rate);
    deductible.tax_amount = tax_text(s.vat);
    push(out, std::move(deductible));
    push(out, taxed(out, "4428", kZero, s.vat, code, s.rate));
  }
  return b;
}

}  // namespace tavorin::ledger
