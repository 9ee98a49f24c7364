// Every declared argument of every command, called with what no business has:
// a blank or unknown company, another company's id of the declared kind and
// a fresh id no row has (the document acted on included, and every key that
// names a row without an id kind), a day the calendar lacks or one of 1899,
// a month of 1899, a period that ends before it starts, a figure of a
// quadrillion, a rate of 1e300 and ten times or a tenth of the day's BNR
// rate, a list of no lines. Each call goes through the dispatcher in an
// otherwise sound request (its other arguments filled with values its
// decoders take and the door lets through, its ids naming the company's own
// rows), so a value the door let pass would reach the handler: the door or
// the handler refuses each (a Validation naming the field; not found for the
// document acted on or the company), never with the database's error, and no
// row of any table changes. Where a list, a figure or a delete of nothing
// answers an id no row has with success, the table below says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "commands/door.h"
#include "commands/registry.h"
#include "fakes/bnr_fake.h"
#include "error/app_error.h"
#include "support/app_fixture.h"
#include "support/arg_tree.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/ids.h"

using namespace tavorin;
namespace door = cmd::door;
using fixture::TestApp;
using fixture::is_leaf;
using fixture::put;

namespace {

// Every table's row count, as one text: what any write would change.
std::string counts(TestApp& t) {
  static std::string sql;
  if (sql.empty()) {
    auto c = t.pool().acquire();
    auto st = c->prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (st.step()) {
      if (!sql.empty()) sql += " || ',' || ";
      sql += "'" + st.get_text(0) + " ' || (SELECT count(*) FROM \"" + st.get_text(0) + "\")";
    }
    sql = "SELECT " + sql;
  }
  return fixture::q_text(t, sql);
}

// Whether a call changed any row: the database's data version, as a
// connection of its own sees the pool's commits, says when to look, and a
// digest of every table's rows says whether a row changed (an update leaves
// every count as it was). Names the tables whose rows changed.
class Commits {
 public:
  explicit Commits(TestApp& t) : c_(db::Connection::open(t.pool().path())) {
    version();
    digests_ = digests();
  }
  std::string changed() {
    if (!version()) return {};
    auto now = digests();
    std::string which;
    for (const auto& [table, d] : now)
      if (digests_[table] != d) which += " " + table;
    digests_ = std::move(now);
    return which;
  }

