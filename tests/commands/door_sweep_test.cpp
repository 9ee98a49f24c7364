// Every declared argument of every command, called with what no business has:
// another company's id of the declared kind, a day the calendar lacks, a
// figure of a quadrillion, a rate of 1e300, a list of no lines. The door
// refuses each (a Validation naming the field; not found for the document
// acted on or the company) and the books stay as they were. The door runs
// once the handler's parameters are taken, so each call is put to it as the
// dispatcher puts it, with only the argument under test.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "commands/door.h"
#include "commands/registry.h"
#include "error/app_error.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"

using namespace tavorin;
namespace door = cmd::door;
using fixture::TestApp;

namespace {

// Sets `value` at a declared path of an argument tree ("input.lines[].productId":
// a list of one record), keeping what is already there.
void put(Json& tree, std::string_view path, const Json& value) {
  if (path.empty()) {
    tree = value;
    return;
  }
  if (path.substr(0, 2) == "[]") {
    if (!tree.is_array() || tree.empty()) tree = Json::array({Json::object()});
    auto rest = path.substr(2);
    if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    if (rest.empty()) tree[0] = value;
    else put(tree[0], rest, value);
    return;
  }
  std::size_t end = 0;
  while (end < path.size() && path[end] != '.' && path[end] != '[') ++end;
  if (!tree.is_object()) tree = Json::object();
  auto rest = path.substr(end);
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  put(tree[std::string(path.substr(0, end))], rest, value);
}

// Every table's row count, as one text: what any write would change.
std::string counts(TestApp& t) {
  static std::string sql;
  if (sql.empty()) {
    auto c = t.pool().acquire();
    auto st = c->prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (st.step()) {
      if (!sql.empty()) sql += " || ',' || ";
      sql += "(SELECT count(*) FROM \"" + st.get_text(0) + "\")";
    }
    sql = "SELECT " + sql;
  }
  return fixture::q_text(t, sql);
}

struct Bad {
  Json value;
  std::string what;
};

// The values no business has for an argument of the kind.
std::vector<Bad> bad_values(const door::Arg& a, const std::map<std::string, std::string>& foreign) {
  auto above = [&](const char* dflt) {
    return a.hi ? std::string(a.hi) + "1" : std::string(dflt);
  };
  switch (a.kind) {
    case door::Kind::Id: {
      auto it = foreign.find(a.what);
      if (it == foreign.end()) return {};
      return {{Json(it->second), "another company's id"}};
    }
    case door::Kind::Date: return {{Json("2026-02-30"), "no such day"}, {Json("1899-12-31"), "a year out of range"}};
    case door::Kind::Month: return {{Json("2026-13"), "no such month"}};
    case door::Kind::Year: return {{Json(1899), "a year out of range"}};
    case door::Kind::Amount:
    case door::Kind::Quantity: return {{Json("1000000000000000.00"), "1e15"}, {Json(1e15), "1e15 as a number"}};
    case door::Kind::Rate: return {{Json(1e300), "1e300"}, {Json(1e-9), "1e-9"}, {Json("1000000000000000"), "1e15"}};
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
    case door::Kind::Company: return {{Json("companie-inexistenta"), "an unknown company"}};
    case door::Kind::Free: return {};
  }
  return {};
}

}  // namespace

