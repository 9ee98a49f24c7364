/*
 * Gathers the VAT of a company's period into rate and category groups, turns these into the cells
 * of the D300 return and writes them as XML. load_d300_data merges sales, purchases, settled
 * advances, cash VAT and expense receipts into exact sums, rounded only when shown as text.
 * compute_d300_rows then rounds to whole lei and derives the totals, and write_d300_xml prints the
 * cells that hold a figure. d300_figures prefers the kept figures of a filed return to a new
 * calculation. The JSON writers and readers share key names, so what one stores the other must
 * still find.
 */
#include "declarations/d300.h"

#include <algorithm>
#include <functional>
#include <set>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <unordered_map>

#include "advances/advance_reads.h"
#include "contacts/cash_vat_partners.h"
#include "declarations/filings.h"
#include "declarations/filings_store.h"
#include "expenses/expense_vat_reads.h"
#include "invoices/reverse_charge.h"
#include "invoices/vat_reads.h"
#include "ledger/fx_vat.h"
#include "ledger/pending_vat_reads.h"
#include "ledger/vat_carry.h"
#include "ledger/vat_aggregates.h"
#include "payments/payment_reads.h"
#include "support/fiscal_constants.h"
#include "support/json_args.h"
#include "support/log.h"
#include "support/text.h"
#include "support/xml_writer.h"
#include "support/fiscal_code.h"

