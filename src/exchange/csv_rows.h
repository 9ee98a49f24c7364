#pragma once
// The rows of a partner or invoice CSV file read and checked one by one,
// before anything of the books is consulted: pure functions over the text.
// What needs the books (a partner or a number the company has already, the
// writes) is the imports' own (csv_imports.h).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/partner_writes.h"
#include "invoices/issued.h"

namespace tavorin::exchange {

inline constexpr std::size_t kMaxCsvRows = 50000;
inline constexpr const char* kCsvTooLarge =
    "Fișier CSV prea mare (peste 50000 de rânduri) — împărțiți-l în fișiere mai mici.";

// One record of the file: its row number (the header is row 1) and fields,
// or why it could not be read.
struct CsvRecord {
  std::size_t row = 0;
  std::vector<std::string> fields;
  std::optional<std::string> error;
};

struct CsvFile {
  bool header_read = false;
  std::optional<std::string> header_error;
  std::vector<std::string> header;
  std::vector<CsvRecord> records;
};

// The header and the data records (the dialect of csv::DialectReader). More
// than kMaxCsvRows records is refused as a whole (Validation kCsvTooLarge)
// before any row is checked.
CsvFile read_csv_file(std::string_view content);

// "Linia {row}: ", the start of every message about a row.
std::string csv_line(std::size_t row);

// A row that passed its own checks, or its message (without the line).
template <class Row>
struct CheckedRow {
  std::optional<Row> row;
  std::string error;
};

struct PartnerRow {
  std::size_t row = 0;
  std::string key;  // the fiscal code's comparison key; "" without a code
  db::NewPartner partner;
};

// A partner row: type, fiscal code and name first (the type CUSTOMER,
// SUPPLIER or BOTH in any letter case, a name, a code whose control digit
// holds and that is not the company's own, `own_key`), then address, city,
// county, e-mail and phone.
CheckedRow<PartnerRow> check_partner_row(const CsvRecord& r, std::string_view company_id, std::string_view own_key);

// Where an invoice file's columns are, by name.
struct InvoiceColumns {
  std::map<std::string, std::size_t> at;  // the required ones
  std::optional<std::size_t> category, means;
};
// Validation "Coloana CSV obligatorie '{}' lipsește din header." for the
// first required column the header lacks.
InvoiceColumns invoice_columns(const std::vector<std::string>& header);

struct InvoiceRow {
  std::size_t row = 0;
  std::string customer_cui, customer_name;
  std::int64_t number = 0;
  invoicing::GivenNumberInvoiceInput input;  // without its contact
};

// An invoice row of one line: the company's own code, the customer's code,
// a number, dates, quantity, price, a VAT rate and category of the list, a
// payment means, and the rules every invoice line passes on its issue date.
CheckedRow<InvoiceRow> check_invoice_row(const CsvRecord& r, const InvoiceColumns& cols, std::string_view company_id,
                                         std::string_view company_cui);

}  // namespace tavorin::exchange
