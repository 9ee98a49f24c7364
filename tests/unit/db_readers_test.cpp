// The shared row readers (companies, contacts, invoices, contracts) and the
// two ANAF status marks, on a migrated database.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/log.h"
#include "companies/companies.h"
#include "contacts/contacts.h"
#include "db/contracts.h"
#include "invoices/invoices.h"
#include "error/app_error.h"
#include "support/app_fixture.h"

using namespace tavorin;
using tavorin::fixture::kStartUnix;
using tavorin::fixture::TestApp;

namespace {

// GoogleTest builds a new fixture for each test, so rows of one test are not seen by the next. The
// helpers write with plain SQL, which lets a test store values that a normal save might not, and
// checks the readers against what the tables really hold.
class Readers : public ::testing::Test {
 protected:
  TestApp app;
  db::Pool& pool() { return app.pool(); }

  void exec(const std::string& sql) {
    auto c = pool().acquire();
    c->exec(sql);
  }
  // Gives the first column of the first row as text. A missing row and a NULL get their own
  // markers, so a failed comparison tells them apart from an empty string.
  std::string text(const std::string& sql) {
    auto c = pool().acquire();
    auto st = c->prepare(sql);
    if (!st.step()) return "<no row>";
    if (st.is_null(0)) return "NULL";
    if (st.column_type(0) == SQLITE_INTEGER) return std::to_string(st.get_int(0));
    return st.get_text(0);
  }

  // A company with only its required columns: every default of the schema applies.
  void company(const std::string& id, const std::string& legal_name, int active = 1) {
    // The arguments are pasted into the SQL as they are, so they must hold no apostrophe. The cui
    // is made from the id: company c-2 gets ROc-2, which the JSON test expects.
    exec("INSERT INTO companies (id, cui, legal_name, address, city, county, is_active) VALUES ('" + id + "', 'RO" +
         id + "', '" + legal_name + "', 'Str. Mare 1', 'Cluj-Napoca', 'Cluj', " + std::to_string(active) + ")");
  }
  // The name is built from the id, as in "Client k-1"; the search in the row mapping test relies
  // on that prefix.
  void contact(const std::string& id, const std::string& company_id) {
    exec("INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('" + id + "', '" + company_id +
         "', 'CUSTOMER', 'Client " + id + "')");
  }
  // The contact is always k-1, so a test inserts that contact first. A second invoice passes its
  // own number, which also goes into full_number. The ANAF and rejection columns start with old
  // values, so the status mark tests can see which ones a mark overwrites and which it leaves.
  void invoice(const std::string& id, const std::string& company_id, const std::string& status,
               const std::string& number = "1") {
    exec("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
         "subtotal_amount, vat_amount, total_amount, status, anaf_upload_id, anaf_index, anaf_submitted_at, "
         "rejection_reason, rejection_code, created_at, updated_at) VALUES ('" +
         id + "', '" + company_id + "', 'k-1', 'FACT', " + number + ", 'FACT-" + number +
         "', '2026-12-01', '2026-12-31', '100.00', '21.00', '121.00', '" + status +
         "', 'up-1', 'old-index', 1797000000, 'old reason', 'E1', 1797000000, 1797000000)");
  }
};

// --- companies ---------------------------------------------------------------

TEST_F(Readers, CompanyMapsEveryColumnToItsJsonKey) {
  // cash_vat holds 2 and must still read as true: a flag is true for a value other than 1 as well.
  // last_receipt_number is stored here but has no key in the expected JSON, while the legal
  // representative columns are left out and must show up as null.
  exec(R"(INSERT INTO companies (id, cui, legal_name, trade_name, registry_number, vat_payer, cash_vat, address,
          city, county, postal_code, country, email, phone, iban, bank_name, is_active, spv_enabled, tax_regime,
          invoice_series, last_invoice_number, logo_path, created_at, updated_at, last_receipt_number)
          VALUES ('c-1', 'RO12345678', 'Exemplu Ștefan SRL', 'Exemplu', 'J12/34/2020', 0, 2, 'Str. Mare 1',
          'Cluj-Napoca', 'Cluj', '400001', 'RO', 'office@exemplu.ro', '+40 264 000 000', 'RO49AAAA1B31007593840000',
          'Banca Transilvania', 1, 1, 'normal', 'EXF', 42, '/logo.png', 1700000000, 1700000100, 7))");
  company("c-2", "Minim SRL");
  // Fixed times make the whole JSON text comparable.
  exec("UPDATE companies SET created_at = 5, updated_at = 6 WHERE id = 'c-2'");

