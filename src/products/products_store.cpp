#include "products/products.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "db/name_search.h"
#include "db/sqlite.h"
#include "products/account_mappings.h"
#include "products/product_batch.h"
#include "support/clock.h"
#include "support/decimal.h"
#include "support/fiscal_constants.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::db {

// The products' full-text search tables (product_search, product_search_rows,
// product_search_pending), by their code's column.
constexpr NameSearchTables kProductSearch{"product", "products", "code"};

// The nineteen columns of the record; queries of their own append their condition.
constexpr std::string_view kProductSelect =
    "SELECT id, company_id, name, unit, unit_price, vat_rate, vat_category, code, barcode, stock_qty, art331_code, "
    "valuation_method, stock_account, is_service, product_type, product_group_id, active, created_at, updated_at "
    "FROM products";

Json Product::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["name"] = name;
  j["unit"] = unit;
  j["unitPrice"] = unit_price;
  j["vatRate"] = vat_rate;
  j["vatCategory"] = vat_category;
  j["code"] = json_or_null(code);
  j["barcode"] = json_or_null(barcode);
  j["stockQty"] = json_or_null(stock_qty);
  j["art331Code"] = json_or_null(art331_code);
  j["valuationMethod"] = json_or_null(valuation_method);
  j["stockAccount"] = json_or_null(stock_account);
  j["isService"] = is_service;
  j["productType"] = product_type;
  j["productGroupId"] = json_or_null(product_group_id);
  j["active"] = active;
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  return j;
}

namespace {

// What creation and update take alike, read into the same-named members.
template <class Input>
void read_optional_product_fields(const Json& v, Input& in) {
  in.unit = args::field<std::optional<std::string>>(v, "unit");
  in.unit_price = args::field<std::optional<std::string>>(v, "unitPrice");
  in.vat_rate = args::field<std::optional<std::string>>(v, "vatRate");
  in.vat_category = args::field<std::optional<std::string>>(v, "vatCategory");
  in.code = args::field<std::optional<std::string>>(v, "code");
  in.barcode = args::field<std::optional<std::string>>(v, "barcode");
  in.stock_qty = args::field<std::optional<std::string>>(v, "stockQty");
  in.art331_code = args::field<std::optional<std::string>>(v, "art331Code");
  in.is_service = args::field<std::optional<bool>>(v, "isService");
  in.product_type = args::field<std::optional<std::string>>(v, "productType");
  in.product_group_id = args::field<std::optional<std::string>>(v, "productGroupId");
  in.active = args::field<std::optional<bool>>(v, "active");
}

}  // namespace

ProductInput ProductInput::decode(const Json& v) {
  args::expect_object(v, "ProductInput");
  ProductInput in;
  in.name = args::field<std::string>(v, "name");
  read_optional_product_fields(v, in);
  in.stock_unit_cost = args::field<std::optional<std::string>>(v, "stockUnitCost");
  in.stock_date = args::field<std::optional<std::string>>(v, "stockDate");
  return in;
}

UpdateProductInput UpdateProductInput::decode(const Json& v) {
  args::expect_object(v, "UpdateProductInput");
  UpdateProductInput in;
  in.name = args::field<std::optional<std::string>>(v, "name");
  read_optional_product_fields(v, in);
  return in;
}

Product decode_product_row(const NamedRow& r) {
  Product p;
  p.id = r.text("id");
  p.company_id = r.text("company_id");
  p.name = r.text("name");
  p.unit = r.text("unit");
  p.unit_price = r.text("unit_price");
  p.vat_rate = r.text("vat_rate");
  p.vat_category = r.text("vat_category");
  p.code = r.opt_text("code");
  p.barcode = r.opt_text("barcode");
  p.stock_qty = r.opt_text("stock_qty");
  p.art331_code = r.opt_text("art331_code");
  p.valuation_method = r.opt_text("valuation_method");
  p.stock_account = r.opt_text("stock_account");
  p.is_service = r.flag("is_service");
  p.product_type = r.text("product_type");
  p.product_group_id = r.opt_text("product_group_id");
  p.active = r.flag("active");
  p.created_at = r.integer("created_at");
  p.updated_at = r.integer("updated_at");
  return p;
}

