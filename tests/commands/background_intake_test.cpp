// The SPV intake from archive bytes and the start-up recovery of submissions,
// against a whole backend: rows, files and events out.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <mutex>

#include "background/background_store.h"
#include "background/intake.h"
#include "error/app_error.h"
#include "background/recovery.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/spv_zip.h"
#include "state/hooks.h"

namespace tavorin {
namespace {

namespace fs = std::filesystem;
using namespace fixture;
using background::IntakeOutcome;

// The events emitted since it was made.
struct Events {
  // Subscribed in the constructor, so the object has to be made before the action whose events are
  // checked.
  std::shared_ptr<platform::EventBus::Subscription> sub;
  explicit Events(App& a) : sub(a.events().subscribe()) {}
  // Drains the subscription without waiting: an event is returned by one snapshot only, and one
  // emitted after the call is left for the next. Payloads become compact JSON text so that whole
  // lists can be compared with ==.
  std::vector<std::pair<std::string, std::string>> snapshot() {
    std::vector<std::pair<std::string, std::string>> out;
    while (auto e = sub->next(std::chrono::milliseconds(0))) out.emplace_back(e->name, compact(e->payload));
    return out;
  }
};


// The entry is chosen by its name, not by its place in the archive: a signature also ends in .xml,
// yet it is passed over whether it comes first or last.
TEST(SpvArchive, PicksTheInvoiceEntryUnderTheCap) {
  const std::string inv = received_ubl("RO111", "Furnizor SRL");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* picked;  // nullptr: none
  };
  // The fourth case holds two names that must both fail: "F.XML" because the suffix is matched in
  // lower case only, and ".xm" because its three characters are fewer than the suffix itself, a
  // length a suffix comparison has to allow for.
  const Case cases[] = {
      {"signature first", {{"semnatura_42.xml", "<sig/>"}, {"f.xml", inv}}, "f.xml"},
      {"signature last", {{"42.xml", inv}, {"semnatura_42.xml", "<sig/>"}}, "42.xml"},
      {"only the signature", {{"semnatura_42.xml", "<sig/>"}}, nullptr},
      {"capital suffix, short name", {{"F.XML", inv}, {".xm", inv}}, nullptr},
      {"a non-XML first", {{"readme.txt", "x"}, {"a.xml", inv}}, "a.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = background::pick_invoice_xml(make_zip(c.entries));
    if (!c.picked) {
      EXPECT_FALSE(got);
    } else {
      ASSERT_TRUE(got);
      EXPECT_EQ(got->name, c.picked);
    }
  }
  // Bytes that are no archive give an empty result and no exception, so a caller has a single
  // "nothing found" case to handle.
  EXPECT_FALSE(background::pick_invoice_xml("not a zip"));
  EXPECT_FALSE(background::pick_invoice_xml(""));
}

TEST(SpvArchive, AnEntryOneBytePastFiftyMebibytesIsSkippedTheNextTaken) {
  // The cap is inclusive: an entry of exactly kMaxXmlEntryBytes is returned with all its bytes,
  // one byte more is skipped. Skipping does not end the search, which is why small.xml is still
  // found after big.xml.
  const std::string at_cap(background::kMaxXmlEntryBytes, ' ');
  const std::string over(background::kMaxXmlEntryBytes + 1, ' ');
  auto got = background::pick_invoice_xml(make_zip({{"big.xml", over}, {"small.xml", "<x/>"}}));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->name, "small.xml");
  got = background::pick_invoice_xml(make_zip({{"edge.xml", at_cap}}));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes.size(), background::kMaxXmlEntryBytes);
}

// The comparison goes by whole path components after ".." is resolved.
// "/a/archive/received/../../etc" comes out as "/a/etc" and is outside, and "/a/archivex" is
// outside although its text begins with "/a/archive". A trailing slash on the root makes no
// difference.
TEST(SpvArchive, FoldersStayInsideTheRoot) {
  EXPECT_TRUE(background::path_within("/a/archive", "/a/archive/received/RO1/2026/9"));
  EXPECT_TRUE(background::path_within("/a/archive/", "/a/archive/received"));
  EXPECT_FALSE(background::path_within("/a/archive", "/a/archive/received/../../etc"));
  EXPECT_FALSE(background::path_within("/a/archive", "/a/archivex/received"));
  EXPECT_FALSE(background::path_within("/a/archive", "/a"));
}