  // Comparing the text, not single values, also pins the order of the keys and fails on a key
  // added or dropped.
  EXPECT_EQ(compact(db::load_company(pool(), "c-1").to_json()),
            R"({"id":"c-1","cui":"RO12345678","legalName":"Exemplu Ștefan SRL","tradeName":"Exemplu",)"
            R"("registryNumber":"J12/34/2020","vatPayer":false,"cashVat":true,"address":"Str. Mare 1",)"
            R"("city":"Cluj-Napoca","county":"Cluj","postalCode":"400001","country":"RO",)"
            R"("email":"office@exemplu.ro","phone":"+40 264 000 000","iban":"RO49AAAA1B31007593840000",)"
            R"("bankName":"Banca Transilvania","isActive":true,"spvEnabled":true,"taxRegime":"normal",)"
            R"("invoiceSeries":"EXF","lastInvoiceNumber":42,"logoPath":"/logo.png","createdAt":1700000000,)"
            R"("updatedAt":1700000100,"legalRepLastName":null,"legalRepFirstName":null,"legalRepFunction":null,"caenCode":null,"specialVatCode":false})");
  // Absent optional columns are null, not empty text; the schema's defaults pass through.
  EXPECT_EQ(compact(db::load_company(pool(), "c-2").to_json()),
            R"({"id":"c-2","cui":"ROc-2","legalName":"Minim SRL","tradeName":null,"registryNumber":null,)"
            R"("vatPayer":true,"cashVat":false,"address":"Str. Mare 1","city":"Cluj-Napoca","county":"Cluj",)"
            R"("postalCode":null,"country":"RO","email":null,"phone":null,"iban":null,"bankName":null,)"
            R"("isActive":true,"spvEnabled":false,"taxRegime":"micro","invoiceSeries":"FACT",)"
            R"("lastInvoiceNumber":0,"logoPath":null,"createdAt":5,"updatedAt":6,"legalRepLastName":null,)"
            R"("legalRepFirstName":null,"legalRepFunction":null,"caenCode":null,"specialVatCode":false})");
}

// Names sort by their bytes, not by Romanian or case-blind rules: capitals come before small
// letters, and "Ș" starts with a byte above all of ASCII. Callers that want an alphabetical list
// for people must not take this order for one.
TEST_F(Readers, ActiveCompaniesByBytesOfTheName) {
  EXPECT_TRUE(db::list_active_companies(pool()).empty());
  company("c-off", "Aaa Inactiva", 0);
  // A table with just an inactive company still gives an empty list.
  EXPECT_TRUE(db::list_active_companies(pool()).empty());
  company("c-s", "Ștefan SRL");
  company("c-lo", "alfa srl");
  company("c-up", "ALFA SRL");
  company("c-z", "Zeta SRL");
  company("c-b2", "Beta SRL");
  company("c-b1", "Beta SRL");

  std::vector<std::string> ids;
  for (auto& c : db::list_active_companies(pool())) ids.push_back(c.id);
  // ALFA, Beta, Zeta, then alfa, then Ștefan. The two Beta companies were inserted as c-b2, c-b1
  // and must come back by id, so equal names keep a stable order.
  const std::vector<std::string> want{"c-up", "c-b1", "c-b2", "c-z", "c-lo", "c-s"};
  EXPECT_EQ(ids, want);
  // The list of ids has to agree with the list of companies in both filter and order.
  EXPECT_EQ(db::list_active_company_ids(pool()), want);

  // The active flag filters the lists only; loading by id still returns an inactive company.
  const auto inactive = db::load_company(pool(), "c-off");
  EXPECT_FALSE(inactive.is_active);
  try {
    db::load_company(pool(), "c-none");
    ADD_FAILURE() << "loaded a company that does not exist";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::NotFound);
  }
}

// SQLite can keep a value of another storage class than the column declares. The readers must
// refuse such a value with db::Error instead of converting it, or a damaged row would pass as a
// plausible one.
TEST_F(Readers, CompanyValueOfAnotherStorageClassFailsTheRead) {
  struct Case {
    const char* column;
    const char* value;
  } cases[] = {
      {"vat_payer", "'da'"},             // text in a flag
      {"last_invoice_number", "1.5"},    // real in an integer
      {"legal_name", "X'41'"},           // blob in a text
      {"city", "CAST(X'C328' AS TEXT)"},  // text that is not UTF-8
      {"trade_name", "X'00'"},           // also in an optional field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // The same two ids are used in every round, so the rows of the round before have to go first.
    exec("DELETE FROM companies");
    company("c-ok", "Bun SRL");
    company("c-bad", "Rau SRL");
    exec(std::string("UPDATE companies SET ") + c.column + " = " + c.value + " WHERE id = 'c-bad'");
    try {
      db::load_company(pool(), "c-bad");
      ADD_FAILURE() << "read a damaged row";
    } catch (const db::Error& e) {
      // The message must name the column, so that the damaged field can be found from the error
      // alone.
      EXPECT_NE(std::string(e.what()).find(c.column), std::string::npos) << e.what();
    }
    // A list read fails whole on its first bad row.
    EXPECT_THROW(db::list_active_companies(pool()), db::Error);
    // The damage stays with its row: the sound company beside it still loads by id.
    EXPECT_NO_THROW(db::load_company(pool(), "c-ok"));
  }
}