Product get_product_row(Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.prepare(std::string(kProductSelect) + " WHERE id = ?1");
  st.bind(1, id);
  if (!st.step()) throw AppError::not_found();
  Product p = decode_product_row(NamedRow(st));
  // Another company's product is answered as missing, never disclosed.
  if (p.company_id != company_id) throw AppError::not_found();
  return p;
}

Product get_product_row(Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  return get_product_row(*c, id, company_id);
}

std::string normalize_product_type(const std::optional<std::string>& type, bool is_service) {
  if (type) {
    std::string t = text::trim(*type);
    for (const char* known : kProductTypes)
      if (t == known) return t;
  }
  return is_service ? "serviciu" : "marfa";
}

namespace {

constexpr const char* kBadPrice = "Preț unitar invalid — folosiți formatul 1234.56.";
constexpr const char* kNegativePrice = "Prețul unitar nu poate fi negativ.";

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// A signed 64-bit whole number: an optional sign and ASCII digits only.
std::optional<std::int64_t> parse_i64(std::string_view s) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  unsigned __int128 v = 0;
  const unsigned __int128 max = neg ? static_cast<unsigned __int128>(INT64_MAX) + 1 : INT64_MAX;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return std::nullopt;
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    if (v > max) return std::nullopt;
  }
  return neg ? static_cast<std::int64_t>(-static_cast<__int128>(v)) : static_cast<std::int64_t>(v);
}

std::optional<std::string> trimmed_code(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  std::string t = text::trim(*code);
  if (t.empty()) return std::nullopt;
  return t;
}

// Whether another product of the company (other than `except_id`) has this exact code.
bool code_taken(Connection& c, std::string_view company_id, std::string_view code, std::string_view except_id) {
  auto st = except_id.empty()
                ? c.prepare("SELECT id FROM products WHERE company_id = ?1 AND code = ?2 LIMIT 1")
                : c.prepare("SELECT id FROM products WHERE company_id = ?1 AND code = ?2 AND id != ?3 LIMIT 1");
  st.bind(1, company_id).bind(2, code);
  if (!except_id.empty()) st.bind(3, except_id);
  return st.step();
}

bool unique_violation(const Error& e) { return e.code() == SQLITE_CONSTRAINT_UNIQUE; }

bool has_stock_rows(Connection& c, std::string_view company_id, std::string_view product_id) {
  auto st = c.prepare("SELECT 1 FROM stock_ledger WHERE company_id = ?1 AND product_id = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, product_id);
  return st.step();
}

}  // namespace

std::string duplicate_product_code_text(std::string_view code) {
  return "Există deja un produs cu codul '" + std::string(code) + "' pentru această companie.";
}

CanonicalPriceAndVat validate_product_price_and_vat(const std::optional<std::string>& unit_price,
                                                    const std::optional<std::string>& vat_rate) {
  CanonicalPriceAndVat out;
  if (unit_price) {
    // Canonical text: no plus sign, no leading zeros before the units, the
    // decimals as written, no minus sign on a zero.
    const support::Decimal d = support::parse_decimal_or_refuse(*unit_price, kBadPrice);
    if (d.is_negative()) throw AppError::validation(kNegativePrice);
    out.unit_price = d.to_string();
  }
  if (vat_rate) {
    auto v = parse_i64(text::trim(*vat_rate));
    const std::vector<int> rates = fiscal::line_vat_rates();
    const bool allowed = v && std::find(rates.begin(), rates.end(), *v) != rates.end();
    if (!allowed)
      throw AppError::validation("Cotă TVA invalidă: " + *vat_rate + ". Valori permise: " +
                                 fiscal::line_vat_rates_text() + ".");
    out.vat_rate = std::to_string(*v);
  }
  return out;
}

std::vector<ProductKey> list_product_keys(Connection& c, std::string_view company_id) {
  auto st = c.prepare("SELECT id, code, barcode, name, unit FROM products WHERE company_id = ?1 ORDER BY created_at, id");
  st.bind(1, company_id);
  std::vector<ProductKey> out;
  while (st.step()) {
    ProductKey k;
    k.id = text_or_empty(st, 0);
    k.code = text_or_none(st, 1);
    k.barcode = text_or_none(st, 2);
    k.name = text_or_empty(st, 3);
    k.unit = text_or_empty(st, 4);
    out.push_back(std::move(k));
  }
  return out;
}

