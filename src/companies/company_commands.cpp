// The companies kept in the books, and how close each is to the turnover
// ceilings of VAT registration, the micro-enterprise regime and cash VAT.
// Companies are never removed: deleting one marks it inactive, and creating
// the same taxpayer again brings the row back.
#include <cmath>

#include "commands/families.h"
#include "db/audit.h"
#include "companies/companies.h"
#include "db/sqlite.h"
#include "companies/turnover.h"
#include "invoices/issued.h"
#include "support/clock.h"
#include "support/fiscal_constants.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

using OptText = std::optional<std::string>;

struct CreateCompanyInput {
  std::string cui, legal_name, address, city, county;
  OptText trade_name, registry_number, postal_code, country, email, phone, iban, bank_name, invoice_series,
      tax_regime;
  std::optional<bool> vat_payer;
  static CreateCompanyInput decode(const Json& v) {
    args::expect_object(v, "CreateCompanyInput");
    CreateCompanyInput in;
    in.cui = args::field<std::string>(v, "cui");
    in.legal_name = args::field<std::string>(v, "legalName");
    in.trade_name = args::field<OptText>(v, "tradeName");
    in.registry_number = args::field<OptText>(v, "registryNumber");
    in.vat_payer = args::field<std::optional<bool>>(v, "vatPayer");
    in.address = args::field<std::string>(v, "address");
    in.city = args::field<std::string>(v, "city");
    in.county = args::field<std::string>(v, "county");
    in.postal_code = args::field<OptText>(v, "postalCode");
    in.country = args::field<OptText>(v, "country");
    in.email = args::field<OptText>(v, "email");
    in.phone = args::field<OptText>(v, "phone");
    in.iban = args::field<OptText>(v, "iban");
    in.bank_name = args::field<OptText>(v, "bankName");
    in.invoice_series = args::field<OptText>(v, "invoiceSeries");
    in.tax_regime = args::field<OptText>(v, "taxRegime");
    return in;
  }
};

struct UpdateCompanyInput {
  OptText legal_name, trade_name, registry_number, address, city, county, postal_code, country, email, phone, iban,
      bank_name, tax_regime, invoice_series, logo_path;
  std::optional<bool> vat_payer, cash_vat, is_active, spv_enabled;
  static UpdateCompanyInput decode(const Json& v) {
    args::expect_object(v, "UpdateCompanyInput");
    UpdateCompanyInput in;
    in.legal_name = args::field<OptText>(v, "legalName");
    in.trade_name = args::field<OptText>(v, "tradeName");
    in.registry_number = args::field<OptText>(v, "registryNumber");
    in.vat_payer = args::field<std::optional<bool>>(v, "vatPayer");
    in.cash_vat = args::field<std::optional<bool>>(v, "cashVat");
    in.address = args::field<OptText>(v, "address");
    in.city = args::field<OptText>(v, "city");
    in.county = args::field<OptText>(v, "county");
    in.postal_code = args::field<OptText>(v, "postalCode");
    in.country = args::field<OptText>(v, "country");
    in.email = args::field<OptText>(v, "email");
    in.phone = args::field<OptText>(v, "phone");
    in.iban = args::field<OptText>(v, "iban");
    in.bank_name = args::field<OptText>(v, "bankName");
    in.is_active = args::field<std::optional<bool>>(v, "isActive");
    in.spv_enabled = args::field<std::optional<bool>>(v, "spvEnabled");
    in.tax_regime = args::field<OptText>(v, "taxRegime");
    in.invoice_series = args::field<OptText>(v, "invoiceSeries");
    in.logo_path = args::field<OptText>(v, "logoPath");
    return in;
  }
};

std::int64_t b(bool v) { return v ? 1 : 0; }

// The stored company of the same taxpayer: codes compared by their match key,
// so "RO123", " ro123" and "123" are one company.
std::optional<db::Company> same_taxpayer(db::Connection& c, const std::string& key) {
  auto st = c.prepare(std::string(db::kCompanySelect));
  db::NamedRow row(st);
  while (st.step()) {
    db::Company co = db::read_company_row(row);
    if (fiscal::cui_match_key(co.cui) == key) return co;
  }
  return std::nullopt;
}

