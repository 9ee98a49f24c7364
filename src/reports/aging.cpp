#include "reports/aging.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <unordered_map>

#include "contacts/partner_reads.h"
#include "invoices/report_reads.h"
#include "ledger/fx_vat.h"
#include "payments/payment_reads.h"
#include "support/csv.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/text.h"
#include "support/fiscal_code.h"

namespace tavorin::reports {

using support::Decimal;

namespace {

const Decimal kOneBan = Decimal::parse_or_zero("0.01");

// A line's running sums: the total and the five buckets.
struct Sums {
  Decimal total;
  Decimal bucket[5];
};

struct Line {
  std::string cui, name;
  Sums sums;
};

std::optional<std::int64_t> day_number(std::string_view text) {
  auto d = dates::parse_date(text);
  if (!d) return std::nullopt;
  return std::chrono::sys_days(*d).time_since_epoch().count();
}

// The years a calendar date can hold; a due date beyond them (an absurd
// payment term) is taken as not yet due rather than failing the report.
constexpr std::int64_t kMinDay = -11'000'000, kMaxDay = 11'000'000;

std::string two(const Decimal& d) { return d.to_fixed(2); }

// The open amount in lei of a document still open by more than one ban, or
// none when it adds nothing: paid off (or a credit), or foreign without a
// usable rate (counted in `unconverted`).
std::optional<Decimal> open_in_ron(const std::optional<std::string>& total_text, const Decimal& paid,
                                   std::string_view total_context, const std::string& currency,
                                   std::optional<double> stored_rate, std::int64_t& unconverted) {
  const Decimal total = support::parse_money_or_zero(total_context, total_text.value_or("")).round_dp(2);
  const Decimal open = total - paid.round_dp(2);
  if (open <= kOneBan) return std::nullopt;
  const auto rate = ledger::usable_rate(stored_rate);
  if (ledger::lacks_usable_rate(currency, rate)) {
    ++unconverted;
    return std::nullopt;
  }
  return ledger::amount_in_ron(open, currency, rate);
}

void add(Sums& s, const Decimal& open, std::int64_t days) {
  s.total += open;
  s.bucket[aging_bucket(days)] += open;
}

AgingRow row_of(std::string cui, std::string name, const Sums& s) {
  return AgingRow{std::move(cui),       std::move(name),      two(s.total),         two(s.bucket[0]),
                  two(s.bucket[1]),     two(s.bucket[2]),     two(s.bucket[3]),     two(s.bucket[4])};
}

const char* kTotalsContexts[6] = {"aging.totals.total",  "aging.totals.current", "aging.totals.d1_30",
                                  "aging.totals.d31_60", "aging.totals.d61_90",  "aging.totals.over_90"};

void finish(AgingReport& r, std::vector<Line> lines) {
  for (auto& l : lines) r.rows.push_back(row_of(std::move(l.cui), std::move(l.name), l.sums));
  std::stable_sort(r.rows.begin(), r.rows.end(),
                   [](const AgingRow& a, const AgingRow& b) { return a.partner_name < b.partner_name; });
  // The totals are the sums of the written lines, so the file adds up as read.
  Decimal t[6];
  for (const auto& row : r.rows) {
    const std::string* cells[6] = {&row.total, &row.current, &row.d1_30, &row.d31_60, &row.d61_90, &row.over_90};
    for (int i = 0; i < 6; ++i) t[i] += support::parse_money_or_zero(kTotalsContexts[i], *cells[i]);
  }
  r.totals = AgingRow{"", "", two(t[0]), two(t[1]), two(t[2]), two(t[3]), two(t[4]), two(t[5])};
}

void receivables(db::Connection& conn, std::string_view company_id, AgingReport& r) {
  const auto invoices = invoicing::aging_issued_invoices(conn, company_id, r.as_of);
  if (invoices.empty()) return;
  const auto paid = payments::issued_paid_sums_through(conn, company_id, r.as_of);
  const auto as_of_day = day_number(r.as_of);
  // Ten years of invoices fall on a few thousand due dates.
  std::unordered_map<std::string_view, std::optional<std::int64_t>> due_days;
  struct Partner {
    std::string_view key;
    Sums sums;
  };
  std::vector<Partner> partners;
  std::unordered_map<std::string_view, std::size_t> partner_of;
  for (const auto& inv : invoices) {
    auto p = paid.find(inv.id);
    const auto open = open_in_ron(inv.total, p == paid.end() ? Decimal() : p->second, "aging.receivable.total",
                                  inv.currency, inv.exchange_rate, r.unconverted);
    if (!open) continue;
    std::int64_t days = 0;
    if (inv.due_date) {
      auto [d, fresh] = due_days.try_emplace(*inv.due_date);
      if (fresh) d->second = day_number(*inv.due_date);
      if (d->second && as_of_day) days = *as_of_day - *d->second;
    }
    const std::string_view key = inv.contact_id ? std::string_view(*inv.contact_id) : std::string_view();
    auto [it, fresh] = partner_of.try_emplace(key, partners.size());
    if (fresh) partners.push_back(Partner{key, {}});
    add(partners[it->second].sums, *open, days);
  }
  // By partner id, then (stably) by name: ties of name keep the id order.
  std::sort(partners.begin(), partners.end(), [](const Partner& a, const Partner& b) { return a.key < b.key; });
  std::vector<Line> lines;
  lines.reserve(partners.size());
  for (auto& p : partners) {
    contacts::PartnerNameCode partner;
    if (!p.key.empty()) partner = contacts::partner_name_code(conn, std::string(p.key));
    lines.push_back(Line{std::move(partner.cui), std::move(partner.legal_name), std::move(p.sums)});
  }
  finish(r, std::move(lines));
}

void payables(db::Connection& conn, std::string_view company_id, AgingReport& r) {
  const auto invoices = invoicing::aging_received_invoices(conn, company_id, r.as_of);
  if (invoices.empty()) return;
  const auto paid = payments::received_paid_sums_through(conn, company_id, r.as_of);
  std::map<std::string, std::int64_t> terms;
  for (auto& t : contacts::partner_payment_terms(conn, company_id)) terms[fiscal::cui_match_key(t.cui)] = t.days;
  const auto as_of_day = day_number(r.as_of);
  std::vector<Line> lines;
  std::unordered_map<std::string, std::size_t> line_of;
  for (const auto& inv : invoices) {
    auto p = paid.find(inv.id);
    const auto open = open_in_ron(inv.total, p == paid.end() ? Decimal() : p->second, "aging.payable.total",
                                  inv.currency, inv.exchange_rate, r.unconverted);
    if (!open) continue;
    auto term = terms.find(fiscal::cui_match_key(inv.issuer_cui));
    const std::int64_t days_term = term == terms.end() ? 0 : term->second;
    std::int64_t days = 0;
    if (const auto issued = day_number(inv.issue_date); issued && as_of_day) {
      const std::int64_t limit = kMaxDay - *issued, floor = kMinDay - *issued;
      if (days_term <= limit && days_term >= floor) days = *as_of_day - (*issued + days_term);
    }
    auto [it, fresh] = line_of.emplace(inv.issuer_cui, lines.size());
    if (fresh) lines.push_back(Line{inv.issuer_cui, inv.issuer_name, {}});
    add(lines[it->second].sums, *open, days);
  }
  finish(r, std::move(lines));
}

}  // namespace

int aging_bucket(std::int64_t days) {
  if (days <= 0) return 0;
  if (days <= 30) return 1;
  if (days <= 60) return 2;
  if (days <= 90) return 3;
  return 4;
}

AgingDirection read_aging_direction(std::string_view text) {
  if (text == "RECEIVABLE") return AgingDirection::Receivable;
  if (text == "PAYABLE") return AgingDirection::Payable;
  throw AppError::validation("Direcție invalidă: " + std::string(text));
}

AgingReport compute_aging(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                          AgingDirection direction) {
  AgingReport r;
  r.as_of = std::string(as_of);
  r.direction = direction;
  if (direction == AgingDirection::Receivable)
    receivables(conn, company_id, r);
  else
    payables(conn, company_id, r);
  if (r.rows.empty()) r.totals = AgingRow{"", "", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
  return r;
}

namespace {

Json row_json(const AgingRow& r) {
  Json j = Json::object();
  j["partnerCui"] = r.partner_cui;
  j["partnerName"] = r.partner_name;
  j["totalOutstanding"] = r.total;
  j["current"] = r.current;
  j["d130"] = r.d1_30;
  j["d3160"] = r.d31_60;
  j["d6190"] = r.d61_90;
  j["over90"] = r.over_90;
  return j;
}

const char* direction_text(AgingDirection d) { return d == AgingDirection::Receivable ? "RECEIVABLE" : "PAYABLE"; }

}  // namespace

Json aging_json(const AgingReport& r) {
  Json j = Json::object();
  j["asOf"] = r.as_of;
  j["direction"] = direction_text(r.direction);
  Json rows = Json::array();
  for (const auto& row : r.rows) rows.push_back(row_json(row));
  j["rows"] = std::move(rows);
  j["totals"] = row_json(r.totals);
  j["unconverted"] = r.unconverted;
  return j;
}

std::string aging_csv(const AgingReport& r) {
  using csv::csv_quote_field;
  using csv::csv_safe_field;
  std::string out = "\xEF\xBB\xBF";
  out += "Balanță cu vechime sold — ";
  out += r.direction == AgingDirection::Receivable ? "Clienți (Creanțe)" : "Furnizori (Datorii)";
  out += " — la " + r.as_of + "\r\n";
  out += "CUI Partener,Denumire Partener,Total restant,Curent (neajuns),1-30 zile,31-60 zile,61-90 zile,Peste 90 zile\r\n";
  auto amounts = [](const AgingRow& row) {
    return csv_quote_field(row.total) + "," + csv_quote_field(row.current) + "," + csv_quote_field(row.d1_30) + "," +
           csv_quote_field(row.d31_60) + "," + csv_quote_field(row.d61_90) + "," + csv_quote_field(row.over_90);
  };
  for (const auto& row : r.rows)
    out += csv_safe_field(row.partner_cui) + "," + csv_safe_field(row.partner_name) + "," + amounts(row) + "\r\n";
  out += "TOTAL,," + amounts(r.totals) + "\r\n";
  return out;
}

}  // namespace tavorin::reports
