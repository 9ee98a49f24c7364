// Companies through the guard and the dispatcher: creation with its defaults,
// one row per taxpayer with reactivation, updates, the soft delete, and the
// turnover ceilings read from the invoices and the ledger.
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::kStartUnix;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::kNotFound;

namespace {


Json company_input(const std::string& cui) {
  return {{"cui", cui}, {"legalName", "Firma SRL"}, {"address", "Str. 1"}, {"city", "Cluj"}, {"county", "Cluj"}};
}

struct Books {
  TestApp t;
  Books() { t.sign_in("admin"); }
  cmd::Reply create(const Json& input) { return t.call("create_company", {{"input", input}}); }
  std::string add(const std::string& cui, Json extra = Json::object()) {
    Json in = company_input(cui);
    for (auto& [k, v] : extra.items()) in[k] = v;
    auto r = create(in);
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }
};

TEST(Companies, CreateWithRequiredKeysOnly) {
  Books b;
  auto r = b.create(company_input(" ro1234565 "));
  ASSERT_TRUE(r.ok) << compact(r.value);
  const Json& c = r.value;
  EXPECT_EQ(c["cui"], "RO1234565");  // stored as invoices write it
  EXPECT_EQ(c["vatPayer"], true);
  EXPECT_EQ(c["country"], "RO");
  EXPECT_EQ(c["invoiceSeries"], "FACT");
  EXPECT_EQ(c["taxRegime"], "micro");
  EXPECT_EQ(c["isActive"], true);
  EXPECT_EQ(c["spvEnabled"], false);
  EXPECT_EQ(c["cashVat"], false);
  EXPECT_EQ(c["lastInvoiceNumber"], 0);
  EXPECT_TRUE(c["tradeName"].is_null());
  EXPECT_EQ(c["createdAt"], kStartUnix);
  EXPECT_EQ(c["createdAt"], c["updatedAt"]);
  const std::string id = c["id"];
  EXPECT_EQ(q_text(b.t, "SELECT metadata FROM audit_log WHERE action = 'company_created' AND entity_id = '" + id + "'"),
            "RO1234565");
  auto next = b.t.call("get_next_invoice_number", {{"companyId", id}});
  EXPECT_EQ(compact(next.value), "1");
}

TEST(Companies, CodeValidationAndOneCompanyPerTaxpayer) {
  Books b;
  EXPECT_EQ(b.err(b.create(company_input("1234566"))),
            R"({"kind":"Validation","message":"Date invalide: CUI invalid (cifra de control nu corespunde)."})");
  EXPECT_EQ(b.err(b.create(company_input("RO-1"))),
            R"({"kind":"Validation","message":"Date invalide: CUI invalid: 'RO-1'. Format așteptat: 2-10 cifre, cu sau fără prefix RO."})");
  b.add("1234565");
  for (const char* again : {"RO1234565", " ro 1234565", "1234565"})
    EXPECT_EQ(b.err(b.create(company_input(again))),
              std::string(R"({"kind":"Conflict","message":"Conflict: Există deja o companie cu CUI )") + again + "\"}")
        << again;
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM companies"), 1);
}

TEST(Companies, CreatingAnInactiveTaxpayerAgainReactivatesTheRow) {
  Books b;
  const std::string id = b.add("RO1234565", {{"tradeName", "Vechi"}});
  ASSERT_TRUE(b.t.call("update_company", {{"id", id}, {"input", {{"nextInvoiceNumber", 42}}}}).ok);
  ASSERT_TRUE(b.t.call("delete_company", {{"id", id}}).ok);
  b.t.advance(std::chrono::seconds(60));
  auto r = b.create(company_input("1234565"));
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["id"], id);
  EXPECT_EQ(r.value["isActive"], true);
  EXPECT_EQ(r.value["cui"], "RO1234565");
  EXPECT_EQ(r.value["lastInvoiceNumber"], 41);
  EXPECT_TRUE(r.value["tradeName"].is_null());  // replaced from the input
  EXPECT_EQ(r.value["createdAt"], kStartUnix);
  EXPECT_EQ(r.value["updatedAt"], kStartUnix + 60);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'company_created'"), 2);
  EXPECT_EQ(compact(b.t.call("get_next_invoice_number", {{"companyId", id}}).value), "42");
}

