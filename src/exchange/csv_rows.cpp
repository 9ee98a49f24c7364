/*
 * Reads a CSV text into numbered records and turns each one into a checked row ready to store or a
 * message telling why it is refused. read_csv_file runs first; for invoices, invoice_columns then
 * maps header names to the positions check_invoice_row needs, while check_partner_row goes by
 * fixed positions. A check stops at its first failure, so a refused row carries one message. A
 * fault of one row comes back in CheckedRow::error, but a fault of the file (too many rows, a
 * required column absent) is thrown as Validation. No state is kept between calls.
 */
#include "exchange/csv_rows.h"

#include "error/app_error.h"
#include "exchange/exchange_rules.h"
#include "invoices/lines.h"
#include "support/csv.h"
#include "support/dates.h"
#include "support/fiscal_code.h"
#include "support/text.h"

namespace tavorin::exchange {

namespace {

// An absent optional column and a row shorter than the header both read as an empty cell, so
// callers test for emptiness and never index the fields past their end.
std::string cell(const std::vector<std::string>& fields, std::optional<std::size_t> at) {
  if (!at || *at >= fields.size()) return {};
  return text::trim(fields[*at]);
}

// Turns an empty cell into no value, so that an optional partner field left blank is passed on as
// absent and not as empty text.
std::optional<std::string> non_empty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// Leaves `row` unset, which is what the imports test to tell a refusal; the message goes without
// its line number, since the caller puts csv_line in front.
template <class Row>
CheckedRow<Row> refused(std::string message) {
  CheckedRow<Row> c;
  c.error = std::move(message);
  return c;
}

// The order decides which column is named when several are absent, as invoice_columns stops at the
// first. check_invoice_row looks these names up with map::at, so a name it asks for must stay in
// this list or the lookup throws.
constexpr const char* kRequired[] = {"company_cui", "customer_cui", "customer_name", "series",   "number",
                                     "issue_date",  "due_date",     "item_name",     "qty",      "unit",
                                     "unit_price",  "vat_rate"};
// The refusal message in check_invoice_row spells these values out again, as it does for the
// payment means and categories below; a change here has to be made there too.
constexpr int kAllowedRates[] = {0, 5, 9, 11, 19, 21};
constexpr const char* kPaymentMeans[] = {"10", "20", "30", "42", "48", "49", "57", "58", "59"};
constexpr const char* kZeroCategories[] = {"Z", "E", "AE", "K", "G", "O"};
// The highest invoice number a file may bring: nine digits.
constexpr std::int64_t kMaxCsvInvoiceNumber = 999'999'999;

// Reads an optional sign followed by ASCII digits alone: "+12" gives 12 and "007" gives 7, while
// "", "-", "12a" and "1.0" give none. A negative number is read as such and left for the caller to
// refuse.
std::optional<std::int64_t> whole_number(std::string_view v) {
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
    if (v.size() == 1) return std::nullopt;
  }
  std::string_view digits = v;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char ch : digits)
    if (ch < '0' || ch > '9') return std::nullopt;
  // The text is digits only by now, so what stoll can still throw on is a value beyond 64 bits;
  // that too answers none and becomes a row message instead of ending the import.
  try {
    const std::int64_t n = std::stoll(std::string(digits));
    return negative ? -n : n;
  } catch (...) {
    return std::nullopt;
  }
}

// Exact decimals here are written with "." (an exponent too); no comma.
std::optional<Decimal> plain_decimal(std::string_view v) {
  if (v.find(',') != std::string_view::npos) return std::nullopt;
  return read_decimal(v);
}

}  // namespace

std::string csv_line(std::size_t row) { return "Linia " + std::to_string(row) + ": "; }

// A header that cannot be read is recorded in header_error and the data rows are still read,
// because the partner import goes by position and does not need the header. An empty text gives a
// file with no records.
CsvFile read_csv_file(std::string_view content) {
  CsvFile f;
  csv::DialectReader reader(content);
  std::vector<std::string> fields;
  std::string error;
  auto st = reader.next(fields, error);
  if (st == csv::DialectReader::Status::Error) {
    f.header_error = error;
  } else if (st == csv::DialectReader::Status::Record) {
    f.header = fields;
    f.header_read = true;
  }
  if (st == csv::DialectReader::Status::End) return f;
  for (;;) {
    st = reader.next(fields, error);
    if (st == csv::DialectReader::Status::End) break;
    // Tested before the record is added: the 50000th is kept, and meeting a 50001st throws,
    // whether or not it could be parsed.
    if (f.records.size() >= kMaxCsvRows) throw AppError::validation(kCsvTooLarge);
    CsvRecord r;
    // With no records stored yet the first data record gets 2, the header being 1. Unreadable
    // records are stored as well, so they take a number and those after them keep theirs. Records
    // are counted, not lines of text.
    r.row = f.records.size() + 2;
    if (st == csv::DialectReader::Status::Error) {
      r.error = error;
    } else {
      r.fields = fields;
    }
    f.records.push_back(std::move(r));
  }
  return f;
}