Json create_company(Ctx&, AppState& state, CreateCompanyInput in) {
  fiscal::validate_cui(in.cui);
  const std::string key = fiscal::cui_match_key(in.cui);
  const std::string cui = text::trim(in.cui);
  const std::int64_t now = now_unix();
  std::string id;
  db::Company out;
  {
    auto c = state.pool->acquire();
    db::Transaction tx(*c);
    auto found = same_taxpayer(*c, key);
    if (found && found->is_active) throw AppError::conflict("Există deja o companie cu CUI " + in.cui);
    // Both statements take the same numbered fields: ?1 id, ?2..?15 the company's
    // data, ?16 the time, ?17 the tax regime (and ?18 the code of a new row).
    auto bind_fields = [&](db::Statement& st) -> db::Statement& {
      return st.bind(1, id)
          .bind(2, in.legal_name)
          .bind(3, in.trade_name)
          .bind(4, in.registry_number)
          .bind(5, b(in.vat_payer.value_or(true)))
          .bind(6, in.address)
          .bind(7, in.city)
          .bind(8, in.county)
          .bind(9, in.postal_code)
          .bind(10, in.country.value_or("RO"))
          .bind(11, in.email)
          .bind(12, in.phone)
          .bind(13, in.iban)
          .bind(14, in.bank_name)
          .bind(15, in.invoice_series.value_or("FACT"))
          .bind(16, now)
          .bind(17, in.tax_regime.value_or("micro"));
    };
    if (found) {
      id = found->id;
      auto st = c->prepare(
          "UPDATE companies SET legal_name = ?2, trade_name = ?3, registry_number = ?4, vat_payer = ?5, "
          "address = ?6, city = ?7, county = ?8, postal_code = ?9, country = ?10, email = ?11, phone = ?12, "
          "iban = ?13, bank_name = ?14, invoice_series = ?15, is_active = 1, updated_at = ?16, tax_regime = ?17 "
          "WHERE id = ?1");
      bind_fields(st).run();
    } else {
      id = new_id();
      auto st = c->prepare(
          "INSERT INTO companies (id, cui, legal_name, trade_name, registry_number, vat_payer, address, city, "
          "county, postal_code, country, email, phone, iban, bank_name, invoice_series, tax_regime, created_at, "
          "updated_at) VALUES (?1, ?18, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?17, ?16, "
          "?16)");
      bind_fields(st).bind(18, cui).run();
    }
    tx.commit();
    out = db::load_company(*c, id);
  }
  db::insert_audit_log(*state.pool, "company_created", "company", id, id, out.cui);
  return out.to_json();
}

Json update_company(Ctx&, AppState& state, std::string id, UpdateCompanyInput in) {
  db::Company out;
  {
    auto c = state.pool->acquire();
    db::Transaction tx(*c);
    const db::Company o = db::load_company(*c, id);
    auto pick = [](const OptText& n, const OptText& old) { return n ? n : old; };
    c->prepare(
         "UPDATE companies SET legal_name = ?2, trade_name = ?3, registry_number = ?4, vat_payer = ?5, "
         "address = ?6, city = ?7, county = ?8, postal_code = ?9, country = ?10, email = ?11, phone = ?12, "
         "iban = ?13, bank_name = ?14, is_active = ?15, spv_enabled = ?16, invoice_series = ?17, logo_path = ?18, "
         "updated_at = ?19, cash_vat = ?20, tax_regime = ?21 WHERE id = ?1")
        .bind(1, id)
        .bind(2, in.legal_name.value_or(o.legal_name))
        .bind(3, pick(in.trade_name, o.trade_name))
        .bind(4, pick(in.registry_number, o.registry_number))
        .bind(5, b(in.vat_payer.value_or(o.vat_payer)))
        .bind(6, in.address.value_or(o.address))
        .bind(7, in.city.value_or(o.city))
        .bind(8, in.county.value_or(o.county))
        .bind(9, pick(in.postal_code, o.postal_code))
        .bind(10, in.country.value_or(o.country))
        .bind(11, pick(in.email, o.email))
        .bind(12, pick(in.phone, o.phone))
        .bind(13, pick(in.iban, o.iban))
        .bind(14, pick(in.bank_name, o.bank_name))
        .bind(15, b(in.is_active.value_or(o.is_active)))
        .bind(16, b(in.spv_enabled.value_or(o.spv_enabled)))
        .bind(17, in.invoice_series.value_or(o.invoice_series))
        .bind(18, pick(in.logo_path, o.logo_path))
        .bind(19, now_unix())
        .bind(20, b(in.cash_vat.value_or(o.cash_vat)))
        .bind(21, in.tax_regime.value_or(o.tax_regime))
        .run();
    tx.commit();
    out = db::load_company(*c, id);
  }
  db::insert_audit_log(*state.pool, "company_updated", "company", id, id, std::nullopt);
  return out.to_json();
}