TEST(Companies, UpdateMergesAndDeactivates) {
  Books b;
  const std::string id = b.add("1234565", {{"tradeName", "Marca"}});
  b.t.advance(std::chrono::seconds(10));
  auto r = b.t.call("update_company", {{"id", id}, {"input", {{"tradeName", nullptr}, {"email", ""},
                                                              {"cashVat", true}, {"cui", "19"}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["tradeName"], "Marca");
  EXPECT_EQ(r.value["email"], "");
  EXPECT_EQ(r.value["cashVat"], true);
  EXPECT_EQ(r.value["cui"], "1234565");
  EXPECT_EQ(r.value["updatedAt"], kStartUnix + 10);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'company_updated' AND metadata IS NULL"), 1);
  ASSERT_TRUE(b.t.call("update_company", {{"id", id}, {"input", {{"isActive", false}}}}).ok);
  EXPECT_EQ(compact(b.t.call("list_companies").value), "[]");
  EXPECT_TRUE(b.t.call("get_company", {{"id", id}}).ok);
  EXPECT_EQ(b.err(b.t.call("update_company", {{"id", "none"}, {"input", Json::object()}})), kNotFound);
}

TEST(Companies, DeleteIsSoftAndRepeatable) {
  Books b;
  const std::string id = b.add("1234565");
  b.add("19", {{"legalName", "Alfa SRL"}});
  EXPECT_EQ(b.t.call("list_companies").value.size(), 2u);
  EXPECT_TRUE(b.t.call("delete_company", {{"id", id}}).ok);
  EXPECT_TRUE(b.t.call("delete_company", {{"id", id}}).ok);
  EXPECT_EQ(b.err(b.t.call("delete_company", {{"id", "none"}})), kNotFound);
  EXPECT_EQ(b.err(b.t.call("get_next_invoice_number", {{"companyId", "none"}})), kNotFound);
  auto list = b.t.call("list_companies").value;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["legalName"], "Alfa SRL");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM companies"), 2);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM audit_log WHERE action LIKE 'company_delete%'"), 0);
}

// ---- turnover ceilings ----