// The messages quote the cell as the file has it, while the comparisons use the upper-cased type
// and the code's key.
CheckedRow<PartnerRow> check_partner_row(const CsvRecord& r, std::string_view company_id, std::string_view own_key) {
  using Checked = CheckedRow<PartnerRow>;
  // Comes before the fields are looked at, as a record that could not be read has none and would
  // be reported as too short.
  if (r.error) return refused<PartnerRow>("eroare parsare CSV: " + *r.error);
  if (r.fields.size() < 3) return refused<PartnerRow>("câmpuri insuficiente (minim 3 necesare)");
  const std::string type_cell = text::trim(r.fields[0]);
  const std::string cui_cell = text::trim(r.fields[1]);
  const std::string name = text::trim(r.fields[2]);
  if (name.empty()) return refused<PartnerRow>("numele este obligatoriu");
  const std::string type = text::ascii_upper(type_cell);
  if (type != "CUSTOMER" && type != "SUPPLIER" && type != "BOTH")
    return refused<PartnerRow>("tip partener invalid '" + type_cell + "'. Valori permise: CUSTOMER, SUPPLIER, BOTH.");
  if (is_invalid_customer_cui(cui_cell))
    return refused<PartnerRow>("CUI '" + cui_cell + "' are cifra de control invalidă.");
  // The key is empty for a partner without a usable code; the test for emptiness keeps such a
  // partner from matching a company whose own key is empty too. The import then looks for repeats
  // by name.
  const std::string key = fiscal::cui_match_key(cui_cell);
  if (!key.empty() && key == own_key)
    return refused<PartnerRow>("CUI '" + cui_cell + "' este al companiei active — nu poate fi importat ca partener.");
  Checked c;
  PartnerRow& p = c.row.emplace();
  p.row = r.row;
  p.key = key;
  p.partner.company_id = std::string(company_id);
  p.partner.contact_type = type;
  p.partner.cui = cui_cell.empty() ? std::nullopt : std::optional<std::string>(fiscal::stored_fiscal_code(cui_cell));
  p.partner.legal_name = name;
  // Positions from 3 on may be missing from the row, since only the first three are required
  // above.
  p.partner.address = non_empty(cell(r.fields, 3));
  p.partner.city = non_empty(cell(r.fields, 4));
  p.partner.county = non_empty(cell(r.fields, 5));
  p.partner.email = non_empty(cell(r.fields, 6));
  p.partner.phone = non_empty(cell(r.fields, 7));
  return c;
}

InvoiceColumns invoice_columns(const std::vector<std::string>& header) {
  InvoiceColumns cols;
  for (const char* name : kRequired) {
    const auto at = csv::find_column(header, name);
    if (!at) throw AppError::validation(std::string("Coloana CSV obligatorie '") + name + "' lipsește din header.");
    cols.at[name] = *at;
  }
  // These two may be absent from the header; their cells then read as empty and check_invoice_row
  // applies its defaults.
  cols.category = csv::find_column(header, "vat_category");
  cols.means = csv::find_column(header, "payment_means_code");
  return cols;
}

