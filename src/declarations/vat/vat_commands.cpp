// The intra-EU statements (D390, D301), the e-TVA pre-filled statement and
// its reconciliation, and the cash-VAT ceiling position.
#include "commands/families.h"
#include "declarations/export_road.h"
#include "declarations/vat/d301.h"
#include "declarations/vat/d390.h"
#include "declarations/vat/etva.h"
#include "ledger/vat_aggregates.h"
#include "state/app.h"
#include "support/dest_path.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

// ---- D390 ----------------------------------------------------------------------

// "2025-03" of "2025-03-01"; a shorter text whole, and one cut inside a character whole too.
std::string d390_period(std::string_view from) {
  // The cut falls before byte 7, so that byte decides: UTF-8 continuation bytes look like
  // 10xxxxxx, and one there means the cut would split a character. In "2025-03-01" byte 7 is '-'
  // (0x2D, masked to 0), so the result is "2025-03".
  if (from.size() <= 7 || (static_cast<unsigned char>(from[7]) & 0xC0) == 0x80) return std::string(from);
  return std::string(from.substr(0, 7));
}

// D390 declares one calendar month.
void check_d390_period(std::string_view from, std::string_view to) {
  // Each end is parsed by itself so that the message can quote the text that failed. The
  // declared-period check is reached only with two readable dates.
  if (!dates::parse_date(from)) throw AppError::validation("Perioadă D390 invalidă: '" + std::string(from) + "' (aștept YYYY-MM-DD)");
  if (!dates::parse_date(to)) throw AppError::validation("Perioadă D390 invalidă: '" + std::string(to) + "' (aștept YYYY-MM-DD)");
  decl::check_declared_period("D390", from, to, "L");
}

// Shared by the preview and the export, so both get their XML by the same steps. It reads on the
// caller's connection and refuses a company that may not file, or a month without operations,
// before any XML is written.
std::string build_d390(db::Connection& c, const std::string& company_id, const std::string& from,
                       const std::string& to, const decl::D390Submission& sub) {
  const db::Company company = db::load_company(c, company_id);
  decl::require_vat_form_filer("D390", company.vat_payer, company.special_vat_code);
  const decl::D390Data d = decl::collect_d390_operations(c, company_id, from, to, sub.d_rec);
  if (d.operations.empty()) throw AppError::validation(decl::kD390Empty);
  return decl::write_d390_xml(d, sub, company);
}

// Answers the collected operations as JSON. Company and operations are read in one transaction, so
// they describe the same state of the database. A month without operations is not refused here,
// unlike in build_d390.
Json compute_d390(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  check_d390_period(period_from, period_to);
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    const db::Company company = db::load_company(c, company_id);
    decl::require_vat_form_filer("D390", company.vat_payer, company.special_vat_code);
    return decl::d390_json(decl::collect_d390_operations(c, company_id, period_from, period_to));
  });
}

// The period is checked before a transaction is opened, so a bad date costs no database work.
Json preview_d390_xml(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                      std::optional<decl::D390Submission> submission) {
  check_d390_period(period_from, period_to);
  // A missing submission becomes a default-constructed one, so build_d390 has a value to work with
  // in either case.
  const auto sub = submission.value_or(decl::D390Submission{});
  return db::with_read_transaction(
      *state.pool, [&](db::Connection& c) { return Json(build_d390(c, company_id, period_from, period_to, sub)); });
}