// A company's issued invoices made through the invoice commands, each marked
// validated by the user (or left at the status a case names); its ledger made
// by the commands that book it (the ledger generation of a day's invoices, a
// note, a provision, the closing), and ledger rows of shapes no posting writes.
struct Turnover {
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co;
  int n = 0;
  explicit Turnover(bool vat_payer = true, const std::string& regime = "")
      : b(books::CompanyOptions{.vat_payer = vat_payer, .tax_regime = regime}) {}
  // One line of `subtotal` lei (or of a foreign currency at `rate`), at the
  // company's own VAT: none for a company that does not pay it.
  books::InvoiceBuilder draft_of(const std::string& subtotal, const std::string& date, const std::string& rate = "") {
    auto inv = b.invoice().date(date).to(b.customer());
    if (b.company_options.vat_payer) inv.line("Servicii", subtotal);
    else inv.line("Servicii", subtotal, "0", "O");
    if (!rate.empty()) inv.currency("EUR", rate);
    return inv;
  }
  // Validated, or left at `status` (DRAFT, QUEUED, SUBMITTED, REJECTED), or
  // STORNED with its credit note.
  std::string invoice(const std::string& subtotal, const std::string& status = "VALIDATED",
                      const std::string& date = "2026-06-01", const std::string& rate = "") {
    auto inv = draft_of(subtotal, date, rate);
    if (status == "VALIDATED") return inv.marked();
    if (status == "STORNED") {
      const std::string id = inv.marked();
      b.storno(id, "Retur", false);
      return id;
    }
    const std::string id = inv.draft();
    if (status == "DRAFT") return id;
    auto move = [&](const char* to) {
      b.ok("set_invoice_status", {{"id", id}, {"companyId", co}, {"status", to}, {"message", nullptr}});
    };
    move("QUEUED");
    if (status != "QUEUED") move(status.c_str());
    return id;
  }
  // An invoice of `amount` lei of services (704) or goods (707), marked
  // validated and booked by the ledger generation of its day, under a series
  // of its own (a series dates its invoices in the order of their numbers).
  void sold(const std::string& kind, const std::string& amount, const std::string& date = "2026-03-01") {
    books::Line l;
    l.name = kind == "service" ? "Servicii" : "Marfă";
    l.unit_price = amount;
    l.revenue_kind = kind;
    if (date < "2025-08-01") l.vat_rate = "19";  // the rate in force then
    if (!b.company_options.vat_payer) l.vat_rate = "0", l.category = "O";
    // A day after the program's clock (2026-12-15): the clock goes to it first.
    if (date > "2026-12-15") {
      b.on(date);
      t.sign_in("admin");
    }
    b.invoice().series("L" + std::to_string(++n)).date(date).to(b.customer()).line(l).marked();
    b.generate_ledger(date, date);
  }
  // A note of the accountant: 609 (trade discounts received) against the supplier.
  void discount_received(const std::string& credit, const std::string& debit, const std::string& date = "2026-03-01") {
    if (!chart) {
      b.ok("seed_standard_accounts", {{"companyId", co}});
      b.ok("create_account", {{"companyId", co}, {"input", {{"accountCode", "609"}, {"accountName", "Reduceri comerciale primite"}}}});
      chart = true;
    }
    const std::string amount = credit != "0" ? credit : debit;
    b.ok("create_manual_journal",
         {{"companyId", co}, {"date", date}, {"description", "Reducere comercială primită"},
          {"lines", {{{"accountCode", "609"}, {"debit", credit != "0" ? "" : amount}, {"credit", credit != "0" ? amount : ""}},
                     {{"accountCode", "401"}, {"debit", credit != "0" ? amount : ""}, {"credit", credit != "0" ? "" : amount}}}}});
  }
  // A provision made and taken back in the same month: its reversal is revenue of 7812.
  void provision_reversed(const std::string& amount, const std::string& month = "2026-03") {
    const std::string id = b.ok("create_provision", {{"input",
                                                      {{"companyId", co}, {"account15x", "1511"}, {"description", "Litigiu"},
                                                       {"amount", amount}, {"createdPeriod", month},
                                                       {"obligationPresent", true}, {"outflowProbable", true},
                                                       {"estimateReliable", true}}}})["id"];
    b.ok("reverse_provision", {{"id", id}, {"companyId", co}, {"period", month}});
  }
  bool chart = false;
  // A ledger row as an earlier version or a damaged file holds it (amounts of any text).
  void ledger(const std::string& account, const std::string& credit, const std::string& debit,
              const std::string& date = "2026-03-01", const std::string& source = "INVOICE") {
    ++n;
    const std::string j = "j" + std::to_string(n);
    exec(t, "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
            "source_type, source_id) VALUES ('" + j + "', '" + co + "', '" + j + "', 'VZ', '" + j + "', '" + date +
                "', '" + source + "', '" + j + "')");
    exec(t, "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit) VALUES ('e" +
                std::to_string(n) + "', '" + j + "', 1, '" + account + "', '" + debit + "', '" + credit + "')");
  }
  Json vat(int year = 2026) { return t.call("vat_registration_status", {{"companyId", co}, {"year", year}}).value; }
  Json regime(double eur, int year = 2026) {
    return t.call("tax_regime_status", {{"companyId", co}, {"year", year}, {"eurRon", eur}}).value;
  }
};

TEST(TaxStatus, VatRegistrationPayerGetsTheFixedReply) {
  Turnover s;  // a VAT payer by default
  s.invoice("900000", "VALIDATED");
  EXPECT_EQ(compact(s.vat()), R"({"applicable":false,"level":"ok","ytdTurnoverRon":"0","plafonRon":"395000","pct":0})");
}

