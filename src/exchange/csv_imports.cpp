#include "exchange/csv_imports.h"

#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "companies/companies.h"
#include "contacts/partner_writes.h"
#include "error/app_error.h"
#include "exchange/exchange_rules.h"
#include "invoices/issued.h"
#include "support/csv.h"
#include "support/dates.h"
#include "support/fiscal_code.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::exchange {

namespace {

std::string line(std::size_t row) { return "Linia " + std::to_string(row) + ": "; }

// One record of the file: its row number and fields, or why it could not be read.
struct Record {
  std::size_t row = 0;
  std::vector<std::string> fields;
  std::optional<std::string> error;
};

struct ReadFile {
  bool header_read = false;
  std::optional<std::string> header_error;
  std::vector<std::string> header;
  std::vector<Record> records;
};

// The header and the data records. More than the row limit is refused as a
// whole before any row is checked.
ReadFile read_file(std::string_view content) {
  ReadFile f;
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
    if (f.records.size() >= kMaxCsvRows) throw AppError::validation(kCsvTooLarge);
    Record r;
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

std::string cell(const std::vector<std::string>& fields, std::optional<std::size_t> at) {
  if (!at || *at >= fields.size()) return {};
  return text::trim(fields[*at]);
}

std::optional<std::string> non_empty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// The rows of one import in file order: each either an error (nothing of the
// file is stored), a passed-over repeat, or a row to store.
enum class Outcome { Error, Skipped, Kept };

// ---- partners -------------------------------------------------------------------

struct PartnerRow {
  std::size_t row = 0;
  db::NewPartner partner;
};

}  // namespace

Json CsvImportResult::to_json() const {
  Json out = Json::object();
  out["imported"] = imported;
  out["errors"] = errors;
  return out;
}

CsvImportResult import_contacts_csv(db::Pool& pool, std::string_view content, const std::string& company_id,
                                    bool dry_run) {
  const ReadFile f = read_file(content);
  CsvImportResult result;
  auto conn = pool.acquire();
  db::Connection& c = *conn;
  // One snapshot for the checks and, in the real import, the writes.
  db::Transaction tx(c, dry_run ? db::Transaction::Mode::Deferred : db::Transaction::Mode::Immediate);
  const db::Company company = db::load_company(c, company_id);
  const std::string own_key = fiscal::cui_match_key(company.cui);

  std::unordered_set<std::string> keys, names_without_code;
  for (const auto& p : db::list_partner_keys(c, company_id)) {
    const std::string key = p.cui ? fiscal::cui_match_key(*p.cui) : std::string();
    if (!key.empty()) {
      keys.insert(key);
    } else {
      names_without_code.insert(p.legal_name);
    }
  }

  bool failed = false;
  std::vector<PartnerRow> kept;
  for (const auto& r : f.records) {
    const std::string at = line(r.row);
    auto error = [&](const std::string& m) {
      result.errors.push_back(at + m);
      failed = true;
    };
    if (r.error) {
      error("eroare parsare CSV: " + *r.error);
      continue;
    }
    if (r.fields.size() < 3) {
      error("câmpuri insuficiente (minim 3 necesare)");
      continue;
    }
    const std::string type_cell = text::trim(r.fields[0]);
    const std::string cui_cell = text::trim(r.fields[1]);
    const std::string name = text::trim(r.fields[2]);
    if (name.empty()) {
      error("numele este obligatoriu");
      continue;
    }
    const std::string type = text::ascii_upper(type_cell);
    if (type != "CUSTOMER" && type != "SUPPLIER" && type != "BOTH") {
      error("tip partener invalid '" + type_cell + "'. Valori permise: CUSTOMER, SUPPLIER, BOTH.");
      continue;
    }
    if (is_invalid_customer_cui(cui_cell)) {
      error("CUI '" + cui_cell + "' are cifra de control invalidă.");
      continue;
    }
    const std::string key = fiscal::cui_match_key(cui_cell);
    if (!key.empty() && key == own_key) {
      error("CUI '" + cui_cell + "' este al companiei active — nu poate fi importat ca partener.");
      continue;
    }
    const bool repeat = key.empty() ? !names_without_code.insert(name).second : !keys.insert(key).second;
    if (repeat) {
      result.errors.push_back(at + "partenerul «" + name + "» există deja — nu a fost importat din nou.");
      continue;
    }
    PartnerRow p;
    p.row = r.row;
    p.partner.company_id = company_id;
    p.partner.contact_type = type;
    p.partner.cui = cui_cell.empty() ? std::nullopt : std::optional<std::string>(fiscal::stored_fiscal_code(cui_cell));
    p.partner.legal_name = name;
    p.partner.address = non_empty(cell(r.fields, 3));
    p.partner.city = non_empty(cell(r.fields, 4));
    p.partner.county = non_empty(cell(r.fields, 5));
    p.partner.email = non_empty(cell(r.fields, 6));
    p.partner.phone = non_empty(cell(r.fields, 7));
    kept.push_back(std::move(p));
  }

  if (failed) return result;  // rolled back: nothing stored
  if (dry_run) {
    result.imported = static_cast<std::int64_t>(kept.size());
    return result;
  }
  std::size_t done = 0;
  for (const auto& p : kept) {
    try {
      db::add_partner(c, p.partner);
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::Validation) throw;
      result.errors.push_back(line(p.row) + e.text());
      result.imported = 0;
      return result;  // rolled back
    }
    if (++done == kept.size() / 2) test_hooks::pause_point("exchange.contacts_csv.mid_rows");
  }
  test_hooks::pause_point("exchange.contacts_csv.before_commit");
  tx.commit();
  result.imported = static_cast<std::int64_t>(kept.size());
  return result;
}

