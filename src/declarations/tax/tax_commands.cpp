// The D100 and D101 commands: the quarter's obligation row and the annual
// profit tax sheet from the books, and the two forms' preview and official
// export.
#include <cstdio>
#include <map>

#include "commands/families.h"
#include "companies/companies.h"
#include "companies/turnover.h"
#include "declarations/export_road.h"
#include "declarations/tax/d700_d710.h"
#include "declarations/tax/tax_forms.h"
#include "dividends/dividend_reads.h"
#include "invoices/vat_reads.h"
#include "ledger/fx_vat.h"
#include "ledger/micro_tax.h"
#include "ledger/reports.h"
#include "ledger/vat_aggregates.h"
#include "state/app.h"
#include "support/dest_path.h"
#include "support/fiscal_constants.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

using support::Decimal;

// A whole number as the forms show it: "0" never with a sign.
std::string whole_text(const Decimal& d) {
  const Decimal w = decl::to_whole_lei(d);
  return w.is_zero() ? "0" : w.to_string();
}

// Looks the rate up for one date and parses the fallback text only when the lookup finds none. The
// callers pass the first day of the period, so that day decides the rate for the whole period.
Decimal rate_on(fiscal::IncomeTax tax, std::string_view date, const char* fallback) {
  if (auto r = fiscal::income_tax_rate_on(tax, date)) return *r;
  return Decimal::parse_or_zero(fallback);
}

// ---- compute_d100 ------------------------------------------------------------------

// The turnover of a micro-enterprise without revenue entries in its ledger:
// its validated invoices of the period (credit notes apart), each converted
// into lei by the posting rule. A foreign invoice without a usable rate has
// no lei value and refuses the figure.
Decimal invoiced_turnover(db::Connection& c, const std::string& company_id, const std::string& from,
                          const std::string& to) {
  // Lines and documents come as two separate lists. The lines are gathered by document id first,
  // because each document is converted with its own currency and rate.
  const invoicing::PeriodVatRows rows = invoicing::validated_sales_rows(c, company_id, from, to);
  std::map<std::string, std::vector<ledger::VatGroupLine>> lines;
  for (const auto& l : rows.lines)
    lines[l.document_id].push_back({l.category.value_or(""), l.rate, l.base, l.vat});
  Decimal sum;
  // The references are collected over the whole loop instead of throwing at the first one, so the
  // refusal can name every invoice that needs a rate. One such invoice is enough to refuse the
  // whole sum.
  std::vector<std::string> missing;
  for (const auto& d : rows.documents) {
    const auto rate = ledger::usable_rate(d.exchange_rate);
    if (ledger::lacks_usable_rate(d.currency, rate)) {
      missing.push_back(d.ref);
      continue;
    }
    // Only the bases are added, so the VAT stays out of the turnover.
    for (const auto& [key, g] : ledger::vat_groups_in_ron(lines[d.id], d.currency, rate)) sum += g.base;
  }
  if (!missing.empty()) throw AppError::validation(ledger::missing_rate_text(missing));
  // A zero or negative sum is returned as plain zero, so the caller gets no negative base from
  // here.
  if (!(sum > Decimal())) return Decimal();
  return sum.round_dp(2);
}

// One kind of dividend tax: the obligation code, the label shown and the test that picks its
// dividends.
struct DividendKind {
  const char* code;
  const char* label;
  bool (*takes)(const dividends::Dividend&);
};

// The three tests exclude one another, so a dividend is counted at most once: residents are split
// by whether beneficiary_type is "PJ", and non-residents go to the last row. A resident's dividend
// with exempt_art43_4 set matches none. The order here is also the order of the rows within a
// month.
constexpr DividendKind kDividendKinds[] = {
    {"604", "Impozit pe veniturile din dividende distribuite persoanelor fizice (art. 97 C.fisc.)",
     [](const dividends::Dividend& d) { return d.beneficiary_resident && !d.exempt_art43_4 && d.beneficiary_type != "PJ"; }},
    {"150", "Impozit pe dividende distribuite persoanelor juridice (art. 43 C.fisc.)",
     [](const dividends::Dividend& d) { return d.beneficiary_resident && !d.exempt_art43_4 && d.beneficiary_type == "PJ"; }},
    {"631", "Impozit dividende nerezidenți (D207)", [](const dividends::Dividend& d) { return !d.beneficiary_resident; }},
};