TEST(TaxStatus, VatRegistrationThresholdTable) {
  struct Case {
    std::string subtotal, turnover, level;
    int pct;
  } cases[] = {
      {"395000.00", "395000", "exceeded", 100},
      {"314025.00", "314025", "approaching", 80},
      {"314024.99", "314024.99", "ok", 79},
      {"1234.50", "1234.5", "ok", 0},
  };
  for (const auto& c : cases) {
    Turnover s(false);
    s.invoice(c.subtotal, "VALIDATED");
    const Json v = s.vat();
    EXPECT_EQ(v["applicable"], true);
    EXPECT_EQ(v["ytdTurnoverRon"], c.turnover) << c.subtotal;
    EXPECT_EQ(v["level"], c.level) << c.subtotal;
    EXPECT_EQ(v["pct"], c.pct) << c.subtotal;
  }
}

TEST(TaxStatus, VatRegistrationCountsIssuedInvoicesOfTheYearAtTheirRate) {
  Turnover s(false);
  EXPECT_EQ(s.vat()["ytdTurnoverRon"], "0");
  // In the order of their numbers, as a series is dated.
  s.invoice("1000", "VALIDATED", "2025-12-31");
  s.invoice("100", "VALIDATED", "2026-01-05", "4.97");  // 497 lei
  s.invoice("0.2", "VALIDATED", "2026-05-05");
  // A stornoed invoice and its credit note, of the same year, cancel out.
  s.invoice("50", "STORNED", "2026-12-01");
  s.invoice("0.1", "VALIDATED", "2026-12-15");          // 0.1 + 0.2 exactly 0.3
  for (const char* st : {"DRAFT", "QUEUED", "SUBMITTED", "REJECTED"}) s.invoice("1000", st, "2026-12-15");
  EXPECT_EQ(s.vat()["ytdTurnoverRon"], "497.3");
  EXPECT_EQ(s.vat(2025)["ytdTurnoverRon"], "1000");
}

TEST(TaxStatus, MicroCeilingTable) {
  struct Case {
    double eur;
    std::string subtotal, ceiling, level;
    int pct;
    bool note;
  } cases[] = {
      {5, "397500.00", "500000.00", "approaching", 80, true},  // 79.5 to the even 80
      {5, "402500.00", "500000.00", "approaching", 80, true},  // 80.5 to the even 80
      {5, "500000.00", "500000.00", "approaching", 100, true},
      {5, "500000.01", "500000.00", "exceeded", 100, true},
      {5, "100", "500000.00", "ok", 0, false},
      {4.97654379, "1", "497654.37", "ok", 0, false},  // cut, not rounded
      {0, "1", "0.00", "exceeded", 0, true},
      {-3, "0", "0.00", "ok", 0, false},
  };
  for (const auto& c : cases) {
    Turnover s;
    s.invoice(c.subtotal, "VALIDATED");
    const Json r = s.regime(c.eur);
    EXPECT_EQ(r["ceilingRon"], c.ceiling) << c.subtotal << " @" << c.eur;
    EXPECT_EQ(r["level"], c.level) << c.subtotal << " @" << c.eur;
    EXPECT_EQ(r["pct"], c.pct) << c.subtotal << " @" << c.eur;
    EXPECT_EQ(!r["note"].is_null(), c.note) << c.subtotal;
  }
  Turnover over;
  over.invoice("500000.01", "VALIDATED");
  EXPECT_EQ(over.regime(5)["note"],
            "Ați depășit plafonul micro de 100.000 EUR. Treceți la impozit pe profit (16%) începând cu trimestrul "
            "în care a fost depășit plafonul (OUG 89/2025).");
}

TEST(TaxStatus, ProfitCompanyAndReplyShape) {
  Turnover s(true, "Micro");
  s.invoice("1234.5", "VALIDATED");
  EXPECT_EQ(compact(s.regime(5)),
            R"({"taxRegime":"Micro","ytdTurnoverRon":"1234.50","ceilingRon":"500000.00","pct":0,"level":"na","note":null,)"
            R"("cashVatPlafonRon":"5000000.00","cashVatLevel":"na","cashVatNote":null})");
}