 private:
  bool version() {
    auto st = c_.prepare("PRAGMA data_version");
    st.step();
    const auto v = st.get_int(0);
    const bool moved = v != last_;
    last_ = v;
    return moved;
  }
  std::map<std::string, std::size_t> digests() {
    std::vector<std::string> tables;
    {
      auto st = c_.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
      while (st.step()) tables.push_back(st.get_text(0));
    }
    std::map<std::string, std::size_t> out;
    for (const auto& table : tables) {
      std::string row;
      {
        auto cols = c_.prepare("SELECT name FROM pragma_table_info('" + table + "')");
        while (cols.step()) row += (row.empty() ? "" : " || ',' || ") + std::string("quote(\"") + cols.get_text(0) + "\")";
      }
      auto st = c_.prepare("SELECT group_concat(" + row + ", char(10)) FROM \"" + table + "\"");
      std::string rows;
      if (st.step() && !st.is_null(0)) rows = st.get_text(0);
      out[table] = std::hash<std::string>{}(rows);
    }
    return out;
  }
  db::Connection c_;
  std::int64_t last_ = -1;
  std::map<std::string, std::size_t> digests_;
};

struct Bad {
  Json value;
  std::string what;
};

// A well-formed id that no row has: a fresh one, as the program makes them.
const std::string& no_row() {
  static const std::string id = new_id();
  return id;
}

// An argument that names a row by its id without being declared an id of a
// kind (a line of the document named beside it, an installation's row, a
// batch of an import): its key says so.
bool names_a_row(const std::string& path) {
  return path == "id" || path.ends_with(".id") || path.ends_with("Id") || path.ends_with("ids[]") ||
         path.ends_with("Ids[]");
}

// What may answer an id no row has with success, and why: a list or a figure
// of what belongs to nothing is empty or nought, a delete of nothing changes
// nothing and answers so, and a link kept by value is stored as it is given.
struct Allowed {
  const char* command;
  const char* path;
  const char* reason;
};
const Allowed kAnswersNothing[] = {
    {"list_payments", "invoiceId", "a list of an invoice's payments: empty for an id no invoice has"},
    {"list_received_payments", "receivedInvoiceId", "a list of a received invoice's payments: empty for an id no invoice has"},
    {"list_payment_summaries", "invoiceIds[]", "a page's summaries: an unknown id adds nothing to the page"},
    {"list_advance_settlements", "finalInvoiceId", "a list of an invoice's settlements: empty for an id no invoice has"},
    {"list_capital_good_adjustments", "capitalGoodId", "a list of a capital good's adjustments: empty for an id no good has"},
    {"list_contract_recurring", "contractId", "a list of a contract's templates: empty for an id no contract has"},
    {"list_advance_received_settlements", "finalReceivedId",
     "a list of a received invoice's settlements: empty for an id no invoice has"},
    {"list_asset_revaluations", "assetId", "a filter of the revaluations: none for an id no asset has"},
    {"list_bank_transactions", "statementId", "the lines of a statement: none for an id no statement has"},
    {"list_received_advance_candidates", "excludeId", "the invoice left out of the candidates: an id no invoice has leaves out none"},
    {"export_received_csv", "ids[]", "the CSV of the invoices chosen: an id no invoice has adds no row"},
    {"stock_on_hand", "productId", "the stock of a product with no movement, or of no product, is nought"},
    {"stock_on_hand", "gestiuneId", "the stock of a location with no movement, or of no location, is nought"},
    {"stock_ledger", "productId", "the stock card of a product without rows, or of no product, is empty"},
    {"stock_ledger", "gestiuneId", "the stock card of a location without rows, or of no location, is empty"},
    {"delete_declaration_filing", "id", "a filing record no row has: the delete changes nothing and answers null"},
    {"delete_secondary_office", "id", "one delete without a read first: null also when no office matched"},
    {"delete_manual_journal", "sourceId", "answers false when no note matched"},
    {"remove_fiscal_receipt_invoice_link", "linkId", "a link no row has: the report's delete of it changes nothing and answers null"},
    {"create_product", "input.productGroupId",
     "the group is kept by value without a test, as a product keeps the id of a group since deleted (it is stored)"},
};
const Allowed* answers_nothing(const std::string& command, const std::string& path) {
  for (const auto& a : kAnswersNothing)
    if (command == a.command && path == a.path) return &a;
  return nullptr;
}
// Keys ending in "Id" that name no row of the books.
const Allowed kNoRowId[] = {
    {"create_dividend", "input.beneficiaryForeignTaxId", "a foreign beneficiary's tax number, not a row"},
};
bool not_a_row(const std::string& command, const std::string& path) {
  for (const auto& a : kNoRowId)
    if (command == a.command && path == a.path) return true;
  return false;
}

// An id the call stores: one no row has is refused by the door by its name.
bool stored_reference(const door::Arg& a) {
  const bool whole = door::whole_text(a);
  return a.kind == door::Kind::Id && a.label && !whole && !(a.lo && std::string_view(a.lo) == door::kMayBeAbsent);
}

// The values no business has for an argument of the kind.
std::vector<Bad> bad_values(const door::Arg& a, const std::map<std::string, std::string>& foreign) {
  auto above = [&](const char* dflt) {
    return a.hi ? std::string(a.hi) + "1" : std::string(dflt);
  };
  switch (a.kind) {
    case door::Kind::Id: {
      std::vector<Bad> v;
      if (auto it = foreign.find(a.what); it != foreign.end()) v.push_back({Json(it->second), "another company's id"});
      v.push_back({Json(no_row()), "an id no row has"});
      return v;
    }
    case door::Kind::Date:
      return {{Json("2026-02-30"), "no such day"}, {Json("1899-12-31"), "a year out of range"},
              {Json("2150-01-01"), "a year out of range"}};
    case door::Kind::Month: return {{Json("2026-13"), "no such month"}, {Json("1899-12"), "a year out of range"}};
    case door::Kind::Year: return {{Json(1899), "a year out of range"}};
    case door::Kind::Amount:
    case door::Kind::Quantity: return {{Json("1000000000000000.00"), "1e15"}, {Json(1e15), "1e15 as a number"}};
    case door::Kind::Rate: {
      std::vector<Bad> v = {{Json(1e300), "1e300"}, {Json(1e-9), "1e-9"}, {Json("1000000000000000"), "1e15"}};
      // A rate a command keeps as its text must read as a figure. (Ten times
      // or a tenth of the day's BNR rate need the day's rate: typed_rates_test
      // puts them to every command that takes a typed rate.)
      if (std::string_view(a.what) == "text")
        for (const char* t : {"NaN", "1e-9", "4,9771"}) v.push_back({Json(t), "no figure"});
      return v;
    }
    case door::Kind::Percent: return {{Json(above("100") + ".5"), "above its bound"}};
    case door::Kind::Count: return {{Json(above("999999999") + "0"), "above its bound"}};
    case door::Kind::Code: return {{Json("NU-EXISTĂ"), "a code off the list"}};
    case door::Kind::Text: {
      std::vector<Bad> v;
      if (a.lo && std::string_view(a.lo) == "1") v.push_back({Json("   "), "blank"});
      const std::size_t max = a.hi ? std::stoul(a.hi) : 1000;
      v.push_back({Json(std::string(max + 1, 'x')), "oversized"});
      return v;
    }
    case door::Kind::Lines: return {{Json("[{"), "no list"}, {Json("[]"), "no line"}};
    case door::Kind::Company: {
      return {{Json("companie-inexistenta"), "an unknown company"}, {Json(""), "no company"}};
    }
    case door::Kind::Free: return {};
  }
  return {};
}

// The whole refusal the door gives for the value, as the page reads it; empty
// when the door leaves the value to the handler (a document acted on that no
// row has).
std::string refusal_of(const door::Arg& r, const Bad& bad) {
  const bool whole = door::whole_text(r);
  if (r.kind == door::Kind::Company) {
    // A blank company its handler refuses after its first checks: a refusal of the handler's.
    if (bad.value == Json("") && std::string_view(r.what) == door::kBlankRefusedByHandler) return std::string();
    if (bad.value == Json("") && whole) return fixture::validation(r.label);
    return fixture::kNotFound;
  }
  if (r.kind == door::Kind::Id) {
    if (bad.value == Json(no_row()))
      return stored_reference(r) ? Json{{"kind", "NotFound"}, {"message", std::string(r.label) + " nu există."}}.dump()
                                 : std::string();
    if (!r.label) return fixture::kNotFound;
  }
  return "Validation";  // a Validation naming the field, checked by the caller
}

// The documents of every id kind the declarations name, made through the
// company's own commands; its received invoices come through the SPV inbox of
// `spv` (the fake ANAF the program talks to); its VAT return is filed for
// the month `filed` ("2026-03"), which the filing locks.
std::map<std::string, std::string> documents(books::Books& b, const std::string& tag, books::Books& spv,
                                             const std::string& filed) {
  std::map<std::string, std::string> ids;
  ids["contacts"] = b.customer();
  ids["products"] = b.product().make();
  ids["gestiune"] = b.warehouse();
  ids["invoices"] = b.invoice().line("Servicii", "100.00").date("2026-03-10").draft();
  ids["employees"] = b.employee().make();
  ids["fixed_assets"] = b.fixed_asset().make();
  ids["company"] = b.co;
  auto id_of = [&](const char* command, const Json& args) { return b.ok(command, args)["id"].get<std::string>(); };
  ids["product_groups"] = id_of("create_product_group", {{"companyId", b.co}, {"input", {{"name", "Grupa"}}}});
  ids["bank_accounts"] =
      id_of("create_bank_account", {{"args", {{"companyId", b.co}, {"iban", "RO49AAAA1B31007593840000"}, {"bankName", "BRD"}, {"currency", "RON"}}}});
  ids["provisions"] = id_of("create_provision", {{"input", {{"companyId", b.co}, {"account15x", "1511"}, {"description", "Litigiu"},
                                                                {"amount", "100"}, {"createdPeriod", "2026-03"}, {"obligationPresent", true},
                                                                {"outflowProbable", true}, {"estimateReliable", true}}}});
  ids["accruals"] = id_of("create_accrual", {{"input", {{"companyId", b.co}, {"kind", "prepaid"}, {"description", "Chirie"},
                                                            {"counterAcct", "613"}, {"totalAmount", "1200"}, {"startPeriod", "2026-01"},
                                                            {"months", 12}}}});
  ids["contracts"] = id_of("create_contract", {{"args", {{"companyId", b.co}, {"contactId", ids["contacts"]},
                                                             {"title", "Mentenanță"}, {"startDate", "2026-01-15"}}}});
  ids["bank_statements"] = b.statement().account(ids["bank_accounts"]).credit("2026-03-05", "100.00").make();
  ids["bank_transactions"] =
      b.ok("list_bank_transactions", {{"statementId", ids["bank_statements"]}, {"companyId", b.co}})[0]["id"];
  ids["inventory_sessions"] = id_of(
      "create_inventory_session", {{"input", {{"companyId", b.co}, {"referenceDate", "2026-12-01"}, {"fiscalYear", 2026}}}});
  ids["recurring_invoices"] = id_of(
      "create_recurring_invoice",
      {{"args", {{"companyId", b.co}, {"templateName", "Abonament"}, {"clientId", ids["contacts"]}, {"frequency", "monthly"},
                 {"nextIssueDate", "2027-01-05"}, {"dayOfMonth", 5}, {"autoSubmitAnaf", false}, {"series", "AB"},
                 {"linesJson", R"([{"name":"Abonament","quantity":1,"unit":"buc","unitPrice":100,"vatRate":21,"vatCategory":"S"}])"}}}});
  ids["capital_goods"] = id_of("create_capital_good", {{"input", {{"companyId", b.co}, {"description", "Clădire"}, {"kind", "movable"},
                                                                      {"acquisitionDate", "2024-03-01"}, {"baseValue", "1000"},
                                                                      {"vatDeducted", "210"}}}});
  {
    // Sales, money and payroll of the other company.
    const std::string sold = b.invoice().line("Servicii", "100.00").date("2026-03-10").marked();
    const std::string bought = spv.received().of(b.co).number("FZ-" + tag).line("Marfă", "100.00", "21").make();
    ids["received_invoices"] = bought;
    ids["payments"] = b.payment(sold, "10.00").date("2026-03-11").make();
    ids["received_invoice_payments"] = b.supplier_payment(bought, "10.00").date("2026-03-11").make();
    ids["fiscal_receipts"] = b.z_report().draft();
    const Json line = {{"name", "Servicii"}, {"quantity", 1}, {"unitPrice", 100}, {"vatRate", 21}, {"vatCategory", "S"}};
    ids["orders"] = b.ok("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2026-03-01"},
                                                        {"lines", Json::array({line})}}}})["id"];
    ids["quotes"] = b.ok("create_quote", {{"args", {{"companyId", b.co}, {"issueDate", "2026-03-01"},
                                                        {"lines", Json::array({line})}}}})["id"];
    ids["payment_instruments"] =
        b.ok("create_payment_instrument", {{"args", {{"companyId", b.co}, {"kind", "CEC"}, {"direction", "received"},
                                                     {"amount", "100"}, {"issueDate", "2026-03-10"}}}})["id"];
    ids["receipts"] = b.ok("create_receipt", {{"companyId", b.co},
                                                  {"input", {{"amount", "50"}, {"issueDate", "2026-03-10"},
                                                             {"payerName", "Ion Pop"}}}})["id"];
    ids["dividends"] = b.ok("create_dividend", {{"input", {{"companyId", b.co}, {"distributionDate", "2026-03-10"},
                                                               {"grossAmount", "1000"}}}})["id"];
    const std::string worker = ids["employees"];
    const Json month = {{"companyId", b.co}, {"employeeId", worker}, {"period", "2026-03"}};
    Json pontaj = month, spor = month, retinere = month;
    pontaj["workedDays"] = 20;
    spor["amount"] = "100";
    retinere["amount"] = "50";
    ids["pontaje"] = b.ok("create_pontaj", {{"input", pontaj}})["id"];
    ids["payroll_sporuri"] = b.ok("create_spor", {{"input", spor}})["id"];
    ids["payroll_retineri"] = b.ok("create_retinere", {{"input", retinere}})["id"];
    ids["medical_leaves"] =
        b.ok("create_medical_leave", {{"input", {{"companyId", b.co}, {"employeeId", worker}, {"periodYm", "2026-03"},
                                                 {"serie", "CC"}, {"numar", "1"}, {"codIndemnizatie", "01"},
                                                 {"dataAcordare", "2026-03-02"}, {"dataInceput", "2026-03-02"},
                                                 {"dataSfarsit", "2026-03-06"}, {"zileAngajator", 5}, {"procent", 75}}}})["id"];
    const std::string advance = b.invoice().kind("advance").line("Avans", "100.00").date("2026-03-12").marked();
    const std::string final_invoice = b.invoice().line("Lucrări", "500.00").date("2026-03-20").marked();
    ids["advance_invoice_settlements"] =
        b.ok("create_advance_settlement", {{"input", {{"companyId", b.co}, {"finalInvoiceId", final_invoice},
                                                      {"advanceInvoiceId", advance}, {"advanceBase", "100.00"},
                                                      {"advanceVat", "21.00"}, {"advanceVatRate", "21"}}}})["id"];
    const std::string prepaid = spv.received().of(b.co).number("AV-" + tag).line("Avans", "100.00", "21").make();
    b.ok("set_received_advance_flag", {{"receivedInvoiceId", prepaid}, {"companyId", b.co}, {"isAdvance", true}});
    ids["advance_received_settlements"] = b.ok(
        "create_advance_received_settlement",
        {{"input", {{"companyId", b.co}, {"finalReceivedId", bought}, {"advanceReceivedId", prepaid},
                    {"advanceBase", "100.00"}, {"advanceVat", "21.00"}, {"advanceVatRate", "21"}}}})["id"];
    ids["secondary_offices"] =
        b.ok("create_secondary_office", {{"companyId", b.co}, {"cif", "RO18547290"}, {"name", "Punct de lucru"}})["id"];
  }
  {
    // The ledger, stock, production and expenses of the other company.
    b.ok("seed_standard_accounts", {{"companyId", b.co}});
    ids["chart_of_accounts"] =
        b.ok("create_account", {{"companyId", b.co}, {"input", {{"accountCode", "4999"}, {"accountName", "Cont"}}}})["id"];
    const std::string stocked = b.product().name("Piesă").make();
    ids["nir_documents"] = b.nir().warehouse(b.warehouse()).line(stocked, "5", "10").make();
    ids["stock_transfers"] =
        b.transfer(stocked, "1").to(b.ok("get_default_gestiune_id", {{"companyId", b.co}})).make();
    ids["stock_movements"] =
        b.ok("create_stock_movement",
             {{"companyId", b.co},
              {"input", {{"movementRef", "M-1"}, {"movementDate", "2026-03-10"}, {"movementType", "10"},
                         {"lines", Json::array({{{"productId", stocked}, {"productCode", "P1"}, {"quantity", "1"},
                                                 {"movementSubtype", "10"}}})}}}})["id"];
    ids["bom"] = b.production().component(stocked, "1").bom();
    ids["productie_orders"] = b.production().component(stocked, "1").warehouse(b.warehouse()).planned();
    ids["avize"] = b.aviz().to(b.customer()).line(stocked, "1", "20").draft();
    ids["dezmembrari"] =
        b.ok("create_dezmembrare",
             {{"input", {{"companyId", b.co}, {"dismantledProductId", stocked}, {"dismantledQty", 1},
                         {"dezmembrareDate", "2026-03-15"},
                         {"lines", Json::array({{{"productId", ids["products"]}, {"qty", 1}, {"unitFairValue", 1}}})}}}})
            ["dezmembrare"]["id"];
    ids["treasury_advances"] =
        b.ok("create_treasury_advance", {{"input", {{"companyId", b.co}, {"employeeId", ids["employees"]},
                                                    {"amount", "100"}, {"grantedDate", "2026-03-02"}, {"method", "bank"}}}})
            ["id"];
    ids["expense_reports"] = b.expense_report().employee(ids["employees"]).line("transport", "150.00").make();
  }

  {
    // An invoice and a received invoice in euro, for the rates typed on them
    // and on their payments.
    ids["invoices@EUR"] =
        b.invoice().line("Servicii", "100.00").currency("EUR", "4.9771").date("2026-03-23").marked();
    ids["received_invoices@EUR"] = spv.received().of(b.co).number("FE-" + tag).currency("EUR", "4.9771")
                                       .line("Marfă", "100.00", "21").date("2026-03-05").make();
  }
  {
    // A VAT return filed for the month, with its file.
    books::OutDir out{b.t, "door-sweep-filing"};
    const Json submission = {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
                             {"banca", "Banca Transilvania"}, {"cont", "RO49AAAA1B31007593840000"}, {"tipDecont", "L"}};
    b.ok("export_d300_official", {{"companyId", b.co}, {"periodFrom", filed + "-01"}, {"periodTo", filed + "-31"},
                                  {"submission", submission}, {"destPath", (out / "d300.xml").string()},
                                  {"skipDukOverride", false}});
    ids["declaration_filings"] = b.ok("list_declaration_filings", {{"companyId", b.co}})[0]["id"];
  }

  return ids;
}