// Builds one row for each month of the quarter and each kind that has dividends, choosing them by
// the month of their tax deadline and not by any other date. The result is an empty array when
// nothing falls due in the quarter.
Json dividend_obligations(const std::vector<dividends::Dividend>& all, std::uint32_t quarter, std::int32_t year) {
  // Brings any number into 1 to 4, so the loop below runs over real months: quarter 2 gives 4 to
  // 6. compute_d100 has already refused anything outside that range.
  const std::uint32_t q = quarter == 0 ? 1 : quarter > 4 ? 4 : quarter;
  Json out = Json::array();
  for (std::uint32_t m = 3 * q - 2; m <= 3 * q; ++m) {
    char key[32];
    // The key has the form "2025-04", the first seven characters of an ISO date, so a prefix
    // comparison finds the deadlines of that month whatever their day.
    std::snprintf(key, sizeof key, "%04d-%02u", year, m);
    const std::string_view k(key);
    for (const auto& kind : kDividendKinds) {
      Decimal amount;
      std::int32_t count = 0;
      for (const auto& d : all)
        if (std::string_view(d.tax_deadline).starts_with(k) && kind.takes(d)) {
          // An amount that cannot be read adds zero, but the dividend still counts below.
          amount += support::parse_decimal_or_zero(d.tax_amount);
          ++count;
        }
      // Tests the count and not the amount, so dividends whose tax adds up to zero still give a
      // row, with amount "0".
      if (count == 0) continue;
      const auto dash = k.find('-');
      Json o = Json::object();
      o["codOblig"] = kind.code;
      o["label"] = kind.label;
      const Decimal a = amount.round_dp(2);
      o["amount"] = a.is_zero() ? std::string("0") : a.to_string();
      // Made from the month key with a fixed day 25, not from the stored deadline: "2025-04"
      // becomes "25.04.2025".
      o["deadline"] = "25." + std::string(k.substr(dash + 1)) + "." + std::string(k.substr(0, dash));
      o["count"] = count;
      out.push_back(std::move(o));
    }
  }
  return out;
}

// The row is the tax of one calendar quarter: the quarter named and the
// period read must be the same three months, or the figure would be a tax
// of months the return does not declare.
void check_d100_quarter(std::string_view from, std::string_view to, std::uint32_t quarter, std::int32_t year) {
  // Comes first because the quarter is used further down to work out its first month, which makes
  // sense only for 1 to 4.
  if (quarter < 1 || quarter > 4)
    throw AppError::validation("D100: trimestrul " + std::to_string(quarter) + " este invalid — trebuie să fie 1-4.");
  if (!dates::parse_date(text::trim(from)) || !dates::parse_date(text::trim(to)))
    throw AppError::validation("Perioada D100 invalidă: folosiți datele în formatul YYYY-MM-DD.");
  const auto months = decl::check_declared_period("D100", from, to, "T");
  char first[16];
  // The first month the named quarter must have: quarter 3 of 2025 gives 3 * 3 - 2 = 7, so
  // "2025-07". A period that is a proper quarter but another one, or of another year, differs here
  // and is refused.
  std::snprintf(first, sizeof first, "%04d-%02u", year, 3 * quarter - 2);
  if (months.front() != first)
    throw AppError::validation("Perioada " + text::trim(from) + " – " + text::trim(to) + " nu este trimestrul " +
                               std::to_string(quarter) + " al anului " + std::to_string(year) + ".");
}