TEST(TaxStatus, LedgerTurnoverBeforeInvoices) {
  {
    Turnover s;
    s.sold("service", "100.10");
    s.sold("goods", "0.20");
    s.discount_received("50.00", "0");
    s.provision_reversed("1000");                                  // excluded revenue
    s.invoice("9999", "VALIDATED");                                // never booked: the ledger holds
    // The year closed: its closing journal, which empties 704, 707, 609 and 7812, is left out.
    s.b.ok("close_period", {{"companyId", s.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
    s.sold("service", "555", "2027-01-01");                        // another year
    EXPECT_EQ(s.regime(5)["ytdTurnoverRon"], "50.30");
  }
  {
    Turnover s;  // only excluded revenue: 0 from the ledger, no fallback
    s.invoice("9999", "VALIDATED");
    s.provision_reversed("1000");
    EXPECT_EQ(s.regime(5)["ytdTurnoverRon"], "0.00");
  }
  {
    Turnover s;  // only 609: falls back to validated invoices that are not stornos
    s.discount_received("0", "10");
    s.invoice("100", "VALIDATED");
    s.invoice("50", "STORNED");  // its credit note is a storno too
    EXPECT_EQ(s.regime(5)["ytdTurnoverRon"], "100.00");
  }
  {
    Turnover s;  // a 609 balance larger than the revenue gives 0
    s.sold("service", "10");
    s.discount_received("20", "0");
    EXPECT_EQ(s.regime(5)["ytdTurnoverRon"], "0.00");
  }
}

TEST(TaxStatus, StoredAmountsAreReadExactly) {
  {
    Turnover s;  // ledger texts are trimmed; one that is no decimal counts 0
    s.ledger("704", " 100.10 ", "0");
    s.ledger("704", "abc", "0");
    s.ledger("704", "0.000000000000000000000000001", "0");
    s.ledger("706", "12345678901234567.895", "0.005");  // wider than a double keeps
    EXPECT_EQ(s.regime(5)["ytdTurnoverRon"], "12345678901234667.99");
  }
  {
    Turnover s(false);  // 0.1 euro at a rate of 3 decimals, 3 times
    for (int i = 0; i < 3; ++i) s.invoice("0.1", "VALIDATED", "2026-01-0" + std::to_string(i + 5), "4.975");
    EXPECT_EQ(s.vat()["ytdTurnoverRon"], "1.49");
  }
}

// A year of books made through the commands (invoices of several months and a
// credit note posted by the month's generation, a received invoice, manual
// notes on 609 and on a revenue the ceiling leaves out, a closing of profit
// and loss, documents of the years around it): the ledger's turnover of the
// year is what its lines sum to, though it is read from the monthly sums.
TEST(TaxStatus, LedgerTurnoverOfAYearIsWhatItsLinesSumTo) {
  Turnover s;
  s.b.ok("seed_standard_accounts", {{"companyId", s.co}});
  s.invoice("7000", "VALIDATED", "2025-12-31");
  const std::string first = s.invoice("1000.10", "VALIDATED", "2026-01-15");
  s.invoice("250.55", "VALIDATED", "2026-03-02");
  s.b.on("2026-03-10");
  s.b.storno(first, "Retur", false);
  s.invoice("99.99", "VALIDATED", "2026-07-31");
  s.invoice("4000", "VALIDATED", "2026-12-31");
  s.invoice("8000", "VALIDATED", "2027-01-01");
  s.b.received().from("RO16341004", "Furnizor SRL").line("Marfă", "300").date("2026-05-05").make();
  auto note = [&](const std::string& date, const std::string& debit_account, const std::string& credit_account,
                  const std::string& amount) {
    s.b.ok("create_manual_journal",
           {{"companyId", s.co}, {"date", date}, {"description", "Notă"},
            {"lines", Json::array({{{"accountCode", debit_account}, {"debit", amount}, {"credit", "0"}},
                                   {{"accountCode", credit_account}, {"debit", "0"}, {"credit", amount}}})}});
  };
  for (const auto& [code, name] : {std::pair{"609", "Reduceri comerciale primite"}, {"768", "Alte venituri financiare"},
                                   {"708", "Venituri din activități diverse"}})
    s.t.call("create_account", {{"companyId", s.co}, {"input", {{"accountCode", code}, {"accountName", name}}}});
  note("2026-02-10", "401", "609", "12.34");
  note("2026-06-30", "5121", "768", "500.00");
  note("2026-09-01", "4111", "708", "41.20");
  for (const char* m : {"2025-12", "2026-01", "2026-03", "2026-05", "2026-07", "2026-12", "2027-01"})
    s.b.generate_ledger(std::string(m) + "-01", std::string(m) + "-31");  // months of 31 days
  s.b.ok("close_period", {{"companyId", s.co}, {"periodFrom", "2026-07-01"}, {"periodTo", "2026-07-31"}});
  ASSERT_GT(q_int(s.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'PNL_CLOSE'"), 0);

  auto lines_sum = [&](int year) {
    // In bani, from the lines' two-decimal texts: 609 subtracts, the
    // financial and extraordinary revenue is left out, the closing too.
    return q_text(s.t, "SELECT printf('%.2f', SUM(CASE WHEN e.account_code LIKE '609%' THEN -1 "
                       "WHEN e.account_code LIKE '768%' THEN 0 ELSE 1 END * "
                       "(CAST(replace(e.credit, '.', '') AS INTEGER) - CAST(replace(e.debit, '.', '') AS INTEGER))) / 100.0) "
                       "FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + s.co +
                       "' AND j.source_type <> 'PNL_CLOSE' AND substr(j.transaction_date, 1, 4) = '" +
                       std::to_string(year) + "' AND (e.account_code LIKE '7%' OR e.account_code LIKE '609%')");
  };
  EXPECT_EQ(lines_sum(2026), "4379.40");  // 1000.10 + 250.55 + 99.99 + 4000 - 1000.10 - 12.34 + 41.20
  for (int year : {2025, 2026, 2027}) EXPECT_EQ(s.regime(5, year)["ytdTurnoverRon"], lines_sum(year)) << year;
}

TEST(TaxStatus, CashVatCeilingTable) {
  struct Case {
    int year;
    std::string turnover, level;
  } cases[] = {
      {2026, "3999999.99", "ok"},      {2026, "4000000.00", "approaching"}, {2026, "5000000.00", "approaching"},
      {2026, "5000000.01", "exceeded"}, {2027, "4399999.99", "ok"},        {2027, "4400000.00", "approaching"},
      {2027, "5500000.01", "exceeded"}, {2025, "4500000.00", "approaching"}, {2025, "4500000.01", "exceeded"},
  };
  for (const auto& c : cases) {
    Turnover s(true);
    ASSERT_TRUE(s.t.call("update_company", {{"id", s.co}, {"input", {{"cashVat", true}}}}).ok);
    s.sold("service", c.turnover, std::to_string(c.year) + "-02-01");
    const Json r = s.regime(5, c.year);
    EXPECT_EQ(r["cashVatLevel"], c.level) << c.year << " " << c.turnover;
    const char* plafon = c.year >= 2027 ? "5500000.00" : c.year == 2026 ? "5000000.00" : "4500000.00";
    EXPECT_EQ(r["cashVatPlafonRon"], plafon);
    if (c.level == "approaching") {
      EXPECT_EQ(r["cashVatNote"], std::string("Vă apropiați de plafonul TVA la încasare de ") +
                                      (c.year >= 2027 ? "5.500.000" : c.year == 2026 ? "5.000.000" : "4.500.000") + " lei — monitorizați cifra de afaceri.");
    }
  }
}

TEST(TaxStatus, UnknownCompanyIsNotFound) {
  Books b;
  EXPECT_EQ(b.err(b.t.call("vat_registration_status", {{"companyId", "none"}, {"year", 2026}})), kNotFound);
  EXPECT_EQ(b.err(b.t.call("tax_regime_status", {{"companyId", "none"}, {"year", 2026}, {"eurRon", 5}})), kNotFound);
}

}  // namespace
