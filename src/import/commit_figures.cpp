// An imported invoice's figures as its file states them, and how the report names it.
#include "import/commit_steps.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "companies/companies.h"
#include "contacts/partner_reads.h"
#include "contacts/partner_batch.h"
#include "contacts/partner_writes.h"
#include "db/period_locks.h"
#include "import/helpers.h"
#include "import/import_store.h"
#include "import/smartbill_rest.h"
#include "import/winmentor.h"
#include "import/xml_common.h"
#include "invoices/document_reads.h"
#include "invoices/issued.h"
#include "invoices/received_invoices.h"
#include "ledger/account_batch.h"
#include "ledger/accounts.h"
#include "ledger/chart_reads.h"
#include "ledger/posting.h"
#include "products/product_batch.h"
#include "products/products.h"
#include "stock/opening_stock.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/file_hash.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/test_hooks.h"
#include "support/text.h"


namespace tavorin::imports::detail {

Decimal import_amount(const std::optional<std::string>& s, std::string_view label, const Decimal& fallback,
                      std::vector<std::string>& messages) {
  const std::string t = trimmed(s);
  if (t.empty()) return fallback;
  if (auto d = parse_source_decimal(t, label, messages)) return *d;
  return fallback;
}


VatByCode vat_by_code(db::Connection& c, std::string_view batch_id) {
  VatByCode out;
  for (const auto& p : db::commit_products(c, batch_id)) {
    const std::string code = trimmed(p.code);
    if (!code.empty()) out.emplace(code, VatOfProduct{p.vat_rate, p.vat_category});
  }
  return out;
}

std::optional<std::string> rate_text(const db::CommitLine& l, const VatByCode& vat,
                                     std::optional<std::string>& category_fallback) {
  if (!trimmed(l.vat_rate).empty()) return l.vat_rate;
  if (auto it = vat.find(trimmed(l.product_code)); it != vat.end() && it->second.vat_rate) {
    category_fallback = it->second.vat_category;
    return it->second.vat_rate;
  }
  return std::nullopt;
}

namespace {

std::optional<Decimal> line_figure(const std::optional<std::string>& s, std::string_view label, const Decimal& fallback,
                                   std::int64_t position, const std::string& name,
                                   std::vector<std::string>* refusals) {
  const std::string t = trimmed(s);
  if (t.empty()) return fallback;
  std::vector<std::string> ignored;
  if (auto d = parse_source_decimal(t, label, ignored)) return *d;
  if (refusals)
    refusals->push_back(fill("linia {} („{}”): {} „{}” nu este un număr", {std::to_string(position), name, label, t}));
  return std::nullopt;
}

}  // namespace

IssuedLines issued_lines_of(std::vector<db::CommitLine> staged, const VatByCode& vat, std::vector<std::string>& messages,
                            std::vector<std::string>* refusals) {
  IssuedLines out;
  for (auto& l : staged) {
    const std::string name = trimmed(l.name);
    if (name.empty()) continue;
    invoicing::DecimalLineInput in;
    in.name = name;
    const auto qty = line_figure(l.quantity, "cantitatea", Decimal::from_int(1), l.position, name, refusals);
    const auto price = line_figure(l.unit_price, "prețul", Decimal{}, l.position, name, refusals);
    in.quantity = qty.value_or(Decimal::from_int(1));
    in.unit_price = price.value_or(Decimal{});
    std::optional<std::string> category_fallback;
    const auto rate = rate_text(l, vat, category_fallback);
    if (!rate) messages.push_back(fill("cotă TVA necunoscută — verificați linia \"{}\"", {name}));
    const Decimal r =
        rate ? line_figure(rate, "cota TVA", Decimal{}, l.position, name, refusals).value_or(Decimal{}) : Decimal{};
    in.vat_rate = r;
    if (!trimmed(l.vat_category).empty()) in.vat_category = *l.vat_category;
    else if (!trimmed(category_fallback).empty()) in.vat_category = *category_fallback;
    else in.vat_category = r > Decimal{} ? "S" : "Z";
    in.unit = l.unit.value_or("buc");
    out.lines.push_back(std::move(in));
    out.staged.push_back(std::move(l));
  }
  return out;
}

IssuedLines issued_lines(db::Connection& c, std::string_view staged_id, const VatByCode& vat,
                         std::vector<std::string>& messages, std::vector<std::string>* refusals) {
  return issued_lines_of(db::commit_invoice_lines(c, staged_id), vat, messages, refusals);
}

// The lines whose figures in the source are not those the invoice gets: a net
// other than quantity × price (as the program rounds it), a VAT more than a
// cent off the line's net at its rate. Empty when the source's figures are kept.
std::vector<std::string> differing_lines(const IssuedLines& in, const invoicing::DocumentTotals& totals) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < in.lines.size() && i < totals.lines.size(); ++i) {
    const auto& st = in.staged[i];
    const std::string pos = std::to_string(st.position);
    std::vector<std::string> ignored;
    const auto net = parse_source_decimal(trimmed(st.subtotal_amount), "", ignored);
    const auto ours = Decimal::parse(totals.lines[i].subtotal);
    if (net && ours && *net != *ours)
      out.push_back(fill("linia {} („{}”): valoarea din fișier {}, cantitate × preț = {}",
                         {pos, in.lines[i].name, money_text(*net), money_text(*ours)}));
    const auto vat = parse_source_decimal(trimmed(st.vat_amount), "", ignored);
    if (vat && net) {
      const Decimal rate = invoicing::effective_vat_rate(in.lines[i].vat_rate, in.lines[i].vat_category);
      const Decimal computed = (*net * rate).div100();
      const Decimal diff = *vat > computed ? *vat - computed : computed - *vat;
      if (diff > Decimal::parse("0.01").value_or(Decimal{}))
        out.push_back(fill("linia {} („{}”): TVA din fișier {}, calculat {}",
                           {pos, in.lines[i].name, money_text(*vat), support::two_decimals(computed)}));
    }
  }
  return out;
}

