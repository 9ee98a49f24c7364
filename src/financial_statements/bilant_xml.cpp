/*
 * Builds the XML of a company's annual financial statement and hands it to the official export.
 * The request and the company are checked first, then the ledger figures are read through
 * BilantSources, the form is chosen, and the F10 and F20 row maps are filled, checked and written
 * out. The overload on a connection does this work; the pool overload runs it in a read
 * transaction, and the export runs it again on the connection it is given. The balance summary
 * takes a separate path and writes no XML.
 */
#include "financial_statements/bilant_xml.h"

#include <cstdio>
#include <memory>

#include "companies/companies.h"
#include "declarations/decl_forms.h"
#include "declarations/export_road.h"
#include "ledger/closings_reads.h"
#include "support/code_lists.h"
#include "support/dest_path.h"
#include "support/fiscal_constants.h"
#include "support/log.h"
#include "support/text.h"
#include "support/xml_writer.h"

namespace tavorin::bilant {

namespace {

constexpr std::string_view kLogTarget = "tavorin::financial_statements";

// Zero padding keeps the dates built from the year comparable as text: 987 gives "0987", so
// "0987-12-31" sorts before "2024-01-01". schema_of depends on that order.
std::string four_digit_year(std::int32_t year) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", year);
  return buf;
}

// Tests the shape alone, not whether the code is in a list. Nothing is trimmed here, so " 6201"
// fails on its length and callers trim first.
bool is_caen(std::string_view s) {
  if (s.size() != 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The statement form's code of the schema table and its element names.
struct FormSchema {
  std::string xml_namespace, root;
};

// Takes the first row, in table order, whose validity covers year_end. Both bounds are inclusive
// and an empty valid_to is open-ended: for "2024-12-31" a row valid to that same day is kept, one
// valid from "2025-01-01" is skipped. A form other than UU or BS falls to the last code.
FormSchema schema_of(std::string_view form, std::string_view year_end) {
  const std::string_view code = form == "UU" ? "S1005" : form == "BS" ? "S1003" : "S1002";
  for (const auto& row : fiscal::form_version_rows()) {
    if (row.form != code) continue;
    if (row.valid_from > year_end) continue;
    if (!row.valid_to.empty() && row.valid_to < year_end) continue;
    return {std::string(row.xml_namespace), std::string(row.root_element)};
  }
  throw AppError::validation("Nu există o versiune de schemă înregistrată pentru " + std::string(code) +
                             " în perioada " + std::string(year_end) + " — actualizați anaf_decl::version.");
}

// A county the forms know: the registration letters of a county or Bucharest,
// in any spelling the shared list reads.
bool county_known(std::string_view county) { return codes::is_ro_county(codes::county_code(text::trim(county))); }

// An absent name and a blank one are refused alike, because both are empty after the trim.
std::string legal_representative(const db::Company& co) {
  const std::string first = text::trim(co.legal_rep_first_name.value_or(""));
  const std::string last = text::trim(co.legal_rep_last_name.value_or(""));
  if (first.empty() || last.empty()) throw AppError::validation(kLegalRepMissing);
  return first + " " + last;
}

// The F20 rows of the abridged forms from the profit and loss of each year.
BilantRowMap f20_short(const std::string& form, const ledger::ProfitAndLoss& current,
                       const ledger::ProfitAndLoss& prior) {
  BilantRowMap m;
  // The previous year comes first in the arguments, as column 1. Both are Decimals, so swapping
  // them would compile and silently exchange the years.
  auto row = [&](std::string_view code, const Decimal& prev, const Decimal& cur) {
    m["F20_" + std::string(code) + "1"] = whole_lei(prev);
    m["F20_" + std::string(code) + "2"] = whole_lei(cur);
  };
  row("001", prior.cifra_afaceri, current.cifra_afaceri);
  if (form == "UU") {
    row("007", prior.total_revenue, current.total_revenue);
    // The tax is added before rounding: 10.40 + 0.20 gives 11, while rounding each part first
    // would give 10.
    row("008", prior.total_expense + prior.income_tax, current.total_expense + current.income_tax);
    row("009", prior.net_result, current.net_result);
  }
  return m;
}

BilantRowMap f20_full(const BilantCodeMap& current, const BilantCodeMap& prior) {
  BilantRowMap m;
  auto value = [](const BilantCodeMap& c, const std::string& code) {
    auto it = c.find(code);
    return it == c.end() ? std::int64_t{0} : it->second;
  };
  // Walks the codes of both years, so a row found in one year alone still gets both columns, with
  // 0 for the other. With 001 = 500 now and absent before, F20_0011 is 0 and F20_0012 is 500. A
  // code in both years is written twice with the same values.
  for (const auto* side : {&current, &prior})
    for (const auto& [code, v] : *side) {
      m["F20_" + code + "1"] = value(prior, code);
      m["F20_" + code + "2"] = value(current, code);
    }
  return m;
}

}  // namespace

BilantSources BilantSources::ledger() {
  BilantSources s;
  // Passing on the connection received, not a pool, keeps these reads inside the transaction the
  // caller has open.
  s.trial_balance = [](db::Connection& c, std::string_view company, std::string_view first, std::string_view last) {
    return ledger::trial_balance_rows(c, company, first, last);
  };
  s.profit_and_loss = [](db::Connection& c, std::string_view company, std::string_view regime, std::string_view from,
                         std::string_view to) { return ledger::compute_profit_and_loss(c, company, regime, from, to); };
  return s;
}

std::string county_invalid_text(std::string_view county_as_stored) {
  return "Cod județ invalid: '" + std::string(county_as_stored) +
         "'. Folosiți codul auto din 2 litere (ex. CJ, B, IF, TM).";
}

std::string build_bilant_xml(db::Connection& conn, const BilantRequest& req, const BilantSources& sources) {
  // Checked here as well, because this overload can be reached without the pool one.
  const std::string caen = text::trim(req.caen);
  if (!is_caen(caen)) throw AppError::validation(kCaenInvalid);

  const db::Company co = db::load_company(conn, req.company_id);
  if (!county_known(co.county)) throw AppError::validation(county_invalid_text(co.county));
  const std::string representative = legal_representative(co);

  const std::string y = four_digit_year(req.year);
  const std::string first = y + "-01-01", last = y + "-12-31";
  const std::string py = four_digit_year(req.year - 1);
  const std::string prior_first = py + "-01-01", prior_last = py + "-12-31";

  const ledger::TrialBalance tb = sources.trial_balance(conn, req.company_id, first, last);
  const ledger::ProfitAndLoss pnl = sources.profit_and_loss(conn, req.company_id, co.tax_regime, first, last);
  // The summary of the same period is the summary of these rows.
  const BilantSummary summary = summarize_bilant(tb.rows, last);

  // A headcount left out of the request counts as zero employees.
  const FormCriteria criteria{summary.total_assets, pnl.cifra_afaceri, req.avg_employees.value_or(0)};
  const std::string form = chosen_form(req.form_override, req.prior_year_form, computed_form(criteria, last));

  BilantRowMap f10, f20;
  if (form == "BL") {
    // Only F20 needs the earlier trial balance; both columns of F10 come from this year's rows.
    const ledger::TrialBalance prior_tb = sources.trial_balance(conn, req.company_id, prior_first, prior_last);
    f10 = bilant_f10_rows_full(tb.rows);
    f20 = f20_full(bilant_f20_rows(tb.rows), bilant_f20_rows(prior_tb.rows));
  } else {
    const ledger::ProfitAndLoss prior =
        sources.profit_and_loss(conn, req.company_id, co.tax_regime, prior_first, prior_last);
    f10 = bilant_f10_rows_short(tb.rows);
    f20 = f20_short(form, pnl, prior);
  }

  // Every row fits the fifteen digits of its field, or the statement is
  // refused naming it: the exact sums before whole lei (a sum beyond 64 bits
  // would otherwise read 0), then every whole-lei row and total.
  for (const auto& [key, v] : form == "BL" ? bilant_f10_exact_full(tb.rows) : bilant_f10_exact_short(tb.rows))
    decl::field_whole_lei(v, key);
  // The returned values are dropped: the calls are made for their refusal. Totals and F20 rows are
  // not in the exact maps above, so this is their only check.
  for (const auto* rows : {&f10, &f20})
    for (const auto& [key, v] : *rows) decl::field_value(v, key);

  // Total equity at the end of the year: row 100, column 2 in the full form, row 049, column 2 in
  // the abridged ones.
  const std::string cap_key = form == "BL" ? "F10_1002" : "F10_0492";
  std::int64_t total_equity = 0;
  if (auto it = f10.find(cap_key); it != f10.end()) {
    total_equity = it->second;
  } else {
    log::warn(kLogTarget, "bilanț: total capitaluri proprii lipsește din F10 — totalPlata_A=0",
              {{"form", form}, {"cap_key", cap_key}});
  }

  // Looked up by the last day of the statement year, so a late filing still gets the schema of its
  // own year.
  const FormSchema schema = schema_of(form, last);
  // county_index answers 40, Bucharest, for a text it cannot read. The county_known check above
  // must stay ahead of it, or an unknown county would be filed as Bucharest.
  const std::string county_no = std::to_string(county_index(co.county));
  support::XmlDocWriter w = support::start_xml_document();
  support::write_xml_start(w, schema.root,
                           {{"xmlns", schema.xml_namespace},
                            {"luna", "12"},
                            {"an", std::to_string(req.year)},
                            {"cui", co.cui},
                            {"den", co.legal_name},
                            {"adresa", co.address + ", " + co.city + ", " + co.county},
                            {"caen", caen},
                            {"caenE", caen},
                            {"AN_CAEN", "2025"},
                            {"regCom", co.registry_number.value_or("")},
                            {"bifa_aprob", "1"},
                            {"bifaMC", "1"},
                            {"bifaDD", "0"},
                            {"bifaGG", "0"},
                            {"bifaAA", "0"},
                            {"bifa_art27", "0"},
                            {"tipBIL", form},
                            {"interes_public", "0"},
                            {"codTT", county_no},
                            {"codJJ", "1"},
                            {"codPP", "11"},
                            {"nume_admin", representative},
                            {"nume_intocmit", representative},
                            {"calit_intocmit", "11"},
                            {"totalPlata_A", std::to_string(total_equity)}});
  support::write_xml_empty(w, "F10", bilant_row_attr_list(f10));
  support::write_xml_empty(w, "F20", bilant_row_attr_list(f20));
  support::write_xml_empty(w, "F30");
  support::write_xml_end(w, schema.root);
  return support::indent_xml(support::finish_xml_document(std::move(w)));
}

std::string build_bilant_xml(db::Pool& pool, const BilantRequest& req, const BilantSources& sources) {
  // The CAEN is refused before any connection is taken.
  if (!is_caen(text::trim(req.caen))) throw AppError::validation(kCaenInvalid);
  return decl::build_in_read_transaction(pool, [&](db::Connection& c) { return build_bilant_xml(c, req, sources); });
}

BilantSummary compute_bilant_summary(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                     std::string_view period_to) {
  // The trial balance is read before a connection is acquired, so this function holds none of its
  // own while that call works from the pool.
  auto s = summarize_bilant(ledger::trial_balance_rows(pool, company_id, period_from, period_to).rows, period_to);
  auto c = pool.acquire();
  s.open_vat_months = ledger::open_vat_months(*c, company_id, period_from, period_to);
  s.open_vat_note = ledger::open_vat_months_text(s.open_vat_months);
  return s;
}

std::string export_bilant_xml(db::Pool& pool, const decl::DukSetup& duk, const BilantRequest& req,
                              const std::string& dest_path, const BilantSources& sources) {
  // Built first, so a statement that cannot be made is said before the path.
  const std::string xml = build_bilant_xml(pool, req, sources);
  // Must pass before the export is started below.
  support::validate_dest_path(dest_path, duk.data_dir);

  decl::OfficialExport ex;
  ex.destination = dest_path;
  ex.filing.company_id = req.company_id;
  ex.filing.kind = "BILANT";
  ex.filing.period = four_digit_year(req.year);  // a year: no month is locked
  ex.form = std::nullopt;                         // no official validator for these forms
  // The road asks for the text twice: the one built above, then again inside
  // the write transaction, where it must come out the same.
  auto built = std::make_shared<bool>(false);
  // The flag is held by shared pointer so that copies of this callable agree on whether the first
  // text was handed out. The other captures refer to locals and parameters, so the callable must
  // not outlive this call.
  ex.build = [&, built](db::Connection& c) {
    if (!*built) {
      *built = true;
      return xml;
    }
    // Reads the ledger afresh, so a change made since the first build shows up as a different
    // text.
    return build_bilant_xml(c, req, sources);
  };
  decl::export_official_declaration(pool, duk, ex);
  return dest_path;
}

}  // namespace tavorin::bilant