std::vector<ProductKey> list_product_keys_among(Connection& c, std::string_view company_id,
                                                const std::vector<std::string>& barcodes,
                                                const std::vector<std::string>& codes,
                                                const std::vector<std::pair<std::string, std::string>>& name_units) {
  struct Made {
    std::int64_t at;
    ProductKey key;
  };
  std::unordered_map<std::string, Made> found;
  auto read = [&](Statement& st) {
    while (st.step()) {
      ProductKey k;
      k.id = text_or_empty(st, 0);
      k.code = text_or_none(st, 1);
      k.barcode = text_or_none(st, 2);
      k.name = text_or_empty(st, 3);
      k.unit = text_or_empty(st, 4);
      const std::int64_t at = st.get_int(5);
      found.try_emplace(k.id, Made{at, std::move(k)});
    }
    st.reset();
  };
  // Each through its index: the bar codes', the unique one of the codes (whose
  // terms the condition names) and the names'.
  constexpr const char* kColumns = "SELECT id, code, barcode, name, unit, created_at FROM products WHERE company_id = ?1 AND ";
  auto by_barcode = c.cached(std::string(kColumns) + "barcode = ?2");
  for (const auto& b : barcodes) read(by_barcode.bind(1, company_id).bind(2, b));
  auto by_code = c.cached(std::string(kColumns) + "code = ?2 AND code <> '' AND legacy_duplicate_code = 0");
  for (const auto& k : codes) read(by_code.bind(1, company_id).bind(2, k));
  auto by_name = c.cached(std::string(kColumns) + "name = ?2 AND COALESCE(unit, '') = ?3");
  for (const auto& [name, unit] : name_units) read(by_name.bind(1, company_id).bind(2, name).bind(3, unit));
  std::vector<Made> made;
  made.reserve(found.size());
  for (auto& [id, m] : found) made.push_back(std::move(m));
  std::sort(made.begin(), made.end(),
            [](const Made& a, const Made& b) { return a.at != b.at ? a.at < b.at : a.key.id < b.key.id; });
  std::vector<ProductKey> out;
  out.reserve(made.size());
  for (auto& m : made) out.push_back(std::move(m.key));
  return out;
}

namespace {

constexpr std::string_view kMatchColumns = "SELECT id, name, code, barcode, active FROM products ";

Product match_row(Statement& st, std::string_view company_id) {
  Product p;
  p.id = text_or_empty(st, 0);
  p.company_id = std::string(company_id);
  p.name = text_or_empty(st, 1);
  p.code = text_or_none(st, 2);
  p.barcode = text_or_none(st, 3);
  p.active = st.get_int(4) != 0;
  return p;
}

}  // namespace

std::optional<Product> active_product_of_code_key(Connection& c, std::string_view company_id, std::string_view key) {
  if (key.empty()) return std::nullopt;
  // Each side through its own index; the two are at most a handful of rows.
  static const std::string sql = std::string(kMatchColumns) +
                                 "WHERE rowid IN (SELECT rowid FROM products WHERE company_id = ?1 AND match_code = ?2 "
                                 "UNION SELECT rowid FROM products WHERE company_id = ?1 AND match_barcode = ?2) "
                                 "AND active = 1 ORDER BY name, rowid LIMIT 1";
  auto st = c.cached(sql);
  st.bind(1, company_id).bind(2, key);
  std::optional<Product> out;
  if (st.step()) out = match_row(st, company_id);
  st.reset();
  return out;
}

std::vector<Product> active_products_of_name_key(Connection& c, std::string_view company_id, std::string_view key,
                                                 int most) {
  std::vector<Product> out;
  if (key.empty() || most <= 0) return out;
  static const std::string sql = std::string(kMatchColumns) +
                                 "INDEXED BY idx_products_match_name WHERE company_id = ?1 AND match_name = ?2 AND "
                                 "active = 1 ORDER BY name, rowid LIMIT ?3";
  auto st = c.cached(sql);
  st.bind(1, company_id).bind(2, key).bind(3, static_cast<std::int64_t>(most));
  while (st.step()) out.push_back(match_row(st, company_id));
  st.reset();
  return out;
}

