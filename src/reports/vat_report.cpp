#include "reports/vat_report.h"

#include <map>
#include <unordered_map>

#include "advances/advance_reads.h"
#include "invoices/report_reads.h"
#include "ledger/fx_vat.h"
#include "support/clock.h"

namespace tavorin::reports {

using support::Decimal;

namespace {

Decimal amount(const std::optional<std::string>& text) {
  return text ? support::parse_decimal_or_zero(*text) : Decimal();
}

}  // namespace

VatReport build_vat_report(db::Connection& conn, std::string_view date_from, std::string_view date_to,
                           const std::optional<std::string>& company_id) {
  if (!company_id || company_id->empty()) throw AppError::validation("Selectați o companie activă.");
  VatReport r;
  r.date_from = std::string(date_from);
  r.date_to = std::string(date_to);
  r.company_id = company_id;
  const auto rows = invoicing::vat_report_rows(conn, *company_id, date_from, date_to);

  std::unordered_map<std::string, std::vector<ledger::VatGroupLine>> lines_of;
  for (const auto& l : rows.lines)
    lines_of[l.invoice_id].push_back(ledger::VatGroupLine{l.category.value_or("S"),
                                                          l.rate ? support::parse_decimal_or_zero(*l.rate) : Decimal(),
                                                          amount(l.net), amount(l.vat)});

  ledger::VatGroups groups;
  for (const auto& inv : rows.invoices) {
    const auto rate = ledger::usable_rate(inv.exchange_rate);
    if (ledger::lacks_usable_rate(inv.currency, rate)) {
      r.unconverted.push_back(inv.ref);
      continue;
    }
    const Decimal net = amount(inv.net), vat = amount(inv.vat), gross = amount(inv.gross);
    if (ledger::is_ron_currency(inv.currency)) {
      r.total_base += net;
      r.total_vat += vat;
      r.total_amount += gross;
    } else {
      // One conversion of the gross amount, cut into its net, VAT and rest so
      // that the three lei amounts add up to it exactly.
      const auto parts = ledger::split_in_ron({net, vat, gross - net - vat}, inv.currency, rate);
      r.total_base += parts[0];
      r.total_vat += parts[1];
      r.total_amount += parts[0] + parts[1] + parts[2];
    }
    ++r.invoice_count;
    auto it = lines_of.find(inv.id);
    if (it == lines_of.end()) continue;
    for (auto& [key, g] : ledger::vat_groups_in_ron(it->second, inv.currency, rate)) {
      auto [slot, fresh] = groups.emplace(key, g);
      if (fresh) continue;
      slot->second.base += g.base;
      slot->second.vat += g.vat;
      slot->second.lines += g.lines;
    }
  }

  // An advance settled on a final invoice was taxed in its own month; the
  // final invoice's lines state the whole delivery, so its month takes the
  // advance off at the advance's rate, as the return and the reversal journal
  // on 4427 do (the final invoice's own totals are already net of an advance
  // deducted on its draft).
  for (const auto& a : advances::settled_advances_of_period(conn, *company_id, date_from, date_to).issued) {
    const Decimal rate = a.rate.round_dp(2);
    auto [slot, fresh] = groups.try_emplace(ledger::VatGroupKey{rate.is_zero() ? "Z" : "S", ledger::vat_rate_key(rate)});
    if (fresh) slot->second.rate = rate;
    slot->second.base -= a.base;
    slot->second.vat -= a.vat;
  }

  r.total_base = r.total_base.round_dp(2);
  r.total_vat = r.total_vat.round_dp(2);
  r.total_amount = r.total_amount.round_dp(2);
  for (const auto& [key, g] : groups)
    // The rate as the screens and the file write it: 21 %, never 21.00 % because a line stored "21.00".
    r.groups.push_back(VatReportGroup{g.rate.round_dp(2).normalized(), key.category, g.base.round_dp(2), g.vat.round_dp(2),
                                      static_cast<std::int64_t>(g.lines)});
  r.generated_at = now_unix();
  return r;
}

Json vat_report_json(const VatReport& r) {
  Json j = Json::object();
  j["dateFrom"] = r.date_from;
  j["dateTo"] = r.date_to;
  j["companyId"] = r.company_id ? Json(*r.company_id) : Json(nullptr);
  j["totalBase"] = r.total_base.to_string();
  j["totalVat"] = r.total_vat.to_string();
  j["totalAmount"] = r.total_amount.to_string();
  j["invoiceCount"] = r.invoice_count;
  Json groups = Json::array();
  for (const auto& g : r.groups) {
    Json o = Json::object();
    o["rate"] = g.rate.to_string();
    o["vatCategory"] = g.category;
    // In lei and bani whatever scale the lines were stored with ("200" for 200.00).
    o["baseAmount"] = g.base.to_fixed(2);
    o["vatAmount"] = g.vat.to_fixed(2);
    o["invoiceCount"] = g.lines;
    groups.push_back(std::move(o));
  }
  j["vatGroups"] = std::move(groups);
  j["unconverted"] = r.unconverted;
  j["generatedAt"] = r.generated_at;
  return j;
}

std::string vat_report_csv(const VatReport& r) {
  std::string out = "\xEF\xBB\xBF" "Cotă TVA,Bază impozabilă,TVA,Nr. Facturi\r\n";
  for (const auto& g : r.groups)
    out += g.rate.to_string() + "%," + g.base.to_fixed(2) + "," + g.vat.to_fixed(2) + "," + std::to_string(g.lines) +
           "\r\n";
  out += "TOTAL," + r.total_base.to_fixed(2) + "," + r.total_vat.to_fixed(2) + "," + std::to_string(r.invoice_count) +
         "\r\n";
  return out;
}

std::string vat_report_json_text(const VatReport& r) {
  return vat_report_json(r).dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tavorin::reports