// --- contacts ----------------------------------------------------------------

TEST_F(Readers, ContactMapsEveryColumnAndStaysInsideItsCompany) {
  // The second company is there so that a contact can be asked for under an owner that is not its
  // own.
  company("c-a", "A SRL");
  company("c-b", "B SRL");
  // payment_term_days is 0 and must come out as 0, not as null: due at once and no term set are
  // different answers. cash_vat holds 5 and reads as true.
  exec(R"(INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, is_individual, cash_vat,
          address, city, county, country, email, phone, currency, iban, bank_name, swift, payment_term_days,
          created_at, updated_at) VALUES ('k-1', 'c-a', 'BOTH', 'RO87654321', 'Partener SA', 1, 0, 5, 'Bd. Unirii 2',
          'București', 'Sector 3', 'RO', 'p@partener.ro', '021', 'EUR', 'RO49BBBB', 'ING', 'INGBROBU', 0, 10, 20))");
  exec(R"(INSERT INTO contacts (id, company_id, contact_type, legal_name, is_individual, created_at, updated_at)
          VALUES ('k-2', 'c-a', 'PARTENER', 'Ion Popescu', 1, 30, 40))");

  EXPECT_EQ(compact(db::load_contact(pool(), "k-1", "c-a").to_json()),
            R"({"id":"k-1","companyId":"c-a","contactType":"BOTH","cui":"RO87654321","legalName":"Partener SA",)"
            R"("vatPayer":true,"isIndividual":false,"cashVat":true,"address":"Bd. Unirii 2","city":"București",)"
            R"("county":"Sector 3","postalCode":null,"country":"RO","email":"p@partener.ro","phone":"021","currency":"EUR",)"
            R"("iban":"RO49BBBB","bankName":"ING","swift":"INGBROBU","paymentTermDays":0,"defaultExpenseAccount":null,)"
            R"("createdAt":10,)"
            R"("updatedAt":20})");
  // A private person without fiscal code; a contact type outside the usual three is passed on.
  EXPECT_EQ(compact(db::load_contact(pool(), "k-2", "c-a").to_json()),
            R"({"id":"k-2","companyId":"c-a","contactType":"PARTENER","cui":null,"legalName":"Ion Popescu",)"
            R"("vatPayer":false,"isIndividual":true,"cashVat":false,"address":null,"city":null,"county":null,)"
            R"("postalCode":null,"country":"RO","email":null,"phone":null,"currency":null,"iban":null,"bankName":null,"swift":null,)"
            R"("paymentTermDays":null,"defaultExpenseAccount":null,"createdAt":30,"updatedAt":40})");

  // A contact of another company and an id that does not exist give the same NotFound, so the
  // answer does not reveal that k-1 exists under c-a.
  for (auto [id, company_id] : {std::pair{"k-1", "c-b"}, std::pair{"k-9", "c-a"}}) {
    try {
      db::load_contact(pool(), id, company_id);
      ADD_FAILURE() << id << " under " << company_id;
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::NotFound);
    }
  }
}

TEST_F(Readers, ContactRowMappingOfAnotherQueryNeedsEveryColumn) {
  // read_contact_row maps the row a statement stands on, so the caller prepares, binds and steps
  // first. The inner scopes end one statement before the next is prepared on the same connection.
  company("c-a", "A SRL");
  contact("k-1", "c-a");
  auto c = pool().acquire();
  // A search of its own over the same columns maps by name, whatever their order.
  {
    // The columns are listed nearly backwards. A mapping by position would put postal_code into
    // id, and the checks below would fail.
    auto st = c->prepare(
        "SELECT postal_code, default_expense_account, updated_at, created_at, payment_term_days, swift, bank_name, iban, currency, phone, email, country, "
        "county, city, address, cash_vat, is_individual, vat_payer, legal_name, cui, contact_type, company_id, id "
        "FROM contacts WHERE legal_name LIKE ?1");
    st.bind(1, "Client%");
    ASSERT_TRUE(st.step());
    const auto k = db::read_contact_row(st);
    EXPECT_EQ(k.id, "k-1");
    EXPECT_EQ(k.legal_name, "Client k-1");
    EXPECT_EQ(k.company_id, "c-a");
  }
  {
    // Leaving out columns must raise an error that names one, here cui. Taking them as null would
    // hide a query that forgot them.
    auto st = c->prepare("SELECT id, company_id, contact_type, legal_name FROM contacts");
    ASSERT_TRUE(st.step());
    try {
      db::read_contact_row(st);
      ADD_FAILURE() << "mapped a row without all its columns";
    } catch (const db::Error& e) {
      EXPECT_NE(std::string(e.what()).find("cui"), std::string::npos) << e.what();
    }
  }
}

// --- invoices ----------------------------------------------------------------