std::optional<Product> product_match_row(Connection& c, std::string_view company_id, std::string_view id) {
  static const std::string sql = std::string(kMatchColumns) + "WHERE id = ?1 AND company_id = ?2";
  auto st = c.cached(sql);
  st.bind(1, id).bind(2, company_id);
  std::optional<Product> out;
  if (st.step()) out = match_row(st, company_id);
  st.reset();
  return out;
}

namespace {

// Every column a new product's row is written with, in the order
// bind_new_product binds them; the created and updated times are ?16, the
// folded name the searches compare and the keys a received line is matched on
// are made of the name (?3) and the codes (?8, ?9) as they are written.
constexpr std::string_view kNewProductColumns =
    "id, company_id, name, unit, unit_price, vat_rate, vat_category, code, barcode, stock_qty, art331_code, "
    "is_service, product_type, product_group_id, active, created_at, updated_at, stock_account, search_name, "
    "match_name, match_code, match_barcode";
constexpr std::string_view kNewProductValues =
    "?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?16, ?17, search_fold(?3), "
    "name_match_key(?3), code_match_key(?8), code_match_key(?9)";

// A new product's checks (a code no other product of the company has:
// `taken`, a price and a rate that read) and the values its row stores.
struct NewProductRow {
  std::optional<std::string> code;
  CanonicalPriceAndVat canon;
  std::string type;
  bool service = false;
};

template <class Taken>
NewProductRow checked_new_product(const ProductInput& in, Taken&& taken) {
  NewProductRow out;
  out.code = trimmed_code(in.code);
  if (out.code && taken(*out.code)) throw AppError::validation(duplicate_product_code_text(*out.code));
  out.canon = validate_product_price_and_vat(in.unit_price, in.vat_rate);
  out.type = normalize_product_type(in.product_type, in.is_service.value_or(false));
  out.service = in.is_service.value_or(false) || out.type == "serviciu";
  return out;
}

Statement& bind_new_product(Statement& st, const std::string& id, std::string_view company_id, const ProductInput& in,
                            const NewProductRow& row, std::int64_t now) {
  return st.bind(1, id)
      .bind(2, company_id)
      .bind(3, in.name)
      .bind(4, in.unit.value_or("buc"))
      .bind(5, row.canon.unit_price.value_or("0.00"))
      .bind(6, row.canon.vat_rate.value_or("21"))
      .bind(7, in.vat_category.value_or("S"))
      .bind(8, row.code)
      .bind(9, in.barcode)
      .bind(10, in.stock_qty)
      .bind(11, in.art331_code)
      .bind(12, static_cast<std::int64_t>(row.service))
      .bind(13, row.type)
      .bind(14, in.product_group_id)
      .bind(15, static_cast<std::int64_t>(in.active.value_or(true)))
      .bind(16, now);
}

}  // namespace

Product insert_product(Connection& c, std::string_view company_id, const ProductInput& in) {
  require_transaction(c, "insert_product");
  const NewProductRow row =
      checked_new_product(in, [&](const std::string& code) { return code_taken(c, company_id, code, {}); });
  const std::string id = new_id();
  static const std::string sql = "INSERT INTO products (" + std::string(kNewProductColumns) + ") VALUES (" +
                                 std::string(kNewProductValues) + ")";
  try {
    auto st = c.cached(sql);
    bind_new_product(st, id, company_id, in, row, now_unix())
        // The product's stock is booked where its type says (the settings card).
        .bind(17, initial_stock_account(find_account_mapping(c, company_id, row.type)))
        .run();
  } catch (const Error& e) {
    // The index catches a writer that skipped the check above.
    if (row.code && unique_violation(e)) throw AppError::validation(duplicate_product_code_text(*row.code));
    throw;
  }
  return get_product_row(c, id, company_id);
}

// ---- many at once ---------------------------------------------------------------

ProductBatch::ProductBatch(Connection& c, std::string_view company_id) : company_id_(company_id) {
  auto st = c.prepare("SELECT code FROM products WHERE company_id = ?1 AND code IS NOT NULL");
  st.bind(1, company_id);
  while (st.step()) codes_.insert(st.get_text(0));
  fresh_temp_table(c, "new_products", "AS SELECT " + std::string(kNewProductColumns) + " FROM main.products WHERE 0");
}

