// Every declared argument of every command, called with what no business has:
// a blank or unknown company, another company's id of the declared kind and
// an id no row has, a day the calendar lacks or one of 1899, a period that
// ends before it starts, a figure of a quadrillion, a rate of 1e300, a list
// of no lines. Each call goes through the dispatcher in an otherwise sound
// request (its other arguments filled with values its decoders take and the
// door lets through), so a value the door let pass would reach the handler:
// the door refuses each (a Validation naming the field; not found for the
// document acted on or the company), the handler never answers with the
// database's error, and every table keeps its rows after each call.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "commands/door.h"
#include "commands/registry.h"
#include "error/app_error.h"
#include "support/app_fixture.h"
#include "support/arg_tree.h"
#include "support/books/books.h"
#include "support/books/declarations.h"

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

struct Bad {
  Json value;
  std::string what;
};

constexpr const char* kNoRow = "id-fara-niciun-rand";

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
      // A link kept by value may name no row: the product keeps a deleted group's id.
      if (!(a.lo && std::string_view(a.lo) == door::kMayBeAbsent)) v.push_back({Json(kNoRow), "an id no row has"});
      return v;
    }
    case door::Kind::Date:
      return {{Json("2026-02-30"), "no such day"}, {Json("1899-12-31"), "a year out of range"},
              {Json("2150-01-01"), "a year out of range"}};
    case door::Kind::Month: return {{Json("2026-13"), "no such month"}};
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
      std::vector<Bad> v = {{Json("companie-inexistenta"), "an unknown company"}};
      if (std::string_view(a.what) != door::kBlankRefusedByHandler) v.push_back({Json(""), "no company"});
      return v;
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
    if (bad.value == Json("") && whole) return fixture::validation(r.label);
    return fixture::kNotFound;
  }
  if (r.kind == door::Kind::Id) {
    if (bad.value == Json(kNoRow))
      return stored_reference(r) ? Json{{"kind", "NotFound"}, {"message", std::string(r.label) + " nu există."}}.dump()
                                 : std::string();
    if (!r.label) return fixture::kNotFound;
  }
  return "Validation";  // a Validation naming the field, checked by the caller
}

// The documents of every id kind the declarations name, made through the
// company's own commands.
std::map<std::string, std::string> documents(books::Books& b) {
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
    const std::string bought = b.received().line("Marfă", "100.00", "21").make();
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
    const std::string prepaid = b.received().number("AV-1").line("Avans", "100.00", "21").make();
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
    // A VAT return the other company filed for March, with its file.
    books::OutDir out{b.t, "door-sweep-filing"};
    const Json submission = {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
                             {"banca", "Banca Transilvania"}, {"cont", "RO49AAAA1B31007593840000"}, {"tipDecont", "L"}};
    b.ok("export_d300_official", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"},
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
  // The company's own documents of the kinds a call stores a reference to.
  std::map<std::string, std::string> own;
  own["contacts"] = a.customer();
  own["products"] = a.product().make();
  own["gestiune"] = a.warehouse();
  own["employees"] = a.employee().make();
  own["invoices"] = a.invoice().line("Servicii", "100.00").date("2026-03-10").draft();
  own["bank_accounts"] = a.ok("create_bank_account", {{"args", {{"companyId", a.co}, {"iban", "RO49AAAA1B31007593840000"},
                                                               {"bankName", "BRD"}, {"currency", "RON"}}}})["id"];
  own["treasury_advances"] =
      a.ok("create_treasury_advance", {{"input", {{"companyId", a.co}, {"employeeId", own["employees"]}, {"amount", "100"},
                                                  {"grantedDate", "2026-03-02"}, {"method", "bank"}}}})["id"];
  const auto foreign = documents(b);

  // Every kind of id a declaration names has the other company's document.
  for (const auto& name : door::declared_commands())
    for (const auto& r : door::args_of(name))
      if (r.kind == door::Kind::Id && !foreign.count(r.what))
        ADD_FAILURE() << name << " " << r.path << ": no other company's document of kind " << r.what;

  std::string before = counts(a.t);
  std::size_t dispatched = 0, direct = 0;
  std::vector<std::string> undecoded;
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
        EXPECT_EQ(after, before) << name << " " << r.path << " = " << bad.value.dump() << " stored something: " << got;
        before = after;
        if (want.empty()) {
          // The document acted on that no row has is its handler's to answer,
          // as its reads and deletes are written: never with the database's error.
          if (through_handler)
            EXPECT_EQ(got.find("\"Database\""), std::string::npos) << name << " " << r.path << ": " << got;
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
    // A period that ends before it starts.
    for (const auto& p : door::pairs_of(name)) {
      if (p.order != door::Order::NotBefore) continue;
      Json args = base ? *base : Json::object();
      if (!base && company) put(args, company->path, a.co);
      put(args, p.earlier, "2026-12-01");
      put(args, p.later, "2026-11-01");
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
      for (auto [mark, day] : {std::pair{"{earlier}", "2026-12-01"}, std::pair{"{later}", "2026-11-01"}})
        if (auto at = text.find(mark); at != std::string::npos) text.replace(at, std::string(mark).size(), day);
      EXPECT_EQ(compact(reply.value), fixture::validation(text)) << name << " " << p.earlier << " / " << p.later;
      const std::string after = counts(a.t);
      EXPECT_EQ(after, before) << name << ": a reversed period stored something";
      before = after;
    }
  }
  EXPECT_GT(dispatched, 1500u);
  std::string list;
  for (const auto& n : undecoded) list += " " + n;
  // The commands of a company whose request the sweep cannot make are few and named.
  EXPECT_LT(undecoded.size(), 60u) << "put to the door alone:" << list;
  std::printf("door sweep: %zu calls through the dispatcher, %zu to the door alone (%zu commands:%s)\n", dispatched,
              direct, undecoded.size(), list.c_str());
}