TEST(DoorSweep, EveryDeclaredArgumentRefusesWhatNoBusinessHasAndStoresNothing) {
  books::Books a;
  books::CompanyOptions other;
  other.cui = "RO16341004";
  other.name = "Altă Firmă SRL";
  books::Books b(a.t, other);
  // The other company's documents, made through its own commands.
  std::map<std::string, std::string> foreign;
  foreign["contacts"] = b.customer();
  foreign["products"] = b.product().make();
  foreign["gestiune"] = b.warehouse();
  foreign["invoices"] = b.invoice().line("Servicii", "100.00").date("2026-03-10").draft();
  foreign["employees"] = b.employee().make();
  foreign["fixed_assets"] = b.fixed_asset().make();
  foreign["company"] = b.co;
  auto id_of = [&](const char* command, const Json& args) { return b.ok(command, args)["id"].get<std::string>(); };
  foreign["product_groups"] = id_of("create_product_group", {{"companyId", b.co}, {"input", {{"name", "Grupa"}}}});
  foreign["bank_accounts"] =
      id_of("create_bank_account", {{"args", {{"companyId", b.co}, {"iban", "RO49AAAA1B31007593840000"}, {"bankName", "BRD"}, {"currency", "RON"}}}});
  foreign["provisions"] = id_of("create_provision", {{"input", {{"companyId", b.co}, {"account15x", "1511"}, {"description", "Litigiu"},
                                                                {"amount", "100"}, {"createdPeriod", "2026-03"}, {"obligationPresent", true},
                                                                {"outflowProbable", true}, {"estimateReliable", true}}}});
  foreign["accruals"] = id_of("create_accrual", {{"input", {{"companyId", b.co}, {"kind", "prepaid"}, {"description", "Chirie"},
                                                            {"counterAcct", "613"}, {"totalAmount", "1200"}, {"startPeriod", "2026-01"},
                                                            {"months", 12}}}});
  foreign["contracts"] = id_of("create_contract", {{"args", {{"companyId", b.co}, {"contactId", foreign["contacts"]},
                                                             {"title", "Mentenanță"}, {"startDate", "2026-01-15"}}}});
  foreign["bank_statements"] = b.statement().account(foreign["bank_accounts"]).credit("2026-03-05", "100.00").make();
  foreign["bank_transactions"] =
      b.ok("list_bank_transactions", {{"statementId", foreign["bank_statements"]}, {"companyId", b.co}})[0]["id"];
  foreign["inventory_sessions"] = id_of(
      "create_inventory_session", {{"input", {{"companyId", b.co}, {"referenceDate", "2026-12-01"}, {"fiscalYear", 2026}}}});
  foreign["recurring_invoices"] = id_of(
      "create_recurring_invoice",
      {{"args", {{"companyId", b.co}, {"templateName", "Abonament"}, {"clientId", foreign["contacts"]}, {"frequency", "monthly"},
                 {"nextIssueDate", "2027-01-05"}, {"dayOfMonth", 5}, {"autoSubmitAnaf", false}, {"series", "AB"},
                 {"linesJson", R"([{"name":"Abonament","quantity":1,"unit":"buc","unitPrice":100,"vatRate":21,"vatCategory":"S"}])"}}}});
  foreign["capital_goods"] = id_of("create_capital_good", {{"input", {{"companyId", b.co}, {"description", "Clădire"}, {"kind", "movable"},
                                                                      {"acquisitionDate", "2024-03-01"}, {"baseValue", "1000"},
                                                                      {"vatDeducted", "210"}}}});
  {
    // Sales, money and payroll of the other company.
    const std::string sold = b.invoice().line("Servicii", "100.00").date("2026-03-10").marked();
    const std::string bought = b.received().line("Marfă", "100.00", "21").make();
    foreign["received_invoices"] = bought;
    foreign["payments"] = b.payment(sold, "10.00").date("2026-03-11").make();
    foreign["received_invoice_payments"] = b.supplier_payment(bought, "10.00").date("2026-03-11").make();
    foreign["fiscal_receipts"] = b.z_report().draft();
    const Json line = {{"name", "Servicii"}, {"quantity", 1}, {"unitPrice", 100}, {"vatRate", 21}, {"vatCategory", "S"}};
    foreign["orders"] = b.ok("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2026-03-01"},
                                                        {"lines", Json::array({line})}}}})["id"];
    foreign["quotes"] = b.ok("create_quote", {{"args", {{"companyId", b.co}, {"issueDate", "2026-03-01"},
                                                        {"lines", Json::array({line})}}}})["id"];
    foreign["payment_instruments"] =
        b.ok("create_payment_instrument", {{"args", {{"companyId", b.co}, {"kind", "CEC"}, {"direction", "received"},
                                                     {"amount", "100"}, {"issueDate", "2026-03-10"}}}})["id"];
    foreign["receipts"] = b.ok("create_receipt", {{"companyId", b.co},
                                                  {"input", {{"amount", "50"}, {"issueDate", "2026-03-10"},
                                                             {"payerName", "Ion Pop"}}}})["id"];
    foreign["dividends"] = b.ok("create_dividend", {{"input", {{"companyId", b.co}, {"distributionDate", "2026-03-10"},
                                                               {"grossAmount", "1000"}}}})["id"];
    const std::string worker = foreign["employees"];
    const Json month = {{"companyId", b.co}, {"employeeId", worker}, {"period", "2026-03"}};
    Json pontaj = month, spor = month, retinere = month;
    pontaj["workedDays"] = 20;
    spor["amount"] = "100";
    retinere["amount"] = "50";
    foreign["pontaje"] = b.ok("create_pontaj", {{"input", pontaj}})["id"];
    foreign["payroll_sporuri"] = b.ok("create_spor", {{"input", spor}})["id"];
    foreign["payroll_retineri"] = b.ok("create_retinere", {{"input", retinere}})["id"];
    foreign["medical_leaves"] =
        b.ok("create_medical_leave", {{"input", {{"companyId", b.co}, {"employeeId", worker}, {"periodYm", "2026-03"},
                                                 {"serie", "CC"}, {"numar", "1"}, {"codIndemnizatie", "01"},
                                                 {"dataAcordare", "2026-03-02"}, {"dataInceput", "2026-03-02"},
                                                 {"dataSfarsit", "2026-03-06"}, {"zileAngajator", 5}, {"procent", 75}}}})["id"];
    const std::string advance = b.invoice().kind("advance").line("Avans", "100.00").date("2026-03-12").marked();
    const std::string final_invoice = b.invoice().line("Lucrări", "500.00").date("2026-03-20").marked();
    foreign["advance_invoice_settlements"] =
        b.ok("create_advance_settlement", {{"input", {{"companyId", b.co}, {"finalInvoiceId", final_invoice},
                                                      {"advanceInvoiceId", advance}, {"advanceBase", "100.00"},
                                                      {"advanceVat", "21.00"}, {"advanceVatRate", "21"}}}})["id"];
    const std::string prepaid = b.received().number("AV-1").line("Avans", "100.00", "21").make();
    b.ok("set_received_advance_flag", {{"receivedInvoiceId", prepaid}, {"companyId", b.co}, {"isAdvance", true}});
    foreign["advance_received_settlements"] = b.ok(
        "create_advance_received_settlement",
        {{"input", {{"companyId", b.co}, {"finalReceivedId", bought}, {"advanceReceivedId", prepaid},
                    {"advanceBase", "100.00"}, {"advanceVat", "21.00"}, {"advanceVatRate", "21"}}}})["id"];
    foreign["secondary_offices"] =
        b.ok("create_secondary_office", {{"companyId", b.co}, {"cif", "RO18547290"}, {"name", "Punct de lucru"}})["id"];
  }
  {
    // The ledger, stock, production and expenses of the other company.
    b.ok("seed_standard_accounts", {{"companyId", b.co}});
    foreign["chart_of_accounts"] =
        b.ok("create_account", {{"companyId", b.co}, {"input", {{"accountCode", "4999"}, {"accountName", "Cont"}}}})["id"];
    const std::string stocked = b.product().name("Piesă").make();
    foreign["nir_documents"] = b.nir().warehouse(b.warehouse()).line(stocked, "5", "10").make();
    foreign["stock_transfers"] =
        b.transfer(stocked, "1").to(b.ok("get_default_gestiune_id", {{"companyId", b.co}})).make();
    foreign["stock_movements"] =
        b.ok("create_stock_movement",
             {{"companyId", b.co},
              {"input", {{"movementRef", "M-1"}, {"movementDate", "2026-03-10"}, {"movementType", "10"},
                         {"lines", Json::array({{{"productId", stocked}, {"productCode", "P1"}, {"quantity", "1"},
                                                 {"movementSubtype", "10"}}})}}}})["id"];
    foreign["bom"] = b.production().component(stocked, "1").bom();
    foreign["productie_orders"] = b.production().component(stocked, "1").warehouse(b.warehouse()).planned();
    foreign["avize"] = b.aviz().to(b.customer()).line(stocked, "1", "20").draft();
    foreign["dezmembrari"] =
        b.ok("create_dezmembrare",
             {{"input", {{"companyId", b.co}, {"dismantledProductId", stocked}, {"dismantledQty", 1},
                         {"dezmembrareDate", "2026-03-15"},
                         {"lines", Json::array({{{"productId", foreign["products"]}, {"qty", 1}, {"unitFairValue", 1}}})}}}})
            ["dezmembrare"]["id"];
    foreign["treasury_advances"] =
        b.ok("create_treasury_advance", {{"input", {{"companyId", b.co}, {"employeeId", foreign["employees"]},
                                                    {"amount", "100"}, {"grantedDate", "2026-03-02"}, {"method", "bank"}}}})
            ["id"];
    foreign["expense_reports"] = b.expense_report().employee(foreign["employees"]).line("transport", "150.00").make();
  }

  {
    // A VAT return the other company filed for March, with its file.
    books::OutDir out{b.t, "door-sweep-filing"};
    const Json submission = {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
                             {"banca", "Banca Transilvania"}, {"cont", "RO49AAAA1B31007593840000"}, {"tipDecont", "L"}};
    b.ok("export_d300_official", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"},
                                  {"submission", submission}, {"destPath", (out / "d300.xml").string()},
                                  {"skipDukOverride", false}});
    foreign["declaration_filings"] = b.ok("list_declaration_filings", {{"companyId", b.co}})[0]["id"];
  }

  // Every kind of id a declaration names has the other company's document.
  for (const auto& name : door::declared_commands())
    for (const auto& r : door::args_of(name))
      if (r.kind == door::Kind::Id && !foreign.count(r.what))
        ADD_FAILURE() << name << " " << r.path << ": no other company's document of kind " << r.what;

  const std::string before = counts(a.t);
  std::size_t calls = 0;
  for (const auto& name : door::declared_commands()) {
    const auto& rows = door::args_of(name);
    const door::Arg* company = nullptr;
    for (const auto& r : rows)
      if (r.kind == door::Kind::Company && !company) company = &r;
    for (const auto& r : rows) {
      for (const auto& bad : bad_values(r, foreign)) {
        Json args = Json::object();
        if (company && company != &r) put(args, company->path, a.co);
        put(args, r.path, bad.value);
        cmd::Call call;
        call.name = name;
        call.args = args;
        call.app = &a.t.app();
        cmd::Reply reply;
        try {
          auto lease = a.t.pool().acquire();
          door::check(call, [&]() -> db::Connection* { return &*lease; });
          reply = {true, Json()};
        } catch (const AppError& e) {
          reply = {false, serialize_app_error(e)};
        }
        ++calls;
        ASSERT_FALSE(reply.ok) << name << " took " << r.path << " = " << bad.value.dump() << " (" << bad.what << ")";
        // The document acted on, or a company, of another's books is not found
        // there; anything else is refused as invalid.
        const bool by_kind = !r.label && (r.kind == door::Kind::Id || r.kind == door::Kind::Company);
        EXPECT_EQ(reply.value["kind"], by_kind ? "NotFound" : "Validation")
            << name << " " << r.path << ": " << reply.value.dump();
        // The refusal names the field: by its label, or by its path when it has none.
        const std::string message = reply.value.value("message", "");
        const std::string named = r.label ? std::string(r.label) : "`" + std::string(r.path) + "`";
        if (!by_kind)
          EXPECT_NE(message.find(named), std::string::npos)
            << name << " " << r.path << " (" << bad.what << "): " << message;
      }
    }
  }
  EXPECT_GT(calls, 200u);
  EXPECT_EQ(counts(a.t), before) << "a refused call stored something";
}