ProductBatch::Added ProductBatch::add(Connection& c, const ProductInput& in) {
  try {
    const NewProductRow row = checked_new_product(in, [&](const std::string& code) { return codes_.contains(code); });
    const std::string id = new_id();
    static const std::string sql = "INSERT INTO temp.new_products (" + std::string(kNewProductColumns) +
                                   ") VALUES (" + std::string(kNewProductValues) + ")";
    auto st = c.cached(sql);
    bind_new_product(st, id, company_id_, in, row, 0).bind_null(17).run();
    if (row.code) codes_.insert(*row.code);
    ++kept_;
    return {id, {}};
  } catch (const AppError& e) {
    if (e.kind() == AppError::Kind::Database) throw;
    return {std::nullopt, e.display()};
  }
}

std::vector<std::pair<std::string, std::string>> ProductBatch::write(Connection& c) {
  require_transaction(c, "ProductBatch::write");
  std::vector<std::pair<std::string, std::string>> refused;
  if (kept_ == 0) return refused;
  {
    // A product of the same code made since the batch was prepared. Such a
    // product is in the company's unique index of codes, whose terms the
    // condition names so that each kept product looks its code up there: the
    // index of the company's names would be walked whole for each one.
    auto st = c.prepare(
        "SELECT n.id, n.code FROM temp.new_products n JOIN main.products p ON p.company_id = n.company_id AND "
        "p.code = n.code AND p.code <> '' AND p.legacy_duplicate_code = 0");
    while (st.step())
      refused.emplace_back(st.get_text(0), AppError::validation(duplicate_product_code_text(st.get_text(1))).display());
  }
  for (const auto& [id, text] : refused) c.cached("DELETE FROM temp.new_products WHERE id = ?1").bind(1, id).run();
  // The stock account of each type as the settings card says it now.
  std::vector<std::string> types;
  {
    auto st = c.prepare("SELECT DISTINCT product_type FROM temp.new_products");
    while (st.step()) types.push_back(st.get_text(0));
  }
  // Their full-text rows come after this transaction (write_search_rows).
  c.cached("INSERT OR IGNORE INTO product_search_pending (company_id) VALUES (?1)").bind(1, company_id_).run();
  for (const auto& t : types)
    c.prepare("UPDATE temp.new_products SET stock_account = ?1 WHERE product_type = ?2")
        .bind(1, initial_stock_account(find_account_mapping(c, company_id_, t)))
        .bind(2, t)
        .run();
  std::string select(kNewProductColumns);
  for (const char* t : {"created_at", "updated_at"})
    select.replace(select.find(t), std::string_view(t).size(), std::string("?1 AS ") + t);
  // The rows carry their folded names and get their full-text rows after
  // this transaction: the table's triggers, which keep only these, would
  // cost the lock some microseconds a row for nothing. Setting them aside
  // makes the connection prepare its statements again: only for many rows.
  std::optional<TriggersAside> aside;
  if (kept_ >= 100) aside.emplace(c);
  c.prepare("INSERT INTO products (" + std::string(kNewProductColumns) + ") SELECT " + select +
            " FROM temp.new_products ORDER BY rowid")
      .bind(1, now_unix())
      .run();
  aside.reset();
  return refused;
}

std::int64_t ProductBatch::write_search_rows(Connection& c, std::string_view company_id) {
  return write_name_search_rows(c, kProductSearch, company_id);
}

std::int64_t ProductBatch::mend_search_rows(Connection& c) { return mend_name_search_rows(c, kProductSearch); }

void ProductBatch::discard(Connection& c) { empty_temp_table(c, "new_products"); }

Product insert_product(Pool& pool, std::string_view company_id, const ProductInput& in) {
  return with_transaction(pool, [&](Connection& c) { return insert_product(c, company_id, in); });
}

std::vector<Product> query_products(Pool& pool, std::string_view company_id, const std::optional<std::string>& text) {
  auto c = pool.acquire();
  return query_products(*c, company_id, text);
}