TEST_F(Readers, InvoiceRowKeepsStoredTextAndNulls) {
  company("c-a", "A SRL");
  contact("k-1", "c-a");
  // This invoice goes in first because i-1 names it in storno_of_invoice_id. It sets only the
  // required columns and serves further down as the row of defaults.
  exec(R"(INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date,
          subtotal_amount, vat_amount, total_amount) VALUES ('i-2', 'c-a', 'k-1', 'FACT', 1, 'FACT-1', '2026-12-02',
          '2027-01-01', '100.00', '21.00', '121.00'))");
  // The optional columns get values that differ from one another, such as 100, 200 and 300 for the
  // three ANAF times, so two columns swapped in the mapping would show.
  exec(R"(INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date,
          currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, anaf_upload_id, anaf_index,
          anaf_submitted_at, anaf_validated_at, anaf_rejected_at, xml_path, pdf_path, signature_xml_path,
          rejection_reason, rejection_code, notes, payment_means_code, invoice_kind, storno_of_invoice_id,
          created_at, updated_at, xml_sha256, aviz_id)
          VALUES ('i-1', 'c-a', 'k-1', 'EXF', 7, 'EXF-0007', '2026-12-01', '2026-12-31', 'EUR', 4.9735, '12.5',
          '2.63', '15.13', 'VALIDATED', 'up-7', 'idx-7', 100, 200, 300, '/x.xml', '/x.pdf', '/s.xml', 'motiv', 'E9',
          'mulțumim', '42', 'advance', 'i-2', 1000, 2000, 'abc', NULL))");

  const auto v = db::load_invoice(pool(), "i-1", "c-a");
  EXPECT_EQ(v.id, "i-1");
  EXPECT_EQ(v.company_id, "c-a");
  EXPECT_EQ(v.contact_id, "k-1");
  EXPECT_EQ(v.series, "EXF");
  EXPECT_EQ(v.number, 7);
  EXPECT_EQ(v.full_number, "EXF-0007");
  EXPECT_EQ(v.issue_date, "2026-12-01");
  EXPECT_EQ(v.due_date, "2026-12-31");
  EXPECT_EQ(v.currency, "EUR");
  // Exact equality on a double holds because both sides come from the same literal and nothing is
  // computed in between.
  EXPECT_EQ(v.exchange_rate, std::optional<double>(4.9735));
  EXPECT_EQ(v.subtotal_amount, "12.5");  // as stored, not normalised
  EXPECT_EQ(v.vat_amount, "2.63");
  EXPECT_EQ(v.total_amount, "15.13");
  EXPECT_EQ(v.status, "VALIDATED");
  EXPECT_EQ(v.anaf_upload_id, std::optional<std::string>("up-7"));
  EXPECT_EQ(v.anaf_index, std::optional<std::string>("idx-7"));
  EXPECT_EQ(v.anaf_submitted_at, std::optional<std::int64_t>(100));
  EXPECT_EQ(v.anaf_validated_at, std::optional<std::int64_t>(200));
  EXPECT_EQ(v.anaf_rejected_at, std::optional<std::int64_t>(300));
  EXPECT_EQ(v.xml_path, std::optional<std::string>("/x.xml"));
  EXPECT_EQ(v.pdf_path, std::optional<std::string>("/x.pdf"));
  EXPECT_EQ(v.signature_xml_path, std::optional<std::string>("/s.xml"));
  EXPECT_EQ(v.rejection_reason, std::optional<std::string>("motiv"));
  EXPECT_EQ(v.rejection_code, std::optional<std::string>("E9"));
  EXPECT_EQ(v.notes, std::optional<std::string>("mulțumim"));
  EXPECT_EQ(v.payment_means_code, "42");
  EXPECT_EQ(v.invoice_kind, "advance");
  EXPECT_EQ(v.storno_of_invoice_id, std::optional<std::string>("i-2"));
  EXPECT_EQ(v.created_at, 1000);
  EXPECT_EQ(v.updated_at, 2000);

  // The INSERT of i-2 left these columns out: currency, status, payment means and kind come back
  // filled in, while the optional ones stay empty.
  const auto d = db::load_invoice(pool(), "i-2", "c-a");
  EXPECT_EQ(d.currency, "RON");
  EXPECT_EQ(d.exchange_rate, std::nullopt);  // absent, not 0
  EXPECT_EQ(d.status, "DRAFT");
  EXPECT_EQ(d.payment_means_code, "30");
  EXPECT_EQ(d.invoice_kind, "standard");
  // The optional texts and the optional times have different types, so each group needs a loop of
  // its own over pointers to the members.
  for (auto* o : {&d.anaf_upload_id, &d.anaf_index, &d.xml_path, &d.pdf_path, &d.signature_xml_path,
                  &d.rejection_reason, &d.rejection_code, &d.notes, &d.storno_of_invoice_id})
    EXPECT_EQ(*o, std::nullopt);
  for (auto* o : {&d.anaf_submitted_at, &d.anaf_validated_at, &d.anaf_rejected_at}) EXPECT_EQ(*o, std::nullopt);

  // A rate stored as text is a damaged row.
  exec("UPDATE invoices SET exchange_rate = 'patru' WHERE id = 'i-2'");
  // The whole invoice is refused, even though the rate is an optional field: empty means NULL,
  // never unreadable.
  EXPECT_THROW(db::load_invoice(pool(), "i-2", "c-a"), db::Error);
}

