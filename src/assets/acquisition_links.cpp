/*
 * Matches fixed-asset cards with lines of received invoices, so that one purchase is not booked
 * twice. invoice_line_in_books fetches one named line and throws when its invoice cannot be used,
 * while acquisitions_in_books searches for untied lines that fit a card and passes over unusable
 * invoices. Both build their records through lines_of, so accounts and lei amounts come out the
 * same way. check_tied_line_account holds a tied line to its card's account, and
 * repeated_acquisition_text words the warning for a line that repeats a card's purchase.
 */
#include "assets/acquisition_links.h"

#include <algorithm>
#include <chrono>

#include "assets/assets_store.h"
#include "assets/fixed_assets.h"
#include "error/app_error.h"
#include "invoices/document_reads.h"
#include "invoices/purchase_accounts.h"
#include "invoices/received_invoices.h"
#include "ledger/journal_sources.h"
#include "support/dates.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::assets {

using support::Decimal;

// Only the first three digits decide, and the length test must come first because they are read by
// index. "2131" gives 213 and passes; "2091" gives 209 and fails, as do "21" for its length and
// "213.1" for its dot.
bool is_fixed_asset_account(std::string_view code) {
  if (code.size() < 3 || code.size() > 8) return false;
  if (!std::all_of(code.begin(), code.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return false;
  const int group = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  return (group >= 203 && group <= 208) || (group >= 211 && group <= 217);
}

nlohmann::ordered_json InvoiceLineInBooks::to_json() const {
  nlohmann::ordered_json o;
  o["receivedInvoiceId"] = received_id;
  o["invoiceRef"] = invoice_ref;
  o["issueDate"] = issue_date;
  o["supplierName"] = supplier_name;
  o["supplierCui"] = supplier_cui;
  o["position"] = position;
  o["lineName"] = line_name;
  o["account"] = account;
  // Written as text with two decimals, so the amount does not pass through a binary floating-point
  // number. An untied line gets null for both asset keys rather than lacking them.
  o["amount"] = amount.to_fixed(2);
  o["assetId"] = asset_id ? nlohmann::ordered_json(*asset_id) : nlohmann::ordered_json(nullptr);
  o["assetCode"] = asset_code ? nlohmann::ordered_json(*asset_code) : nlohmann::ordered_json(nullptr);
  return o;
}

namespace {

// What lines_of needs to know of an invoice. Its two callers fill it from different records, each
// having settled the rate and the shown number beforehand.
struct InvoiceInBooks {
  std::string id, ref, issue_date, supplier_name, supplier_cui;
  std::optional<Decimal> rate;  // none for lei
  bool is_advance = false;
};

// Every line of one invoice, with its account and its amount in lei.
std::vector<InvoiceLineInBooks> lines_of(db::Connection& c, invoicing::PurchaseAccounts& accounts,
                                         std::string_view company_id, const InvoiceInBooks& inv) {
  std::vector<InvoiceLineInBooks> out;
  for (const auto& l : accounts.lines(inv.id, inv.supplier_cui)) {
    InvoiceLineInBooks x;
    x.received_id = inv.id;
    x.invoice_ref = inv.ref;
    x.issue_date = inv.issue_date;
    x.supplier_name = inv.supplier_name;
    x.supplier_cui = inv.supplier_cui;
    x.position = l.line.position;
    x.line_name = l.line.name;
    x.account = l.account;
    Decimal amount = support::parse_decimal_or_zero(l.line.line_amount);
    // Converts first and rounds once at the end: 100.55 at a rate of 4.9765 is 500.387075, kept as
    // 500.39. acquisitions_in_books compares this amount for equality with a cost rounded to the
    // same two decimals.
    if (inv.rate) amount = amount * *inv.rate;
    x.amount = amount.round_dp(2);
    if (const auto tied = store::asset_of_line(c, company_id, inv.id, x.position)) {
      x.asset_id = tied->first;
      x.asset_code = tied->second;
    }
    out.push_back(std::move(x));
  }
  return out;
}

// One account an analytic of the other, or both the same.
bool same_account(std::string_view a, std::string_view b) {
  // The shorter code must begin the longer one, whichever side it is on: "213" and "2131" match,
  // "2131" and "2132" do not. An empty code matches any other.
  return a.size() <= b.size() ? b.substr(0, a.size()) == a : a.substr(0, b.size()) == b;
}

// Counts calendar days, so leap days are included: 2024-03-01 moved by -366 is 2023-03-01. Text
// that is not a date comes back unchanged.
std::string shifted(std::string_view date, int days) {
  const auto d = dates::parse_date(date);
  if (!d) return std::string(date);
  return dates::to_text(dates::Date(std::chrono::sys_days(*d) + std::chrono::days(days)));
}

}  // namespace

InvoiceLineInBooks invoice_line_in_books(db::Connection& c, std::string_view company_id, std::string_view received_id,
                                         std::int64_t position) {
  if (!db::received_invoice_of_company(c, received_id, company_id))
    throw AppError::validation("Factura primită nu există în această companie.");
  const auto ref = invoicing::received_invoice_reference(c, company_id, received_id);
  // The messages below need something to call the invoice by, so its id stands in when there is no
  // reference or the number is empty.
  const std::string number = ref && !ref->number.empty() ? ref->number : std::string(received_id);
  const auto booked = invoicing::received_invoice_in_books(c, received_id);
  if (!booked)
    throw AppError::validation("Factura primită " + number +
                               " este respinsă — nu este în contabilitate, iar mijlocul fix nu se poate lega de ea.");
  if (booked->is_advance)
    throw AppError::validation("Factura primită " + number +
                               " este o factură de avans (4091) — legați mijlocul fix de linia facturii finale.");
  const auto rate = ledger::booking_rate(booked->currency, booked->exchange_rate);
  // Without this stop, an amount in a foreign currency would have no rate to turn it into lei.
  if (!rate)
    throw AppError::validation("Factura primită " + number + " este în " + booked->currency +
                               " și nu are curs de schimb — indicați cursul pe pagina facturii.");
  InvoiceInBooks inv{std::string(received_id), number, booked->issue_date, ref ? ref->partner_name : "",
                     booked->issuer_cui, *rate, booked->is_advance};
  invoicing::PurchaseAccounts accounts(c, std::string(company_id));
  for (auto& l : lines_of(c, accounts, company_id, inv))
    if (l.position == position) return l;
  throw AppError::validation("Factura primită " + number + " nu are linia " + std::to_string(position) + ".");
}

// Finds lines that may be the purchase a card describes. A line must be untied, in a fixed-asset
// account matching the card's, and equal to the card's cost in lei. There can be several matches,
// and an empty result means none was found.
std::vector<InvoiceLineInBooks> acquisitions_in_books(db::Connection& c, const FixedAsset& card) {
  std::vector<InvoiceLineInBooks> out;
  const Decimal cost = support::parse_decimal_or_zero(card.acquisition_cost).round_dp(2);
  // Without a positive cost and a readable date there is nothing to match on, so the answer is
  // empty rather than an error.
  if (cost.is_zero() || cost.is_negative() || !dates::parse_date(card.date_of_acquisition)) return out;
  const std::string supplier = text::name_match_key(text::trim(card.supplier_name));
  invoicing::PurchaseAccounts accounts(c, card.company_id);
  // The window reaches 366 days each way, since invoice and acquisition dates may differ: for
  // 2024-06-15 it runs from 2023-06-15 to 2025-06-16.
  for (const auto& ri : db::received_invoices_in_books_between(c, card.company_id, shifted(card.date_of_acquisition, -366),
                                                               shifted(card.date_of_acquisition, 366))) {
    if (ri.is_advance) continue;
    // Names are compared by their match keys, not letter by letter. A card without a supplier name
    // drops this filter and takes invoices from any supplier.
    if (!supplier.empty() && text::name_match_key(ri.issuer_name) != supplier) continue;
    const auto rate = ledger::booking_rate(ri.currency, ri.exchange_rate);
    // Skipped rather than thrown, unlike in invoice_line_in_books: one invoice without a rate must
    // not stop the search through the others.
    if (!rate) continue;
    // Takes the document number first, then series and number joined ("AB" and "12" give "AB12"),
    // and the next statement falls back to the id if both are empty.
    const std::string number = ri.document_number && !ri.document_number->empty()
                                   ? *ri.document_number
                                   : ri.series.value_or("") + ri.number.value_or("");
    InvoiceInBooks inv{ri.id, number.empty() ? ri.id : number, ri.issue_date, ri.issuer_name, ri.issuer_cui, *rate,
                       false};
    for (auto& l : lines_of(c, accounts, card.company_id, inv)) {
      if (l.asset_id || !is_fixed_asset_account(l.account) || !same_account(l.account, card.account_id)) continue;
      if (l.amount != cost) continue;
      out.push_back(std::move(l));
    }
  }
  return out;
}

// Returns quietly when the line has no card or the card is not found. Otherwise it reads the line
// again through invoice_line_in_books, whose own refusals, such as a missing exchange rate, can
// also come out of here.
void check_tied_line_account(db::Connection& c, std::string_view company_id, std::string_view received_id,
                             std::int64_t position) {
  const auto tied = store::asset_of_line(c, company_id, received_id, position);
  if (!tied) return;
  const auto card = store::find_asset(c, tied->first);
  if (!card) return;
  const auto line = invoice_line_in_books(c, company_id, received_id, position);
  // Demands the identical code, stricter than same_account in the search: a card in "213" and a
  // line in "2131" are refused here.
  if (line.account == card->account_id) return;
  throw AppError::validation("Linia " + std::to_string(position) + " a facturii primite " + line.invoice_ref +
                             " are fișa de mijloc fix " + card->asset_code + ", în contul " + card->account_id +
                             ": linia rămâne în acest cont cât timp fișa este legată de ea. Ștergeți întâi fișa, sau "
                             "legați-o de altă linie.");
}

std::string repeated_acquisition_text(const FixedAsset& card, const InvoiceLineInBooks& line) {
  // The credit account named in the warning: "891" when the card's source is "preluare", "404" for
  // any other source or none.
  const std::string counter = card.acquisition_source && *card.acquisition_source == "preluare" ? "891" : "404";
  return "Achiziția este deja în contabilitate: linia " + std::to_string(line.position) + " „" + line.line_name +
         "” a facturii primite " + line.invoice_ref + " din " + dates::iso_to_ro_date(line.issue_date) + " de la " +
         line.supplier_name + " este înregistrată în contul " + line.account + " cu " + support::ro_lei(line.amount) +
         ". Fișa ar înregistra a doua intrare " + card.account_id + " = " + counter + " " +
         support::ro_lei(support::parse_decimal_or_zero(card.acquisition_cost).round_dp(2)) +
         ". Legați fișa de linia facturii (proveniență „factura”), sau confirmați că este alt mijloc fix.";
}

}  // namespace tavorin::assets