std::vector<Product> query_products(Connection& c, std::string_view company_id,
                                    const std::optional<std::string>& text) {
  std::vector<Product> out;
  auto read = [&](Statement& st) {
    NamedRow row(st);
    while (st.step()) out.push_back(decode_product_row(row));
  };
  if (!text || text->empty()) {
    // Read in the order they are stored and sorted: the name index would
    // fetch every row out of place.
    auto st =
        c.cached(std::string(kProductSelect) + " INDEXED BY idx_products_company WHERE company_id = ?1 ORDER BY name");
    st.bind(1, company_id);
    read(st);
    return out;
  }
  std::optional<Transaction> snapshot;
  if (!c.in_transaction()) snapshot.emplace(c, Transaction::Mode::Deferred);
  const NameSearchText t = name_search_text(c, kProductSearch, company_id, *text);
  auto st = c.cached(std::string(kProductSelect) + " WHERE" + name_search_match(kProductSearch, t) + " ORDER BY name, id");
  st.bind(1, company_id);
  bind_name_search_text(st, t);
  read(st);
  st.reset();
  if (snapshot) snapshot->commit();
  return out;
}

// One row past the page is read: it only tells that more products match.
ProductSearchPage search_products(Connection& c, std::string_view company_id, const ProductSearch& search) {
  // One snapshot: the full-text rows and the products they name are read as
  // one state of the books.
  std::optional<Transaction> snapshot;
  if (!c.in_transaction()) snapshot.emplace(c, Transaction::Mode::Deferred);
  const bool has_text = search.text && !search.text->empty();
  const std::optional<NameSearchText> t =
      has_text ? std::optional<NameSearchText>(name_search_text(c, kProductSearch, company_id, *search.text)) : std::nullopt;
  auto st = c.cached(std::string(kProductSelect) + " WHERE" + (t ? name_search_match(kProductSearch, *t) : " company_id = ?1") +
                     " AND (?5 = 0 OR (is_service = 0 AND product_type <> 'serviciu')) "
                     "AND (?6 = 0 OR product_type = 'produs_finit' OR stock_account = '345') ORDER BY " +
                     // Components first sorts the matches; any other page follows the name index and
                     // stops one row past it.
                     (search.offer == ProductOffer::Components
                          ? "CASE WHEN product_type IN ('materie_prima', 'material_consumabil') OR stock_account IN "
                            "('301', '302') THEN 0 ELSE 1 END, "
                          : "") +
                     "name, id LIMIT ?8");
  const bool goods = search.offer != ProductOffer::Any;
  auto page = [&](bool finished_only) {
    st.reset();
    st.bind(1, company_id);
    if (t) bind_name_search_text(st, *t);
    st.bind(5, static_cast<std::int64_t>(goods))
        .bind(6, static_cast<std::int64_t>(finished_only))
        .bind(8, search.limit + 1);
    ProductSearchPage out;
    NamedRow row(st);
    while (st.step()) {
      if (static_cast<std::int64_t>(out.items.size()) == search.limit) {
        out.more = true;
        break;
      }
      out.items.push_back(decode_product_row(row));
    }
    return out;
  };
  ProductSearchPage out = page(search.offer == ProductOffer::Finished);
  // A workshop that keeps what it makes as goods still finds it.
  if (search.offer == ProductOffer::Finished && out.items.empty()) out = page(false);
  st.reset();
  if (snapshot) snapshot->commit();
  return out;
}