// Each test gets a new fixture object, hence its own backend, company and archive root. The tests
// go through take(), which claims a message and then runs the intake on it, and afterwards look at
// the rows, files and events left behind.
class Intake : public ::testing::Test {
 protected:
  TestApp t;
  std::string company;
  fs::path root;
  void SetUp() override {
    t.sign_in("admin");
    company = t.add_company("RO12345674", "Alfa SRL");
    root = t.dir() / "archive";
  }
  // The target folder for a message, always below root. The intake receives it ready made and
  // checks it against root itself, which is what the escaping folder test relies on.
  fs::path folder(const std::string& id) { return root / "received" / "RO12345674" / "2026" / id; }
  // The message's claim as the synchronisation takes it: its notification's id.
  std::string claim(const std::string& id) {
    // An empty result means the message already has a claim. Throwing makes a test that reuses an
    // id without releasing it fail here, not later with a puzzling outcome.
    auto nid = db::claim_spv_message(t.pool(), company, id, "Mesaj SPV nou: FACTURA PRIMITA", "x", now_unix());
    if (!nid) throw std::runtime_error("message " + id + " already claimed");
    return *nid;
  }
  // The notification id of the latest take(), kept so that a test can read that notification or
  // release the claim. Calling claim() directly does not change it.
  std::string last_claim;
  // The claim is taken while the arguments are evaluated, so last_claim is set before the intake
  // starts, whatever its outcome. App is null by default, and a test that checks events has to
  // pass one.
  IntakeOutcome take(const std::string& id, const std::string& zip, App* app = nullptr) {
    return background::intake_spv_message(app, t.pool(), company, root, folder(id),
                                          {id, "202612101030", "idx-" + id}, zip, last_claim = claim(id));
  }
};

TEST_F(Intake, StoresTheInvoiceItsVatLinesFilesAndNotificationOnce) {
  Events ev(t.app());
  const auto zip = make_zip({{"semnatura_9.xml", "<sig/>"}, {"9.xml", received_ubl("RO111", "Furnizor SRL", "173.50", true)}});
  ASSERT_EQ(take("9", zip, &t.app()), IntakeOutcome::Stored);
  // The amounts agree with each other: 150.00 net plus 23.50 VAT gives the total of 173.50. The
  // index comes from the message ("idx-9"), the issuer from the XML.
  EXPECT_EQ(q_text(t, "SELECT status || '|' || issuer_cui || '|' || issuer_name || '|' || total_amount || '|' || "
                      "anaf_index || '|' || net_amount || '|' || vat_amount FROM received_invoices"),
            "NEW|RO111|Furnizor SRL|173.50|idx-9|150.00|23.50");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoice_vat_lines"), 2);
  EXPECT_EQ(q_text(t, "SELECT xml_path FROM received_invoices"), (folder("9") / "invoice.xml").string());
  EXPECT_EQ(slurp(folder("9") / "original.zip"), zip);
  EXPECT_NE(slurp(folder("9") / "invoice.xml").find("Furnizor SRL"), std::string::npos);
  // The notification made by the claim is the one rewritten with the issuer and the sum, found
  // here under the same id. The sum is shown with a decimal comma, 173,50, while the row stores
  // 173.50.
  EXPECT_EQ(q_text(t, "SELECT title || '|' || body FROM notifications WHERE id = '" + last_claim + "'"),
            "Factură primită de la Furnizor SRL|Sumă: 173,50 RON — 10.12.2026");
  EXPECT_EQ(ev.snapshot(), (std::vector<std::pair<std::string, std::string>>{{"new_notification", "{}"}}));

  // The same message again (its claim given back and taken anew): nothing more.
  db::release_spv_claim(t.pool(), last_claim);
  // The claim is new this time, so the duplicate can only be recognised by the invoice already
  // stored for this message. The fresh notification keeps the title given by the claim, as the
  // next check shows.
  EXPECT_EQ(take("9", zip), IntakeOutcome::Duplicate);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoices"), 1);
  EXPECT_EQ(q_text(t, "SELECT title FROM notifications WHERE id = '" + last_claim + "'"), "Mesaj SPV nou: FACTURA PRIMITA");
}