TEST_F(Readers, LinesAndEventsComeInAFixedOrder) {
  company("c-a", "A SRL");
  contact("k-1", "c-a");
  invoice("i-1", "c-a", "DRAFT");
  // Neither the order of insertion (l-3, l-2, l-1) nor the ids alone give the expected l-2, l-1,
  // l-3. Only position first and id second does, so a lost ORDER BY cannot pass by luck.
  exec(R"(INSERT INTO invoice_line_items (id, invoice_id, position, name, description, quantity, unit, unit_price,
          vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, revenue_kind)
          VALUES
          ('l-3', 'i-1', 2, 'Transport', NULL, '1', 'H87', '50', '21.00', 'S', '50.00', '10.50', '60.50', NULL, NULL,
           'service'),
          ('l-2', 'i-1', 1, 'Grâu', 'boabe', '2.500', 'KGM', '10.0', '0', 'AE', '25.00', '0.00', '25.00',
           '03211100-4', '1', 'goods'),
          ('l-1', 'i-1', 2, 'Ambalaj', NULL, '1.00', 'H87', '-5.00', '21.00', 'S', '-5.00', '-1.05', '-6.05', NULL,
           NULL, 'reduction'))");
  // Built the same way: by time e-2 comes first at 400, then e-1 and e-3 share 500 and fall back
  // to the id.
  exec(R"(INSERT INTO invoice_events (id, invoice_id, event_type, message, metadata, created_at) VALUES
          ('e-3', 'i-1', 'STATUS_QUEUED', 'În coadă', NULL, 500),
          ('e-2', 'i-1', 'CREATED', 'Creată', '{"by":"u-1"}', 400),
          ('e-1', 'i-1', 'SUBMITTED_TO_ANAF', 'Trimisă', NULL, 500))");

  const auto lines = db::list_invoice_lines(pool(), "i-1");
  // ASSERT stops the test here, since the indexes below would run past the end of a shorter list.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].id, "l-2");
  EXPECT_EQ(lines[1].id, "l-1");  // same position: by id
  EXPECT_EQ(lines[2].id, "l-3");
  const auto& g = lines[0];
  EXPECT_EQ(g.invoice_id, "i-1");
  EXPECT_EQ(g.position, 1);
  EXPECT_EQ(g.name, "Grâu");
  EXPECT_EQ(g.description, std::optional<std::string>("boabe"));
  // Quantities and amounts are handed on as stored text, trailing zeros included: "2.500" does not
  // become "2.5".
  EXPECT_EQ(g.quantity, "2.500");
  EXPECT_EQ(g.unit, "KGM");
  EXPECT_EQ(g.unit_price, "10.0");
  EXPECT_EQ(g.vat_rate, "0");
  EXPECT_EQ(g.vat_category, "AE");
  EXPECT_EQ(g.subtotal_amount, "25.00");
  EXPECT_EQ(g.vat_amount, "0.00");
  EXPECT_EQ(g.total_amount, "25.00");
  EXPECT_EQ(g.cpv_code, std::optional<std::string>("03211100-4"));
  EXPECT_EQ(g.art331_code, std::optional<std::string>("1"));
  EXPECT_EQ(g.revenue_kind, "goods");
  EXPECT_EQ(lines[1].description, std::nullopt);
  EXPECT_EQ(lines[1].cpv_code, std::nullopt);
  EXPECT_EQ(lines[1].art331_code, std::nullopt);
  EXPECT_EQ(lines[1].revenue_kind, "reduction");

  const auto events = db::list_invoice_events(pool(), "i-1");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].id, "e-2");
  EXPECT_EQ(events[1].id, "e-1");  // same second: by id
  EXPECT_EQ(events[2].id, "e-3");
  EXPECT_EQ(events[0].invoice_id, "i-1");
  EXPECT_EQ(events[0].event_type, "CREATED");
  EXPECT_EQ(events[0].message, "Creată");
  // The metadata is passed on as JSON text and not parsed.
  EXPECT_EQ(events[0].metadata, std::optional<std::string>(R"({"by":"u-1"})"));
  EXPECT_EQ(events[0].created_at, 400);
  EXPECT_EQ(events[1].metadata, std::nullopt);

  // An unknown invoice gives empty lists, not an error. These two calls take no company id, so
  // they cannot tell whose invoice it is; load_invoice_with_lines checks that.
  EXPECT_TRUE(db::list_invoice_lines(pool(), "i-none").empty());
  EXPECT_TRUE(db::list_invoice_events(pool(), "i-none").empty());

  // One bad line fails the whole list.
  exec("UPDATE invoice_line_items SET quantity = X'31' WHERE id = 'l-3'");
  // X'31' is the blob of the character 1, so it would look like a valid quantity if converted; its
  // storage class alone condemns it. The line is the last in order, and the two good ones before
  // it are not returned either.
  EXPECT_THROW(db::list_invoice_lines(pool(), "i-1"), db::Error);
}