// Fills an OfficialExport and leaves the writing to export_official_declaration. The setup has to
// be loaded first, because the destination check needs its data folder.
Json export_d390(Ctx& cx, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                 std::string dest_path, std::optional<decl::D390Submission> submission,
                 std::optional<bool> confirm_open_period) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  // The destination first: a refused path reads nothing.
  support::validate_dest_path(dest_path, duk.data_dir);
  check_d390_period(period_from, period_to);
  const auto sub = submission.value_or(decl::D390Submission{});
  decl::OfficialExport ex;
  ex.destination = dest_path;
  ex.filing.company_id = company_id;
  ex.filing.kind = "D390";
  ex.filing.period = d390_period(period_from);
  ex.filing.is_rectificative = sub.d_rec;
  // The month is listed for locking only when the cut period reads as a month, as "2025-03" does.
  // Otherwise lock_months stays as it was constructed.
  if (dates::parse_month(ex.filing.period)) ex.filing.lock_months = {ex.filing.period};
  // The builder captures the parameters and sub by reference. That holds because ex is used only
  // inside this call, while they are all still alive.
  ex.build = [&](db::Connection& c) { return build_d390(c, company_id, period_from, period_to, sub); };
  ex.period_last_day = text::trim(period_to);
  ex.confirm_open_period = confirm_open_period.value_or(false);
  const auto r = decl::export_official_declaration(*state.pool, duk, ex);
  // The statement answers its path: a question about the running month comes
  // back as its refusal, asked again with the user's consent.
  if (!r.written && !r.issues.empty()) throw AppError::validation(r.issues.front().message + " " + r.issues.front().hint);
  return r.path;
}

// ---- D301 ----------------------------------------------------------------------

std::string build_d301(db::Connection& c, const std::string& company_id, std::uint32_t luna, std::int32_t an,
                       std::uint8_t d_rec, const decl::D301Data& data) {
  // Only the company comes from the database here. The sections are those the caller sent in data,
  // so what the user edited is what gets written.
  const db::Company company = db::load_company(c, company_id);
  decl::require_vat_form_filer("D301", company.vat_payer, company.special_vat_code);
  const auto header = decl::build_d301_header(company, decl::d301_cif(company.cui), luna, an, d_rec);
  return decl::write_d301_xml(header, data.sectiuni);
}

// Collects the month's received reverse-charge lines and turns them into rows. The user can then
// send such data back through the preview or the export, which do not collect it again.
Json aggregate_d301_rows(Ctx&, AppState& state, std::string company_id, std::uint32_t luna, std::int32_t an) {
  decl::check_d301_period(luna, an);
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    const db::Company company = db::load_company(c, company_id);
    decl::require_vat_form_filer("D301", company.vat_payer, company.special_vat_code);
    // The numbers become a calendar month only after check_d301_period has accepted them. For luna
    // 2 and an 2025 the bounds are 2025-02-01 and 2025-02-28.
    const auto month = dates::month_bounds(std::chrono::year{an} / std::chrono::month{luna});
    const auto lines = invoicing::reverse_charge_received_lines(c, company_id, dates::to_text(month.first),
                                                                dates::to_text(month.last));
    return decl::d301_rows_json(decl::d301_rows_from_lines(lines));
  });
}

// Nothing is written to disk: the XML text itself is the answer, built by the same build_d301 the
// export uses.
Json preview_d301_xml(Ctx&, AppState& state, std::string company_id, std::uint32_t luna, std::int32_t an,
                      std::uint8_t d_rec, decl::D301Data data) {
  decl::check_d301_period(luna, an);
  return db::with_read_transaction(*state.pool,
                             [&](db::Connection& c) { return Json(build_d301(c, company_id, luna, an, d_rec, data)); });
}

// Follows the order of export_d390: setup, destination, period, then the export. The outcome goes
// back serialized as a whole, where export_d390 turns an unwritten file's first issue into an
// error.
Json export_d301_xml(Ctx& cx, AppState& state, decl::D301ExportParams p) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  support::validate_dest_path(p.dest_path, duk.data_dir);
  decl::check_d301_period(p.luna, p.an);
  decl::OfficialExport ex;
  ex.destination = p.dest_path;
  ex.form = decl::DeclFormKind::D301;
  ex.skip_duk_override = p.skip_duk_override;
  ex.filing.company_id = p.company_id;
  ex.filing.kind = "D301";
  ex.filing.period = decl::d301_period(p.luna, p.an);
  // The numeric flag is reduced to yes or no for the filing record: 0 is a first statement, any
  // other value a rectifying one. The header still receives the number itself.
  ex.filing.is_rectificative = p.d_rec != 0;
  // No test is needed before locking, as the period is formed from a month and year that have
  // already been checked.
  ex.filing.lock_months = {ex.filing.period};
  // The last day is computed from the month, so leap years come out right: luna 2 of 2024 gives
  // 2024-02-29.
  ex.period_last_day =
      dates::to_text(dates::month_bounds(std::chrono::year{p.an} / std::chrono::month{p.luna}).last);
  ex.confirm_open_period = p.confirm_open_period;
  ex.build = [&](db::Connection& c) { return build_d301(c, p.company_id, p.luna, p.an, p.d_rec, p.data); };
  return decl::serialize_decl_export_result(decl::export_official_declaration(*state.pool, duk, ex));
}