// Computes the quarter's row from the turnover for a micro-enterprise and from the gross result
// for other regimes, then subtracts the payments already made. Both branches fill the same keys,
// so the reader of the result finds one shape whether or not the form applies. Whatever changes in
// one branch should be matched in the other.
Json compute_d100(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                  std::uint32_t quarter, std::int32_t year, std::string prior_payments) {
  // Runs before any database read, so a quarter that does not fit the period is refused without
  // touching the company's data.
  check_d100_quarter(period_from, period_to, quarter, year);
  const db::Company company = db::load_company(*state.pool, company_id);
  const bool micro = company.tax_regime == "micro";
  // A micro-enterprise's base is the turnover; the ledger's read first, outside
  // the read transaction below (it takes its own connection).
  std::optional<Decimal> ledger_turnover;
  if (micro) ledger_turnover = db::turnover_between(*state.pool, company_id, period_from, period_to);

  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    const ledger::ProfitAndLoss pnl =
        ledger::compute_profit_and_loss(c, company_id, company.tax_regime, period_from, period_to);
    // A blank field counts as no earlier payments, while text that is not a number is refused
    // instead of being read as zero, since that would raise the amount to pay.
    const std::string prior_text = text::trim(prior_payments);
    const Decimal prior = support::parse_decimal_or_refuse(prior_text.empty() ? "0" : prior_text,
                                                           "Plăți anterioare invalide — folosiți formatul 1234.56.");
    if (prior.is_negative()) throw AppError::validation("Plățile anterioare nu pot fi negative.");
    Decimal turnover;
    // What counts is whether the ledger gave a figure, not its size: a ledger turnover of zero is
    // kept, and only an empty result leads to the invoices.
    if (micro) turnover = ledger_turnover ? *ledger_turnover : invoiced_turnover(c, company_id, period_from, period_to);

    Json j = Json::object();
    // For a micro-enterprise this rate serves only the percentage shown, because the tax itself
    // comes from ledger::micro_tax. For the profit tax it is also the multiplier.
    const auto rate = micro ? rate_on(fiscal::IncomeTax::MicroEnterprise, period_from, "0.01")
                            : rate_on(fiscal::IncomeTax::Profit, period_from, "0.16");
    // The rate is a fraction, so 0.16 is shown as "16".
    const std::string pct = whole_text(rate * Decimal::from_int(100));
    const Decimal gross = pnl.gross_result;
    // The fourth quarter is special for the profit tax only; a micro-enterprise goes on to the
    // other branch and gets a normal row.
    if (!micro && quarter == 4) {
      j["applicable"] = false;
      j["note"] =
          "Trimestrul IV nu se declară prin D100 pentru impozitul pe profit — se regularizează prin D101 (termen 25 "
          "iunie anul următor pentru exercițiile 2021-2025, ulterior 25 martie).";
      j["codOblig"] = "2";
      j["label"] = "Impozit pe profit (se regularizează prin D101)";
      // The base is still shown for information, with a loss as zero, while the amounts due are
      // fixed at "0".
      j["base"] = whole_text(gross.is_negative() ? Decimal() : gross);
      j["ratePct"] = pct;
      j["sumaDatorata"] = "0";
      j["priorPayments"] = whole_text(prior);
      j["sumaDePlata"] = "0";
      j["scadenta"] = "—";
    } else {
      // A loss or negative turnover becomes a base of zero, so the tax cannot turn negative. The
      // tax is worked out from this unrounded base; whole_text is applied only to what is shown.
      const Decimal base = micro ? (turnover.is_negative() ? Decimal() : turnover) : (gross.is_negative() ? Decimal() : gross);
      // The micro-enterprise tax is the one the statement shows and the
      // closing books (ledger::micro_tax): one computation for all three.
      const Decimal tax = micro ? ledger::micro_tax(base, text::trim(period_to)) : (base * rate).round_dp(0);
      // Payments above the tax give zero to pay and not a refund: a tax of 16,000 less 18,000 paid
      // would be -2,000 and is shown as "0".
      Decimal to_pay = tax - prior;
      if (to_pay.is_negative()) to_pay = Decimal();
      j["applicable"] = true;
      j["note"] = nullptr;
      j["codOblig"] = micro ? "5" : "2";
      j["label"] = micro ? "Impozit pe veniturile microîntreprinderilor (" + pct + "%)" : "Impozit pe profit (" + pct + "%)";
      j["base"] = whole_text(base);
      j["ratePct"] = pct;
      j["sumaDatorata"] = whole_text(tax);
      j["priorPayments"] = whole_text(prior);
      j["sumaDePlata"] = whole_text(to_pay);
      // Each quarter is due on the 25th of the month after it, so the fourth falls in January of
      // the next year. The year is widened before the addition so that the largest 32-bit value
      // cannot overflow.
      j["scadenta"] = quarter == 1   ? "25.04." + std::to_string(year)
                      : quarter == 2 ? "25.07." + std::to_string(year)
                      : quarter == 3 ? "25.10." + std::to_string(year)
                                     : "25.01." + std::to_string(static_cast<std::int64_t>(year) + 1);
    }
    // Added outside the branches, so dividend tax is listed even in a fourth quarter whose profit
    // tax row does not apply.
    j["dividendObligations"] = dividend_obligations(dividends::fetch_dividends(c, company_id), quarter, year);
    return j;
  });
}

// ---- compute_d101 ------------------------------------------------------------------

