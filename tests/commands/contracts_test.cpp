// Contracts and recurring templates where a case file cannot reach: the lines a
// template hands to the daily run against a draft invoice of the same lines,
// the reading of odd line texts, and changes racing each other.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "contracts/template_lines.h"
#include "db/row.h"
#include "invoices/lines.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fixture::TestApp;

namespace {

// Runs commands against a real app fixture and checks their replies together with the rows they
// leave in the database. The fixture signs in and creates one company and one customer, whose ids
// the tests reuse when they build templates, drafts and contracts. One test sends the same lines
// down the template path and the draft path and compares the amounts. Another calls the line
// reader directly, without the app. The racing tests start commands on threads, wait for all of
// them, and only then query the tables.
struct ContractsApp : ::testing::Test {
  TestApp t;
  std::string co, client;
  // The company must exist before the contact, whose input carries its id. A fatal assertion here
  // keeps the test body from running with an empty `client`.
  void SetUp() override {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    auto c = t.call("create_contact",
                    {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Client SRL"}}}});
    ASSERT_TRUE(c.ok) << c.value;
    client = c.value["id"];
  }
  // The lines travel as text inside the JSON, not as a nested array, so a test can hand over text
  // that does not parse.
  Json template_args(const std::string& lines_json) {
    return {{"args",
             {{"companyId", co}, {"templateName", "T"}, {"clientId", client}, {"frequency", "monthly"},
              {"nextIssueDate", "2027-01-05"}, {"dayOfMonth", 5}, {"autoSubmitAnaf", false}, {"series", "AB"},
              {"linesJson", lines_json}}}};
  }
};

// The lines as the screens write them: the shared line editor's keys, the
// categories other than S at 0 %, fractional quantities and prices.
const Json kScreenLines = Json::array({
    {{"name", "Abonament"}, {"quantity", 1.5}, {"unit", "buc"}, {"unitPrice", 100.33}, {"vatRate", 21},
     {"vatCategory", "S"}, {"cpvCode", nullptr}, {"revenueKind", nullptr}},
    {{"name", "Servicii UE"}, {"quantity", 2}, {"unit", "ora"}, {"unitPrice", 75}, {"vatRate", 0},
     {"vatCategory", "AE"}},
    {{"name", "Scutit"}, {"quantity", 3}, {"unit", "buc"}, {"unitPrice", 10.1}, {"vatRate", 0}, {"vatCategory", "E"}},
    {{"name", "Carte"}, {"quantity", 1}, {"unit", "buc"}, {"unitPrice", 45.99}, {"vatRate", 11}, {"vatCategory", "S"}},
    {{"name", "Abonament"}, {"quantity", 0.5}, {"unit", "buc"}, {"unitPrice", 100.33}, {"vatRate", 21},
     {"vatCategory", "S"}},
});

TEST_F(ContractsApp, ATemplateGivesTheLinesAndTotalsOfADraftInvoiceWithThoseLines) {
  const std::string text = kScreenLines.dump();
  auto saved = t.call("create_recurring_invoice", template_args(text));
  ASSERT_TRUE(saved.ok) << saved.value;

  // Reads the text from the command's reply, not the local `text`, so a change made on the way
  // through the command would show up below.
  const auto read = contracts::read_template_lines(saved.value["linesJson"].get<std::string>());
  ASSERT_TRUE(read.dropped.empty());
  ASSERT_EQ(read.kept.size(), kScreenLines.size());
  // The date is the draft's issue date below, so both sides compute for the same day.
  const auto totals = invoicing::compute_document_totals(contracts::template_line_inputs(read.kept), "2026-12-15");

  auto draft = t.call("create_invoice_draft",
                      {{"input",
                        {{"companyId", co}, {"contactId", client}, {"series", "AB"}, {"issueDate", "2026-12-15"},
                         {"dueDate", "2027-01-14"}, {"lines", kScreenLines}}}});
  ASSERT_TRUE(draft.ok) << draft.value;
  // The creation reply only supplies the id; the header and lines compared below are fetched
  // again.
  draft = t.call("get_invoice", {{"id", draft.value["id"]}, {"companyId", co}});
  ASSERT_TRUE(draft.ok) << draft.value;
  const Json& inv = draft.value["invoice"];
  // Lines one and five come to 1.5 × 100.33 = 150.495 and 0.5 × 100.33 = 50.165. Summed first they
  // give 200.66, but rounded half up one by one they give 150.50 + 50.17 = 200.67, so two paths
  // that round at different moments would disagree here.
  EXPECT_EQ(totals.subtotal, inv["subtotalAmount"]);
  EXPECT_EQ(totals.vat, inv["vatAmount"]);
  EXPECT_EQ(totals.total, inv["totalAmount"]);
  const Json& lines = draft.value["lines"];
  ASSERT_EQ(lines.size(), read.kept.size());
  // Lines are matched by position because "Abonament" occurs twice, with quantities 1.5 and 0.5.
  // The size assertion above keeps the indexing in range.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.kept[i].name, lines[i]["name"]);
    EXPECT_EQ(read.kept[i].unit, lines[i]["unit"]);
    EXPECT_EQ(read.kept[i].category, lines[i]["vatCategory"]);
    EXPECT_EQ(totals.lines[i].subtotal, lines[i]["subtotalAmount"]);
    EXPECT_EQ(totals.lines[i].vat, lines[i]["vatAmount"]);
    EXPECT_EQ(totals.lines[i].total, lines[i]["totalAmount"]);
  }
}

// The eight elements split into kept 1, 2, 4, 5 and 8 and dropped 3, 6 and 7. The text "19.0" is
// accepted as a rate while the number 19.0 is not.
TEST(TemplateLines, FallbacksAndRates) {
  const auto read = contracts::read_template_lines(
      R"([{"description":"Desc","vatRate":21},{"vatRate":"19.0"},{"vatRate":19.0},{"vatRate":"20.5","quantity":"2.5","unitPrice":"x"},)"
      R"({"vatRate":-0},{"vatRate":"abc"},"nu e obiect",{"vatRate":5,"vatCategory":"K","unit":"kg","name":"N"}])");
  ASSERT_EQ(read.kept.size(), 5u);
  EXPECT_EQ(read.kept[0].name, "Desc");
  EXPECT_EQ(read.kept[0].description, "Desc");
  EXPECT_EQ(read.kept[1].name, "Servicii");
  EXPECT_EQ(read.kept[1].unit, "BUC");
  EXPECT_EQ(read.kept[1].category, "S");
  EXPECT_EQ(read.kept[1].rate.to_string(), "19.0");
  EXPECT_EQ(read.kept[2].rate.to_string(), "20.5");
  EXPECT_EQ(read.kept[2].quantity.to_string(), "2.5");
  // An unreadable price becomes 0 and the line stays, whereas an unreadable rate drops the line.
  EXPECT_EQ(read.kept[2].unit_price.to_string(), "0");
  EXPECT_EQ(read.kept[3].rate.to_string(), "0");  // -0 is a whole zero
  EXPECT_EQ(read.kept[4].category, "K");
  ASSERT_EQ(read.dropped.size(), 3u);
  // Positions count from 1 in the original array: the numeric 19.0 is its third element.
  EXPECT_EQ(read.dropped[0].position, 3u);
  EXPECT_EQ(read.dropped[0].rate_text, "19.0");
  EXPECT_EQ(read.dropped[1].why, contracts::DroppedLine::Why::UnreadableRate);
  // The bare string is not an object, so it is reported as having no rate.
  EXPECT_EQ(read.dropped[2].why, contracts::DroppedLine::Why::MissingRate);

  using Shape = contracts::TemplateLines::Shape;
  EXPECT_EQ(contracts::read_template_lines("").shape, Shape::NotJson);
  EXPECT_EQ(contracts::read_template_lines(R"({"a":1})").shape, Shape::NotArray);
  EXPECT_EQ(contracts::read_template_lines("[]").shape, Shape::Empty);
}

TEST_F(ContractsApp, AMebibyteOfLinesIsStoredOrRefusedWithoutHarm) {
  std::string junk(1 << 20, '[');
  // Not JSON: a template that could never issue is refused when it is made.
  auto deep = t.call("create_recurring_invoice", template_args(junk));
  EXPECT_EQ(compact(deep.value), fixture::validation("Liniile șablonului: liniile nu sunt o listă JSON validă."));
  Json many = Json::array();
  const Json one = {{"name", "L"}, {"vatRate", 21}, {"unitPrice", 1}};
  // The size starts at 2 for the brackets and grows by 39 characters plus a comma per line, so the
  // loop stops after 26,215 lines, just past 1,048,576 bytes.
  for (std::size_t size = 2; size < (1u << 20); size += one.dump().size() + 1) many.push_back(one);
  auto wide = t.call("create_recurring_invoice", template_args(many.dump()));
  ASSERT_TRUE(wide.ok);
  EXPECT_EQ(wide.value["linesJson"].get<std::string>().size(), many.dump().size());
  // A single line at 7 % after thousands of accepted ones is enough to refuse the whole template.
  many.push_back({{"vatRate", 7}});
  auto refused = t.call("create_recurring_invoice", template_args(many.dump()));
  EXPECT_FALSE(refused.ok);
  // Only the wide template was stored; neither refusal left a row.
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM recurring_invoices"), 1);
}

// Ten requests at once, each from whatever status it finds: each change that
// went through is allowed from the status it replaced, and there is one audit
// row per change. Once terminated, the contract stays so.
TEST_F(ContractsApp, ParallelStatusChangesFollowTheTable) {
  const std::vector<std::string> wanted = {"expired", "active", "terminated", "expired", "active",
                                           "expired", "active", "expired",    "active",  "terminated"};
  for (int round = 0; round < 5; ++round) {
    // A fresh active contract each round: its own audit rows are the record.
    auto k = t.call("create_contract", {{"args",
                                         {{"companyId", co},
                                          {"title", "K" + std::to_string(round)},
                                          {"startDate", "2026-01-01"},
                                          {"status", "active"}}}});
    ASSERT_TRUE(k.ok) << k.value;
    const std::string id = k.value["id"];
    ASSERT_EQ(fixture::q_text(t, "SELECT status FROM contracts WHERE id = '" + id + "'"), "active");
    // `std::launch::async` gives each request its own thread; the default policy could defer them
    // all and run them one after another.
    std::vector<std::future<cmd::Reply>> calls;
    for (const auto& s : wanted)
      calls.push_back(std::async(std::launch::async, [&, s] {
        return t.call("set_contract_status", {{"id", id}, {"companyId", co}, {"status", s}});
      }));
    int accepted = 0;
    for (auto& f : calls) {
      // Waiting on every future means all ten changes have ended before the audit rows are
      // counted. A refusal must be a validation error, so a database failure under contention
      // fails the test.
      const auto r = f.get();
      if (r.ok) ++accepted;
      else EXPECT_EQ(r.value["kind"], "Validation") << r.value;
    }
    // Rounds share one database, so the filter on this contract's id keeps earlier rounds out of
    // the count.
    const std::string mine = "action = 'contract_status_changed' AND entity_id = '" + id + "'";
    EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM audit_log WHERE " + mine), accepted);
    // Replaying the accepted changes in the order of their audit rows from
    // `active` follows the table; the last one is the stored status.
    std::string status = "active";
    auto c = t.pool().acquire();
    // Row ids give the order of insertion even where timestamps would tie.
    auto st = c->prepare("SELECT metadata FROM audit_log WHERE " + mine + " ORDER BY rowid");
    while (st.step()) {
      const std::string next = db::NamedRow(st).text("metadata");
      // For example, active, expired, active, terminated passes, but an expired row after that
      // fails. A repeated terminated is tolerated.
      EXPECT_FALSE(status == "terminated" && next != "terminated") << status << " → " << next;
      EXPECT_FALSE(next == "draft");
      status = next;
    }
    // A mismatch would mean that the status was stored in a different order from the audit rows.
    EXPECT_EQ(fixture::q_text(t, "SELECT status FROM contracts WHERE id = '" + id + "'"), status);
  }
}

// Whichever command wins, both must succeed and the template must end up without a contract.
TEST_F(ContractsApp, ADeleteRacingATemplateUpdateLeavesTheKeysWhole) {
  for (int round = 0; round < 10; ++round) {
    auto k = t.call("create_contract",
                    {{"args", {{"companyId", co}, {"title", "K"}, {"startDate", "2026-01-01"}, {"status", "terminated"}}}});
    ASSERT_TRUE(k.ok);
    const std::string kid = k.value["id"];
    auto r = t.call("create_recurring_invoice", template_args(R"([{"vatRate":21}])"));
    ASSERT_TRUE(r.ok);
    const std::string rid = r.value["id"];
    // The link is set by SQL because the template arguments carry no contract id.
    fixture::exec(t, "UPDATE recurring_invoices SET contract_id = '" + kid + "' WHERE id = '" + rid + "'");
    Json upd = template_args(R"([{"vatRate":21}])");
    upd["args"]["id"] = rid;
    upd["args"]["active"] = true;
    upd["args"].erase("clientId");
    // Both lambdas borrow locals by reference, so both futures must finish within the round.
    auto a = std::async(std::launch::async, [&] { return t.call("update_recurring_invoice", upd); });
    auto d = std::async(std::launch::async,
                        [&] { return t.call("delete_contract", {{"id", kid}, {"companyId", co}}); });
    EXPECT_TRUE(a.get().ok);
    EXPECT_TRUE(d.get().ok);
    // SQLite returns one row per broken foreign key, so zero means no template points at a deleted
    // contract.
    EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
    // Counts templates from all rounds so far; an update that wrote back a contract id read before
    // the delete would be caught by these two checks.
    EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM recurring_invoices WHERE contract_id IS NOT NULL"), 0);
  }
}

}  // namespace