// Whether the request's value at the path is of another JSON type than the
// bad one (a text where a number is read): its decoder would refuse it first.
bool values_at_is_typed_differently(const Json& base, const std::string& path, const Json& bad) {
  const auto v = door::values_at(base, path);
  if (v.empty()) return true;
  const Json& was = *v.front();
  return !((was.is_string() && bad.is_string()) || (was.is_number() && bad.is_number()));
}

const door::Arg* declared_at(const std::vector<door::Arg>& rows, const std::string& path) {
  for (const auto& r : rows)
    if (path == r.path) return &r;
  return nullptr;
}

// A value the door lets through for a declared argument, of the JSON type the
// decoder took (`like`).
Json sound(const door::Arg& a, const Json& like, const std::string& company, const std::map<std::string, std::string>& own) {
  const bool text = like.is_string();
  auto as = [&](const char* t, double n) { return text ? Json(t) : Json(n); };
  switch (a.kind) {
    case door::Kind::Company: return Json(company);
    case door::Kind::Id:
      if (!text) return like;
      if (auto it = own.find(a.what); it != own.end()) return Json(it->second);
      return like;
    case door::Kind::Date: {
      const std::string_view w = a.what;
      return text ? Json(w == "dmy" ? "10.03.2026" : w == "ddmmyy" ? "100326" : "2026-03-10") : like;
    }
    case door::Kind::Month: return as("2026-03", 3);
    case door::Kind::Year: return as("2026", 2026);
    case door::Kind::Amount: return as("10", 10);
    case door::Kind::Quantity: return as("1", 1);
    case door::Kind::Rate: return as("1", 1);
    case door::Kind::Percent: return as("21", 21);
    case door::Kind::Count: {
      const std::string lo = a.lo && *a.lo ? a.lo : "1";
      return text ? Json(lo) : Json(std::stoll(lo));
    }
    case door::Kind::Code: {
      const std::string_view w = a.what;
      return text ? Json(std::string(w.substr(0, w.find('|')))) : like;
    }
    case door::Kind::Text: return text ? Json("x") : like;
    case door::Kind::Lines:
      return text ? Json(R"([{"name":"Servicii","quantity":1,"unitPrice":100,"vatRate":21,"vatCategory":"S"}])") : like;
    case door::Kind::Free: return like;
  }
  return like;
}