// ---- invoices -------------------------------------------------------------------

namespace {

constexpr const char* kRequired[] = {"company_cui", "customer_cui", "customer_name", "series",   "number",
                                     "issue_date",  "due_date",     "item_name",     "qty",      "unit",
                                     "unit_price",  "vat_rate"};
constexpr int kAllowedRates[] = {0, 5, 9, 11, 19, 21};
constexpr const char* kPaymentMeans[] = {"10", "20", "30", "42", "48", "49", "57", "58", "59"};
constexpr const char* kZeroCategories[] = {"Z", "E", "AE", "K", "G", "O"};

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

struct InvoiceRow {
  std::size_t row = 0;
  std::string customer_cui, customer_name;
  std::int64_t number = 0;
  invoicing::GivenNumberInvoiceInput input;
};

}  // namespace

CsvImportResult import_invoices_csv(db::Pool& pool, std::string_view content, const std::string& company_id,
                                    bool dry_run) {
  const db::Company company = db::load_company(pool, company_id);
  const std::string company_key = cui_import_key(company.cui);

  csv::DialectReader probe(content);
  {
    std::vector<std::string> h;
    std::string err;
    if (probe.next(h, err) == csv::DialectReader::Status::Error)
      throw AppError::other("Eroare citire header CSV: " + err);
  }
  const ReadFile f = read_file(content);
  std::map<std::string, std::size_t> col;
  for (const char* name : kRequired) {
    const auto at = csv::find_column(f.header, name);
    if (!at) throw AppError::validation(std::string("Coloana CSV obligatorie '") + name + "' lipsește din header.");
    col[name] = *at;
  }
  const auto category_col = csv::find_column(f.header, "vat_category");
  const auto means_col = csv::find_column(f.header, "payment_means_code");

  CsvImportResult result;
  auto conn = pool.acquire();
  db::Connection& c = *conn;
  db::Transaction tx(c, dry_run ? db::Transaction::Mode::Deferred : db::Transaction::Mode::Immediate);

  bool failed = false;
  std::set<std::pair<std::string, std::int64_t>> numbers_in_file;
  std::vector<InvoiceRow> kept;
  for (const auto& r : f.records) {
    const std::string at = line(r.row);
    auto error = [&](const std::string& m) {
      result.errors.push_back(at + m);
      failed = true;
    };
    if (r.error) {
      error("eroare parsare CSV: " + *r.error);
      continue;
    }
    auto get = [&](const char* name) { return cell(r.fields, col[name]); };
    const std::string company_cell = get("company_cui");
    const std::string k = cui_import_key(company_cell);
    if (k.empty()) {
      error("coloana 'company_cui' este obligatorie pentru a verifica proprietatea facturii.");
      continue;
    }
    if (k != company_key) {
      error("company_cui '" + company_cell + "' nu corespunde cu compania activă (" + company.cui + ").");
      continue;
    }
    const std::string customer_cui = get("customer_cui");
    if (is_invalid_customer_cui(customer_cui)) {
      error("CUI client '" + customer_cui + "' are cifra de control invalidă.");
      continue;
    }
    if (!customer_cui.empty() && fiscal::cui_match_key(customer_cui) == fiscal::cui_match_key(company.cui)) {
      error("CUI client '" + customer_cui + "' este al companiei active.");
      continue;
    }
    const std::string number_cell = get("number");
    const auto number = whole_number(number_cell);
    if (!number || *number < 1) {
      error("număr factură invalid '" + number_cell + "'");
      continue;
    }
    const std::string issue_date = get("issue_date");
    if (!dates::parse_date(issue_date)) {
      error("dată emitere invalidă '" + issue_date + "' (format AAAA-LL-ZZ).");
      continue;
    }
    const std::string due_date = get("due_date");
    if (!due_date.empty() && !dates::parse_date(due_date)) {
      error("dată scadență invalidă '" + due_date + "' (format AAAA-LL-ZZ).");
      continue;
    }
    const std::string qty_cell = get("qty");
    const auto qty = plain_decimal(qty_cell);
    if (!qty) {
      error("cantitate invalidă '" + qty_cell + "'");
      continue;
    }
    const std::string price_cell = get("unit_price");
    std::string price_text = price_cell;
    for (char& ch : price_text)
      if (ch == ',') ch = '.';
    const auto price = read_decimal(price_text);
    if (!price) {
      error("preț unitar invalid '" + price_cell + "'");
      continue;
    }
    const std::string rate_cell = get("vat_rate");
    const auto rate = plain_decimal(rate_cell);
    if (!rate) {
      error("cotă TVA invalidă '" + rate_cell + "'");
      continue;
    }
    const auto whole = rate->round_dp(0).to_int64();
    bool allowed = false;
    for (int a : kAllowedRates) allowed = allowed || (whole && *whole == a);
    if (!allowed) {
      error("cotă TVA invalidă '" + rate_cell + "'. Valori permise: 0, 5, 9, 11, 19, 21.");
      continue;
    }
    const bool zero = rate->is_zero();
    std::string category = text::ascii_upper(cell(r.fields, category_col));
    if (!category.empty()) {
      bool zero_kind = false;
      for (auto z : kZeroCategories) zero_kind = zero_kind || category == z;
      if (category == "S") {
        if (zero) {
          error("categoria S (standard) nu poate avea cota 0.");
          continue;
        }
      } else if (zero_kind) {
        if (!zero) {
          error("categoria '" + category + "' trebuie să aibă cota 0.");
          continue;
        }
      } else {
        error("categorie TVA necunoscută '" + category + "'. Permise: S, Z, E, AE, K, G, O.");
        continue;
      }
    } else if (zero) {
      error("pentru cota 0%, coloana 'vat_category' este obligatorie. Folosiți Z (cota zero), E (scutit), AE "
            "(taxare inversă), K (intracomunitar), G (export), sau O (în afara sferei).");
      continue;
    } else {
      category = "S";
    }
    std::string means = means_col ? cell(r.fields, means_col) : "";
    if (means.empty()) means = "30";
    bool means_ok = false;
    for (auto m : kPaymentMeans) means_ok = means_ok || means == m;
    if (!means_ok) {
      error("cod metodă plată invalid '" + means + "'. Permise: 10, 20, 30, 42, 48, 49, 57, 58, 59.");
      continue;
    }

    InvoiceRow row;
    row.row = r.row;
    row.customer_cui = customer_cui;
    row.customer_name = get("customer_name");
    row.number = *number;
    auto& in = row.input;
    in.company_id = company_id;
    in.series = get("series");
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
      if (e.kind() != AppError::Kind::Validation) throw;
      error(e.text());
      continue;
    }

    const std::string shown = in.series + "-" + std::to_string(*number);
    if (!numbers_in_file.insert({in.series, *number}).second ||
        db::invoice_number_in_use(c, company_id, in.series, *number)) {
      result.errors.push_back(at + "factura " + shown + " există deja — nu a fost importată din nou.");
      continue;
    }
    kept.push_back(std::move(row));
  }

  if (failed) return result;
  if (dry_run) {
    result.imported = static_cast<std::int64_t>(kept.size());
    return result;
  }

  // Partners found by code key, or by name among those without a code;
  // a partner the file introduces is created once and found by later rows.
  std::unordered_map<std::string, std::string> by_key, by_name;
  for (const auto& p : db::list_partner_keys(c, company_id)) {
    const std::string key = p.cui ? fiscal::cui_match_key(*p.cui) : std::string();
    if (!key.empty()) {
      by_key.emplace(key, p.id);
    } else {
      by_name.emplace(p.legal_name, p.id);
    }
  }
  std::size_t done = 0;
  for (auto& row : kept) {
    try {
      const std::string key = fiscal::cui_match_key(row.customer_cui);
      auto& index = key.empty() ? by_name : by_key;
      const std::string& lookup = key.empty() ? row.customer_name : key;
      auto it = index.find(lookup);
      if (it == index.end()) {
        db::NewPartner p;
        p.company_id = company_id;
        p.contact_type = "CUSTOMER";
        p.cui = row.customer_cui.empty() ? std::nullopt
                                         : std::optional<std::string>(fiscal::stored_fiscal_code(row.customer_cui));
        p.legal_name = row.customer_name;
        it = index.emplace(lookup, db::add_partner(c, p).id).first;
      }
      row.input.contact_id = it->second;
      invoicing::insert_invoice_with_number(c, row.input, row.number);
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::Validation) throw;
      result.errors.push_back(line(row.row) + e.text());
      return result;  // rolled back: nothing stored
    }
    if (++done == kept.size() / 2) test_hooks::pause_point("exchange.invoices_csv.mid_rows");
  }
  test_hooks::pause_point("exchange.invoices_csv.before_commit");
  tx.commit();
  result.imported = static_cast<std::int64_t>(kept.size());
  return result;
}

}  // namespace tavorin::exchange