Json compute_d101(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                  decl::D101Input input) {
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    const db::Company company = db::load_company(c, company_id);
    const ledger::ProfitAndLoss pnl =
        ledger::compute_profit_and_loss(c, company_id, company.tax_regime, period_from, period_to);
    // Both figures are taken from the ledger and overwrite whatever the caller sent in these
    // fields; the rest of the input is passed on as it came.
    input.accounting_result = pnl.gross_result;
    input.turnover = pnl.cifra_afaceri;
    // One lookup serves the three caps, so they come either all from the rates in force at the
    // start of the period or all from the fallbacks of 70%, 0.75% and 20%. The profit tax rate has
    // its own lookup and fallback.
    const auto caps = fiscal::profit_tax_caps_on(period_from);
    decl::D101Caps k{caps ? caps->loss_offset : Decimal::parse_or_zero("0.70"),
                     caps ? caps->sponsorship_turnover : Decimal::parse_or_zero("0.0075"),
                     caps ? caps->sponsorship_tax : Decimal::parse_or_zero("0.20"),
                     rate_on(fiscal::IncomeTax::Profit, period_from, "0.16")};
    return decl::compute_d101_sheet(input, k);
  });
}

// ---- previews and exports ------------------------------------------------------------

Json preview_d100_xml(Ctx&, decl::D100Header header) { return Json(decl::build_d100_xml(header)); }
// The previews build from the header as sent. fill_declarant and check_period are called by the
// exports, so a preview does not take the signer from the company's data.
Json preview_d101_xml(Ctx&, decl::D101Header header) { return Json(decl::build_d101_xml(header)); }

// True for an empty text as well, since the search then finds nothing.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Who signs an exported return: the names the screen sent, else the
// company's legal representative; a return nobody signs is not filed.
void fill_declarant(const db::Company& co, std::string& last, std::string& first, std::string& function) {
  // Each field is filled on its own: a screen that sends only the last name keeps it and takes the
  // first name and function from the company. The test below runs after the filling, so it refuses
  // only what neither source supplied.
  if (blank(last)) last = co.legal_rep_last_name.value_or("");
  if (blank(first)) first = co.legal_rep_first_name.value_or("");
  if (blank(function)) function = co.legal_rep_function.value_or("");
  if (blank(last) || blank(first) || blank(function))
    throw AppError::validation("Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.");
}

// The zero padding makes text order the same as date order for the years 1 to 9999 that
// check_period admits.
std::string month_key(std::int32_t year, std::uint32_t month) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u", year, month);
  return buf;
}

// Must run before the period key and the lock months are built. Month 0, for example, would pass
// the test for a quarter's last month in export_d100_xml and start the lock at a month that does
// not exist.
void check_period(const char* form, std::uint32_t month, std::int32_t year) {
  if (month < 1 || month > 12)
    throw AppError::validation(std::string(form) + ": luna " + std::to_string(month) + " este invalidă — trebuie să fie 1-12.");
  if (year < 1 || year > 9999)
    throw AppError::validation(std::string(form) + ": anul " + std::to_string(year) + " este invalid.");
}

struct D100ExportParams {
  std::string company_id;
  decl::D100Header header;
  std::string dest_path;
  bool skip_duk_override = false;
  bool confirm_open_period = false;  // the user agreed to file before the period is over
  // Accepts an object or an array whose values are matched to the keys by position. The array is
  // first rewritten as an object, so one set of field reads serves both forms. A shorter array
  // simply leaves the later keys out.
  static D100ExportParams decode(const Json& v) {
    Json o = v;
    if (v.is_array()) {
      // Also keeps the loop below inside keys, which has four entries.
      if (v.size() > 4) throw args::DecodeError("invalid length " + std::to_string(v.size()) + ", expected struct D100ExportParams with 4 elements");
      static const char* keys[] = {"companyId", "header", "destPath", "skipDukOverride"};
      o = Json::object();
      for (std::size_t i = 0; i < v.size(); ++i) o[keys[i]] = v[i];
    } else {
      args::expect_object(v, "D100ExportParams");
    }
    D100ExportParams p;
    p.company_id = args::field<std::string>(o, "companyId");
    p.header = args::field<decl::D100Header>(o, "header");
    p.dest_path = args::field<std::string>(o, "destPath");
    p.skip_duk_override = args::field<std::optional<bool>>(o, "skipDukOverride").value_or(false);
    // Has no place in the array form, so a call with an array leaves it false and the open period
    // unconfirmed.
    p.confirm_open_period = args::field<std::optional<bool>>(o, "confirmOpenPeriod").value_or(false);
    return p;
  }
};