// The source's amounts of each line, for an invoice whose lines the user
// chose to keep as the file states them: the staged value and VAT where the
// source gives them, else the program's figure (a VAT from the kept value at
// the line's rate). `problems` gets what keeps even that from being the
// source's: an amount of more than two decimals, a stated total that is not
// the sum of the lines.
std::vector<invoicing::GivenNumberInvoiceInput::SourceAmounts> source_amounts(
    const IssuedLines& in, const invoicing::DocumentTotals& totals, const db::CommitInvoice& inv,
    std::vector<std::string>& problems) {
  std::vector<invoicing::GivenNumberInvoiceInput::SourceAmounts> out;
  Decimal sub_sum, vat_sum;
  auto money = [&](const std::optional<std::string>& staged, const std::string& label,
                   const std::string& where) -> std::optional<Decimal> {
    std::vector<std::string> ignored;
    const auto d = parse_source_decimal(trimmed(staged), "", ignored);
    if (!d) return std::nullopt;
    if (d->normalized().scale() > 2) problems.push_back(where + ": " + label + " " + d->to_string() + " are mai mult de două zecimale");
    return d->round_dp(2);
  };
  for (std::size_t i = 0; i < in.lines.size() && i < totals.lines.size(); ++i) {
    const auto& st = in.staged[i];
    const std::string where = fill("linia {} („{}”)", {std::to_string(st.position), in.lines[i].name});
    const Decimal net = money(st.subtotal_amount, "valoarea", where)
                            .value_or(Decimal::parse(totals.lines[i].subtotal).value_or(Decimal{}));
    const Decimal rate = invoicing::effective_vat_rate(in.lines[i].vat_rate, in.lines[i].vat_category);
    const Decimal vat = money(st.vat_amount, "TVA", where).value_or((net * rate).div100().round_dp(2));
    out.push_back({net, vat});
    sub_sum += net;
    vat_sum += vat;
  }
  auto stated = [&](const std::optional<std::string>& s, const char* label, const Decimal& sum) {
    std::vector<std::string> ignored;
    const auto d = parse_source_decimal(trimmed(s), "", ignored);
    if (d && *d != sum)
      problems.push_back(fill("{} din fișier {} nu este suma liniilor {}", {label, money_text(*d), money_text(sum)}));
  };
  stated(inv.subtotal_amount, "valoarea fără TVA", sub_sum);
  stated(inv.vat_amount, "TVA", vat_sum);
  stated(inv.total_amount, "totalul", sub_sum + vat_sum);
  return out;
}

// How the report names an invoice of the file: its place and its number.
std::string invoice_of_file(const db::CommitInvoice& inv) {
  std::string out = "factura " + std::to_string(inv.ordinal) + " din fișier";
  if (const std::string n = trimmed(inv.full_number); !n.empty()) out += " (" + n + ")";
  return out;
}

// A line of the commit's report about an invoice of the file: the text under
// the invoice's name, as the user finds it in the file (never the staged
// row's id), said once when the text names it already.
std::string invoice_report_line(const db::CommitInvoice& inv, const std::string& text) {
  const std::string name = invoice_of_file(inv);
  std::string out = text.starts_with(name) ? text : name + ": " + text;
  out[0] = 'F';
  return out;
}

unsigned date_forms_of(std::string_view source) {
  return source == "WINMENTOR_TXT" ? kWinMentorDateForms : kXmlDateForms;
}

// Every staged date that is no real day, each naming its invoice and the
// reason; the commit refuses the whole batch when there is one.
std::vector<std::string> date_problems(const std::vector<db::CommitInvoice>& invoices, unsigned forms) {
  std::vector<std::string> out;
  for (const auto& inv : invoices) {
    if (auto p = staged_date_problem(inv.issue_date, forms))
      out.push_back(invoice_of_file(inv) + ": data emiterii „" + *inv.issue_date + "” " + *p);
    if (auto p = staged_date_problem(inv.due_date, forms))
      out.push_back(invoice_of_file(inv) + ": data scadenței „" + *inv.due_date + "” " + *p);
  }
  return out;
}

// A live invoice of the same series, number and day is the staged one when
// no total is staged, when the staged total is its total, or when the total
// the commit makes of the staged lines is (a reader's sum of unrounded lines
// may be a cent off the invoice's own rounding of each line).
bool staged_total_agrees(const std::optional<std::string>& staged, const std::string& live) {
  const std::string s = trimmed(staged);
  if (s.empty()) return true;
  std::vector<std::string> ignored;
  const auto a = parse_source_decimal(s, "total", ignored);
  const auto b = Decimal::parse(text::trim(live));
  return a && b && *a == *b;
}

bool lines_total_agrees(const std::vector<invoicing::DecimalLineInput>& lines, std::string_view issue_date,
                        const std::string& live) {
  if (lines.empty()) return false;
  try {
    return Decimal::parse(invoicing::compute_document_totals(lines, issue_date).total) ==
           Decimal::parse(text::trim(live));
  } catch (const AppError& e) {
    if (e.kind() == AppError::Kind::Database) throw;
    return false;
  }
}

std::string mismatch_text(std::string_view full_number) {
  return fill("Există deja factura {} cu altă dată sau alt total.", {full_number});
}

}  // namespace tavorin::imports::detail
