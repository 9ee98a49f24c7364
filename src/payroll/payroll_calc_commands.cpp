// The payroll calculation commands: the salary calculator and simulator, the
// payroll run and its register as a workbook, D112 (preview and export) and
// the employee register.
#include "commands/families.h"
#include "declarations/decl_forms.h"
#include "declarations/duk_runner.h"
#include "declarations/export_road.h"
#include "error/app_error.h"
#include "payroll/d112.h"
#include "payroll/payroll_run.h"
#include "payroll/register_workbook.h"
#include "payroll/reges.h"
#include "payroll/salary.h"
#include "platform/known_folders.h"
#include "state/app.h"
#include "support/dest_path.h"
#include "support/json_args.h"
#include "support/log.h"
#include "support/pending_file.h"
#include "support/text.h"

namespace tavorin::payroll {

// One figure of the calculator's input: a JSON number or a decimal text;
// its refusals name its key.
template <const char* Key>
struct CalcAmount {
  Decimal value;
  static CalcAmount decode(const Json& v) {
    if (v.is_number_integer()) return {Decimal::from_int(v.get<std::int64_t>())};
    if (v.is_number()) return {Decimal::from_double(v.get<double>())};
    if (v.is_string()) {
      const std::string t = text::trim(v.get<std::string>());
      if (auto d = Decimal::parse(t)) return {*d};
      throw args::DecodeError(std::string("invalid decimal for field `") + Key + "`");
    }
    args::wrong_type(v, "a decimal number or text");
  }
};
inline constexpr char kGross[] = "gross";
inline constexpr char kPersonalDeduction[] = "personalDeduction";
inline constexpr char kNonTaxable[] = "nonTaxable";

// The calculator's input: the gross is needed, the others are zero when left out.
struct PayrollCalcInput {
  Decimal gross, personal_deduction, non_taxable;
  static PayrollCalcInput decode(const Json& v) {
    args::expect_object(v, "PayrollInput");
    PayrollCalcInput in;
    in.gross = args::field<CalcAmount<kGross>>(v, kGross).value;
    if (auto d = args::field<std::optional<CalcAmount<kPersonalDeduction>>>(v, kPersonalDeduction)) in.personal_deduction = d->value;
    if (auto d = args::field<std::optional<CalcAmount<kNonTaxable>>>(v, kNonTaxable)) in.non_taxable = d->value;
    return in;
  }
};

// The export's parameters, as an object or as an array in field order.
struct D112ExportParams {
  D112Request req;
  std::string dest_path;
  static D112ExportParams decode(const Json& v) {
    D112ExportParams p;
    if (v.is_array()) {
      if (v.size() < 6) throw args::DecodeError("invalid length " + std::to_string(v.size()) + ", expected 6 elements");
      p.req.company_id = args::decode<std::string>(v[0]);
      p.req.year = args::decode<std::int32_t>(v[1]);
      p.req.month = args::decode<std::uint32_t>(v[2]);
      p.req.caen = args::decode<std::string>(v[3]);
      p.dest_path = args::decode<std::string>(v[4]);
      p.req.is_rectificative = args::decode<bool>(v[5]);
      return p;
    }
    args::expect_object(v, "D112ExportParams");
    p.req.company_id = args::field<std::string>(v, "companyId");
    p.req.year = args::field<std::int32_t>(v, "year");
    p.req.month = args::field<std::uint32_t>(v, "month");
    p.req.caen = args::field<std::string>(v, "caen");
    p.dest_path = args::field<std::string>(v, "destPath");
    p.req.is_rectificative = args::field<bool>(v, "isRectificative");
    return p;
  }
};

}  // namespace tavorin::payroll