struct D101ExportParams {
  std::string company_id;
  decl::D101Header header;
  std::string dest_path;
  bool is_rectificative = false;
  bool skip_duk_override = false;
  bool confirm_open_period = false;
  static D101ExportParams decode(const Json& v) {
    Json o = v;
    if (v.is_array()) {
      if (v.size() > 5) throw args::DecodeError("invalid length " + std::to_string(v.size()) + ", expected struct D101ExportParams with 5 elements");
      // The order is part of the call's contract. isRectificative comes before skipDukOverride, so
      // the fourth value means something else here than in D100ExportParams.
      static const char* keys[] = {"companyId", "header", "destPath", "isRectificative", "skipDukOverride"};
      o = Json::object();
      for (std::size_t i = 0; i < v.size(); ++i) o[keys[i]] = v[i];
    } else {
      args::expect_object(v, "D101ExportParams");
    }
    D101ExportParams p;
    p.company_id = args::field<std::string>(o, "companyId");
    p.header = args::field<decl::D101Header>(o, "header");
    p.dest_path = args::field<std::string>(o, "destPath");
    p.is_rectificative = args::field<std::optional<bool>>(o, "isRectificative").value_or(false);
    p.skip_duk_override = args::field<std::optional<bool>>(o, "skipDukOverride").value_or(false);
    p.confirm_open_period = args::field<std::optional<bool>>(o, "confirmOpenPeriod").value_or(false);
    return p;
  }
};

// Checks the destination and the period, describes the filing, and leaves the building of the XML
// to a callback that export_official_declaration receives with the rest.
Json export_d100_xml(Ctx& cx, AppState& state, D100ExportParams params) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  support::validate_dest_path(params.dest_path, duk.data_dir);
  const auto& h = params.header;
  check_period("D100", h.luna, h.an);
  decl::OfficialExport ex;
  ex.destination = params.dest_path;
  ex.form = decl::DeclFormKind::D100;
  ex.skip_duk_override = params.skip_duk_override;
  ex.confirm_open_period = params.confirm_open_period;
  ex.filing.company_id = params.company_id;
  ex.filing.kind = "D100";
  // Set before the lock months, which reuse it for a month that does not close a quarter. Month 6
  // of 2025 locks three months from "2025-04", while month 5 locks "2025-05" alone.
  ex.filing.period = month_key(h.an, h.luna);
  // A quarter's return locks the quarter it closes; any other month itself.
  ex.filing.lock_months =
      h.luna % 3 == 0 ? decl::months_from(month_key(h.an, h.luna - 2), 3) : std::vector<std::string>{ex.filing.period};
  // Captures by reference, which holds because ex is used before this function returns. The
  // company is read through the connection passed in, and the signer is filled into a copy since
  // params is const.
  ex.build = [&](db::Connection& c) {
    const db::Company co = db::load_company(c, params.company_id);
    decl::D100Header signed_header = h;
    fill_declarant(co, signed_header.nume_declar, signed_header.prenume_declar, signed_header.functie_declar);
    return decl::build_d100_xml(signed_header);
  };
  return decl::serialize_decl_export_result(decl::export_official_declaration(*state.pool, duk, ex));
}

Json export_d101_xml(Ctx& cx, AppState& state, D101ExportParams params) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  support::validate_dest_path(params.dest_path, duk.data_dir);
  const auto& h = params.header;
  check_period("D101", h.luna, h.an);
  // The start month may not come after the closing one, because the number of months to lock is
  // their difference plus one: from 7 to 12 that is 6 months. A start after the end would give no
  // valid count.
  if (h.luna_i < 1 || h.luna_i > h.luna)
    throw AppError::validation("D101: luna de început " + std::to_string(h.luna_i) + " este invalidă — trebuie să fie 1-" +
                               std::to_string(h.luna) + ".");
  decl::OfficialExport ex;
  ex.destination = params.dest_path;
  ex.form = decl::DeclFormKind::D101;
  ex.skip_duk_override = params.skip_duk_override;
  ex.confirm_open_period = params.confirm_open_period;
  ex.filing.company_id = params.company_id;
  ex.filing.kind = "D101";
  ex.filing.period = month_key(h.an, h.luna);
  // Carries the caller's flag into the filing; the D100 export leaves this field at its default.
  ex.filing.is_rectificative = params.is_rectificative;
  // The annual return locks the months of the income year it declares.
  ex.filing.lock_months = decl::months_from(month_key(h.an, h.luna_i), static_cast<int>(h.luna - h.luna_i + 1));
  ex.build = [&](db::Connection& c) {
    const db::Company co = db::load_company(c, params.company_id);
    // As in the D100 export, the signer goes into a copy, so the header that was sent stays
    // unchanged.
    decl::D101Header signed_header = h;
    fill_declarant(co, signed_header.nume_declar, signed_header.prenume_declar, signed_header.functie_declar);
    return decl::build_d101_xml(signed_header);
  };
  return decl::serialize_decl_export_result(decl::export_official_declaration(*state.pool, duk, ex));
}