Json delete_company(Ctx&, AppState& state, std::string id) {
  auto c = state.pool->acquire();
  const int n =
      c->prepare("UPDATE companies SET is_active = 0, updated_at = ?2 WHERE id = ?1").bind(1, id).bind(2, now_unix()).run();
  if (n == 0) throw AppError::not_found();
  return nullptr;
}

Json get_company(Ctx&, AppState& state, std::string id) { return db::load_company(*state.pool, id).to_json(); }

Json list_companies(Ctx&, AppState& state) {
  Json out = Json::array();
  for (auto& co : db::list_active_companies(*state.pool)) out.push_back(co.to_json());
  return out;
}

Json get_next_invoice_number(Ctx&, AppState& state, std::string company_id) {
  auto c = state.pool->acquire();
  auto st = c->prepare("SELECT last_invoice_number FROM companies WHERE id = ?1");
  st.bind(1, company_id);
  if (!st.step()) throw AppError::not_found();
  const std::int64_t last = st.get_int(0);
  if (last == INT64_MAX) throw AppError::validation(invoicing::kInvoiceNumbersExhausted);
  return last + 1;
}

// ---- turnover ceilings ----

using support::Decimal;
using support::Rounding;

// The ceiling of the year asked about; the table reaches back before any year
// the books can hold, so a missing row is a fault of the table.
Decimal ceiling_of(fiscal::Ceiling which, int year) {
  const auto c = fiscal::ceiling_for_year(which, year);
  if (!c) throw AppError::other("Nu există un plafon definit pentru anul " + std::to_string(year) + ".");
  return c->amount;
}

// The year's issued invoices in lei, summed exactly: subtotal text times the
// stored rate (1 when none), rounded to two decimals and never below 0. A
// subtotal that is not a decimal counts as 0.
Decimal invoice_turnover(db::Pool& pool, const std::string& where, const std::string& company_id,
                         const std::string& first, const std::string& last) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT subtotal_amount, exchange_rate FROM invoices WHERE company_id = ?1 AND " + where +
                       " AND issue_date >= ?2 AND issue_date <= ?3");
  st.bind(1, company_id).bind(2, first).bind(3, last);
  Decimal total;
  while (st.step()) {
    std::optional<Decimal> sub;
    if (st.column_type(0) == SQLITE_TEXT) {
      sub = Decimal::parse(st.get_text(0));
    } else if (st.column_type(0) == SQLITE_INTEGER || st.column_type(0) == SQLITE_FLOAT) {
      const double v = st.get_double(0);
      if (std::fabs(v) < 1e15) sub = Decimal::from_double_text(v, 8);
    }
    Decimal rate = Decimal::from_int(1);
    if (!st.is_null(1)) {
      const double r = st.get_double(1);
      rate = std::fabs(r) < 1e6 ? Decimal::from_double_text(r, 8).value_or(Decimal{}) : Decimal{};
    }
    if (sub) total += *sub * rate;
  }
  total = total.round_dp(2);
  return total.is_negative() ? Decimal{} : total;
}

std::string year_day(int year, const char* md) { return std::to_string(year) + md; }

Json vat_registration_status(Ctx&, AppState& state, std::string company_id, int year) {
  const db::Company co = db::load_company(*state.pool, company_id);
  const Decimal ceiling = ceiling_of(fiscal::Ceiling::VatRegistration, year);
  Json j = Json::object();
  if (co.vat_payer) {
    j["applicable"] = false;
    j["level"] = "ok";
    j["ytdTurnoverRon"] = "0";
    j["plafonRon"] = ceiling.to_string();
    j["pct"] = 0;
    return j;
  }
  const Decimal t = invoice_turnover(*state.pool, "status IN ('VALIDATED','STORNED')", company_id,
                                     year_day(year, "-01-01"), year_day(year, "-12-31"));
  const std::int64_t pct =
      Decimal::divide(t * Decimal::from_int(100), ceiling, 0).to_int64().value_or(0);
  j["applicable"] = true;
  j["level"] = t >= ceiling ? "exceeded" : pct >= 80 ? "approaching" : "ok";
  j["ytdTurnoverRon"] = t.normalized().to_string();
  j["plafonRon"] = ceiling.to_string();
  j["pct"] = pct;
  return j;
}