TEST_F(Readers, InvoiceWithLinesBelongsToItsCompany) {
  company("c-a", "A SRL");
  company("c-b", "B SRL");
  contact("k-1", "c-a");
  invoice("i-1", "c-a", "DRAFT");
  // The second invoice has no lines and no events on purpose.
  invoice("i-2", "c-a", "DRAFT", "2");
  exec(R"(INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate,
          vat_category, subtotal_amount, vat_amount, total_amount) VALUES
          ('l-1', 'i-1', 1, 'Servicii', '1.00', 'H87', '100.00', '21.00', 'S', '100.00', '21.00', '121.00'))");
  exec("INSERT INTO invoice_events (id, invoice_id, event_type, message, created_at) "
       "VALUES ('e-1', 'i-1', 'CREATED', 'Creată', 1)");

  const auto full = db::load_invoice_with_lines(pool(), "i-1", "c-a");
  EXPECT_EQ(full.invoice.id, "i-1");
  ASSERT_EQ(full.lines.size(), 1u);
  EXPECT_EQ(full.lines[0].id, "l-1");
  ASSERT_EQ(full.events.size(), 1u);
  EXPECT_EQ(full.events[0].id, "e-1");

  // An invoice without lines is a valid result with empty vectors, not a NotFound.
  const auto bare = db::load_invoice_with_lines(pool(), "i-2", "c-a");
  EXPECT_TRUE(bare.lines.empty());
  EXPECT_TRUE(bare.events.empty());

  // The first pair exists but belongs to c-a, the second does not exist at all; both must end the
  // same way, before any line is handed out.
  for (auto [id, company_id] : {std::pair{"i-1", "c-b"}, std::pair{"i-9", "c-a"}}) {
    try {
      db::load_invoice_with_lines(pool(), id, company_id);
      ADD_FAILURE() << id << " under " << company_id;
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::NotFound);
    }
  }

  // Inside a caller's own transaction it reads there, and leaves the transaction open.
  auto c = pool().acquire();
  // The delete below is not committed, so only this connection sees it. Getting no lines proves
  // that the overload taking a connection reads through it and not through another one from the
  // pool.
  db::Transaction tx(*c);
  c->exec("DELETE FROM invoice_line_items WHERE id = 'l-1'");
  EXPECT_TRUE(db::load_invoice_with_lines(*c, "i-1", "c-a").lines.empty());
  // Had the reader committed or rolled back, the caller's later writes would run outside the
  // transaction it believes it holds.
  EXPECT_TRUE(c->in_transaction());
}

// --- status marks ------------------------------------------------------------

struct LogCapture {
  std::vector<std::pair<std::string, std::string>> warnings;  // message, id field
  int id;
  // The observer keeps a pointer to this object, so the object must stay where it was built until
  // its destructor has run. Messages below or above the warning level are dropped; a warning
  // without an id field is kept with an empty id.
  LogCapture() {
    id = log::add_observer([this](log::Level l, std::string_view, std::string_view m, const log::Fields& f) {
      if (l != log::Level::Warn) return;
      std::string idf;
      for (auto& [k, v] : f)
        if (k == "id") idf = v;
      warnings.emplace_back(std::string(m), idf);
    });
  }
  // Without the removal the next log message would call into a destroyed object.
  ~LogCapture() { log::remove_observer(id); }
};

// The tests compare the full text of both warnings, so a change of wording in the marks has to be
// made here too.
constexpr const char* kValidatedWarning =
    "mark_validated: 0 rows (invoice not SUBMITTED/QUEUED for this company) — stale/duplicate ANAF callback or "
    "deleted row; status unchanged";
constexpr const char* kRejectedWarning =
    "mark_rejected: 0 rows (invoice not SUBMITTED/QUEUED for this company) — stale/duplicate ANAF callback or "
    "deleted row; status unchanged";