ProductPage query_product_page(Connection& c, std::string_view company_id, const std::optional<std::string>& text,
                               bool active_only, std::int64_t offset, std::int64_t limit) {
  // instr, not LIKE: a '%' or '_' typed is a character like any other. The
  // stored folded name is the name folded as the text is.
  constexpr const char* kMatch =
      " WHERE company_id = ?1 AND (?3 = 0 OR active <> 0) AND (?2 IS NULL OR instr(search_name, ?2) > 0 "
      "OR instr(search_fold(COALESCE(code, '')), ?2) > 0)";
  const std::string needle = text ? text::search_fold(text::trim(*text)) : std::string();
  auto bind = [&](Statement& st) {
    st.bind(1, company_id);
    if (needle.empty())
      st.bind_null(2);
    else
      st.bind(2, needle);
    st.bind(3, static_cast<std::int64_t>(active_only));
  };
  ProductPage page;
  {
    auto st = c.cached(std::string(kProductSelect) + kMatch + " ORDER BY name, id LIMIT ?4 OFFSET ?5");
    bind(st);
    st.bind(4, limit).bind(5, offset);
    NamedRow row(st);
    while (st.step()) page.items.push_back(decode_product_row(row));
  }
  {
    auto st = c.cached(std::string("SELECT COUNT(*) FROM products") + kMatch);
    bind(st);
    if (st.step()) page.total = st.get_int(0);
  }
  {
    auto st = c.cached(
        "SELECT COUNT(*), COALESCE(SUM(active <> 0), 0), COALESCE(SUM(stock_qty IS NOT NULL AND "
        "CAST(stock_qty AS REAL) < 0), 0) FROM products WHERE company_id = ?1");
    st.bind(1, company_id);
    if (st.step()) {
      page.all = st.get_int(0);
      page.active = st.get_int(1);
      page.negative_count = st.get_int(2);
    }
  }
  if (page.negative_count > 0) {
    auto st = c.cached(std::string(kProductSelect) +
                       " WHERE company_id = ?1 AND stock_qty IS NOT NULL AND CAST(stock_qty AS REAL) < 0 "
                       "ORDER BY name, id LIMIT 3");
    st.bind(1, company_id);
    NamedRow row(st);
    while (st.step()) page.negative.push_back(decode_product_row(row));
  }
  return page;
}

Product update_product(Connection& conn, std::string_view id, std::string_view company_id,
                       const UpdateProductInput& in) {
  require_transaction(conn, "update_product");
  Connection* c = &conn;
  const Product old = get_product_row(*c, id, company_id);
  // The effective code is tested even when it is not being changed.
  const std::string code = text::trim(in.code ? *in.code : old.code.value_or(""));
  if (!code.empty() && code_taken(*c, company_id, code, id))
    throw AppError::validation(duplicate_product_code_text(code));
  const CanonicalPriceAndVat canon = validate_product_price_and_vat(in.unit_price, in.vat_rate);
  const std::int64_t now = now_unix();
  const bool service_flag = in.is_service.value_or(old.is_service);
  std::string type;
  if (in.product_type)
    type = normalize_product_type(in.product_type, service_flag);
  else if (in.is_service && !*in.is_service && old.product_type == "serviciu")
    type = "marfa";
  else
    type = normalize_product_type(old.product_type, service_flag);
  const bool service = service_flag || type == "serviciu";
  // A service holds no stock: a product turned into one while it has stock would keep
  // its value on the stock account with no stock card behind it.
  if (service && !old.is_service && old.product_type != "serviciu" && has_stock_rows(*c, company_id, id)) {
    const auto held = support::Decimal::parse(text::trim(old.stock_qty.value_or("0")));
    if (!held || !held->is_zero())
      throw AppError::validation(
          "Tip articol: un articol cu stoc nu poate deveni serviciu — descărcați întâi stocul (consum, vânzare "
          "sau inventariere).");
  }
  auto pick = [](const std::optional<std::string>& n, const std::optional<std::string>& o) { return n ? n : o; };
  // A product that follows its type's stock account follows a new type while
  // no stock row holds the old one; its books keep the account they are on.
  std::string stock_account = old.stock_account.value_or("");
  if (type != old.product_type &&
      text::trim(stock_account) == initial_stock_account(find_account_mapping(*c, company_id, old.product_type)) &&
      !has_stock_rows(*c, company_id, id))
    stock_account = initial_stock_account(find_account_mapping(*c, company_id, type));
  try {
    c->prepare(
         "UPDATE products SET name = ?2, unit = ?3, unit_price = ?4, vat_rate = ?5, vat_category = ?6, code = ?7, "
         "barcode = ?8, stock_qty = ?9, art331_code = ?10, is_service = ?11, product_type = ?12, "
         "product_group_id = ?13, active = ?14, updated_at = ?15, stock_account = ?18, search_name = search_fold(?2), "
         "match_name = name_match_key(?2), match_code = code_match_key(?7), match_barcode = code_match_key(?8), "
         "legacy_duplicate_code = CASE WHEN ?17 THEN 0 ELSE legacy_duplicate_code END "
         "WHERE id = ?1 AND company_id = ?16")
        .bind(1, id)
        .bind(2, in.name.value_or(old.name))
        .bind(3, in.unit.value_or(old.unit))
        .bind(4, canon.unit_price.value_or(old.unit_price))
        .bind(5, canon.vat_rate.value_or(old.vat_rate))
        .bind(6, in.vat_category.value_or(old.vat_category))
        .bind(7, in.code ? std::optional<std::string>(code) : old.code)
        .bind(8, pick(in.barcode, old.barcode))
        .bind(9, pick(in.stock_qty, old.stock_qty))
        .bind(10, pick(in.art331_code, old.art331_code))
        .bind(11, static_cast<std::int64_t>(service))
        .bind(12, type)
        .bind(13, pick(in.product_group_id, old.product_group_id))
        .bind(14, static_cast<std::int64_t>(in.active.value_or(old.active)))
        .bind(15, now)
        .bind(16, company_id)
        // A new code passed the test above, so an older duplicate given one joins the index.
        .bind(17, static_cast<std::int64_t>(in.code.has_value()))
        .bind(18, stock_account)
        .run();
  } catch (const Error& e) {
    if (!code.empty() && unique_violation(e)) throw AppError::validation(duplicate_product_code_text(code));
    throw;
  }
  return get_product_row(*c, id, company_id);
}