CheckedRow<InvoiceRow> check_invoice_row(const CsvRecord& r, const InvoiceColumns& cols, std::string_view company_id,
                                         std::string_view company_cui) {
  auto error = [](std::string m) { return refused<InvoiceRow>(std::move(m)); };
  if (r.error) return error("eroare parsare CSV: " + *r.error);
  auto get = [&](const char* name) { return cell(r.fields, cols.at.at(name)); };
  const std::string company_cell = get("company_cui");
  // Both codes go through the same key function before they are compared, so the row must belong
  // to the active company. An empty key is refused first, or a blank cell could match a company
  // with an empty key.
  const std::string k = cui_import_key(company_cell);
  if (k.empty()) return error("coloana 'company_cui' este obligatorie pentru a verifica proprietatea facturii.");
  if (k != cui_import_key(company_cui))
    return error("company_cui '" + company_cell + "' nu corespunde cu compania activă (" + std::string(company_cui) +
                 ").");
  const std::string customer_cui = get("customer_cui");
  if (is_invalid_customer_cui(customer_cui))
    return error("CUI client '" + customer_cui + "' are cifra de control invalidă.");
  if (!customer_cui.empty() && fiscal::cui_match_key(customer_cui) == fiscal::cui_match_key(company_cui))
    return error("CUI client '" + customer_cui + "' este al companiei active.");
  const std::string number_cell = get("number");
  // No value covers unreadable text and overflow, so "abc", "0" and "-3" all end in the same
  // message.
  const auto number = whole_number(number_cell);
  if (!number || *number < 1) return error("număr factură invalid '" + number_cell + "'");
  // A number no invoice of a small business reaches: taken in, it would
  // push the company's counter to the end of its range.
  if (*number > kMaxCsvInvoiceNumber)
    return error("număr factură prea mare '" + number_cell + "' (cel mult " + std::to_string(kMaxCsvInvoiceNumber) + ").");
  const std::string issue_date = get("issue_date");
  if (!dates::parse_date(issue_date)) return error("dată emitere invalidă '" + issue_date + "' (format AAAA-LL-ZZ).");
  // The column is required but its cell may be empty; the format and order checks are then skipped
  // and the empty text is passed on.
  const std::string due_date = get("due_date");
  if (!due_date.empty() && !dates::parse_date(due_date))
    return error("dată scadență invalidă '" + due_date + "' (format AAAA-LL-ZZ).");
  // Both dates are AAAA-LL-ZZ here, so their texts order as the days do.
  if (!due_date.empty() && due_date < issue_date)
    return error("data scadenței " + due_date + " este înaintea datei emiterii " + issue_date + ".");
  const std::string qty_cell = get("qty");
  const auto qty = plain_decimal(qty_cell);
  if (!qty) return error("cantitate invalidă '" + qty_cell + "'");
  if (qty->is_zero()) return error("cantitatea nu poate fi zero ('" + qty_cell + "').");
  const std::string price_cell = get("unit_price");
  // The price, unlike the quantity and the rate, may use a decimal comma: "12,50" is read as
  // "12.50". The change is made on a copy so that the message shows the original cell.
  std::string price_text = price_cell;
  for (char& ch : price_text)
    if (ch == ',') ch = '.';
  const auto price = read_decimal(price_text);
  if (!price) return error("preț unitar invalid '" + price_cell + "'");
  const std::string rate_cell = get("vat_rate");
  const auto rate = plain_decimal(rate_cell);
  if (!rate) return error("cotă TVA invalidă '" + rate_cell + "'");
  const auto whole = rate->round_dp(0).to_int64();
  bool allowed = false;
  for (int a : kAllowedRates) allowed = allowed || (whole && *whole == a);
  if (!allowed) return error("cotă TVA invalidă '" + rate_cell + "'. Valori permise: 0, 5, 9, 11, 19, 21.");
  const bool zero = rate->is_zero();
  // Upper-casing lets "ae" pass as AE. Rate and category must agree: S needs a rate other than
  // zero, the listed zero categories need zero. With no category a nonzero rate takes S, but zero
  // is refused, as several categories could apply and the file has to choose.
  std::string category = text::ascii_upper(cell(r.fields, cols.category));
  if (!category.empty()) {
    bool zero_kind = false;
    for (auto z : kZeroCategories) zero_kind = zero_kind || category == z;
    if (category == "S") {
      if (zero) return error("categoria S (standard) nu poate avea cota 0.");
    } else if (zero_kind) {
      if (!zero) return error("categoria '" + category + "' trebuie să aibă cota 0.");
    } else {
      return error("categorie TVA necunoscută '" + category + "'. Permise: S, Z, E, AE, K, G, O.");
    }
  } else if (zero) {
    return error(
        "pentru cota 0%, coloana 'vat_category' este obligatorie. Folosiți Z (cota zero), E (scutit), AE "
        "(taxare inversă), K (intracomunitar), G (export), sau O (în afara sferei).");
  } else {
    category = "S";
  }
  std::string means = cols.means ? cell(r.fields, cols.means) : "";
  // An empty cell or an absent column takes the default, which then passes the same list check as
  // a given code.
  if (means.empty()) means = "30";
  bool means_ok = false;
  for (auto m : kPaymentMeans) means_ok = means_ok || means == m;
  if (!means_ok)
    return error("cod metodă plată invalid '" + means + "'. Permise: 10, 20, 30, 42, 48, 49, 57, 58, 59.");

  CheckedRow<InvoiceRow> c;
  InvoiceRow& row = c.row.emplace();
  row.row = r.row;
  row.customer_cui = customer_cui;
  row.customer_name = get("customer_name");
  row.number = *number;
  auto& in = row.input;
  in.company_id = std::string(company_id);
  in.series = get("series");
  // Keeps the cell's text beside the parsed number: "007" is stored here as written while
  // row.number holds 7.
  in.number_text = number_cell;
  in.issue_date = issue_date;
  in.due_date = due_date;
  in.payment_means_code = means;
  invoicing::DecimalLineInput l;
  l.name = get("item_name");
  l.quantity = *qty;
  l.unit = get("unit");
  l.unit_price = *price;
  l.vat_rate = *rate;
  l.vat_category = category;
  in.lines.push_back(std::move(l));
  // The rules every invoice line passes (rates in force on the issue date
  // among them), here so that the dry run shows them too.
  try {
    invoicing::check_document_lines(in.lines, in.issue_date);
  } catch (const AppError& e) {
    // A Validation becomes this row's message and the other rows are still checked; any other kind
    // goes up and ends the import.
    if (e.kind() != AppError::Kind::Validation) throw;
    return error(e.text());
  }
  return c;
}

}  // namespace tavorin::exchange