// Both marks follow one rule: the invoice must be SUBMITTED or QUEUED and belong to the given
// company. The last case has the right status under the wrong company. A late or repeated answer
// from ANAF must therefore never overwrite a final status.
TEST_F(Readers, StatusMarksMoveOnlyAWaitingInvoiceOfTheCompany) {
  company("c-a", "A SRL");
  company("c-b", "B SRL");
  contact("k-1", "c-a");
  struct Case {
    const char* status;
    const char* company;
    bool moves;
  } cases[] = {
      {"SUBMITTED", "c-a", true},  {"QUEUED", "c-a", true},    {"DRAFT", "c-a", false},
      {"VALIDATED", "c-a", false}, {"REJECTED", "c-a", false}, {"STORNED", "c-a", false},
      {"SUBMITTED", "c-b", false},
  };
  // Joins nine columns into one text, so a single comparison shows what changed and what did not.
  // coalesce is needed because || with a NULL operand makes the whole result NULL; the last three
  // columns are always filled by the invoice helper.
  const std::string row =
      "SELECT status || '|' || coalesce(anaf_index, 'NULL') || '|' || coalesce(anaf_validated_at, 'NULL') || '|' || "
      "coalesce(anaf_rejected_at, 'NULL') || '|' || coalesce(rejection_reason, 'NULL') || '|' || "
      "coalesce(rejection_code, 'NULL') || '|' || updated_at || '|' || anaf_upload_id || '|' || anaf_submitted_at "
      "FROM invoices WHERE id = 'i-1'";
  // The marks stamp the app's clock, which stands at kStartUnix until a test advances it, so the
  // expected times are exact.
  const std::string now = std::to_string(kStartUnix);
  for (bool validate : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(validate ? "validate " : "reject ") + c.status + " under " + c.company);
      exec("DELETE FROM invoices");
      invoice("i-1", "c-a", c.status);
      const std::string before = text(row);
      // Created after the setup writes and destroyed at the end of the round, so it holds just
      // what this one mark logged.
      LogCapture logs;
      const bool changed = validate ? db::mark_validated(pool(), "i-1", std::string("idx-9"), c.company)
                                    : db::mark_rejected(pool(), "i-1", std::string("CIF invalid"),
                                                        std::string("E42"), c.company);
      EXPECT_EQ(changed, c.moves);
      if (!c.moves) {
        // A refused mark must not even touch updated_at, and must leave exactly one warning that
        // carries the invoice id.
        EXPECT_EQ(text(row), before);
        ASSERT_EQ(logs.warnings.size(), 1u);
        EXPECT_EQ(logs.warnings[0].first, validate ? kValidatedWarning : kRejectedWarning);
        EXPECT_EQ(logs.warnings[0].second, "i-1");
      } else if (validate) {
        // An earlier rejection's reason and code stay; upload and submission are untouched.
        EXPECT_EQ(text(row), "VALIDATED|idx-9|" + now + "|NULL|old reason|E1|" + now + "|up-1|1797000000");
        EXPECT_TRUE(logs.warnings.empty());
      } else {
        // The mirror case: a rejection replaces the old reason and code but keeps the old index,
        // and leaves the validation time NULL.
        EXPECT_EQ(text(row), "REJECTED|old-index|NULL|" + now + "|CIF invalid|E42|" + now + "|up-1|1797000000");
        EXPECT_TRUE(logs.warnings.empty());
      }
    }
  }
}

TEST_F(Readers, StatusMarksWithoutDetailsStoreNullAndHappenOnce) {
  company("c-a", "A SRL");
  contact("k-1", "c-a");
  invoice("i-1", "c-a", "SUBMITTED");
  invoice("i-2", "c-a", "QUEUED", "2");

  // A missing index is written as NULL over "old-index". Keeping the old value would tie the
  // validation to an earlier answer.
  EXPECT_TRUE(db::mark_validated(pool(), "i-1", std::nullopt, "c-a"));
  EXPECT_EQ(text("SELECT coalesce(anaf_index, 'NULL') FROM invoices WHERE id = 'i-1'"), "NULL");
  // Moves the clock so that a second write, if one happened, would show as kStartUnix + 5 in
  // updated_at.
  app.advance(std::chrono::seconds(5));
  LogCapture logs;
  // The first mark made the invoice VALIDATED, so it no longer waits: neither a repeat nor a
  // rejection may take effect.
  EXPECT_FALSE(db::mark_validated(pool(), "i-1", std::string("late"), "c-a"));
  EXPECT_FALSE(db::mark_rejected(pool(), "i-1", std::string("late"), std::nullopt, "c-a"));
  EXPECT_EQ(logs.warnings.size(), 2u);
  EXPECT_EQ(text("SELECT status || '|' || updated_at FROM invoices WHERE id = 'i-1'"),
            "VALIDATED|" + std::to_string(kStartUnix));

  // Reason and code are cleared to NULL here too, and the rejection time is the advanced clock.
  EXPECT_TRUE(db::mark_rejected(pool(), "i-2", std::nullopt, std::nullopt, "c-a"));
  EXPECT_EQ(text("SELECT coalesce(rejection_reason, 'NULL') || '|' || coalesce(rejection_code, 'NULL') || '|' || "
                 "anaf_rejected_at FROM invoices WHERE id = 'i-2'"),
            "NULL|NULL|" + std::to_string(kStartUnix + 5));

  // An unknown id answers false, where the load functions throw NotFound.
  EXPECT_FALSE(db::mark_validated(pool(), "i-none", std::string("x"), "c-a"));
}