// Thousands separated by dots: "5.000.000".
std::string dotted(const Decimal& whole) {
  std::string s = whole.to_fixed(0);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), 1, '.');
  return s;
}

Json tax_regime_status(Ctx&, AppState& state, std::string company_id, int year, double eur_ron) {
  const db::Company co = db::load_company(*state.pool, company_id);
  const std::string first = year_day(year, "-01-01"), last = year_day(year, "-12-31");
  Decimal t;
  if (auto ledger = db::turnover_between(*state.pool, company_id, first, last)) {
    t = *ledger;
  } else {
    t = invoice_turnover(*state.pool, "status = 'VALIDATED' AND storno_of_invoice_id IS NULL", company_id, first,
                         last);
  }
  // Lei per euro; anything but a positive finite number gives no ceiling.
  Decimal rate;
  if (std::isfinite(eur_ron) && eur_ron > 0 && eur_ron < 1e12)
    rate = Decimal::from_double_text(eur_ron, 12).value_or(Decimal{});
  const Decimal cash_ceiling = ceiling_of(fiscal::Ceiling::CashVat, year);
  const Decimal micro_eur = ceiling_of(fiscal::Ceiling::MicroEnterprise, year);
  const Decimal ceiling = micro_eur * rate;
  Json j = Json::object();
  j["taxRegime"] = co.tax_regime;
  j["ytdTurnoverRon"] = t.to_fixed(2);
  j["ceilingRon"] = ceiling.to_fixed(2, Rounding::TowardZero);
  std::int64_t pct = 0;
  Json level = "na", note = nullptr;
  if (co.tax_regime == "micro") {
    if (ceiling.is_zero()) {
      level = t.is_zero() ? "ok" : "exceeded";
    } else {
      try {
        pct = Decimal::divide(t * Decimal::from_int(100), ceiling, 0, Rounding::HalfEven).to_int64().value_or(0);
      } catch (const support::DecimalOverflow&) {
        pct = 0;
      }
      level = t > ceiling ? "exceeded" : pct >= 80 ? "approaching" : "ok";
    }
    if (level == "approaching")
      note = "Vă apropiați de plafonul micro de " + dotted(micro_eur) +
             " EUR — monitorizați cifra de afaceri pentru a anticipa trecerea la impozit pe profit.";
    else if (level == "exceeded")
      note = "Ați depășit plafonul micro de " + dotted(micro_eur) +
             " EUR. Treceți la impozit pe profit (16%) începând cu trimestrul în care a fost depășit plafonul "
             "(OUG 89/2025).";
  }
  j["pct"] = pct;
  j["level"] = level;
  j["note"] = note;
  j["cashVatPlafonRon"] = cash_ceiling.to_fixed(2);
  Json cash_level = "na", cash_note = nullptr;
  if (co.cash_vat) {
    if (t > cash_ceiling) {
      cash_level = "exceeded";
      cash_note = "Ați depășit plafonul TVA la încasare de " + dotted(cash_ceiling) +
                  " lei. Treceți la exigibilitate normală de la sfârșitul perioadei fiscale următoare celei în care "
                  "l-ați depășit; depuneți declarația de mențiuni până pe 20 (OUG 8/2026).";
    } else if (t * Decimal::from_int(100) >= cash_ceiling * Decimal::from_int(80)) {
      cash_level = "approaching";
      cash_note = "Vă apropiați de plafonul TVA la încasare de " + dotted(cash_ceiling) +
                  " lei — monitorizați cifra de afaceri.";
    } else {
      cash_level = "ok";
    }
  }
  j["cashVatLevel"] = cash_level;
  j["cashVatNote"] = cash_note;
  return j;
}

}  // namespace

static void register_company_commands(CommandTable& t) {
  t.add("create_company", Mode::Async, create_company, {"state", "input"});
  t.add("update_company", Mode::Async, update_company, {"state", "id", "input"});
  t.add("delete_company", Mode::Async, delete_company, {"state", "id"});
  t.add("get_company", Mode::Async, get_company, {"state", "id"});
  t.add("list_companies", Mode::Async, list_companies, {"state"});
  t.add("get_next_invoice_number", Mode::Async, get_next_invoice_number, {"state", "companyId"});
  t.add("vat_registration_status", Mode::Async, vat_registration_status, {"state", "companyId", "year"});
  t.add("tax_regime_status", Mode::Async, tax_regime_status, {"state", "companyId", "year", "eurRon"});
}

const FamilyRegistrar kFamily("companies", register_company_commands);

}  // namespace tavorin::cmd
