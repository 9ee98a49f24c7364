/*
 * Turns a period's invoices and their VAT lines into a sales and a purchase journal and writes
 * each as CSV text or JSON. The two builders do the arithmetic: they index the lines by document
 * id, convert foreign amounts to lei, fill the rows and add up the period. Foreign documents with
 * an amount but no usable rate are gathered on the way and refused together after the loop, so no
 * partial journal comes back. The CSV and JSON writers take a finished journal and convert nothing
 * again. The purchase CSV columns follow the slot order that pair_of assigns.
 */
#include "declarations/d394/journals.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "error/app_error.h"
#include "ledger/fx_vat.h"
#include "ledger/vat_aggregates.h"
#include "support/csv.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/text.h"

namespace tavorin::decl::journals {

using support::Decimal;

namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";

std::string amount_cell(const Decimal& d) { return csv::csv_quote_field(support::two_decimals(d)); }

Decimal amount(std::string_view text) { return support::parse_decimal_or_zero(text); }

// A stored rate in percent: a fraction of 1 ×100, to two decimals.
Decimal rate_percent(std::string_view text) {
  Decimal r = amount(text);
  // Rates may be stored in either notation: "0.21" becomes 21, while "21", "0" and "1" stay as
  // they are. pair_of compares with whole percents, so an unscaled fraction would end up among the
  // unallocated amounts.
  if (r > Decimal() && r < Decimal::from_int(1)) r = (r * Decimal::from_int(100)).round_dp(2);
  return r;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string out = kBom;
  // Starts at the mark's three bytes and counts two more per line for CR LF. The first line has no
  // separator before it, so the reservation is two bytes larger than the text.
  std::size_t size = 3;
  for (const auto& l : lines) size += l.size() + 2;
  out.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

using LinesById = std::unordered_map<std::string, std::vector<const invoicing::JournalVatLine*>>;
// Holds pointers into the caller's vector, which must stay alive and unchanged while the map is
// used. A key appears with its first line, so an entry that is found has at least one line; a
// document without lines has no entry.
LinesById by_document(const std::vector<invoicing::JournalVatLine>& lines) {
  LinesById m;
  for (const auto& l : lines) m[l.document_id].push_back(&l);
  return m;
}

// A line without a category counts as "S". Amounts stay in the document's currency here, since
// vat_groups_in_ron converts them per group.
std::vector<ledger::VatGroupLine> group_lines(const std::vector<const invoicing::JournalVatLine*>& lines) {
  std::vector<ledger::VatGroupLine> out;
  out.reserve(lines.size());
  for (const auto* l : lines)
    out.push_back(ledger::VatGroupLine{l->category.value_or("S"), rate_percent(l->rate_text), amount(l->base_text),
                                       amount(l->vat_text)});
  return out;
}

// Keeps the order of first appearance and names a repeated reference once. The search is linear,
// over the refused documents alone.
void note_missing(std::vector<std::string>& missing, const std::string& ref) {
  if (std::find(missing.begin(), missing.end(), ref) == missing.end()) missing.push_back(ref);
}

}  // namespace

// The trimmed text is what gets tested and returned, while the error quotes the text as it was
// received, outer spaces included.
std::string checked_date(const std::string& text, const char* label) {
  std::string t = text::trim(text);
  if (!dates::parse_date(t))
    throw AppError::validation(std::string(label) + " invalidă: '" + text +
                               "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  return t;
}

// Lei invoices take their three amounts from the invoice record and their lines are not consulted.
// Foreign ones are recomputed from the line groups when there are lines.
SalesJournal sales_journal(const std::vector<invoicing::SalesJournalInvoice>& invoices,
                           const std::vector<invoicing::JournalVatLine>& lines) {
  const LinesById by_id = by_document(lines);
  // Gives the conditional below a lasting const vector to refer to, so doc_lines binds to an
  // existing list in both cases and copies nothing.
  static const std::vector<const invoicing::JournalVatLine*> kNone;
  SalesJournal out;
  out.rows.reserve(invoices.size());
  std::vector<std::string> missing;
  for (const auto& inv : invoices) {
    SalesJournalRow row;
    row.id = inv.id;
    row.number = inv.full_number;
    row.date = inv.issue_date;
    row.client = inv.client_name;
    row.cui = inv.client_cui;
    row.status = inv.status;
    row.currency = inv.currency;
    row.net = amount(inv.subtotal_amount);
    row.vat = amount(inv.vat_amount);
    row.total = amount(inv.total_amount);
    if (!ledger::is_ron_currency(inv.currency)) {
      const auto rate = ledger::usable_rate(inv.exchange_rate);
      auto it = by_id.find(inv.id);
      const auto& doc_lines = it == by_id.end() ? kNone : it->second;
      if (ledger::lacks_usable_rate(inv.currency, rate)) {
        // The lines are checked as well as the invoice's own amounts, because zero header figures
        // can stand beside lines that carry a base or VAT. A document with nothing but zeros needs
        // no rate and keeps its row, with rate and total_in_currency empty.
        const bool any = !row.net.is_zero() || !row.vat.is_zero() || !row.total.is_zero() ||
                         std::any_of(doc_lines.begin(), doc_lines.end(), [](const auto* l) {
                           return !amount(l->base_text).is_zero() || !amount(l->vat_text).is_zero();
                         });
        // An invoice without a number is named by its id, so the error can still point to it.
        if (any) note_missing(missing, inv.full_number.empty() ? inv.id : inv.full_number);
      } else {
        row.rate = rate;
        // Must be taken before row.total is overwritten with lei below. It is set together with
        // the rate, and sales_journal_csv relies on that pairing.
        row.total_in_currency = row.total.round_dp(2);
        if (doc_lines.empty()) {
          row.net = ledger::amount_in_ron(row.net, inv.currency, rate);
          row.vat = ledger::amount_in_ron(row.vat, inv.currency, rate);
          row.total = ledger::amount_in_ron(row.total, inv.currency, rate);
        } else {
          // With lines present the lei total is the sum of the converted bases and VAT, not a
          // conversion of the invoice's own total.
          Decimal b, v;
          for (const auto& [key, g] : ledger::vat_groups_in_ron(group_lines(doc_lines), inv.currency, rate)) {
            b += g.base;
            v += g.vat;
          }
          row.net = b;
          row.vat = v;
          row.total = b + v;
        }
      }
    }
    // Two decimals whatever text the invoice row holds; the period's sums are of the printed figures.
    row.net = row.net.round_dp(2);
    row.vat = row.vat.round_dp(2);
    row.total = row.total.round_dp(2);
    // Adds the rounded values: two rows of 10.004 print as 10.00 each and the period shows 20.00,
    // where adding first would give 20.01.
    out.net += row.net;
    out.vat += row.vat;
    out.total += row.total;
    out.rows.push_back(std::move(row));
  }
  // Waits until the loop is over so that one error lists all the documents lacking a rate.
  if (!missing.empty()) throw AppError::validation(ledger::missing_rate_text(missing));
  return out;
}

namespace {

// The document's own currency beside its lei figures: the rate and the total
// in that currency only for a foreign one.
template <class Row>
void put_document_currency(Json& o, const Row& r) {
  // Works for both row types, as it needs just these three members. The keys are written for lei
  // rows too, with null in the last two.
  o["currency"] = r.currency;
  o["exchangeRate"] = r.rate ? Json(r.rate->to_double()) : Json(nullptr);
  o["totalInCurrency"] = r.total_in_currency ? Json(support::two_decimals(*r.total_in_currency)) : Json(nullptr);
}

}  // namespace

std::string sales_journal_csv(const SalesJournal& journal) {
  std::vector<std::string> out;
  out.reserve(journal.rows.size() + 1);
  std::vector<std::string> header;
  // The twelve headings must keep the order and number of the cells joined for each row below.
  for (const char* h : {"Numar", "Data", "Client", "CUI", "Net", "TVA", "Total", "Moneda", "Moneda factura", "Curs",
                        "Total in moneda facturii", "Status"})
    header.push_back(csv::csv_safe_field(h));
  out.push_back(text::join(header, ","));
  for (const auto& r : journal.rows) {
    // The rate alone decides both optional cells, so total_in_currency is read without a test of
    // its own. A row that has a rate must also have that total.
    const bool foreign = r.rate.has_value();
    out.push_back(text::join({csv::csv_safe_field(r.number), csv::csv_safe_field(r.date),
                              csv::csv_safe_field(r.client), csv::csv_safe_field(r.cui), amount_cell(r.net),
                              amount_cell(r.vat), amount_cell(r.total), "RON", csv::csv_safe_field(r.currency),
                              foreign ? r.rate->to_string() : std::string(),
                              foreign ? amount_cell(*r.total_in_currency) : std::string(),
                              csv::csv_safe_field(r.status)},
                             ","));
  }
  return joined_lines(out);
}

Json sales_journal_json(const SalesJournal& journal) {
  Json rows = Json::array();
  for (const auto& r : journal.rows) {
    Json o = Json::object();
    o["id"] = r.id;
    o["number"] = r.number;
    o["date"] = r.date;
    o["client"] = r.client;
    o["cui"] = r.cui;
    o["net"] = support::two_decimals(r.net);
    o["vat"] = support::two_decimals(r.vat);
    o["total"] = support::two_decimals(r.total);
    put_document_currency(o, r);
    o["status"] = r.status;
    rows.push_back(std::move(o));
  }
  Json j = Json::object();
  j["rows"] = std::move(rows);
  j["net"] = support::two_decimals(journal.net);
  j["vat"] = support::two_decimals(journal.vat);
  j["total"] = support::two_decimals(journal.total);
  return j;
}

namespace {

// Pairs: 21 %, 11 %, 9 %, 19 %, TaxInv (AE), AIC (K), Nealocat.
constexpr std::size_t kPairs = 7;
using Pairs = std::array<Decimal, kPairs * 2>;

// The category is tested before the rate, so a "K" line at 21 % goes to pair 5 and not pair 0.
// Pair n fills slots 2n (base) and 2n + 1 (VAT). Any other rate, such as 5 or 0, falls to pair 6,
// the unallocated one.
std::size_t pair_of(const std::string& category, const Decimal& rate) {
  if (category == "K") return 5;
  if (category == "AE") return 4;
  if (rate == Decimal::from_int(21)) return 0;
  if (rate == Decimal::from_int(11)) return 1;
  if (rate == Decimal::from_int(9)) return 2;
  if (rate == Decimal::from_int(19)) return 3;
  return 6;
}

}  // namespace

// Unlike the sales journal, lei invoices are also built from their lines, because the split by
// rate exists nowhere else. The row's total comes from the invoice, its net and deductible from
// the pairs.
PurchaseJournal purchase_journal(const std::vector<invoicing::PurchaseJournalInvoice>& invoices,
                                 const std::vector<invoicing::JournalVatLine>& lines) {
  const LinesById by_id = by_document(lines);
  PurchaseJournal out;
  out.rows.reserve(invoices.size());
  std::vector<std::string> missing;
  for (const auto& inv : invoices) {
    const auto rate = ledger::usable_rate(inv.exchange_rate);
    auto it = by_id.find(inv.id);
    const Decimal total_doc = amount(inv.total_amount);
    const Decimal net_doc = amount(inv.net_amount.value_or(""));
    const Decimal vat_doc = amount(inv.vat_amount.value_or(""));
    if (ledger::lacks_usable_rate(inv.currency, rate)) {
      bool any = !total_doc.is_zero() || !net_doc.is_zero() || !vat_doc.is_zero();
      if (it != by_id.end())
        for (const auto* l : it->second) any = any || !amount(l->base_text).is_zero() || !amount(l->vat_text).is_zero();
      if (any) note_missing(missing, inv.ref);
      // A document without a usable rate gets no row. If it had an amount, the error after the
      // loop refuses the whole journal; if all its figures are zero, it is just left out.
      continue;
    }
    PurchaseJournalRow row;
    row.id = inv.id;
    row.supplier = inv.issuer_name;
    row.cui = inv.issuer_cui;
    row.series = inv.series;
    row.number = inv.number;
    row.date = inv.issue_date;
    row.currency = inv.currency;
    if (!ledger::is_ron_currency(inv.currency)) {
      row.rate = rate;
      row.total_in_currency = total_doc;
    }
    auto& p = row.pairs;
    row.total = ledger::amount_in_ron(total_doc, inv.currency, rate);
    if (it != by_id.end()) {
      for (const auto& [key, g] : ledger::vat_groups_in_ron(group_lines(it->second), inv.currency, rate)) {
        const std::size_t at = pair_of(key.category, g.rate);
        // A group of category "S" at 11 % with base 100 and VAT 11 adds 100 to slot 2 and 11 to
        // slot 3. Several groups can share a pair, hence the addition.
        p[at * 2] += g.base;
        p[at * 2 + 1] += g.vat;
      }
    } else if (!net_doc.is_zero() || !vat_doc.is_zero()) {
      // Slots 12 and 13 are pair 6: the invoice has net or VAT figures but no lines that tell
      // their rate.
      p[12] = ledger::amount_in_ron(net_doc, inv.currency, rate);
      p[13] = ledger::amount_in_ron(vat_doc, inv.currency, rate);
    } else {
      // No VAT read from its file yet: its whole total stands unallocated.
      p[12] = row.total;
      // Set just when the net amount is absent. A stored net of zero also leaves the total in slot
      // 12, but does not mark the row as unparsed.
      row.unparsed = !inv.net_amount.has_value();
    }
    // Even slots add up to the net and odd ones to the deductible VAT, with the reverse-charge,
    // acquisition and unallocated pairs included.
    for (std::size_t i = 0; i < kPairs; ++i) {
      row.net += p[i * 2];
      row.deductible += p[i * 2 + 1];
    }
    out.total += row.total;
    out.net += row.net;
    out.deductible += row.deductible;
    // Column totals, slot by slot, for the closing line of the CSV.
    for (std::size_t i = 0; i < p.size(); ++i) out.pairs[i] += p[i];
    out.rows.push_back(std::move(row));
  }
  if (!missing.empty()) throw AppError::validation(ledger::missing_rate_text(missing));
  return out;
}

std::string purchase_journal_csv(const PurchaseJournal& journal) {
  std::vector<std::string> out;
  // The three extra lines are the opening comment, the headings and the period's totals.
  out.reserve(journal.rows.size() + 3);
  out.emplace_back(kPurchaseComment);
  std::vector<std::string> header;
  for (const char* h : {"Furnizor", "CUI", "Serie", "Numar", "Data", "Valoare Totala", "Baza@21%", "TVA@21%",
                        "Baza@11%", "TVA@11%", "Baza@9%", "TVA@9%", "Baza@19%(ist)", "TVA@19%(ist)",
                        "TaxInv.Baza(art.331)", "TaxInv.TVA(art.331)", "AIC.Baza(art.320)", "AIC.TVA(art.320)",
                        "Nealocat.Baza", "Nealocat.TVA", "Moneda", "Moneda factura", "Curs", "Total in moneda facturii",
                        "TVA Deductibila Total"})
    header.push_back(csv::csv_safe_field(h));
  out.push_back(text::join(header, ","));
  for (const auto& r : journal.rows) {
    std::vector<std::string> row = {csv::csv_safe_field(r.supplier), csv::csv_safe_field(r.cui),
                                    csv::csv_safe_field(r.series),   csv::csv_safe_field(r.number),
                                    csv::csv_safe_field(r.date),     amount_cell(r.total)};
    // Slot order is column order: these fourteen cells must match the headings from "Baza@21%" to
    // "Nealocat.TVA".
    for (const auto& a : r.pairs) row.push_back(amount_cell(a));
    // The amounts are lei; the invoice's own currency, rate and total follow.
    row.emplace_back("RON");
    row.push_back(csv::csv_safe_field(r.currency));
    row.push_back(r.rate ? r.rate->to_string() : std::string());
    row.push_back(r.total_in_currency ? amount_cell(*r.total_in_currency) : std::string());
    row.push_back(amount_cell(r.deductible));
    out.push_back(text::join(row, ","));
  }
  // The four blanks stand under CUI to Data. With the pairs, four more blanks and the deductible
  // VAT, the line has 6 + 14 + 4 + 1 = 25 cells, like the headings.
  std::vector<std::string> row = {"TOTAL PERIOADA", "", "", "", "", amount_cell(journal.total)};
  for (const auto& a : journal.pairs) row.push_back(amount_cell(a));
  row.insert(row.end(), 4, std::string());  // Moneda and the document's currency, rate and total
  row.push_back(amount_cell(journal.deductible));
  out.push_back(text::join(row, ","));
  return joined_lines(out);
}

// The seven pairs are not written here, just their sums: "net" from the bases and "vat" from the
// deductible VAT.
Json purchase_journal_json(const PurchaseJournal& journal) {
  Json rows = Json::array();
  for (const auto& r : journal.rows) {
    Json o = Json::object();
    o["id"] = r.id;
    o["supplier"] = r.supplier;
    o["cui"] = r.cui;
    o["series"] = r.series;
    o["number"] = r.number;
    o["date"] = r.date;
    o["net"] = support::two_decimals(r.net);
    o["vat"] = support::two_decimals(r.deductible);
    o["total"] = support::two_decimals(r.total);
    put_document_currency(o, r);
    o["unparsed"] = r.unparsed;
    rows.push_back(std::move(o));
  }
  Json j = Json::object();
  j["rows"] = std::move(rows);
  j["net"] = support::two_decimals(journal.net);
  j["vat"] = support::two_decimals(journal.deductible);
  j["total"] = support::two_decimals(journal.total);
  return j;
}

}  // namespace tavorin::decl::journals