// --- contracts ---------------------------------------------------------------

TEST_F(Readers, ContractMapsEveryColumnToItsJsonKey) {
  company("c-a", "A SRL");
  contact("k-1", "c-a");
  // The value stays text, "1200.5", and a notice of 0 days must stay 0; the second contract, which
  // leaves the column out, gets 30.
  exec(R"(INSERT INTO contracts (id, company_id, contact_id, number, title, object, value, currency, start_date,
          end_date, status, payment_terms_days, auto_renew, renewal_notice_days, notes, created_at, updated_at)
          VALUES ('ct-1', 'c-a', 'k-1', 'C-12/2026', 'Mentenanță', 'Servicii IT', '1200.5', 'EUR', '2026-01-01',
          '2026-12-31', 'active', 15, 1, 0, 'anual', 10, 20))");
  exec(R"(INSERT INTO contracts (id, company_id, title, start_date, created_at, updated_at)
          VALUES ('ct-2', 'c-a', 'Deschis', '2026-02-01', 30, 40))");

  auto c = pool().acquire();
  EXPECT_EQ(compact(db::load_contract(*c, "ct-1", "c-a").to_json()),
            R"({"id":"ct-1","companyId":"c-a","contactId":"k-1","number":"C-12/2026","title":"Mentenanță",)"
            R"("object":"Servicii IT","value":"1200.5","currency":"EUR","startDate":"2026-01-01",)"
            R"("endDate":"2026-12-31","status":"active","paymentTermsDays":15,"autoRenew":true,)"
            R"("renewalNoticeDays":0,"notes":"anual","createdAt":10,"updatedAt":20})");
  EXPECT_EQ(compact(db::load_contract(*c, "ct-2", "c-a").to_json()),
            R"({"id":"ct-2","companyId":"c-a","contactId":null,"number":null,"title":"Deschis","object":null,)"
            R"("value":null,"currency":"RON","startDate":"2026-02-01","endDate":null,"status":"active",)"
            R"("paymentTermsDays":null,"autoRenew":false,"renewalNoticeDays":30,"notes":null,"createdAt":30,)"
            R"("updatedAt":40})");
  // A contract asked for under another company throws, as contacts and invoices do.
  EXPECT_THROW(db::load_contract(*c, "ct-1", "c-other"), AppError);

  // The flag column holds text now: the read must fail and name auto_renew, not take the value as
  // false.
  c->exec("UPDATE contracts SET auto_renew = 'da' WHERE id = 'ct-2'");
  try {
    db::load_contract(*c, "ct-2", "c-a");
    ADD_FAILURE() << "read a damaged row";
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()).find("auto_renew"), std::string::npos) << e.what();
  }
}

TEST_F(Readers, ContractListsOfACompanyAndForTheExpiryCheck) {
  company("c-a", "A SRL");
  company("c-b", "B SRL");
  // Each row fails or meets one condition of the two lists: ct-old is expired, ct-y has no end
  // date, ct-d is a draft, and ct-b belongs to the other company.
  exec(R"(INSERT INTO contracts (id, company_id, title, start_date, end_date, status, created_at, updated_at) VALUES
          ('ct-old', 'c-a', 'Vechi', '2025-01-01', '2025-12-31', 'expired', 1, 1),
          ('ct-x', 'c-a', 'Nou x', '2026-06-01', '2027-05-31', 'active', 5, 5),
          ('ct-y', 'c-a', 'Nou y', '2026-06-01', NULL, 'active', 5, 5),
          ('ct-z', 'c-a', 'Nou z', '2026-06-01', '2026-12-31', 'active', 9, 9),
          ('ct-b', 'c-b', 'Altul', '2026-03-01', '2026-12-20', 'active', 1, 1),
          ('ct-d', 'c-b', 'Ciornă', '2026-03-01', '2026-12-20', 'draft', 1, 1))");
  std::vector<std::string> ids;
  for (auto& k : db::list_contracts(pool(), "c-a")) ids.push_back(k.id);
  // The company's list keeps every status and has the latest start first, so ct-old is last. Of
  // the three that start on one day, ct-z leads with its later times, and ct-y and ct-x, equal in
  // both, must still come in a fixed order.
  EXPECT_EQ(ids, (std::vector<std::string>{"ct-z", "ct-y", "ct-x", "ct-old"}));
  ids.clear();
  for (auto& k : db::list_active_contracts_with_end_date(pool())) ids.push_back(k.id);
  // This list spans all companies and takes active contracts with an end date. It is not sorted by
  // that date: ct-b ends first, on 2026-12-20, yet comes last, so a caller must look at every
  // entry and not stop at the first one that is far off.
  EXPECT_EQ(ids, (std::vector<std::string>{"ct-z", "ct-x", "ct-b"}));
  // A company that does not exist gives an empty list, not an error.
  EXPECT_TRUE(db::list_contracts(pool(), "c-none").empty());
}

}  // namespace