// A request every decoder of the command takes: each key its decoders read
// holds a token of its own ("~3~"), turned into the type a decoder asks for
// until the arguments decode; then each declared value is made one the door
// lets through. While the tokens stand, the company is one the books do not
// hold, so the door refuses before any handler runs. None when no such
// request is found.
std::optional<Json> sound_request(TestApp& t, const std::string& name, const std::vector<door::Arg>& rows,
                                  const std::string& company, const std::map<std::string, std::string>& own) {
  const auto* e = cmd::command_table().find(name);
  if (!e) return std::nullopt;
  const auto paths = e->probe();
  std::vector<std::string> leaves;
  for (const auto& p : paths)
    if (is_leaf(p, paths)) leaves.push_back(p);
  // Without a company to refuse, the tokens would reach the handler.
  bool has_company = false;
  for (const auto& l : leaves)
    if (const auto* a = declared_at(rows, l); a && a->kind == door::Kind::Company) has_company = true;
  if (!has_company) return std::nullopt;
  std::vector<Json> value(leaves.size());
  for (std::size_t i = 0; i < leaves.size(); ++i) value[i] = "~" + std::to_string(i) + "~";
  auto tree_of = [&](bool sound_values) {
    Json tree = Json::object();
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      const auto* a = declared_at(rows, leaves[i]);
      Json v = value[i];
      if (sound_values && a) v = sound(*a, value[i], company, own);
      if (!sound_values && a && a->kind == door::Kind::Company && v.is_string()) v = "~unknown-company~";
      put(tree, leaves[i], v);
    }
    return tree;
  };
  const std::regex token("(string \"~|integer `)([0-9]+)(~\"|`)");
  for (int round = 0; round < 40; ++round) {
    const auto r = t.call(name, tree_of(false));
    if (!r.value.is_string()) {
      // The arguments decode: the door answered (the unknown company). The
      // sound values must decode and pass the door as well.
      const Json tree = tree_of(true);
      Json probe = tree;
      for (const auto& a : rows)
        if (a.kind == door::Kind::Company)
          for (std::size_t i = 0; i < leaves.size(); ++i)
            if (leaves[i] == a.path) put(probe, a.path, "~unknown-company~");
      const auto again = t.call(name, probe);
      if (again.value.is_string()) return std::nullopt;
      cmd::Call call;
      call.name = name;
      call.args = tree;
      call.app = &t.app();
      try {
        auto lease = t.pool().acquire();
        door::check(call, [&]() -> db::Connection* { return &*lease; });
      } catch (const AppError&) {
        return std::nullopt;
      }
      return tree;
    }
    const std::string text = r.value.get<std::string>();
    std::smatch m;
    if (!std::regex_search(text, m, token)) return std::nullopt;
    const std::size_t i = std::stoul(m[2].str());
    if (i >= leaves.size()) return std::nullopt;
    const auto expected = text.substr(text.find("expected") == std::string::npos ? 0 : text.find("expected"));
    Json& v = value[i];
    if (expected.find("one of `") != std::string::npos) {
      const auto b = expected.find('`') + 1;
      v = expected.substr(b, expected.find('`', b) - b);
    } else if (expected.find("bool") != std::string::npos) v = false;
    else if (expected.find("sequence") != std::string::npos) v = Json::array();
    else if (expected.find("map") != std::string::npos || expected.find("struct") != std::string::npos) v = Json::object();
    else if (expected.find("string") != std::string::npos) v = "~" + std::to_string(i) + "~";
    else if (v.is_string()) v = static_cast<std::int64_t>(i);
    else return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

TEST(DoorSweep, EveryDeclaredArgumentRefusesWhatNoBusinessHasAndStoresNothing) {
  books::Books a;
  books::CompanyOptions other;
  other.cui = "RO16341004";
  other.name = "Altă Firmă SRL";
  books::Books b(a.t, other);
  // The company's own documents of every kind, so that a call's other ids
  // name its rows and the one put to the test is the only one amiss.
  const auto foreign = documents(b, "B", b, "2026-03");
  // The company's own return is of January, so that its March stays open.
  const auto own = documents(a, "A", b, "2026-01");

  // Every export that writes a declaration or an extract of a period holds
  // its period in order: its two days ("…From" and "…To", or a form's
  // "dataI" and "dataS") are declared as a pair.
  for (const auto& name : door::declared_commands()) {
    if (!name.starts_with("export_")) continue;
    for (const auto& r : door::args_of(name)) {
      const std::string from = r.path;
      if (r.kind != door::Kind::Date || !(from.ends_with("From") || from.ends_with("dataI"))) continue;
      const std::string to = from.substr(0, from.size() - 4) + (from.ends_with("From") ? "To" : "ataS");
      bool paired = false;
      for (const auto& p : door::pairs_of(name)) paired |= from == p.earlier && to == p.later;
      EXPECT_TRUE(paired) << name << ": " << from << " and " << to << " are not held in order";
    }
  }

  // The euro at 4.9771 lei every weekday of 2026, as BNR publishes it: a
  // typed rate is held to the rate of its day.
  {
    using fakes::FakeBnr;
    const std::vector<FakeBnr::Rate> rates = {{"EUR", "4.9771"}};
    a.bnr().set_document(FakeBnr::archive_path(2026),
                         FakeBnr::archive_xml(FakeBnr::weekdays(2026, rates, "2026-01-05", "2026-12-14")));
    a.bnr().set_document(FakeBnr::daily_path(), FakeBnr::daily_xml({"2026-12-15", rates}));
  }

  // Every kind of id a declaration names has the other company's document.
  for (const auto& name : door::declared_commands())
    for (const auto& r : door::args_of(name))
      if (r.kind == door::Kind::Id && !foreign.count(r.what))
        ADD_FAILURE() << name << " " << r.path << ": no other company's document of kind " << r.what;

  std::string before = counts(a.t);
  Commits commits(a.t);
  std::size_t dispatched = 0, direct = 0, no_rows = 0;
  std::vector<std::string> undecoded, unreached;
  std::set<std::string> allowance_used;
  // An id no row has, through the dispatcher: refused (not found, or a
  // Validation in the form's words), never the database's error, unless a
  // list of nothing or a mark of nothing answers so.
  auto check_no_row = [&](const std::string& name, const std::string& path, const cmd::Reply& reply) {
    ++no_rows;
    const std::string got = compact(reply.value);
    EXPECT_EQ(got.find("\"Database\""), std::string::npos) << name << " " << path << ": " << got;
    EXPECT_EQ(got.find("Eroare la accesarea bazei de date"), std::string::npos) << name << " " << path << ": " << got;
    if (const auto* allowed = answers_nothing(name, path)) {
      allowance_used.insert(allowed->command + std::string(" ") + allowed->path);
      return;
    }
    EXPECT_FALSE(reply.ok) << name << " " << path << " answered " << got << " for an id no row has";
    if (reply.ok) return;
    const std::string kind = reply.value.is_object() ? reply.value.value("kind", "") : "";
    EXPECT_TRUE(kind == "NotFound" || kind == "Validation") << name << " " << path << ": " << got;
    if (kind == "Validation") EXPECT_FALSE(reply.value.value("message", "").empty()) << name << " " << path;
  };
  for (const auto& name : door::declared_commands()) {
    const auto& rows = door::args_of(name);
    const door::Arg* company = nullptr;
    for (const auto& r : rows)
      if (r.kind == door::Kind::Company && !company) company = &r;
    const auto base = sound_request(a.t, name, rows, a.co, own);
    if (!base && company) undecoded.push_back(name);
    for (const auto& r : rows) {
      for (const auto& bad : bad_values(r, foreign)) {
        const std::string want = refusal_of(r, bad);
        cmd::Reply reply;
        bool through_handler = false;
        if (base && !values_at_is_typed_differently(*base, r.path, bad.value)) {
          Json args = *base;
          put(args, r.path, bad.value);
          reply = a.t.call(name, args);
          through_handler = true;
          ++dispatched;
        } else {
          Json args = Json::object();
          if (company && company != &r) put(args, company->path, a.co);
          put(args, r.path, bad.value);
          cmd::Call call;
          call.name = name;
          call.args = args;
          call.app = &a.t.app();
          try {
            auto lease = a.t.pool().acquire();
            door::check(call, [&]() -> db::Connection* { return &*lease; });
            reply = {true, Json()};
          } catch (const AppError& e) {
            reply = {false, serialize_app_error(e)};
          }
          ++direct;
        }
        const std::string got = compact(reply.value);
        const std::string after = counts(a.t);
        const std::string wrote = commits.changed();
        // A link kept by value is stored as it is given; nothing else is.
        const bool kept = want.empty() && reply.ok && answers_nothing(name, r.path);
        if (!kept) {
          EXPECT_EQ(after, before) << name << " " << r.path << " = " << bad.value.dump() << " stored something: " << got;
          EXPECT_EQ(wrote, "") << name << " " << r.path << " = " << bad.value.dump() << " wrote: " << got;
        }
        before = after;
        if (want.empty()) {
          // The document acted on that no row has is its handler's to answer,
          // after the checks its command makes first.
          if (through_handler) check_no_row(name, r.path, reply);
          else unreached.push_back(name + " " + r.path);
          continue;
        }
        ASSERT_FALSE(reply.ok) << name << " took " << r.path << " = " << bad.value.dump() << " (" << bad.what << ")";
        if (want != "Validation") {
          EXPECT_EQ(got, want) << name << " " << r.path << " (" << bad.what << ")";
          continue;
        }
        EXPECT_EQ(reply.value.value("kind", ""), "Validation") << name << " " << r.path << " (" << bad.what << "): " << got;
        // The refusal names the field: by its label, or by its path when it has none.
        const std::string message = reply.value.value("message", "");
        const std::string named = door::whole_text(r) ? door::whole_refusal(r, bad.value)
                                  : r.label             ? std::string(r.label)
                                                        : "`" + std::string(r.path) + "`";
        EXPECT_NE(message.find(named), std::string::npos) << name << " " << r.path << " (" << bad.what << "): " << message;
      }
    }
    // The keys that name a row without an id kind (a line of the document
    // named beside it, an import's batch, an installation's row).
    if (const auto* e = cmd::command_table().find(name)) {
      const auto paths = e->probe();
      for (const auto& p : paths) {
        const auto* d = declared_at(rows, p);
        if (!is_leaf(p, paths) || !names_a_row(p) || not_a_row(name, p)) continue;
        if (d && (d->kind == door::Kind::Id || d->kind == door::Kind::Company)) continue;
        if (!base || values_at_is_typed_differently(*base, p, Json(no_row()))) {
          unreached.push_back(name + " " + p);
          continue;
        }
        Json args = *base;
        put(args, p, no_row());
        const auto reply = a.t.call(name, args);
        ++dispatched;
        check_no_row(name, p, reply);
        const std::string after = counts(a.t);
        EXPECT_EQ(after, before) << name << " " << p << " = an id no row has stored something: " << compact(reply.value);
        EXPECT_EQ(commits.changed(), "") << name << " " << p << " = an id no row has wrote: " << compact(reply.value);
        before = after;
      }
    }
    // A typed rate of ten times, and of a tenth of, the day's BNR rate of the
    // euro (Cod fiscal art. 290: an operation in a foreign currency is valued
    // at the BNR rate): 49.771 lei for a euro books ten times the sale.
    for (const auto& r : rows) {
      if (r.kind != door::Kind::Rate) continue;
      if (!base) {
        unreached.push_back(name + " " + r.path + " (a typed rate)");
        continue;
      }
      for (const char* rate : {"49.771", "0.49771"}) {
        // In euro, on the company's documents in euro.
        Json args = *base;
        if (const auto* e = cmd::command_table().find(name))
          for (const auto& p : e->probe())
            if (p == "currency" || p.ends_with(".currency")) put(args, p, "EUR");
        for (const auto& d : rows)
          if (d.kind == door::Kind::Id)
            if (auto it = own.find(std::string(d.what) + "@EUR"); it != own.end() && !door::values_at(args, d.path).empty())
              put(args, d.path, it->second);
        const auto was = door::values_at(args, r.path);
        put(args, r.path, !was.empty() && was.front()->is_string() ? Json(rate) : Json(std::stod(rate)));
        const auto reply = a.t.call(name, args);
        ++dispatched;
        const std::string got = compact(reply.value);
        EXPECT_FALSE(reply.ok) << name << " took a rate of " << rate << " lei for a euro";
        EXPECT_EQ(reply.value.is_object() ? reply.value.value("kind", "") : "", "Validation") << name << ": " << got;
        EXPECT_NE(reply.value.is_object() ? reply.value.value("message", "").find("Cursul de schimb") : 0, std::string::npos)
            << name << " " << rate << ": " << got;
        const std::string after = counts(a.t);
        EXPECT_EQ(after, before) << name << ": a rate of " << rate << " stored something";
        EXPECT_EQ(commits.changed(), "") << name << ": a rate of " << rate << " wrote";
        before = after;
      }
    }
    // A period that ends before it starts.
    for (const auto& p : door::pairs_of(name)) {
      if (p.order != door::Order::NotBefore) continue;
      Json args = base ? *base : Json::object();
      if (!base && company) put(args, company->path, a.co);
      // The two days in the form their arguments are declared in.
      const auto* first = declared_at(rows, p.earlier);
      const bool dmy = first && std::string_view(first->what) == "dmy";
      const char* start = dmy ? "01.12.2026" : "2026-12-01";
      const char* end = dmy ? "01.11.2026" : "2026-11-01";
      put(args, p.earlier, start);
      put(args, p.later, end);
      const auto reply = base ? a.t.call(name, args) : [&] {
        cmd::Call call;
        call.name = name;
        call.args = args;
        call.app = &a.t.app();
        try {
          auto lease = a.t.pool().acquire();
          door::check(call, [&]() -> db::Connection* { return &*lease; });
          return cmd::Reply{true, Json()};
        } catch (const AppError& e) {
          return cmd::Reply{false, serialize_app_error(e)};
        }
      }();
      base ? ++dispatched : ++direct;
      std::string text = p.text;
      for (auto [mark, day] : {std::pair{"{earlier}", start}, std::pair{"{later}", end}})
        if (auto at = text.find(mark); at != std::string::npos) text.replace(at, std::string(mark).size(), day);
      EXPECT_EQ(compact(reply.value), fixture::validation(text)) << name << " " << p.earlier << " / " << p.later;
      const std::string after = counts(a.t);
      EXPECT_EQ(after, before) << name << ": a reversed period stored something";
      EXPECT_EQ(commits.changed(), "") << name << ": a reversed period wrote";
      before = after;
    }
  }
  EXPECT_GT(dispatched, 1500u);
  std::string list;
  for (const auto& n : undecoded) list += " " + n;
  // The commands of a company whose request the sweep cannot make are few and named.
  EXPECT_LT(undecoded.size(), 60u) << "put to the door alone:" << list;
  for (const auto& a : kAnswersNothing)
    EXPECT_TRUE(allowance_used.count(a.command + std::string(" ") + a.path)) << "allowed but never met: " << a.command;
  std::string far;
  for (const auto& n : unreached) far += "\n  " + n;
  std::printf("door sweep: %zu calls through the dispatcher, %zu to the door alone (%zu commands:%s); "
              "%zu ids of no row through the dispatcher, %zu not reached:%s\n",
              dispatched, direct, undecoded.size(), list.c_str(), no_rows, unreached.size(), far.c_str());
}

// The calls whose request the sweep cannot make from its decoders (a record
// its reader needs whole, a row of the installation rather than of a company),
// written out: each with an id no row has where the call names its document
// or the row it stores a link to.
TEST(DoorSweep, AnIdNoRowHasIsRefusedWhereTheRequestIsWrittenOut) {
  books::Books b;
  const std::string& id = no_row();
  const Json line = {{"name", "Servicii"}, {"quantity", 1}, {"unitPrice", 100}, {"vatRate", 21}, {"vatCategory", "S"}};
  const std::string order = b.ok("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2026-03-01"},
                                                               {"lines", Json::array({line})}}}})["id"];
  const std::string quote = b.ok("create_quote", {{"args", {{"companyId", b.co}, {"issueDate", "2026-03-01"},
                                                               {"lines", Json::array({line})}}}})["id"];
  const std::string bought = b.received().line("Servicii", "100.00", "21", "AE").make();
  const std::string bought_line =
      b.ok("list_received_vat_lines", {{"id", bought}, {"companyId", b.co}})[0]["id"];
  const std::string worker = b.employee().make();
  struct Case {
    const char* command;
    const char* path;
    Json args;
    const char* answers = nullptr;  // why the call answers an id no row has with success
    const char* shows = "";         // what that answer holds
  };
  const Case cases[] = {
      {"set_invoice_status", "id", {{"id", id}, {"companyId", b.co}, {"status", "QUEUED"}, {"message", nullptr}}},
      {"update_received_status", "id", {{"id", id}, {"companyId", b.co}, {"status", "REJECTED"}}},
      {"update_contact", "id", {{"id", id}, {"companyId", b.co}, {"input", {{"legalName", "Țesătoria Ștefan SA"}}}}},
      {"update_order", "id", {{"id", id}, {"companyId", b.co}, {"input", {{"orderDate", "2026-03-10"}, {"lines", Json::array({line})}}}}},
      {"update_quote", "id", {{"id", id}, {"companyId", b.co}, {"input", {{"issueDate", "2026-03-10"}, {"lines", Json::array({line})}}}}},
      {"create_order", "args.contactId",
       {{"args", {{"companyId", b.co}, {"orderDate", "2026-03-10"}, {"contactId", id}, {"lines", Json::array({line})}}}}},
      {"create_quote", "args.contactId",
       {{"args", {{"companyId", b.co}, {"issueDate", "2026-03-10"}, {"contactId", id}, {"lines", Json::array({line})}}}}},
      {"update_order", "input.contactId",
       {{"id", order}, {"companyId", b.co}, {"input", {{"orderDate", "2026-03-10"}, {"contactId", id}, {"lines", Json::array({line})}}}}},
      {"update_quote", "input.contactId",
       {{"id", quote}, {"companyId", b.co}, {"input", {{"issueDate", "2026-03-10"}, {"contactId", id}, {"lines", Json::array({line})}}}}},
      {"create_medical_leave", "input.employeeId",
       {{"input", {{"companyId", b.co}, {"employeeId", id}, {"periodYm", "2026-03"}, {"serie", "CC"}, {"numar", "1"},
                   {"codIndemnizatie", "01"}, {"dataAcordare", "2026-03-02"}, {"dataInceput", "2026-03-02"},
                   {"dataSfarsit", "2026-03-06"}, {"zileAngajator", 5}, {"procent", 75}}}}},
      {"set_received_reverse_charge_rate", "receivedInvoiceId",
       {{"receivedInvoiceId", id}, {"companyId", b.co}, {"lineId", bought_line}, {"rate", 21}}},
      {"set_received_reverse_charge_rate", "lineId",
       {{"receivedInvoiceId", bought}, {"companyId", b.co}, {"lineId", id}, {"rate", 21}}},
      {"delete_notification", "id", {{"id", id}}},
      {"mark_notification_read", "id", {{"id", id}}, "marking a notification no row has read changes nothing and answers null"},
      {"get_activity_log", "companyId", {{"companyId", id}}, "the log outlives a deleted company: none of its rows", "[]"},
      {"export_activity_log_csv", "companyId", {{"companyId", id}}, "the log outlives a deleted company: the header alone"},
      {"preflight_declaration", "companyId",
       {{"companyId", id}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}, {"kind", "D300"}},
       "the preflight reports the company's absence as its first finding", "\"code\":\"FIRMA_LIPSA\""},
      {"get_vat_rate", "id", {{"id", id}}},
      {"update_vat_rate", "id", {{"id", id}, {"input", {{"active", false}}}}},
      {"set_vat_rate_active", "id", {{"id", id}, {"active", true}}},
      {"delete_vat_rate", "id", {{"id", id}}},
      {"update_user", "userId", {{"userId", id}, {"input", {{"isActive", true}}}}},
      {"reset_password", "userId", {{"userId", id}, {"newPassword", "parola-noua"}}},
  };
  (void)worker;
  std::string before = counts(b.t);
  Commits commits(b.t);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.path);
    const auto reply = b.t.call(c.command, c.args);
    const std::string got = compact(reply.value);
    EXPECT_EQ(got.find("\"Database\""), std::string::npos) << got;
    EXPECT_EQ(got.find("Eroare la accesarea bazei de date"), std::string::npos) << got;
    if (c.answers) {
      EXPECT_TRUE(reply.ok) << c.answers << ": " << got;
      EXPECT_NE(got.find(c.shows), std::string::npos) << c.answers << ": " << got;
    } else {
      EXPECT_FALSE(reply.ok) << "answered " << got << " for an id no row has";
      const std::string kind = reply.value.is_object() ? reply.value.value("kind", "") : "";
      EXPECT_TRUE(kind == "NotFound" || kind == "Validation") << got;
    }
    const std::string after = counts(b.t);
    EXPECT_EQ(after, before) << "stored something: " << got;
    EXPECT_EQ(commits.changed(), "") << "wrote: " << got;
    before = after;
  }
}