Product update_product(Pool& pool, std::string_view id, std::string_view company_id, const UpdateProductInput& in) {
  return with_transaction(pool, [&](Connection& c) { return update_product(c, id, company_id, in); });
}

namespace {

// Every table whose rows name a product and keep it from being deleted, with the
// label of its count.
struct Reference {
  const char* table;
  const char* column;
  const char* label;
};
constexpr Reference kReferences[] = {
    {"nir_lines", "product_id", " linie(i) de NIR"},
    {"aviz_lines", "product_id", " linie(i) de aviz de însoțire"},
    {"stock_transfers", "product_id", " transfer(uri) de stoc"},
    {"bom", "product_id", " rețetă(e) de fabricație"},
    {"bom_lines", "component_product_id", " componentă(e) de rețetă"},
    {"dezmembrari", "dismantled_product_id", " dezmembrare(ări)"},
    {"dezmembrare_lines", "product_id", " linie(i) de dezmembrare"},
    // Every stock row has booked its journal: taking the rows with the product
    // would leave the ledger holding a stock that is no longer anywhere.
    {"stock_ledger", "product_id", " mișcare(ări) de stoc"},
};

constexpr const char* kReferenceTail = " — ștergeți-le mai întâi sau marcați articolul ca inactiv.";

}  // namespace

void delete_product(Connection& conn, std::string_view id, std::string_view company_id) {
  require_transaction(conn, "delete_product");
  Connection* c = &conn;
  get_product_row(*c, id, company_id);
  // The foreign keys would refuse the delete anyway; counting first lets the user
  // read which documents hold the product instead of a bare database error.
  std::string labels;
  for (const auto& r : kReferences) {
    auto st = c->prepare(std::string("SELECT COUNT(*) FROM ") + r.table + " WHERE " + r.column + " = ?1");
    st.bind(1, id);
    st.step();
    const std::int64_t n = st.get_int(0);
    if (n > 0) labels += (labels.empty() ? "" : ", ") + std::to_string(n) + r.label;
  }
  if (!labels.empty()) throw AppError::validation("Articolul este folosit în " + labels + kReferenceTail);
  int n = 0;
  try {
    n = c->prepare("DELETE FROM products WHERE id = ?1 AND company_id = ?2").bind(1, id).bind(2, company_id).run();
  } catch (const Error& e) {
    if (e.code() == SQLITE_CONSTRAINT_FOREIGNKEY)
      throw AppError::validation(std::string("Articolul este folosit în alte documente") + kReferenceTail);
    throw;
  }
  if (n == 0) throw AppError::not_found();
}

void delete_product(Pool& pool, std::string_view id, std::string_view company_id) {
  with_transaction(pool, [&](Connection& c) { delete_product(c, id, company_id); });
}

}  // namespace tavorin::db