namespace tavorin::cmd {

namespace {

namespace pr = payroll;

// The calculator's figures go to the payroll declaration, whose amount
// fields hold fifteen digits: an input or a result beyond them is refused
// with its field's name instead of overflowing.
Json compute_payroll(Ctx&, pr::PayrollCalcInput input) {
  decl::field_amount(input.gross, "gross");
  decl::field_amount(input.personal_deduction, "personalDeduction");
  decl::field_amount(input.non_taxable, "nonTaxable");
  const auto b = pr::compute_salary_breakdown({input.gross, input.personal_deduction, input.non_taxable},
                                              pr::latest_salary_constants());
  const std::pair<const char*, const support::Decimal*> figures[] = {
      {"cas", &b.cas}, {"cass", &b.cass}, {"taxableBase", &b.taxable_base}, {"incomeTax", &b.income_tax},
      {"net", &b.net}, {"cam", &b.cam},   {"totalEmployerCost", &b.total_employer_cost}};
  for (const auto& [name, v] : figures) decl::field_amount(*v, name);
  return pr::salary_breakdown_json(b);
}

// A simulation whose figures leave the decimal range is refused with the
// field it started from.
template <class F>
Json simulated(const char* field, const std::string& value, F&& f) {
  try {
    return f();
  } catch (const support::DecimalOverflow&) {
    decl::refuse_field(field, value);
  }
}

Json simulate_salary(Ctx&, std::string gross_str, std::optional<pr::SalarySimOpts> opts) {
  return simulated("grossStr", gross_str,
                   [&] { return pr::simulate_salary(gross_str, opts.value_or(pr::SalarySimOpts{})); });
}

Json simulate_salary_from_net(Ctx&, std::string target_net_str, std::optional<pr::SalarySimOpts> opts) {
  return simulated("targetNetStr", target_net_str, [&] {
    return pr::simulate_salary_from_net(target_net_str, opts.value_or(pr::SalarySimOpts{}));
  });
}

Json run_payroll(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  return pr::run_payroll(*state.pool, company_id, period_from, period_to);
}

// The salary figures a month is computed with, and the warnings of those
// reused from the table's last months: what the D112 export asks about
// before it writes the file.
Json get_payroll_constants(Ctx&, std::int32_t year, std::uint32_t month) {
  const auto k = pr::salary_constants(year, month);
  if (!k) throw AppError::validation(pr::missing_constants_text(year, month));
  return pr::salary_constants_json(*k);
}

Json preview_d112_xml(Ctx&, AppState& state, std::string company_id, std::int32_t year, std::uint32_t month,
                      std::string caen, bool is_rectificative) {
  const pr::D112Request req{company_id, year, month, caen, is_rectificative};
  pr::check_d112_request(req);
  return decl::build_in_read_transaction(
      *state.pool, [&](db::Connection& c) { return pr::build_d112(c, req, false); });
}

Json export_d112_xml(Ctx& cx, AppState& state, pr::D112ExportParams params, std::optional<bool> skip_duk_override,
                     std::optional<bool> confirm_open_period) {
  // The checks that need no data come before the destination's.
  pr::check_d112_request(params.req);
  const auto period = pr::month_period(params.req.year, params.req.month);
  decl::OfficialExport ex;
  ex.destination = params.dest_path;
  ex.form = decl::DeclFormKind::D112;
  ex.skip_duk_override = skip_duk_override.value_or(false);
  // Filed before the month is over, it locks every document of the month:
  // the road asks first unless the user agreed.
  ex.confirm_open_period = confirm_open_period.value_or(false);
  ex.filing.company_id = params.req.company_id;
  ex.filing.kind = "D112";
  ex.filing.period = period.from.substr(0, 7);
  ex.filing.is_rectificative = params.req.is_rectificative;
  ex.filing.lock_months = {ex.filing.period};
  const pr::D112Request req = params.req;
  ex.build = [req](db::Connection& c) { return pr::build_d112(c, req, true); };
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  return decl::serialize_decl_export_result(decl::export_official_declaration(*state.pool, duk, ex));
}

Json export_reges_register(Ctx& cx, AppState& state, std::string company_id, std::string dest_path) {
  const auto dest = support::validate_dest_path(dest_path, cx.app.app_data_dir());
  const std::string text = pr::reges_register_text(pr::list_employees(*state.pool, company_id));
  try {
    support::PendingFile f(dest);
    f.write(text);
    f.finish();
    f.commit();
  } catch (const std::exception& e) {
    log::error("payroll::reges", "Registrul salariaților nu a putut fi scris", {{"detail", e.what()}});
    throw AppError::io(e.what());
  }
  return dest.string();
}

// The month's register as the run shows it, as a workbook the user keeps.
Json export_payroll_register_xlsx(Ctx& cx, AppState& state, std::string company_id, std::string period_from,
                                  std::string period_to, std::string dest_path) {
  pr::parse_run_period(period_from, period_to);  // a wrong month is told before the destination
  const auto dest = support::validate_dest_path(dest_path, cx.app.app_data_dir());
  const auto scratch = platform::private_temp_dir(cx.app.app_data_dir(), cx.app.log_dir());
  pr::export_register_workbook(*state.pool, company_id, period_from, period_to, dest, scratch);
  return dest.string();
}

void register_payroll_calc_commands(CommandTable& t) {
  t.add("compute_payroll", Mode::Async, compute_payroll, {"input"});
  t.add("simulate_salary", Mode::Async, simulate_salary, {"grossStr", "opts"});
  t.add("simulate_salary_from_net", Mode::Async, simulate_salary_from_net, {"targetNetStr", "opts"});
  t.add("run_payroll", Mode::Async, run_payroll, {"state", "companyId", "periodFrom", "periodTo"});
  t.add("get_payroll_constants", Mode::Async, get_payroll_constants, {"year", "month"});
  t.add("preview_d112_xml", Mode::Async, preview_d112_xml,
        {"state", "companyId", "year", "month", "caen", "isRectificative"});
  t.add("export_d112_xml", Mode::Async, export_d112_xml, {"state", "params", "skipDukOverride", "confirmOpenPeriod"});
  t.add("export_payroll_register_xlsx", Mode::Async, export_payroll_register_xlsx,
        {"state", "companyId", "periodFrom", "periodTo", "destPath"});
  t.add("export_reges_register", Mode::Async, export_reges_register, {"state", "companyId", "destPath"});
}

const FamilyRegistrar kFamily("payroll_calc", register_payroll_calc_commands);

}  // namespace

}  // namespace tavorin::cmd
