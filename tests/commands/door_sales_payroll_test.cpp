// What the sales, money and payroll screens send that no business has: each
// call goes through the dispatcher with one absurd value in an otherwise
// sound request, is refused naming the field (or not found, for another
// company's document), and leaves every table as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;

namespace door_sales_payroll {

using fixture::kNotFound;
using fixture::validation;

// Every table's row count, as one text: what any write would change.
std::string all_counts(fixture::TestApp& t) {
  // One SELECT is built for the whole schema: tables a and b give (SELECT count(*) FROM "a") ||
  // ',' || (SELECT count(*) FROM "b"), which answers a text such as "3,7". Only counts are in it,
  // so it shows rows added or removed, not a row updated in place.
  std::string sql;
  auto c = t.pool().acquire();
  // The fixed order lets two texts be compared position by position. SQLite's own tables are left
  // out, as their rows are not the program's data.
  auto st = c->prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  while (st.step()) {
    if (!sql.empty()) sql += " || ',' || ";
    sql += "(SELECT count(*) FROM \"" + st.get_text(0) + "\")";
  }
  // At least one table must exist: with none, the statement would be a bare SELECT and fail.
  return fixture::q_text(t, "SELECT " + sql);
}

// The shortest text that breaks a limit of n: longer_than(200) has 201 letters. They are plain
// ASCII, so a count of bytes and a count of characters agree.
std::string longer_than(std::size_t n) { return std::string(n + 1, 'a'); }

// Two companies share one program. Their documents are made first, then the table of requests,
// then the row counts are taken around the loop that sends them.
TEST(DoorSalesPayroll, AbsurdValuesAreRefusedNamingTheFieldAndStoreNothing) {
  books::Books a;
  books::CompanyOptions o;
  o.cui = "RO16341004";
  o.name = "Altă Firmă SRL";
  // Built on the first company's app, so both live in the same database: the second company's ids
  // name real rows, and a refusal of them comes from ownership, not from absence.
  books::Books b(a.t, o);
  const std::string co = a.co;
  const std::string worker = a.employee().make();
  const std::string their_worker = b.employee().name("Ana Pop").cnp("2800202123459").make();
  const std::string their_product = b.product().make();
  // The invoice has one line, so position 1 in the product case is sound and the other company's
  // product is the only thing amiss.
  const std::string bought = a.received().line("Marfă", "100.00", "21").make();
  const std::string z = a.z_report().draft();
  // Issued 2026-03-10 and due 2026-04-10, so the discount case's day, 2026-03-20, falls within its
  // life and only the discount amount is wrong.
  const std::string cec =
      a.ok("create_payment_instrument", {{"args", {{"companyId", co}, {"kind", "BO"}, {"direction", "received"},
                                                   {"amount", "100"}, {"issueDate", "2026-03-10"},
                                                   {"scadenta", "2026-04-10"}}}})["id"];
  const Json line = {{"name", "Servicii"}, {"quantity", 1}, {"unitPrice", 100}, {"vatRate", 21}, {"vatCategory", "S"}};
  const std::string their_quote = b.ok("create_quote", {{"args", {{"companyId", b.co}, {"issueDate", "2026-03-01"},
                                                                  {"lines", Json::array({line})}}}})["id"];
  // The delete case aims at this row under the first company's id. Were it carried out, the
  // dividends count would drop and the last comparison would fail.
  const std::string their_dividend =
      b.ok("create_dividend", {{"input", {{"companyId", b.co}, {"distributionDate", "2026-03-10"}, {"grossAmount", "1000"}}}})["id"];
  // Holds no amount or worked days: each payroll case adds what its command needs, sound or
  // absurd.
  const Json month = {{"companyId", co}, {"employeeId", worker}, {"period", "2026-03"}};
  // Takes the request by value, so the shared bases stay as they are. A key is added or replaced:
  // with(line, "vatRate", 150) changes 21 to 150 in a copy. Calls nest, as where a sound amount of
  // 10 goes in first and leaves the long creditor as the only fault.
  auto with = [](Json j, const char* key, Json v) {
    j[key] = std::move(v);
    return j;
  };
  // Employment starts on 2026-01-05, so a contract end of 2025-12-31 is a real day that comes five
  // days too early.
  const Json hire = {{"companyId", co}, {"cnp", "1800101123450"}, {"fullName", "Ion Popescu"}, {"grossSalary", "5000"},
                     {"employmentDate", "2026-01-05"}};

  struct Case {
    const char* command;
    Json args;
    // Compared for equality, so a change of wording, diacritics or number format in a message must
    // be made here too.
    std::string want;  // the whole answer
  };
  // Another company's id is answered in two ways. As the document acted on (a quote read, a
  // dividend deleted) it is not found; as a reference inside the request (an employee, a product)
  // it is a validation message. A rate of 150 is sent both as text, in the Z report's lines, and
  // as a number, in the quote's.
  const std::vector<Case> cases = {
      // Payroll: what a month, a day and a salary can be.
      {"create_spor", {{"input", with(month, "amount", "1000000000000000")}},
       validation("Suma spor: suma 1000000000000000 depășește limita de 999.999.999.999,99.")},
      {"create_retinere", {{"input", with(with(month, "amount", "10"), "creditor", longer_than(200))}},
       validation("Câmpul „Creditor” este prea lung (cel mult 200 de caractere).")},
      {"create_pontaj", {{"input", with(month, "workedDays", 40)}},
       validation("Zile lucrate: 40 nu este o valoare plauzibilă (între 0 și 31).")},
      {"create_pontaj", {{"input", with(with(month, "workedDays", 20), "overtimeHours", "100000")}},
       validation("Ore suplimentare: cantitatea 100000 depășește limita de 744.")},
      {"create_employee", {{"input", with(hire, "contractEndDate", "2025-12-31")}},
       validation("Data încetării contractului nu poate fi înaintea datei angajării.")},
      {"create_employee", {{"input", with(hire, "oreNorma", 24)}},
       validation("Ore normă / zi: 24 nu este o valoare plauzibilă (între 1 și 8).")},
      {"create_employee", {{"input", with(hire, "employmentDate", "2026-02-30")}},
       validation("Data angajării invalidă: '2026-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
      {"create_medical_leave",
       {{"input", {{"companyId", co}, {"employeeId", their_worker}, {"periodYm", "2026-03"}, {"serie", "CC"},
                   {"numar", "1"}, {"codIndemnizatie", "01"}, {"dataAcordare", "2026-03-02"},
                   {"dataInceput", "2026-03-02"}, {"dataSfarsit", "2026-03-06"}, {"zileAngajator", 5}, {"procent", 75}}}},
       validation("Salariatul nu aparține companiei specificate.")},
      {"simulate_salary", {{"grossStr", "5000"}, {"opts", {{"month", 13}, {"year", 2026}}}},
       validation("Luna 13 trebuie să fie între 1 și 12.")},
      {"list_employees", {{"companyId", "companie-inexistenta"}}, kNotFound},
      {"run_payroll", {{"companyId", "companie-inexistenta"}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}},
       kNotFound},
      // Cheques and notes: the days of their life and the discount.
      {"deposit_payment_instrument", {{"id", cec}, {"companyId", co}, {"date", "2026-02-30"}},
       validation("Data depunerii invalidă: '2026-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
      {"discount_payment_instrument",
       {{"args", {{"id", cec}, {"companyId", co}, {"date", "2026-03-20"}, {"discountAmount", "1000000000000000"}}}},
       validation("Scontul: suma 1000000000000000 depășește limita de 999.999.999.999,99.")},
      {"create_payment_instrument",
       {{"args", {{"companyId", co}, {"kind", "CEC"}, {"direction", "received"}, {"amount", "100"},
                  {"issueDate", "2026-03-10"}, {"notes", longer_than(1000)}}}},
       validation("Câmpul „Observații” este prea lung (cel mult 1000 de caractere).")},
      // Z reports, their VAT lines and the card settlement.
      {"set_fiscal_receipt_vat_lines",
       {{"receiptId", z}, {"companyId", co}, {"lines", Json::array({{{"rate", "150"}, {"baza", "10"}, {"tva", "1"}}})}},
       validation("Cota TVA: 150 nu este o valoare plauzibilă (între 0 și 100).")},
      {"settle_fiscal_receipt_pos", {{"id", z}, {"companyId", co}, {"commission", "1000000000000000"}},
       validation("Comisionul: suma 1000000000000000 depășește limita de 999.999.999.999,99.")},
      // Sales: texts within the form, rates and terms a business has.
      {"create_invoice_draft",
       {{"input", {{"companyId", co}, {"contactId", a.customer()}, {"series", "FACT"}, {"issueDate", "2026-03-10"},
                   {"dueDate", "2026-03-20"}, {"notes", longer_than(1000)},
                   {"lines", Json::array({with(line, "unit", "H87")})}}}},
       validation("Câmpul „Observații” este prea lung (cel mult 1000 de caractere).")},
      {"create_quote",
       {{"args", {{"companyId", co}, {"issueDate", "2026-03-01"},
                  {"lines", Json::array({with(line, "vatRate", 150)})}}}},
       validation("Cota de TVA: 150 nu este o valoare plauzibilă (între 0 și 100).")},
      {"get_quote", {{"id", their_quote}, {"companyId", co}}, kNotFound},
      {"create_contact",
       {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Client SRL"},
                   {"paymentTermDays", 100000}}}},
       validation("Termen de plată (zile): 100000 nu este o valoare plauzibilă (între 0 și 3.650).")},
      {"set_received_line_product", {{"companyId", co}, {"id", bought}, {"position", 1}, {"productId", their_product}},
       validation("Produsul ales nu există în această companie.")},
      // Dividends: the days and the year of the declarations.
      {"create_dividend",
       {{"input", {{"companyId", co}, {"distributionDate", "2026-03-10"}, {"paymentDate", "2026-02-30"},
                   {"grossAmount", "1000"}}}},
       validation("Data plății trebuie să fie o dată calendaristică validă (AAAA-LL-ZZ).")},
      {"preview_d205_xml", {{"companyId", co}, {"year", 1899}, {"isRectificative", false}},
       validation("Anul 1899 trebuie să fie între 1900 și 2099.")},
      {"delete_dividend", {{"id", their_dividend}, {"companyId", co}}, kNotFound},
  };
  // Taken after the case table is built, not before: building it calls a.customer(), which may
  // itself add a row.
  const std::string before = all_counts(a.t);
  // EXPECT rather than ASSERT, so one wrong answer does not hide the cases after it; the command
  // and its arguments identify the one that failed.
  for (const auto& c : cases) EXPECT_EQ(a.t.call_text(c.command, c.args), c.want) << c.command << " " << c.args.dump();
  EXPECT_EQ(all_counts(a.t), before) << "a refused call stored something";
}

// A fraction typed without its zero is the figure it reads as, not a figure
// beyond every bound.
TEST(DoorSalesPayroll, AFractionWithoutItsZeroIsTaken) {
  books::Books a;
  const std::string worker = a.employee().make();
  // The sign is tried as well, since ".5" and "-.5" both start their digits at the point.
  for (const char* amount : {".5", "-.5"}) {
    // Uses call, not ok, because the answer may be a refusal on other grounds, such as the sign.
    const auto r = a.t.call("create_spor", {{"input", {{"companyId", a.co}, {"employeeId", worker},
                                                       {"period", "2026-03"}, {"amount", amount}}}});
    // Only the over-the-limit message is ruled out here; whether the amount is accepted is left to
    // the check below.
    EXPECT_EQ(r.value.dump().find("depășește limita"), std::string::npos) << amount << ": " << r.value.dump();
  }
  // April is a month the loop has not used for this employee. The stored amount comes back with
  // its zero written: ".5" is answered as "0.5".
  EXPECT_EQ(a.ok("create_spor", {{"input", {{"companyId", a.co}, {"employeeId", worker}, {"period", "2026-04"},
                                            {"amount", ".5"}}}})["amount"],
            "0.5");
}

}  // namespace door_sales_payroll