// ---- e-TVA and the cash-VAT ceiling ------------------------------------------------

Json etva_fetch_precompletat(Ctx&, AppState& state, std::string company_id, std::int32_t an, std::uint32_t luna,
                             std::optional<bool> test_mode) {
  // The company is read first, so one that does not pay VAT is refused before the download starts.
  // No transaction opened here spans the network call.
  const db::Company company = db::load_company(*state.pool, company_id);
  if (!company.vat_payer) throw AppError::validation(decl::kEtvaNotVatPayer);
  return decl::etva_files_json(
      decl::fetch_etva_precompletat(*state.pool, *state.token_refresh_lock, company, an, luna, test_mode.value_or(false)));
}

// Compares the ledger's own collected and deductible VAT with a pre-filled statement the caller
// passes in. Nothing is downloaded here, so etva_fetch_precompletat or some other source has to
// supply it first.
Json reconcile_etva(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                    decl::EtvaPrecompletat precompletat) {
  if (!db::load_company(*state.pool, company_id).vat_payer) throw AppError::validation(decl::kEtvaNotVatPayer);
  const auto own = ledger::reconcile_vat_with_d300(*state.pool, company_id, period_from, period_to);
  const bool cash_vat = ledger::load_cash_vat_settings(*state.pool, company_id).cash_vat;
  return decl::etva_reconciliation(period_from, period_to, own.collected, own.deductible, precompletat, cash_vat);
}

// The invoices run from a start derived from as_of up to as_of itself. The setting and the
// invoices are read in one transaction, so the position is not mixed from two states.
Json cash_vat_plafon_status(Ctx&, AppState& state, std::string company_id, std::string as_of) {
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    const bool on = ledger::load_cash_vat_settings(c, company_id).cash_vat;
    const auto invoices = invoicing::turnover_invoices(c, company_id, decl::plafon_window_start(as_of), as_of);
    return decl::cash_vat_plafon(on, invoices, as_of);
  });
}

// Each name list follows its handler's parameters in order, leaving out the leading Ctx. A
// parameter added, removed or moved in a handler has to be changed at the same place in its list.
void register_vat_declaration_commands(CommandTable& t) {
  t.add("compute_d390", Mode::Async, compute_d390, {"state", "companyId", "periodFrom", "periodTo"});
  t.add("preview_d390_xml", Mode::Async, preview_d390_xml, {"state", "companyId", "periodFrom", "periodTo", "submission"});
  t.add("export_d390", Mode::Async, export_d390,
        {"state", "companyId", "periodFrom", "periodTo", "destPath", "submission", "confirmOpenPeriod"});
  t.add("aggregate_d301_rows", Mode::Async, aggregate_d301_rows, {"state", "companyId", "luna", "an"});
  t.add("preview_d301_xml", Mode::Async, preview_d301_xml, {"state", "companyId", "luna", "an", "dRec", "data"});
  t.add("export_d301_xml", Mode::Async, export_d301_xml, {"state", "params"});
  t.add("etva_fetch_precompletat", Mode::Async, etva_fetch_precompletat, {"state", "companyId", "an", "luna", "testMode"});
  t.add("reconcile_etva", Mode::Async, reconcile_etva, {"state", "companyId", "periodFrom", "periodTo", "precompletat"});
  t.add("cash_vat_plafon_status", Mode::Async, cash_vat_plafon_status, {"state", "companyId", "asOf"});
}

// Its constructor runs during static initialisation and receives the function above; no other line
// here calls that function.
const FamilyRegistrar kFamily("declarations_vat", register_vat_declaration_commands);

}  // namespace

}  // namespace tavorin::cmd
