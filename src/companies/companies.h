#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "db/row.h"
#include "error/app_error.h"

namespace tavorin::db {

struct Company {
  std::string id;
  std::string cui;
  std::string legal_name;
  std::optional<std::string> trade_name;
  std::optional<std::string> registry_number;
  bool vat_payer = true;
  bool cash_vat = false;
  std::string address;
  std::string city;
  std::string county;
  std::optional<std::string> postal_code;
  std::string country;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> iban;
  std::optional<std::string> bank_name;
  bool is_active = true;
  bool spv_enabled = false;
  std::string tax_regime;
  std::string invoice_series;
  std::int64_t last_invoice_number = 0;
  std::optional<std::string> logo_path;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Who signs the company's declarations; none until filled in.
  std::optional<std::string> legal_rep_last_name;
  std::optional<std::string> legal_rep_first_name;
  std::optional<std::string> legal_rep_function;
  // The main activity's CAEN code (four digits), proposed by the declarations.
  std::optional<std::string> caen_code;
  // Not registered for VAT but holding a special VAT code (its intra-EU
  // acquisitions and services): it files D301 and D390, not D300 or D394.
  bool special_vat_code = false;

  // camelCase keys in field order; absent fields as null.
  Json to_json() const;
};

// The company's counter of invoice numbers has reached the largest integer:
// said where the next number is shown and where a draft takes one.
inline constexpr const char* kInvoiceNumbersExhausted =
    "Numărul facturii a ajuns la valoarea maximă: nu se mai pot aloca numere noi.";

Company read_company_row(const NamedRow& row);
Company read_company_row(const Statement& st);

// The reads below are the company store's (companies_store.cpp; its writes
// are in companies_store.h).

// The active companies, by the bytes of their legal name (then by id, so equal
// names keep one order). Throws db::Error on any failure of the read.
std::vector<Company> list_active_companies(Pool& pool);
std::vector<Company> list_active_companies(Connection& conn);

// One company, active or not. Throws AppError NotFound when no row has the id,
// db::Error on a failure of the read.
Company load_company(Pool& pool, std::string_view company_id);
Company load_company(Connection& conn, std::string_view company_id);

// The ids of the active companies, in the order of list_active_companies.
std::vector<std::string> list_active_company_ids(Pool& pool);

// Turns the company's e-Factura (SPV) access off, as a sign-out does; on the
// caller's open transaction.
void disable_company_spv(Connection& c, std::string_view company_id, std::int64_t at);
void enable_company_spv(Connection& c, std::string_view company_id, std::int64_t at);

}  // namespace tavorin::db
