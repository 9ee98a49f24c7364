#pragma once
// The records every import reader hands to the stage step: the staged
// partners, articles, accounts and invoices of one source file, with the
// reader's warnings in the order they arose. Texts as the source wrote them
// (amounts as exact decimal texts); absent fields are NULL in the staging rows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::imports {

using Opt = std::optional<std::string>;

struct StagedContact {
  std::string id, source, raw_json;
  Opt source_code, contact_type, cui_raw, cui_canonical, legal_name, address, city, county, country, email, phone,
      dedup_key;
  std::optional<bool> vat_payer, is_individual;
};

struct StagedProduct {
  std::string id, source, raw_json;
  Opt source_code, name, unit, unit_price, vat_rate, vat_category, code, barcode, stock_qty, dedup_key;
  std::optional<bool> is_service;
};

struct StagedAccount {
  std::string id, source, raw_json;
  Opt account_code, synthetic_code, analytic_suffix, account_name, dedup_key;
  std::optional<std::int32_t> account_class;
};

struct StagedInvoiceLine {
  std::string id;
  std::int32_t position = 0;
  Opt name, description, product_code, quantity, unit, unit_price, vat_rate, vat_category, subtotal_amount,
      vat_amount, total_amount, account_code, warehouse;
};

struct StagedInvoice {
  std::string id, source, raw_json, direction;
  Opt external_id, partner_cui_canonical, partner_name, series, number, full_number, issue_date, due_date, currency,
      subtotal_amount, vat_amount, total_amount, dedup_key;
  std::optional<double> exchange_rate;
  std::optional<bool> reverse_charge, cash_vat;
  std::vector<StagedInvoiceLine> lines;
};

struct StagedImport {
  std::vector<StagedContact> contacts;
  std::vector<StagedProduct> products;
  std::vector<StagedAccount> accounts;
  std::vector<StagedInvoice> invoices;
  std::vector<std::string> warnings;
};

}  // namespace tavorin::imports