// D700 and D710 are kept only as files: no filing, no lock, no table.
template <class Input>
struct FileOnlyParams {
  Input input;
  std::string dest_path;
  bool skip_duk_override = false;
  static FileOnlyParams decode(const Json& v) {
    // Takes an object only; unlike the D100 and D101 parameters there is no array form.
    args::expect_object(v, "ExportParams");
    FileOnlyParams p;
    p.input = args::field<Input>(v, "input");
    p.dest_path = args::field<std::string>(v, "destPath");
    // The key may be left out, which means false. When it is present, its value is decoded as a
    // plain bool and not as an optional one.
    auto it = v.find("skipDukOverride");
    if (it != v.end()) p.skip_duk_override = args::decode<bool>(*it);
    return p;
  }
};

// Shared by D700 and D710, which differ only in input type, form and builder. The builder is a
// plain function pointer, so it gets nothing but the input: no connection and no company data.
template <class Input>
Json export_file_only(Ctx& cx, AppState& state, const FileOnlyParams<Input>& params, decl::DeclFormKind form,
                      std::string (*build)(const Input&)) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  support::validate_dest_path(params.dest_path, duk.data_dir);
  // The text is thrown away; the call is made for the exception a broken rule raises. The callback
  // below builds the document again from the same input.
  build(params.input);  // the rules refuse before the validator runs
  decl::OfficialExport ex;
  ex.destination = params.dest_path;
  ex.form = form;
  ex.skip_duk_override = params.skip_duk_override;
  // Without a filing there is no company, period or lock to set, so those fields of ex stay at
  // their defaults.
  ex.record_filing = false;
  ex.build = [&](db::Connection&) { return build(params.input); };
  return decl::serialize_decl_export_result(decl::export_official_declaration(*state.pool, duk, ex));
}

Json preview_d700_xml(Ctx&, decl::D700Input input) { return Json(decl::build_d700_xml(input)); }
Json export_d700_xml(Ctx& cx, AppState& state, FileOnlyParams<decl::D700Input> params) {
  // The input type is deduced from both params and the builder, so a builder for another form
  // would not compile here.
  return export_file_only(cx, state, params, decl::DeclFormKind::D700, &decl::build_d700_xml);
}
Json preview_d710_xml(Ctx&, decl::D710Input input) { return Json(decl::build_d710_xml(input)); }
Json export_d710_xml(Ctx& cx, AppState& state, FileOnlyParams<decl::D710Input> params) {
  return export_file_only(cx, state, params, decl::DeclFormKind::D710, &decl::build_d710_xml);
}

// Ties each command name to its function. The listed names stand for the parameters after Ctx, in
// the same order, so a parameter added or moved in a function must be added or moved here too.
void register_tax_declaration_commands(CommandTable& t) {
  t.add("compute_d100", Mode::Async, compute_d100,
        {"state", "companyId", "periodFrom", "periodTo", "quarter", "year", "priorPayments"});
  t.add("preview_d100_xml", Mode::Async, preview_d100_xml, {"header"});
  t.add("export_d100_xml", Mode::Async, export_d100_xml, {"state", "params"});
  t.add("compute_d101", Mode::Async, compute_d101, {"state", "companyId", "periodFrom", "periodTo", "input"});
  t.add("preview_d101_xml", Mode::Async, preview_d101_xml, {"header"});
  t.add("export_d101_xml", Mode::Async, export_d101_xml, {"state", "params"});
  t.add("preview_d700_xml", Mode::Async, preview_d700_xml, {"input"});
  t.add("export_d700_xml", Mode::Async, export_d700_xml, {"state", "params"});
  t.add("preview_d710_xml", Mode::Async, preview_d710_xml, {"input"});
  t.add("export_d710_xml", Mode::Async, export_d710_xml, {"state", "params"});
}

// Nothing here reads this object; it exists for its constructor, which runs during static
// initialisation and receives the family name and the function above.
const FamilyRegistrar kFamily("declarations_tax", register_tax_declaration_commands);

}  // namespace

}  // namespace tavorin::cmd