TEST_F(Intake, AFailedVatLineLeavesNoRowNoLinesAndNoFiles) {
  // The second VAT line is refused by the database.
  exec(t, "CREATE TRIGGER refuse_9 BEFORE INSERT ON received_invoice_vat_lines WHEN NEW.vat_rate = '9' "
          "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const auto zip = make_zip({{"9.xml", received_ubl("RO111", "Furnizor SRL", "173.50", true)}});
  EXPECT_EQ(take("9", zip), IntakeOutcome::Failed);
  // The invoice row and the first VAT line go in before the trigger aborts the second, so zero
  // rows in both tables proves that all of them share one transaction. The files have to follow
  // the rows: a file left in the folder would belong to no invoice.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoices"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoice_vat_lines"), 0);
  EXPECT_FALSE(fs::exists(folder("9") / "invoice.xml"));
  EXPECT_FALSE(fs::exists(folder("9") / "original.zip"));
  // Once the database takes it, the same archive goes in whole.
  exec(t, "DROP TRIGGER refuse_9");
  // A different message id brings its own claim and folder, so this step does not depend on what
  // became of the claim on "9".
  EXPECT_EQ(take("9b", zip), IntakeOutcome::Stored);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoice_vat_lines"), 2);
}

TEST_F(Intake, NoInvoiceAnEscapingFolderAndAnUnreadableTotal) {
  EXPECT_EQ(take("1", make_zip({{"semnatura_1.xml", "<sig/>"}})), IntakeOutcome::NoInvoice);
  const auto zip = make_zip({{"2.xml", received_ubl("RO111", "Furnizor SRL")}});
  // Called directly because take() can only build folders below root. Here received/../../x
  // resolves to a sibling of the archive folder, and the intake must refuse it before a row is
  // stored.
  EXPECT_EQ(background::intake_spv_message(nullptr, t.pool(), company, root, root / "received" / ".." / ".." / "x",
                                           {"2", "2026", std::nullopt}, zip, claim("2")),
            IntakeOutcome::Refused);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoices"), 0);
  // A total that is not a number is no 0.00 invoice: the file is kept apart with its archive.
  const auto odd = make_zip({{"3.xml", received_ubl("RO111", "Furnizor SRL", "abc")}});
  // An unreadable total has an outcome of its own, apart from Failed: no invoice row is made, but
  // the reason is recorded with the offending text quoted and the original archive stays on disk.
  EXPECT_EQ(take("3", odd), IntakeOutcome::Unreadable);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoices"), 0);
  EXPECT_EQ(q_text(t, "SELECT reason FROM unreadable_received_files WHERE anaf_download_id = '3'"),
            "totalul de plată „abc” nu este un număr");
  EXPECT_EQ(slurp(folder("3") / "original.zip"), odd);
}

TEST_F(Intake, AFileThatCannotBeWrittenLeavesNoRow) {
  // The parent must exist for the plain file to be created. That file then occupies the path of
  // the message's folder, so the folder cannot be made. Unlike removed write permission, this also
  // stops a process running as root.
  fs::create_directories(folder("4").parent_path());
  std::ofstream(folder("4")) << "a file where the folder should be";
  EXPECT_EQ(take("4", make_zip({{"4.xml", received_ubl("RO111", "Furnizor SRL")}})), IntakeOutcome::Failed);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoices"), 0);
}

// A supplier's invoice as the SPV hands it over: its own number, a due date
// and lines (the second with a sub-line whose figures are its detail).
std::string invoice_with_lines() {
  std::string doc = received_ubl("RO111", "Furnizor SRL", "173.50", true);
  const std::string lines =
      "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode=\"H87\">2.500</cbc:InvoicedQuantity>"
      "<cbc:LineExtensionAmount currencyID=\"RON\">100.00</cbc:LineExtensionAmount>"
      "<cac:Item><cbc:Name>Șurub M8</cbc:Name><cac:SellersItemIdentification><cbc:ID>SR-8</cbc:ID>"
      "</cac:SellersItemIdentification><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent>"
      "</cac:ClassifiedTaxCategory></cac:Item><cac:Price><cbc:PriceAmount currencyID=\"RON\">40</cbc:PriceAmount>"
      "</cac:Price></cac:InvoiceLine>"
      "<cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:InvoicedQuantity unitCode=\"KGM\">0.125</cbc:InvoicedQuantity>"
      "<cbc:LineExtensionAmount currencyID=\"RON\">50.004</cbc:LineExtensionAmount>"
      "<cac:SubInvoiceLine><cbc:ID>2.1</cbc:ID><cbc:InvoicedQuantity unitCode=\"H87\">7</cbc:InvoicedQuantity>"
      "<cbc:LineExtensionAmount currencyID=\"RON\">1.00</cbc:LineExtensionAmount>"
      "<cac:Item><cbc:Name>Detaliu</cbc:Name></cac:Item></cac:SubInvoiceLine>"
      "<cac:Item><cbc:Name>Vopsea</cbc:Name><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>9.00</cbc:Percent>"
      "</cac:ClassifiedTaxCategory></cac:Item><cac:Price><cbc:PriceAmount currencyID=\"RON\">400.032</cbc:PriceAmount>"
      "</cac:Price></cac:InvoiceLine>";
  // Inserts before the first occurrence of the marker. The marker has to be in the document:
  // find() would otherwise return npos and insert() would throw.
  auto put = [&](const std::string& before, const std::string& what) { doc.insert(doc.find(before), what); };
  put("<cbc:DocumentCurrencyCode>", "<cbc:DueDate>2027-01-09</cbc:DueDate>");
  put("</Invoice>", lines);
  return doc;
}

constexpr const char* kLinesOfIt =
    R"([{"position":1,"name":"Șurub M8","sellerCode":"SR-8","quantity":"2.500","unitCode":"H87","unitPrice":"40",)"
    R"("lineAmount":"100.00","vatRate":"19","vatCategory":"S","productId":null,"expenseAccount":null,)"
    R"("matchedProductId":null,"account":"607","accountSource":"default",)"
    R"("prefillAccount":"607","prefillSource":"default"},)"
    R"({"position":2,"name":"Vopsea","sellerCode":null,"quantity":"0.125","unitCode":"KGM","unitPrice":"400.032",)"
    R"("lineAmount":"50.00","vatRate":"9","vatCategory":"S","productId":null,"expenseAccount":null,)"
    R"("matchedProductId":null,"account":"607","accountSource":"default",)"
    R"("prefillAccount":"607","prefillSource":"default"}])";

TEST_F(Intake, KeepsTheSuppliersNumberDueDateAndLines) {
  ASSERT_EQ(take("7", make_zip({{"7.xml", invoice_with_lines()}})), IntakeOutcome::Stored);
  EXPECT_EQ(q_text(t, "SELECT series || '|' || number || '|' || issue_date || '|' || due_date || '|' || details_read "
                      "FROM received_invoices"),
            "FF|100|2026-12-10|2027-01-09|1");
  const std::string id = q_text(t, "SELECT id FROM received_invoices");
  EXPECT_EQ(t.call_text("list_received_invoice_lines", {{"id", id}, {"companyId", company}}), kLinesOfIt);
  const auto got = Json::parse(t.call_text("get_received_invoice", {{"id", id}, {"companyId", company}}));
  EXPECT_EQ(got["dueDate"], "2027-01-09");
  // Another company's reader learns nothing of it.
  const std::string other = t.add_company("RO18547290", "Beta SRL");
  // The company is part of the lookup, so a foreign id gets the not-found answer and not an empty
  // list, which would look like an invoice without lines.
  EXPECT_EQ(t.call_text("list_received_invoice_lines", {{"id", id}, {"companyId", other}}), kNotFound);
}

TEST_F(Intake, RowsStoredBeforeGetTheirDetailsFromTheArchiveAtStart) {
  const fs::path xml = t.dir() / "old.xml";
  std::ofstream(xml) << invoice_with_lines();
  // The number is pasted into the SQL as it is, so callers pass either a bare NULL or a text with
  // its own quotes. The due date and details_read are not set, which leaves the row as one whose
  // details were not read yet.
  auto old_row = [&](const std::string& id, const std::string& number, const std::string& path) {
    exec(t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
            "total_amount, currency, issue_date, xml_path) VALUES ('" + id + "', '" + company + "', 'd-" + id +
                "', 'RO111', 'Furnizor SRL', NULL, " + number + ", '173.50', 'RON', '2026-12-10', '" + path + "')");
  };
  old_row("from-spv", "NULL", xml.string());
  old_row("typed", "'FF-100/A'", xml.string());  // a number recorded by hand stays
  old_row("lost", "NULL", (t.dir() / "gone.xml").string());
  const auto& recoveries = t.app().hooks().recoveries;
  // Looked up by name among the registered hooks, so the test also fails if the recovery is no
  // longer registered for the start.
  const auto it = std::find_if(recoveries.begin(), recoveries.end(),
                               [](const auto& r) { return r.name == "received_invoice_details"; });
  ASSERT_NE(it, recoveries.end());
  EXPECT_EQ(it->phase, hooks::RecoveryPhase::Blocking) << "pages read the rows as soon as the program answers";
  // Two of the three rows count: "lost" has no file to read.
  EXPECT_EQ(it->run(t.app(), t.pool(), company), 2);
  // "typed" gains the due date but keeps its number, and its series stays empty instead of being
  // filled from the XML. "lost" keeps details_read at 0, so a later start tries it again.
  EXPECT_EQ(q_text(t, "SELECT group_concat(id || ':' || COALESCE(series, '-') || '|' || COALESCE(number, '-') || '|' || "
                      "COALESCE(due_date, '-') || '|' || details_read, ' ') FROM "
                      "(SELECT * FROM received_invoices ORDER BY id)"),
            "from-spv:FF|100|2027-01-09|1 lost:-|-|-|0 typed:-|FF-100/A|2027-01-09|1");
  EXPECT_EQ(t.call_text("list_received_invoice_lines", {{"id", "from-spv"}, {"companyId", company}}), kLinesOfIt);
  // Read once: the next start finds only the row whose file is missing, and adds no second set of lines.
  EXPECT_EQ(it->run(t.app(), t.pool(), company), 0);
  // Two rows with two lines each.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM received_invoice_lines"), 4);
}

// --- recovery ------------------------------------------------------------------

// Without the "upload started" mark no request can have left: at start every
// such invoice goes back to DRAFT at once, however recent its claim.
TEST(Recovery, UnmarkedQueuedGoBackToDraftAtOnce) {
  TestApp t;
  t.sign_in("admin");
  const auto company = t.add_company("RO12345674", "Alfa SRL");
  const std::int64_t now = now_unix();
  exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('k-1', '" + company +
              "', 'CUSTOMER', 'Client')");
  struct Row {
    const char* id;
    std::int64_t age;
    const char* upload_id;   // nullptr: NULL
    bool marked;
    const char* after;
  };
  // The ages 5, 600 and 601 lead to the same result, so age plays no part. What keeps an invoice
  // QUEUED is a sign that a request may have left: an upload index such as "3828", or the started
  // mark.
  const Row rows[] = {
      {"old", 601, nullptr, false, "DRAFT"},
      {"empty-id", 601, "", false, "DRAFT"},
      {"young", 5, nullptr, false, "DRAFT"},
      {"edge", 600, nullptr, false, "DRAFT"},
      {"has-index", 100000, "3828", false, "QUEUED"},
      {"marked", 100000, nullptr, true, "QUEUED"},
  };
  int n = 0;
  for (const auto& r : rows) {
    ++n;
    // The age goes into updated_at and, for a marked row, into anaf_upload_started_at as well. The
    // counter n gives every invoice a number of its own.
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "subtotal_amount, vat_amount, total_amount, status, anaf_upload_id, anaf_upload_started_at, created_at, "
            "updated_at) VALUES ('" +
                std::string(r.id) + "', '" + company + "', 'k-1', 'FV', " + std::to_string(n) + ", 'FV-" +
                std::to_string(n) + "', '2026-12-01', '2026-12-31', '1.00', '0.19', '1.19', 'QUEUED', " +
                (r.upload_id ? "'" + std::string(r.upload_id) + "'" : "NULL") + ", " +
                (r.marked ? std::to_string(now - r.age) : "NULL") + ", 1, " + std::to_string(now - r.age) + ")");
  }
  Events ev(t.app());
  // Four of the six rows are reset; the one with an index and the marked one are not counted.
  EXPECT_EQ(background::recover_stuck_queued_invoices(&t.app(), t.pool(), company), 4);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(q_text(t, "SELECT status FROM invoices WHERE id = '" + std::string(r.id) + "'"), r.after);
  }
  EXPECT_EQ(q_text(t, "SELECT group_concat(invoice_id || ':' || event_type || ':' || message, ';') FROM "
                      "(SELECT * FROM invoice_events ORDER BY invoice_id)"),
            "edge:RECOVERED_FROM_QUEUED:Factura resetata la DRAFT dupa esec de incarcare ANAF (crash recovery);"
            "empty-id:RECOVERED_FROM_QUEUED:Factura resetata la DRAFT dupa esec de incarcare ANAF (crash recovery);"
            "old:RECOVERED_FROM_QUEUED:Factura resetata la DRAFT dupa esec de incarcare ANAF (crash recovery);"
            "young:RECOVERED_FROM_QUEUED:Factura resetata la DRAFT dupa esec de incarcare ANAF (crash recovery)");
  auto events = ev.snapshot();
  // Sorted first, so the check does not depend on the order in which the invoices are recovered.
  // Each reset must announce itself exactly once, with "recovery" as its reason.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{
                        {"invoice_status_changed", R"({"invoiceId":"edge","newStatus":"DRAFT","reason":"recovery"})"},
                        {"invoice_status_changed", R"({"invoiceId":"empty-id","newStatus":"DRAFT","reason":"recovery"})"},
                        {"invoice_status_changed", R"({"invoiceId":"old","newStatus":"DRAFT","reason":"recovery"})"},
                        {"invoice_status_changed", R"({"invoiceId":"young","newStatus":"DRAFT","reason":"recovery"})"}}));
  // A second pass finds nothing more.
  EXPECT_EQ(background::recover_stuck_queued_invoices(&t.app(), t.pool(), company), 0);
}

// The recovery runs on its own thread once the program already answers: an
// invoice queued by hand in this run before it gets there is not an earlier
// run's leftover, and stays as the user left it.
TEST(Recovery, AnInvoiceThisRunQueuedIsLeftAsItIs) {
  books::Books b;
  const std::string id = b.invoice().series("FV").line("Servicii", "1.00").date("2026-12-01").due("2026-12-31").draft();
  // Queued through the command in this very process, not by a raw INSERT as in the test above,
  // because that is what tells it from a leftover of an earlier run.
  b.ok("set_invoice_status", {{"id", id}, {"companyId", b.co}, {"status", "QUEUED"}});
  EXPECT_EQ(background::recover_stuck_queued_invoices(&b.t.app(), b.t.pool(), b.co), 0);
  EXPECT_EQ(q_text(b.t, "SELECT status FROM invoices WHERE id = '" + id + "'"), "QUEUED");
}

}  // namespace
}  // namespace tavorin