namespace tavorin::decl {

using support::Decimal;

namespace {

// The log target under which check_vat_corridor files its warnings.
constexpr const char* kRowsTarget = "rovendra_desktop_lib::anaf_decl::d300::rows";

// A sum as the figures show it: at most two decimals, those it carries.
std::string dec_text(const Decimal& d) { return d.round_dp(2).to_string(); }

// A failed conversion and a figure beyond 64 bits both read as 0. It serves rates, the cash VAT
// memo and the log check; the declared cells go through field_whole_lei instead, where a figure
// that does not fit refuses the return.
std::int64_t whole_lei(const Decimal& d) {
  try {
    return to_whole_lei(d).to_int64().value_or(0);
  } catch (const std::exception&) {
    return 0;
  }
}

// The map key of a group: rate key, category bytes, kind bytes.
using GroupKey = std::tuple<std::int64_t, std::string, std::string>;
// One group's running sums, kept exact while lines are added: groups_of rounds them to two
// decimals only at the end.
struct GroupSums {
  Decimal rate;
  Decimal base;
  Decimal vat;
};
using GroupMap = std::map<GroupKey, GroupSums>;

// Adds to a group, made at its first use; the rate shown is the one given then. rate_key counts
// hundredths of a percent, so 21 % is 2100. Every source must build its key on this scale, or one
// rate would split into two groups.
void add_to(GroupMap& m, std::int64_t rate_key, const std::string& category, const std::string& kind,
            const Decimal& rate, const Decimal& base, const Decimal& vat) {
  auto [it, fresh] = m.try_emplace(GroupKey{rate_key, category, kind});
  if (fresh) it->second.rate = rate;
  it->second.base += base;
  it->second.vat += vat;
}

// The lines of one document, with their D300 kind, grouped by the posting
// rule (category and rate key, converted once per group); a group of several
// kinds is split so the parts add up to the group exactly.
void add_document(GroupMap& m, const std::vector<const invoicing::VatLineRow*>& lines, std::string_view currency,
                  const std::optional<Decimal>& rate, const std::function<std::string(const invoicing::VatLineRow&,
                                                                                      const std::string&)>& kind_of) {
  // gl runs parallel to `lines`: gl[i] is lines[i] as the ledger takes it, the category trimmed,
  // and S when missing. The loop below relies on the shared index to get back from a ledger group
  // to its lines, and so to their kinds, which VatGroupLine is not given.
  std::vector<ledger::VatGroupLine> gl;
  gl.reserve(lines.size());
  for (const auto* l : lines)
    gl.push_back(ledger::VatGroupLine{text::trim(l->category.value_or("S")), l->rate, l->base, l->vat});
  const auto groups = ledger::vat_groups_in_ron(gl, currency, rate);
  for (const auto& [key, g] : groups) {
    // The kinds of this group's lines, in the order met.
    std::vector<std::string> kinds;
    // Amounts in the document's currency, one entry per kind, at the same index as in `kinds`.
    std::vector<Decimal> base_parts, vat_parts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (gl[i].category != key.category || ledger::vat_rate_key(gl[i].rate) != key.rate_key) continue;
      const std::string k = kind_of(*lines[i], gl[i].category);
      auto at = std::find(kinds.begin(), kinds.end(), k);
      if (at == kinds.end()) {
        kinds.push_back(k);
        base_parts.push_back(gl[i].base);
        vat_parts.push_back(gl[i].vat);
      } else {
        const auto n = static_cast<std::size_t>(at - kinds.begin());
        base_parts[n] += gl[i].base;
        vat_parts[n] += gl[i].vat;
      }
    }
    // With one kind the ledger's own converted sums go in unchanged. With more, each part is
    // converted by split_in_ron: 100 EUR of goods and 50 EUR of services at a rate of 5 give 500
    // and 250, the 750 of the whole group.
    if (kinds.size() <= 1) {
      add_to(m, key.rate_key, key.category, kinds.empty() ? std::string() : kinds[0], g.rate, g.base, g.vat);
      continue;
    }
    const auto base_lei = ledger::split_in_ron(base_parts, currency, rate);
    const auto vat_lei = ledger::split_in_ron(vat_parts, currency, rate);
    for (std::size_t n = 0; n < kinds.size(); ++n) add_to(m, key.rate_key, key.category, kinds[n], g.rate, base_lei[n], vat_lei[n]);
  }
}

// Adds the period's lines to `m`; the references of foreign documents without
// a usable rate (and with amounts) go to `missing`.
void add_rows(GroupMap& m, const invoicing::PeriodVatRows& rows, std::vector<std::string>& missing,
              const std::function<std::string(const invoicing::VatLineRow&, const std::string&)>& kind_of) {
  // Lines are gathered by document because each document is converted with its own currency and
  // rate. The loop then goes over the documents, so a line whose document is not in the list
  // counts nowhere.
  std::unordered_map<std::string, std::vector<const invoicing::VatLineRow*>> by_doc;
  for (const auto& l : rows.lines) by_doc[l.document_id].push_back(&l);
  for (const auto& doc : rows.documents) {
    const auto& lines = by_doc[doc.id];
    const auto rate = ledger::usable_rate(doc.exchange_rate);
    // Such a document adds nothing to the groups. Its reference is noted once, so that
    // load_d300_data can refuse the return with the whole list; one whose lines are all zero is
    // passed over, since no rate could change its figures.
    if (ledger::lacks_usable_rate(doc.currency, rate)) {
      const bool any = std::any_of(lines.begin(), lines.end(),
                                   [](const auto* l) { return !l->base.is_zero() || !l->vat.is_zero(); });
      if (any && std::find(missing.begin(), missing.end(), doc.ref) == missing.end()) missing.push_back(doc.ref);
      continue;
    }
    add_document(m, lines, doc.currency, rate, kind_of);
  }
}

// The rows without the documents the books hold back for review.
invoicing::PeriodVatRows without_held_back(invoicing::PeriodVatRows rows,
                                           const std::vector<invoicing::HeldBackReceived>& held) {
  if (held.empty()) return rows;
  std::set<std::string> ids;
  // Documents and their lines are removed by the same set of ids. `rows` is the function's own
  // copy, so the caller's lists are not touched.
  for (const auto& h : held) ids.insert(h.id);
  rows.documents.erase(std::remove_if(rows.documents.begin(), rows.documents.end(),
                                      [&](const invoicing::VatDocument& d) { return ids.count(d.id) != 0; }),
                       rows.documents.end());
  rows.lines.erase(std::remove_if(rows.lines.begin(), rows.lines.end(),
                                  [&](const invoicing::VatLineRow& l) { return ids.count(l.document_id) != 0; }),
                   rows.lines.end());
  return rows;
}

struct Totals {
  Decimal base, vat;
};

// Turns the exact sums into the texts of D300VatGroup and adds them to `t` unrounded. The totals
// can therefore differ from the sum of the groups shown: two groups of 0.004 each read 0.00, yet
// their total reads 0.01. The map gives the output order: rate key, then category, then kind.
std::vector<D300VatGroup> groups_of(const GroupMap& m, bool purchases, Totals& t) {
  std::vector<D300VatGroup> out;
  for (const auto& [key, s] : m) {
    const auto& [rate_key, category, kind] = key;
    t.base += s.base;
    t.vat += s.vat;
    // A group's amounts are money: two decimals, also for lines whose amounts
    // were stored without them ("5000" reads "5000.00").
    D300VatGroup g{dec_text(s.rate), category, s.base.round_dp(2).to_fixed(2), s.vat.round_dp(2).to_fixed(2),
                   std::nullopt};
    // The kind is shown where a row depends on it. A K group with none counts as goods. E, Z and
    // AE carry one on the purchase side only, and for AE its mere presence moves the group from
    // the domestic reverse charge to the intra-Community rows in compute_d300_rows.
    if (category == "K")
      g.intra_eu_kind = kind.empty() ? "goods" : kind;
    else if (purchases && (category == "E" || category == "Z" || category == "AE") && !kind.empty())
      g.intra_eu_kind = kind;
    out.push_back(std::move(g));
  }
  return out;
}

// Rates come as a percentage or as a fraction: "21" and "0.21" both answer 21. Up to and including
// 1 the text is read as a fraction, so "1" means 100 %.
int percent_of(std::string_view rate_text) {
  const Decimal r = support::parse_decimal_or_zero(rate_text);
  const Decimal p = r > Decimal::from_int(1) ? r : r * Decimal::from_int(100);
  return static_cast<int>(whole_lei(p));
}

// Adds up the S groups whose rate is in `percents`, from their two-decimal texts. The sums are
// added to what base and vat already hold, so the caller starts them at zero.
void former_rate_sums(const std::vector<D300VatGroup>& groups, std::initializer_list<int> percents, Decimal& base,
                      Decimal& vat) {
  for (const auto& g : groups) {
    if (g.vat_category != "S") continue;
    const int p = percent_of(g.vat_rate);
    if (std::find(percents.begin(), percents.end(), p) == percents.end()) continue;
    base += support::parse_decimal_or_zero(g.base);
    vat += support::parse_decimal_or_zero(g.vat);
  }
}

// A receipt states its VAT, not always its rate: the known rate its VAT is of
// its base (within half a percent), else the standard rate of the day.
int receipt_rate(const Decimal& base, const Decimal& vat, std::string_view date) {
  // A base of zero or less tells no rate, and the guard also avoids a division by zero. A receipt
  // of 121 with 21 of VAT has a base of 100, so its VAT is 21 % of it. When the day has no
  // standard rate to fall back on, the answer is 0.
  if (base > Decimal{}) {
    const Decimal percent = vat * Decimal::from_int(100) / base;
    if (const auto known = fiscal::known_vat_rate(percent, Decimal::parse_or_zero("0.5"))) return *known;
  }
  return fiscal::standard_vat_rate(date).value_or(0);
}

// Answers the bound trimmed, ready for the queries, and refuses a text that is no real date. The
// message quotes the text as it was given, spaces included.
std::string checked_bound(std::string_view text, const char* which) {
  std::string t = text::trim(text);
  if (!dates::parse_date(t))
    throw AppError::validation(std::string(which) + " invalidă: '" + std::string(text) +
                               "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  return t;
}

}  // namespace

// Builds the figures from the books as they stand now. Each source adds to one of two maps, sales
// or purchases, under the same key rules, so amounts of different sources at one rate end in one
// group. A foreign document without a usable rate is noted on the way and refuses the return only
// after the sources have been read.
D300Data load_d300_data(db::Connection& conn, std::string_view company_id, std::string_view period_from,
                        std::string_view period_to) {
  const std::string from = checked_bound(period_from, "Data de început");
  const std::string to = checked_bound(period_to, "Data de sfârșit");
  const db::Company company = db::load_company(conn, company_id);

  D300Data d;
  d.company_cui = company.cui;
  // The bounds go back as the caller wrote them; the queries use the trimmed `from` and `to`.
  d.period_from = std::string(period_from);
  d.period_to = std::string(period_to);

  const ledger::CashVatSettings cv = ledger::load_cash_vat_settings(conn, company_id);
  d.invoice_count = invoicing::count_declared_invoices(conn, company_id, from, to);

  std::vector<std::string> missing;
  GroupMap sales;
  add_rows(sales, invoicing::sales_vat_rows(conn, company_id, from, to, cv.cash_vat, cv), missing,
           [](const invoicing::VatLineRow& l, const std::string& category) -> std::string {
             // Only K sales are split by kind. The line says "service" where the group says
             // "services", the word that services() looks for.
             if (category != "K") return {};
             return text::trim(l.kind) == "service" ? "services" : "goods";
           });
  // For a company on cash VAT, what was collected in the period joins the groups of the invoices
  // with an empty kind, so a rate met in both sources gives one group.
  if (cv.cash_vat) {
    for (const auto& [key, s] :
         ledger::cash_vat_collected_by_rate(conn, company_id, from, to, cv.cash_vat_start, cv.cash_vat_end))
      add_to(sales, key.rate_key, key.category, "", s.rate, s.base, s.vat);
    // Only the VAT is given here, so the base is worked back from it: 21 of VAT at key 2100 is 21
    // * 10000 / 2100 = 100. Key 0 has no such base and would divide by zero.
    for (const auto& [rate_key, vat] : ledger::cash_vat_storno_by_rate(conn, company_id, from, to)) {
      const Decimal rk = Decimal::from_int(rate_key);
      const Decimal base = rate_key == 0 ? Decimal() : vat * Decimal::from_int(10000) / rk;
      add_to(sales, rate_key, "S", "", rk / Decimal::from_int(100), base, vat);
    }
  }

  // A settled advance was declared in its own month; the final invoice's
  // month declares its regularisation negatively at the advance's rate (Cod
  // fiscal art. 286(4)(a) and 287: the delivery's taxable amount is reduced by
  // the advance already taxed), as its reversal journal takes it off 4427 or
  // 4426. At 21 % it nets row 9 (row 22 for purchases); at a former rate it
  // goes to the regularisation rows 16 and 30 with the other former-rate sums.
  // Under cash VAT the reversal stays on 4428 and counts nothing here.
  const auto settled = advances::settled_advances_of_period(conn, company_id, from, to);
  // The rate is rounded before the key is made, so the key and the rate shown come from the same
  // number. An advance of 1000 with VAT 210, beside a final invoice of 5000 and 1050, leaves 4000
  // and 840 in the 21 % group.
  auto add_settled = [](GroupMap& m, const advances::SettledAdvanceVat& a) {
    const Decimal rate = a.rate.round_dp(2);
    add_to(m, ledger::vat_rate_key(rate), rate.is_zero() ? "Z" : "S", "", rate, -a.base, -a.vat);
  };
  for (const auto& a : settled.issued) add_settled(sales, a);

  // An invoice the books hold back for review (its payable at odds with its
  // lines) is neither booked nor deducted: the return deducts what 4426
  // holds, and the check before filing names each one held back.
  const auto held_back = invoicing::received_held_for_review(conn, company_id, from, to);
  d.purchase_invoice_count = invoicing::count_declared_received(conn, company_id, from, to, false) -
                             static_cast<std::int64_t>(held_back.size());
  d.purchase_unparsed_count = invoicing::count_declared_received(conn, company_id, from, to, true);
  // One flag drives both halves: it goes to purchase_vat_rows together with the partner keys, and
  // it switches on the cash_vat_deductible_by_rate amounts added further down. Changed in one
  // place only, the VAT of an invoice could count twice or not at all.
  const bool deferred_purchases = ledger::has_cash_vat_contacts(conn, company_id, cv.cash_vat);
  GroupMap purchases;
  add_rows(purchases,
           without_held_back(invoicing::purchase_vat_rows(conn, company_id, from, to, deferred_purchases, cv,
                                                          deferred_purchases ? contacts::cash_vat_partner_keys(conn, company_id)
                                                                             : std::set<std::string>{}),
                             held_back),
           missing, [](const invoicing::VatLineRow& l, const std::string& category) -> std::string {
             // A reverse-charge line of a supplier of another member state is an
             // intra-Community acquisition whatever its code: its kind says which.
             using T = invoicing::PurchaseVatTreatment;
             // The kind answered here decides the row later. A domestic reverse charge must stay
             // without one, since compute_d300_rows takes an AE group with a kind for an
             // intra-Community acquisition. Plain supplier VAT leaves the switch, and there only
             // exempt or zero-rated services are marked, for the "of which" cell under row 26.
             switch (invoicing::purchase_vat_treatment(l.partner_code, category, l.kind)) {
               case T::IntraEuGoods: return "goods";
               case T::IntraEuServices: return "services";
               case T::IntraEuNotFromMemberState: return l.kind;
               case T::DomesticReverseCharge:
               case T::ReverseChargeOutsideEu: return {};
               case T::SupplierVat: break;
             }
             if ((category == "E" || category == "Z") && text::trim(l.kind) == "services") return "services";
             return {};
           });
  for (const auto& a : settled.received) add_settled(purchases, a);
  if (deferred_purchases)
    for (const auto& [key, s] : ledger::cash_vat_deductible_by_rate(conn, company_id, from, to, cv.cash_vat,
                                                                    cv.cash_vat_start, cv.cash_vat_end))
      add_to(purchases, key.rate_key, key.category, "", s.rate, s.base, s.vat);
  // The receipts of the approved expense reports: their deductible VAT is
  // booked on 4426 the day the report is approved, and declared with it.
  if (company.vat_payer)
    for (const auto& r : expenses::approved_receipt_vat(conn, company_id, from, to)) {
      // The total includes the VAT, so the base is the difference. The key is the whole percent
      // times 100, the scale of the other sources: 21 becomes 2100, and the receipt joins the
      // purchase invoices at that rate.
      const Decimal base = r.total - r.vat;
      const int percent = receipt_rate(base, r.vat, r.approved_on);
      add_to(purchases, static_cast<std::int64_t>(percent) * 100, "S", "", Decimal::from_int(percent), base, r.vat);
    }
  // Both sides share `missing`, so one refusal names the sales and the purchase documents
  // together.
  if (!missing.empty()) throw AppError::validation(ledger::missing_rate_text(missing));

  Totals st, pt;
  d.groups = groups_of(sales, false, st);
  d.purchase_groups = groups_of(purchases, true, pt);
  d.total_base = dec_text(st.base);
  d.sales_vat = dec_text(st.vat);
  d.total_deductible_base = dec_text(pt.base);
  d.total_deductible_vat = dec_text(pt.vat);
  // K and AE purchases are taxed by the buyer: their VAT is owed and deducted at once. It is
  // already in pt.vat, and adding it to the collected side makes the two cancel. With sales VAT
  // 1000, self-assessed 210 and deductible 710 including that 210, total_vat is 1210 and net_vat
  // 500.
  Decimal self_assessed;
  for (const auto& [key, g] : purchases)
    if (std::get<1>(key) == "K" || std::get<1>(key) == "AE") self_assessed += g.vat;
  d.self_assessed_vat = dec_text(self_assessed);
  d.total_vat = dec_text(st.vat + self_assessed);
  d.net_vat = dec_text(st.vat + self_assessed - pt.vat);

  Decimal cb, cv_, db_, dv;
  // Sales at 9 % are not in this list because they have a row of their own, row 11, and would
  // otherwise enter the total of row 17 twice. Purchases have no such row here, so for them 9 %
  // goes with the former rates.
  former_rate_sums(d.groups, {19, 5}, cb, cv_);
  former_rate_sums(d.purchase_groups, {19, 9, 5}, db_, dv);
  d.reg_colectata_baza = dec_text(cb);
  d.reg_colectata_tva = dec_text(cv_);
  d.reg_dedusa_baza = dec_text(db_);
  d.reg_dedusa_tva = dec_text(dv);
  d.cash_vat_memo = compute_cash_vat_memo(conn, company_id, to);
  return d;
}

// Sums the pending VAT entries up to period_to, with the base they stand for, separately for sales
// and purchases. Each side also has a part for recent documents. An entry on the opposite side of
// the account takes its amount off, so what is left is a balance.
CashVatMemo compute_cash_vat_memo(db::Connection& conn, std::string_view company_id, std::string_view period_to) {
  int year = 2026, month = 1;
  if (period_to.size() >= 7) {
    std::sscanf(std::string(period_to.substr(0, 4)).c_str(), "%d", &year);
    std::sscanf(std::string(period_to.substr(5, 2)).c_str(), "%d", &month);
  }
  // Months are counted from year 0, so going back five crosses a year end without a special case.
  // For February 2026 the index is 24312 + 1 - 5 = 24308, which is month 9 of 2025, and the window
  // opens on 2025-09-01. With the period's own month it spans six.
  const int index = year * 12 + (month - 1) - 5;
  char window[32];
  std::snprintf(window, sizeof window, "%04d-%02d-01", index / 12, index % 12 + 1);

  // The date of each journal's source document, read once per source.
  std::map<std::string, std::string> source_dates;
  // A payment is dated by the invoice it pays, not by its own day, so an old invoice paid last
  // week stays outside the window. Where no invoice or date is found, and for other source types,
  // the entry's transaction date serves.
  auto source_date = [&](const ledger::PendingVatEntry& e) -> std::string {
    const std::string key = e.source_type + "\n" + e.source_id;
    if (auto it = source_dates.find(key); it != source_dates.end()) return it->second;
    std::optional<std::string> date;
    if (e.source_type == "INVOICE") {
      date = invoicing::issued_issue_date(conn, e.source_id);
    } else if (e.source_type == "PAYMENT") {
      if (auto inv = payments::invoice_of_payment(conn, e.source_id)) date = invoicing::issued_issue_date(conn, *inv);
    } else if (e.source_type == "RECEIVED_INVOICE") {
      date = invoicing::received_issue_date(conn, e.source_id);
    } else if (e.source_type == "RECEIVED_PAYMENT") {
      if (auto inv = payments::received_invoice_of_payment(conn, e.source_id))
        date = invoicing::received_issue_date(conn, *inv);
    }
    return source_dates[key] = date.value_or(e.transaction_date);
  };

  Decimal a_base, a_vat, a1_base, a1_vat, b_base, b_vat, b1_base, b1_vat;
  for (const auto& e : ledger::pending_vat_entries(conn, company_id, period_to)) {
    const Decimal rate = support::parse_decimal_or_zero(e.tax_percentage.value_or(""));
    // The base is recovered by dividing by the rate, so an entry without a positive one is passed
    // over.
    if (!(rate > Decimal())) continue;
    const Decimal debit = support::parse_decimal_or_zero(e.debit);
    const Decimal credit = support::parse_decimal_or_zero(e.credit);
    bool sales_side;
    if (e.journal_type == "SALES")
      sales_side = true;
    else if (e.journal_type == "PURCHASE")
      sales_side = false;
    else if (e.journal_type == "PAYMENT" && e.customer_id)
      sales_side = true;
    else if (e.journal_type == "PAYMENT" && e.supplier_id)
      sales_side = false;
    else
      continue;
    // On the sales side a credit adds to the pending VAT and a debit takes off; on the purchase
    // side it is the reverse. The base follows from the rate: 210 at 21 % stands for 1000.
    const Decimal amount = sales_side ? credit - debit : debit - credit;
    const Decimal base = amount * Decimal::from_int(100) / rate;
    // Both are texts in year-month-day order, so comparing the texts compares the dates.
    const bool recent = source_date(e) >= std::string_view(window);
    (sales_side ? a_vat : b_vat) += amount;
    (sales_side ? a_base : b_base) += base;
    // The recent part is counted on top of the whole side: the a1 and b1 figures are contained in
    // a and b, not beside them.
    if (recent) {
      (sales_side ? a1_vat : b1_vat) += amount;
      (sales_side ? a1_base : b1_base) += base;
    }
  }
  // A balance that ends below zero is reported as 0.
  auto lei = [](const Decimal& d) { return std::max<std::int64_t>(0, whole_lei(d)); };
  return CashVatMemo{lei(a_base), lei(a_vat), lei(a1_base), lei(a1_vat),
                     lei(b_base), lei(b_vat), lei(b1_base), lei(b1_vat)};
}

namespace {

Json groups_json(const std::vector<D300VatGroup>& groups) {
  Json a = Json::array();
  for (const auto& g : groups) {
    Json j = Json::object();
    j["vatRate"] = g.vat_rate;
    j["vatCategory"] = g.vat_category;
    j["base"] = g.base;
    j["vat"] = g.vat;
    // A group without a kind writes an explicit null. The reader takes only a string, so null
    // comes back as no kind.
    j["intraEuKind"] = g.intra_eu_kind ? Json(*g.intra_eu_kind) : Json(nullptr);
    a.push_back(std::move(j));
  }
  return a;
}

}  // namespace

// Filed returns are kept under these key names and d300_data_from_json reads them back by the same
// ones, so a key renamed on one side would read as empty or 0 without an error. salesVat has one
// more role: its absence tells the reader that totalVat held the sales' VAT alone.
Json d300_data_json(const D300Data& d) {
  Json j = Json::object();
  j["companyCui"] = d.company_cui;
  j["periodFrom"] = d.period_from;
  j["periodTo"] = d.period_to;
  j["groups"] = groups_json(d.groups);
  j["totalBase"] = d.total_base;
  j["salesVat"] = d.sales_vat;
  j["totalVat"] = d.total_vat;
  j["invoiceCount"] = d.invoice_count;
  j["purchaseGroups"] = groups_json(d.purchase_groups);
  j["totalDeductibleBase"] = d.total_deductible_base;
  j["totalDeductibleVat"] = d.total_deductible_vat;
  j["purchaseInvoiceCount"] = d.purchase_invoice_count;
  j["purchaseUnparsedCount"] = d.purchase_unparsed_count;
  j["selfAssessedVat"] = d.self_assessed_vat;
  j["netVat"] = d.net_vat;
  j["regColectataBaza"] = d.reg_colectata_baza;
  j["regColectataTva"] = d.reg_colectata_tva;
  j["regDedusaBaza"] = d.reg_dedusa_baza;
  j["regDedusaTva"] = d.reg_dedusa_tva;
  Json m = Json::object();
  const auto& c = d.cash_vat_memo;
  m["aBase"] = c.a_base;
  m["aVat"] = c.a_vat;
  m["a1Base"] = c.a1_base;
  m["a1Vat"] = c.a1_vat;
  m["bBase"] = c.b_base;
  m["bVat"] = c.b_vat;
  m["b1Base"] = c.b1_base;
  m["b1Vat"] = c.b1_vat;
  j["cashVatMemo"] = std::move(m);
  return j;
}

// Reads leniently: a missing key or a value of another type gives an empty text or 0, and a group
// that is no object is dropped. Counts must be stored as JSON integers; 3.0 would read as 0.
D300Data d300_data_from_json(const Json& j) {
  auto text = [&](const Json& o, const char* k) {
    auto it = o.find(k);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto integer = [&](const Json& o, const char* k) -> std::int64_t {
    auto it = o.find(k);
    return it != o.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
  };
  auto groups = [&](const char* k) {
    std::vector<D300VatGroup> out;
    auto it = j.find(k);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& g : *it) {
      if (!g.is_object()) continue;
      D300VatGroup v{text(g, "vatRate"), text(g, "vatCategory"), text(g, "base"), text(g, "vat"), std::nullopt};
      if (auto k2 = g.find("intraEuKind"); k2 != g.end() && k2->is_string()) v.intra_eu_kind = k2->get<std::string>();
      out.push_back(std::move(v));
    }
    return out;
  };
  D300Data d;
  d.company_cui = text(j, "companyCui");
  d.period_from = text(j, "periodFrom");
  d.period_to = text(j, "periodTo");
  d.groups = groups("groups");
  d.total_base = text(j, "totalBase");
  d.total_vat = text(j, "totalVat");
  d.invoice_count = integer(j, "invoiceCount");
  d.purchase_groups = groups("purchaseGroups");
  d.total_deductible_base = text(j, "totalDeductibleBase");
  d.total_deductible_vat = text(j, "totalDeductibleVat");
  d.purchase_invoice_count = integer(j, "purchaseInvoiceCount");
  d.purchase_unparsed_count = integer(j, "purchaseUnparsedCount");
  d.self_assessed_vat = text(j, "selfAssessedVat");
  d.net_vat = text(j, "netVat");
  if (j.contains("salesVat")) {
    d.sales_vat = text(j, "salesVat");
  } else {
    // Kept before the collected VAT counted the self-assessed: its totalVat
    // was the sales' alone.
    d.sales_vat = d.total_vat;
    // Both must parse before total_vat is rewritten: 1000 of sales and 210 self-assessed become
    // 1210. Otherwise the stored total stays as it was.
    const auto sales = Decimal::parse(text::trim(d.sales_vat));
    const auto own = Decimal::parse(text::trim(d.self_assessed_vat));
    if (sales && own) d.total_vat = dec_text(*sales + *own);
  }
  d.reg_colectata_baza = text(j, "regColectataBaza");
  d.reg_colectata_tva = text(j, "regColectataTva");
  d.reg_dedusa_baza = text(j, "regDedusaBaza");
  d.reg_dedusa_tva = text(j, "regDedusaTva");
  if (auto m = j.find("cashVatMemo"); m != j.end() && m->is_object()) {
    auto& c = d.cash_vat_memo;
    c = CashVatMemo{integer(*m, "aBase"), integer(*m, "aVat"), integer(*m, "a1Base"), integer(*m, "a1Vat"),
                    integer(*m, "bBase"), integer(*m, "bVat"), integer(*m, "b1Base"), integer(*m, "b1Vat")};
  }
  return d;
}

// The trimmed bounds stand beside `data`, the name under which d300_figures looks for the figures.
// d300_filed_text starts from this text and adds the result at the same level.
std::string d300_filed_figures_text(const D300Data& d) {
  Json j = Json::object();
  j["from"] = text::trim(d.period_from);
  j["to"] = text::trim(d.period_to);
  j["data"] = d300_data_json(d);
  return j.dump();
}

// Answers the figures as filed when a return is kept for the period, else calculates them anew.
// The kept ones come first, so later changes in the books do not alter a filed return. A kept
// record without a `data` object falls through to the calculation and to the filer check before
// it.
D300Data d300_figures(db::Connection& conn, std::string_view company_id, std::string_view period_from,
                      std::string_view period_to, std::optional<std::int64_t>* filed_at) {
  const std::string from = checked_bound(period_from, "Data de început");
  const std::string to = checked_bound(period_to, "Data de sfârșit");
  check_declared_period("D300", from, to);
  // Cleared first, so a caller sees a filing time only when the figures answered are the filed
  // ones.
  if (filed_at) filed_at->reset();
  if (auto kept = filed_figures(conn, company_id, "D300", from, to)) {
    if (auto it = kept->figures.find("data"); it != kept->figures.end() && it->is_object()) {
      db::load_company(conn, company_id);
      D300Data d = d300_data_from_json(*it);
      // The caller's wording of the period replaces the stored one, as load_d300_data also answers
      // it.
      d.period_from = std::string(period_from);
      d.period_to = std::string(period_to);
      if (filed_at) *filed_at = kept->filed_at;
      return d;
    }
  }
  // A return not filed yet is only for who owes it; one filed stays readable
  // whatever the company's status has become since.
  const db::Company company = db::load_company(conn, company_id);
  require_vat_form_filer("D300", company.vat_payer, company.special_vat_code);
  return load_d300_data(conn, company_id, period_from, period_to);
}

std::string d300_filed_text(const D300Data& d, const D300Rows& rows) {
  Json j = Json::parse(d300_filed_figures_text(d));
  // compute_d300_rows leaves a zero cell empty, so the 0 has to be written out here:
  // d300_filed_result takes a missing r41 or r42 for a return whose result was not kept.
  j["r41"] = rows.cell("R41_2").value_or(0);
  j["r42"] = rows.cell("R42_2").value_or(0);
  j["solicitRamb"] = rows.solicit_ramb == "D";
  return j.dump();
}

std::optional<D300FiledResult> d300_filed_result(db::Connection& conn, std::string_view company_id,
                                                 std::string_view period_from, std::string_view period_to) {
  const auto kept = filed_figures(conn, company_id, "D300", text::trim(period_from), text::trim(period_to));
  if (!kept) return std::nullopt;
  const auto whole = [&](const char* key) -> std::optional<std::int64_t> {
    const auto it = kept->figures.find(key);
    if (it == kept->figures.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
  };
  const auto r41 = whole("r41"), r42 = whole("r42");
  // A return filed before its row 41 was kept answers nothing: its result is
  // not guessed from the figures.
  if (!r41 || !r42) return std::nullopt;
  return D300FiledResult{*r41, *r42};
}

std::optional<std::int64_t> d300_carried_negative_vat(db::Connection& conn, std::string_view company_id,
                                                      std::string_view period_from) {
  // Nothing and 0 are different answers: the first says that there is no earlier return to carry
  // from, the second that there is one and its balance goes to a refund.
  const auto kept = store::latest_d300_carry(conn, company_id, text::trim(period_from));
  if (!kept) return std::nullopt;
  // A negative balance whose refund was asked is not carried: it is refunded.
  if (kept->second) return 0;
  return kept->first;
}

namespace {
// The books set the credit a return carries against the VAT it pays.
const ledger::VatCarryRegistrar kCarry([](db::Connection& read, std::string_view company_id, std::string_view from) {
  // In the books the two answers become one: no return kept and a refund asked both give 0.
  return d300_carried_negative_vat(read, company_id, from).value_or(0);
});
}  // namespace

// ---- the submission -------------------------------------------------------------

D300Submission D300Submission::decode(const Json& v) {
  // This is the positional order of the array form, and the loops below depend on it too: keys 8
  // to 14 are the seven flags and 17 to 20 the four regularisation figures. A key put in the
  // middle would shift both.
  static constexpr const char* kKeys[21] = {
      "numeDeclar", "prenumeDeclar", "functieDeclar", "caen",        "banca",      "cont",
      "tipDecont",  "temei",         "depusReprezentant", "bifaInterne", "bifaCereale", "bifaMob",
      "bifaDisp",   "bifaCons",      "solicitRamb", "nrEvid",      "proRata",    "regColectataBaza",
      "regColectataTva", "regDedusaBaza", "regDedusaTva"};
  Json obj = Json::object();
  if (v.is_array()) {
    if (v.size() > 21)
      throw args::DecodeError("invalid length " + std::to_string(v.size()) + ", expected struct D300Submission with 21 elements");
    // The first seven keys are read below without a test for their presence, so a shorter array
    // could not fill them. Positions left off the end count as absent keys and keep their
    // defaults.
    if (v.size() < 7)
      throw args::DecodeError("invalid length " + std::to_string(v.size()) + ", expected struct D300Submission with 21 elements");
    for (std::size_t i = 0; i < v.size(); ++i) obj[kKeys[i]] = v[i];
  } else {
    args::expect_object(v, "D300Submission");
    obj = v;
  }
  auto opt = [&](const char* key) -> const Json* {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  };
  D300Submission s;
  s.nume_declar = args::field<std::string>(obj, "numeDeclar");
  s.prenume_declar = args::field<std::string>(obj, "prenumeDeclar");
  s.functie_declar = args::field<std::string>(obj, "functieDeclar");
  s.caen = args::field<std::string>(obj, "caen");
  s.banca = args::field<std::string>(obj, "banca");
  s.cont = args::field<std::string>(obj, "cont");
  s.tip_decont = args::field<std::string>(obj, "tipDecont");
  if (auto* j = opt("temei")) s.temei = args::decode<std::int32_t>(*j);
  bool* flags[] = {&s.depus_reprezentant, &s.bifa_interne, &s.bifa_cereale, &s.bifa_mob,
                   &s.bifa_disp,          &s.bifa_cons,    &s.solicit_ramb};
  for (int i = 0; i < 7; ++i)
    if (auto* j = opt(kKeys[8 + i])) *flags[i] = args::decode<bool>(*j);
  if (auto* j = opt("nrEvid")) s.nr_evid = args::decode<std::string>(*j);
  if (auto* j = opt("proRata")) s.pro_rata = args::decode<double>(*j);
  // Left out, a figure stays nullopt and compute_d300_rows takes the computed one; an entered 0 is
  // a figure and replaces it.
  std::optional<std::int64_t>* regs[] = {&s.reg_colectata_baza, &s.reg_colectata_tva, &s.reg_dedusa_baza,
                                         &s.reg_dedusa_tva};
  for (int i = 0; i < 4; ++i)
    if (auto* j = opt(kKeys[17 + i])) *regs[i] = args::decode<std::optional<std::int64_t>>(*j);
  // These four are known to the object form only: the array has no position for them.
  const std::pair<const char*, std::optional<std::int64_t>*> entered[] = {
      {"r35", &s.r35}, {"r36", &s.r36}, {"r38", &s.r38}, {"r39", &s.r39}};
  for (const auto& [key, field] : entered)
    if (auto* j = opt(key)) *field = args::decode<std::optional<std::int64_t>>(*j);
  return s;
}

// ---- the rows -------------------------------------------------------------------------

std::optional<std::int64_t> D300Rows::cell(std::string_view name) const {
  // Answers nothing for a name that is no cell of the form, and also for a cell whose figure is
  // zero, as compute_d300_rows leaves those empty. The two cannot be told apart here.
  for (std::size_t i = 0; i < kD300Cells.size(); ++i)
    if (kD300Cells[i] == name) return cells[i];
  return std::nullopt;
}

// Compares whole percents, so "0.21", "21" and "21.00" all match 21. A rate up to and including 1
// is read as a fraction, as in percent_of.
bool vat_rate_is(std::string_view rate, int percent) {
  Decimal r = support::parse_decimal_or_zero(rate);
  if (r <= Decimal::from_int(1)) r = r * Decimal::from_int(100);
  return whole_lei(r) == percent;
}

// An empty text answers false, so the callers check the length as well.
bool has_non_digit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
}

// Builds 21 digits and ends them with their own sum in two digits, 23 in all. For a monthly return
// of August 2025 the parts are 10, 301, 01, 0825, 25, 0925 and 0000; their digits add up to 44,
// which gives 10301010825250925000044. The second month and year are those after the period, so
// December 2025 gives 0126 there.
std::string build_nr_evid(std::string_view tip_decont, int luna, int an) {
  const char* code = tip_decont == "A" ? "304" : tip_decont == "T" ? "302" : tip_decont == "S" ? "303" : "301";
  const int next_month = luna == 12 ? 1 : luna + 1;
  const int next_year = luna == 12 ? an + 1 : an;
  char buf[96];
  std::snprintf(buf, sizeof buf, "10%s01%02d%02d25%02d%02d0000", code, luna % 100, ((an % 100) + 100) % 100,
                next_month % 100, ((next_year % 100) + 100) % 100);
  int sum = 0;
  for (const char* p = buf; *p; ++p) sum += *p - '0';
  char tail[16];
  std::snprintf(tail, sizeof tail, "%02d", sum % 100);
  return std::string(buf) + tail;
}

std::string format_pro_rata(double p) {
  // Set before the clamp, which would let a NaN through because every ordering comparison with it
  // is false.
  if (std::isnan(p)) p = 100;
  p = std::clamp(p, 0.0, 100.0);
  char buf[400];
  // Two decimals first, then the idle zeros go: 87.50 becomes 87.5 and 100.00 becomes 100. The
  // decimal point stops the loop, so zeros before it stay.
  std::snprintf(buf, sizeof buf, "%.2f", p);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s.empty() ? "0" : s;
}

namespace {

// Sums per row of the form, sales in the S fields and purchases in the P fields. A trailing v
// marks the VAT, the plain name the base. The table `src` in compute_d300_rows says which cells
// each one fills.
struct Sums {
  Decimal S1, S2, S3, S4, S5, S5v, S6, S6v, S7, S7v, S8;
  Decimal P1, P1v, P2, P2v, P3, P3v, P4, P4v, P5, P5v, P6, P6v, P7, P8;
};

Decimal amount(const std::string& text) { return support::parse_decimal_or_zero(text); }

// A group with no kind is no service, so K falls to the goods rows and a purchase AE to the
// domestic reverse charge.
bool services(const D300VatGroup& g) { return g.intra_eu_kind && *g.intra_eu_kind == "services"; }

// Only logs a warning; the return goes on either way. A base or VAT of zero or less is not judged.
// On a base of 1000 with bounds 20 and 22, VAT from 200 to 220 passes in silence and 190 is
// logged.
void check_vat_corridor(std::string_view row, const Decimal& base, const Decimal& vat, int low_pct, int high_pct) {
  if (!(base > Decimal()) || !(vat > Decimal())) return;
  const std::int64_t low = whole_lei(base * Decimal::from_int(low_pct) / Decimal::from_int(100));
  const std::int64_t high = whole_lei(base * Decimal::from_int(high_pct) / Decimal::from_int(100));
  const std::int64_t v = whole_lei(vat);
  if (v < low || v > high)
    log::warn(kRowsTarget,
              "D300 margin check: VAT outside expected corridor [" + std::to_string(low) + "," +
                  std::to_string(high) + "] — verify source data",
              {{"row", std::string(row)}, {"base", base.to_string()}, {"vat", vat.to_string()}});
}

bool cui_pattern(std::string_view s) {
  // The length test comes first and so guards s[0]. Together the three tests accept two to ten
  // digits that do not start with 0.
  if (s.size() < 2 || s.size() > 10) return false;
  if (s[0] < '1' || s[0] > '9') return false;
  return !has_non_digit(s);
}

// The form's regularisation and carried cells hold thirteen digits.
constexpr int kEnteredDigits = 13;

// A figure the accountant entered for a row that only holds a positive amount.
std::int64_t entered_positive(const std::optional<std::int64_t>& v, std::string_view field) {
  // Nothing entered counts as 0: it changes no total and its cell stays empty.
  if (!v) return 0;
  if (*v < 0)
    throw AppError::validation("Suma din câmpul " + std::string(field) + " (" + std::to_string(*v) +
                               ") este negativă, iar rândul primește numai o sumă pozitivă.");
  return field_value(*v, field, kEnteredDigits);
}

bool blank(std::string_view s) { return text::trim(s).empty(); }

}  // namespace

// Turns the figures into the form's cells without touching the database. The groups are summed by
// row, rounded, totalled and laid out under the cell names, and the signer's and company's details
// are copied beside them. capital_goods_adjustment goes into row 31 and through it into row 32; a
// negative one lowers the deductible VAT.
D300Rows compute_d300_rows(const D300Data& data, const D300Submission& sub, const db::Company& company,
                           const dates::Date& period_start, std::int64_t capital_goods_adjustment) {
  const int year = static_cast<int>(period_start.year());
  const int month = static_cast<int>(static_cast<unsigned>(period_start.month()));
  if (year < 2017 || year > 2100)
    throw AppError::validation("Anul " + std::to_string(year) + " nu se încadrează în domeniul acceptat de XSD (2017–2100).");
  // The form of the months before August 2025 has rows for the 19/9/5 % rates
  // that this one lacks: such a return would put their figures nowhere.
  if (year < 2025 || (year == 2025 && month < 8))
    throw AppError::validation(
        "D300 pentru perioade anterioare lunii august 2025 nu este disponibil — folosiți formularul oficial ANAF al "
        "perioadei.");
  const std::string cui = fiscal::without_ro_prefix(company.cui);
  if (!cui_pattern(cui))
    throw AppError::validation("CUI '" + cui + "' nu respectă pattern-ul XSD [1-9]\\d{1,9} după eliminarea prefixului RO.");

  // Who signs: the dialog's names, else the company's legal representative.
  const std::string last = !blank(sub.nume_declar) ? sub.nume_declar : company.legal_rep_last_name.value_or("");
  // Each of the three falls back on its own, so a last name from the dialog can stand beside a
  // first name from the company's data.
  const std::string first = !blank(sub.prenume_declar) ? sub.prenume_declar : company.legal_rep_first_name.value_or("");
  const std::string function =
      !blank(sub.functie_declar) ? sub.functie_declar : company.legal_rep_function.value_or("");
  if (blank(last) || blank(first) || blank(function))
    throw AppError::validation(
        "Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.");
  // The form takes a CAEN class of four digits; anything else is refused
  // before a file is written, filed and its month locked.
  const std::string caen = text::trim(sub.caen);
  if (caen.size() != 4 || has_non_digit(caen))
    throw AppError::validation("Cod CAEN invalid în câmpul caen: '" + sub.caen +
                               "' — introduceți clasa CAEN de 4 cifre (ex. 6201).");
  // What the books do not hold, entered for this return, and what the last
  // return carried forward.
  const Decimal R35 = Decimal::from_int(entered_positive(sub.r35, "r35"));
  const Decimal R36 = Decimal::from_int(entered_positive(sub.r36, "r36"));
  const Decimal R38 = Decimal::from_int(entered_positive(sub.r38, "r38"));
  const Decimal R39 = Decimal::from_int(entered_positive(sub.r39, "r39"));

  Sums s;
  // A sales group meets at most one of these tests. An S group at 19 or 5 % meets none: it reaches
  // the return through G1 and G2, the regularisation row, unless the submission enters its own
  // figures there.
  for (const auto& g : data.groups) {
    const Decimal b = amount(g.base), v = amount(g.vat);
    const std::string& c = g.vat_category;
    if (c == "K" && !services(g)) s.S1 += b;
    if (c == "K" && services(g)) s.S2 += b;
    if (c == "Z" || c == "G") s.S3 += b;
    if (c == "E") s.S4 += b;
    if (c == "S" && vat_rate_is(g.vat_rate, 21)) s.S5 += b, s.S5v += v;
    if ((c == "S" || c == "SR") && vat_rate_is(g.vat_rate, 11)) s.S6 += b, s.S6v += v;
    if (c == "S" && vat_rate_is(g.vat_rate, 9)) s.S7 += b, s.S7v += v;
    if (c == "AE" && v.is_zero()) s.S8 += b;
  }
  // Intra-Community groups go by kind alone, whatever their rate, while AE without a kind needs 21
  // or 11 %. E and Z services are added to P7 and again to P8, because cell 26.1 is a part of row
  // 26; neither sum enters row 27.
  for (const auto& g : data.purchase_groups) {
    const Decimal b = amount(g.base), v = amount(g.vat);
    const std::string& c = g.vat_category;
    // An AE group with a kind is an intra-Community acquisition (a supplier
    // of another member state); without one, a reverse charge of rows 12/25.
    const bool intra_eu = c == "K" || (c == "AE" && g.intra_eu_kind);
    if (c == "AE" && !intra_eu && vat_rate_is(g.vat_rate, 21)) s.P1 += b, s.P1v += v;
    if (c == "AE" && !intra_eu && vat_rate_is(g.vat_rate, 11)) s.P2 += b, s.P2v += v;
    if (intra_eu && !services(g)) s.P3 += b, s.P3v += v;
    if (intra_eu && services(g)) s.P4 += b, s.P4v += v;
    if (c == "S" && vat_rate_is(g.vat_rate, 21)) s.P5 += b, s.P5v += v;
    if (c == "S" && vat_rate_is(g.vat_rate, 11)) s.P6 += b, s.P6v += v;
    if (c == "E" || c == "O" || c == "Z") s.P7 += b;
    if ((c == "E" || c == "Z") && services(g)) s.P8 += b;
  }

  // A regularisation beyond the cell's thirteen digits is refused: cut to
  // the largest figure it holds, the return would declare another sum.
  auto reg = [](const std::optional<std::int64_t>& given, const std::string& computed, std::string_view field) {
    if (given) return field_value(*given, field, kEnteredDigits);
    return field_whole_lei(support::parse_decimal_or_zero(computed), field, kEnteredDigits);
  };
  const Decimal G1 = Decimal::from_int(reg(sub.reg_colectata_baza, data.reg_colectata_baza, "regColectataBaza"));
  const Decimal G2 = Decimal::from_int(reg(sub.reg_colectata_tva, data.reg_colectata_tva, "regColectataTva"));
  const Decimal G3 = Decimal::from_int(reg(sub.reg_dedusa_baza, data.reg_dedusa_baza, "regDedusaBaza"));
  const Decimal G4 = Decimal::from_int(reg(sub.reg_dedusa_tva, data.reg_dedusa_tva, "regDedusaTva"));
  const Decimal C = Decimal::from_int(capital_goods_adjustment);

  // Checked on the exact sums, before the rounding below.
  check_vat_corridor("R9_2", s.S5, s.S5v, 20, 22);
  check_vat_corridor("R10_2", s.S6, s.S6v, 10, 12);
  check_vat_corridor("R11_2", s.S7, s.S7v, 8, 10);
  check_vat_corridor("R12_1_2", s.P1, s.P1v, 20, 22);
  check_vat_corridor("R12_2_2", s.P2, s.P2v, 10, 12);

  // Every row is declared in whole lei and a total is the sum of its rows as
  // declared: totals of the exact amounts, rounded once, could stand a leu off
  // the rows they sum, which the return's own checks refuse.
  for (Decimal* d : {&s.S1, &s.S2, &s.S3, &s.S4, &s.S5, &s.S5v, &s.S6, &s.S6v, &s.S7, &s.S7v, &s.S8, &s.P1,
                     &s.P1v, &s.P2, &s.P2v, &s.P3, &s.P3v, &s.P4, &s.P4v, &s.P5, &s.P5v, &s.P6, &s.P6v, &s.P7, &s.P8})
    *d = to_whole_lei(*d);

  // From here on the terms are whole lei. Rows of 100.40 and 200.40 are declared as 100 and 200
  // and total 300, where rounding the exact 300.80 would give 301. Both sides use these two sums:
  // row 12 as VAT owed and row 25 as VAT deducted.
  const Decimal T12b = s.P1 + s.P2, T12v = s.P1v + s.P2v;
  // Acquisitions and reverse charges stand here beside the sales because the buyer owes their VAT.
  // An "of which" cell such as R3_1_1 adds nothing: its amount is already counted with the row
  // above it.
  const Decimal T17b = s.S1 + s.S2 + s.P3 + s.P4 + s.S5 + s.S6 + s.S7 + T12b + s.S8 + s.S3 + s.S4 + G1;
  const Decimal T17v = s.P3v + s.P4v + s.S5v + s.S6v + s.S7v + T12v + G2;
  const Decimal T27b = s.P3 + s.P4 + s.P5 + s.P6 + T12b;
  // Holds the same self-assessed VAT as row 17, so at a full pro rata it cancels out.
  const Decimal T27v = s.P3v + s.P4v + s.P5v + s.P6v + T12v;
  Decimal p = Decimal::from_int(100);
  // A pro rata that is no finite number counts as 100, a full deduction.
  if (std::isfinite(sub.pro_rata)) {
    const double clamped = std::clamp(sub.pro_rata, 0.0, 100.0);
    p = Decimal::from_double(clamped);
  }
  // Rounded again, as a share of a whole figure need not be whole. With 210 of VAT on acquisitions
  // and a pro rata of 80, row 17 holds 210 and row 28 only 168, so 42 stays to pay.
  const Decimal T28 = p < Decimal::from_int(100) ? (T27v * p / Decimal::from_int(100)).round_dp(0) : T27v;
  // The regularisations and the adjustment join after the pro rata and are not reduced by it.
  const Decimal T32 = T28 + G4 + C;
  // At most one of the two is above zero: the period ends with VAT to recover or with VAT to pay.
  const Decimal T33 = T32 > T17v ? T32 - T17v : Decimal();
  const Decimal T34 = T17v > T32 ? T17v - T32 : Decimal();
  // Row 37, the payable VAT cumulated: the period's, what an inspection set
  // and is unpaid, and the earlier return's unpaid. Row 40, the negative VAT
  // cumulated: the period's, what the last return carried forward without a
  // refund, and what an inspection set. The balance of the two is the
  // return's result, to pay (41) or carried on (42).
  const Decimal T37 = T34 + R35 + R36;
  const Decimal T40 = T33 + R38 + R39;
  // With 1210 collected and 710 deductible, row 34 is 500. If the last return carried 800 forward
  // and nothing else was entered, row 37 is 500 and row 40 is 800, so row 41 is 0 and 300 goes on
  // in row 42.
  const Decimal T41 = T37 > T40 ? T37 - T40 : Decimal();
  const Decimal T42 = T40 > T37 ? T40 - T37 : Decimal();

  // Cell names with their figures. The loop below goes over kD300Cells and looks each name up
  // here, so an entry whose name is not in that list is never written, and a cell found neither
  // here nor in `memo` stays empty. One sum may fill several cells, where a row and its "of which"
  // part are equal.
  const std::map<std::string_view, Decimal> src = {
      {"R1_1", s.S1},    {"R3_1", s.S2},     {"R3_1_1", s.S2},  {"R14_1", s.S3},    {"R15_1", s.S4},
      {"R9_1", s.S5},    {"R9_2", s.S5v},    {"R10_1", s.S6},   {"R10_2", s.S6v},   {"R11_1", s.S7},
      {"R11_2", s.S7v},  {"R12_1", T12b},    {"R12_2", T12v},   {"R12_1_1", s.P1},  {"R12_1_2", s.P1v},
      {"R12_2_1", s.P2}, {"R12_2_2", s.P2v}, {"R13_1", s.S8},   {"R16_1", G1},      {"R16_2", G2},
      // Intra-Community acquisitions: goods from a supplier registered for VAT
      // in its member state (the only way a K supply reaches the books) are
      // also their row 5.1 and 18.1; services are row 7's and row 20's
      // "of which" intra-Community services, 7.1 and 20.1.
      {"R5_1", s.P3},    {"R5_2", s.P3v},    {"R5_1_1", s.P3},  {"R5_1_2", s.P3v},  {"R18_1", s.P3},
      {"R18_2", s.P3v},  {"R18_1_1", s.P3},  {"R18_1_2", s.P3v}, {"R7_1", s.P4},    {"R7_2", s.P4v},
      {"R7_1_1", s.P4},  {"R7_1_2", s.P4v},  {"R20_1", s.P4},   {"R20_2", s.P4v},   {"R20_1_1", s.P4},
      {"R20_1_2", s.P4v}, {"R22_1", s.P5},   {"R22_2", s.P5v},
      {"R23_1", s.P6},   {"R23_2", s.P6v},   {"R25_1", T12b},   {"R25_2", T12v},    {"R25_1_1", s.P1},
      {"R25_1_2", s.P1v}, {"R25_2_1", s.P2}, {"R25_2_2", s.P2v}, {"R30_1", G3},     {"R30_2", G4},
      {"R31_2", C},      {"R26_1", s.P7},    {"R26_1_1", s.P8}, {"R17_1", T17b},    {"R17_2", T17v},
      {"R27_1", T27b},   {"R27_2", T27v},    {"R28_2", T28},    {"R32_2", T32},     {"R33_2", T33},
      {"R34_2", T34},    {"R35_2", R35},     {"R36_2", R36},    {"R37_2", T37},     {"R38_2", R38},
      {"R39_2", R39},    {"R40_2", T40},     {"R41_2", T41},    {"R42_2", T42}};

  D300Rows r;
  const CashVatMemo& m = data.cash_vat_memo;
  // The memo figures fill cells of their own and enter none of the row totals above.
  const std::map<std::string_view, std::int64_t> memo = {
      {"valoare_a", m.a_base},   {"tva_a", m.a_vat},   {"valoare_a1", m.a1_base}, {"tva_a1", m.a1_vat},
      {"valoare_b", m.b_base},   {"tva_b", m.b_vat},   {"valoare_b1", m.b1_base}, {"tva_b1", m.b1_vat}};
  std::int64_t total = 0;
  for (std::size_t i = 0; i < kD300Cells.size(); ++i) {
    std::int64_t v = 0;
    // Each cell and the control total fit their fields or the return is refused.
    const std::string field(kD300Cells[i]);
    if (auto it = src.find(kD300Cells[i]); it != src.end())
      v = field_whole_lei(it->second, field);
    else if (auto mt = memo.find(kD300Cells[i]); mt != memo.end())
      v = field_value(mt->second, field);
    // A zero leaves the cell empty, and write_d300_xml then omits its attribute.
    if (v != 0) r.cells[i] = v;
    // The control total adds the cells below kD300RowCells, bases, VAT and totals alike. The order
    // of kD300Cells therefore matters: a cell moved across that bound changes the sum.
    if (i < kD300RowCells) total = field_sum(total, v, "totalPlata_A");
  }
  r.total_plata_a = total;

  const auto& t = sub.tip_decont;
  // The return bears the last month of its span, worked from the month the period starts in. For a
  // quarter starting in July, (7 - 1) / 3 + 1 is 3, and times 3 gives 9. A half-year gives 6 or
  // 12, a year 12, and another type the starting month itself.
  r.luna = t == "T" ? ((month - 1) / 3 + 1) * 3 : t == "S" ? (month <= 6 ? 6 : 12) : t == "A" ? 12 : month;
  r.an = year;
  r.depus_reprezentant = sub.depus_reprezentant ? 1 : 0;
  r.bifa_interne = sub.bifa_interne ? 1 : 0;
  r.temei = sub.temei;
  // Texts are cut to these lengths, while a figure too long for its field refuses the return.
  r.nume_declar = support::truncate_xml_text(last, 75);
  r.prenume_declar = support::truncate_xml_text(first, 75);
  r.functie_declar = support::truncate_xml_text(function, 50);
  r.banca = support::truncate_xml_text(sub.banca, 50);
  r.cont = support::truncate_xml_text(sub.cont, 50);
  r.caen = sub.caen;
  r.tip_decont = sub.tip_decont;
  r.cui = cui;
  r.den = support::truncate_xml_text(company.legal_name, 200);
  // An empty part is skipped together with its separator, so an address without a city reads
  // "street, county".
  std::string adresa;
  for (const std::string* part : {&company.address, &company.city, &company.county})
    if (!part->empty()) adresa += (adresa.empty() ? "" : ", ") + *part;
  r.adresa = support::truncate_xml_text(adresa, 1000);
  auto dn = [](bool b) { return std::string(b ? "D" : "N"); };
  r.bifa_cereale = dn(sub.bifa_cereale);
  r.bifa_mob = dn(sub.bifa_mob);
  r.bifa_disp = dn(sub.bifa_disp);
  r.bifa_cons = dn(sub.bifa_cons);
  r.solicit_ramb = dn(sub.solicit_ramb);
  r.pro_rata = sub.pro_rata;
  const std::string given = text::trim(sub.nr_evid);
  // An entered number is used only when it has exactly 23 digits; otherwise one is built. r.luna
  // must be set by now, as the built number carries the closing month and not the starting one.
  r.nr_evid = given.size() == 23 && !has_non_digit(given) ? given : build_nr_evid(t, r.luna, r.an);
  return r;
}

// Writes the whole return as the attributes of one empty element, whose name and namespace come
// from `version`. The figures are taken as compute_d300_rows left them; no total is worked out
// again here.
std::string write_d300_xml(const D300Rows& r, const DeclSchemaVersion& version) {
  support::XmlAttrs a;
  // Room for the 24 fixed attributes and one for each cell.
  a.reserve(24 + kD300Cells.size());
  a.emplace_back("xmlns", version.xml_namespace);
  a.emplace_back("luna", std::to_string(r.luna));
  a.emplace_back("an", std::to_string(r.an));
  a.emplace_back("depusReprezentant", std::to_string(r.depus_reprezentant));
  a.emplace_back("bifa_interne", std::to_string(r.bifa_interne));
  a.emplace_back("temei", std::to_string(r.temei));
  a.emplace_back("nume_declar", r.nume_declar);
  a.emplace_back("prenume_declar", r.prenume_declar);
  a.emplace_back("functie_declar", r.functie_declar);
  a.emplace_back("cui", r.cui);
  a.emplace_back("den", r.den);
  a.emplace_back("adresa", r.adresa);
  a.emplace_back("banca", r.banca);
  a.emplace_back("cont", r.cont);
  a.emplace_back("caen", r.caen);
  a.emplace_back("tip_decont", r.tip_decont);
  a.emplace_back("pro_rata", format_pro_rata(r.pro_rata));
  a.emplace_back("bifa_cereale", r.bifa_cereale);
  a.emplace_back("bifa_mob", r.bifa_mob);
  a.emplace_back("bifa_disp", r.bifa_disp);
  a.emplace_back("bifa_cons", r.bifa_cons);
  a.emplace_back("solicit_ramb", r.solicit_ramb);
  const std::string nr = text::trim(r.nr_evid);
  // An empty number is written as 0, so the attribute is present in either case.
  a.emplace_back("nr_evid", nr.empty() ? "0" : nr);
  a.emplace_back("totalPlata_A", std::to_string(r.total_plata_a));
  // Only cells that hold a figure get an attribute, in the order of kD300Cells.
  for (std::size_t i = 0; i < kD300Cells.size(); ++i)
    if (r.cells[i]) a.emplace_back(kD300Cells[i], std::to_string(*r.cells[i]));
  auto w = support::start_xml_document();
  support::write_xml_empty(w, version.root_element, a);
  return support::indent_xml(support::finish_xml_document(std::move(w)));
}

}  // namespace tavorin::decl
