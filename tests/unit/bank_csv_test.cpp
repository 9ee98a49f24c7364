/*
 * Checks the reading of CSV statements from the smallest piece up: single date and amount cells,
 * delimiter choice and line splitting, then whole files through bank::parse_statement. Files whose
 * header matches a known bank go through that bank's profile, and others go through a generic
 * reader that finds its columns by name. The recurring question is what happens to a row that
 * cannot be read: it is skipped, often with a warning, or the whole file is refused. The last test
 * covers the choice of format from the content.
 */
#include <gtest/gtest.h>

#include "bank/bank_csv.h"
#include "bank/csv_profiles.h"
#include "bank/statement_records.h"
#include "error/app_error.h"

using namespace tavorin;

namespace {

// Reads through parse_statement, so both the bank profiles and the generic reader can be the one
// that refuses. The unnamed namespace keeps this helper apart from others of the same name in the
// test program.
std::string refusal_of(const std::string& bytes) {
  try {
    bank::parse_statement("CSV", bytes);
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
    return e.text();
  }
  return "(read)";
}

// Puts the lines into one string such as "2024-03-01=-100.00 2024-03-04=50.00", so that a single
// comparison checks count, order, dates and signs.
std::string amounts(const bank::ParsedStatement& st) {
  std::string s;
  for (const auto& t : st.transactions) s += (s.empty() ? "" : " ") + t.booking_date + "=" + t.amount.to_string();
  return s;
}

}  // namespace

TEST(BankCsv, DatesAndAmountsOfCells) {
  // A two-digit year is read as 20xx, month names match in any case, and a time after the date is
  // dropped.
  for (const char* c : {"15.03.2024", "15/03/2024", "15-03-2024", "2024-03-15", "2024.03.15", "15.03.24", "15 martie 2024",
                        "15 Martie 2024", "2024-03-15T10:00:00"})
    EXPECT_EQ(bank::parse_statement_date(c), "2024-03-15") << c;
  // An empty result means the cell is not taken for a date. "5.3.24" lacks the two-digit day and
  // month that "15.03.24" has, and an abbreviated month name is not accepted.
  for (const char* c : {"15 martie 1850", "5.3.24", "n/a", "", "Total", "15 mart 2024"})
    EXPECT_FALSE(bank::parse_statement_date(c)) << c;
  EXPECT_EQ(bank::parse_statement_date("45.03.2024"), "2024-03-45");  // shaped like a date, read_csv_date refuses it

  struct A {
    const char* cell;
    const char* value;
  };
  // With both separators present the last one is the decimal mark. A lone comma is decimal too, so
  // "1,234" is 1.234 and not a thousand. A no-break space between digits is dropped. A failed
  // parse shows up as -999, which no row expects.
  for (const A& a : std::initializer_list<A>{{"1.234,56", "1234.56"},
                                             {"1,234.56", "1234.56"},
                                             {"-250,00", "-250.00"},
                                             {"1\u00A0234,56", "1234.56"},
                                             {"1,234", "1.234"},
                                             {".5", "0.5"},
                                             {"5.", "5"},
                                             {"+7", "7"},
                                             {"1.5e3", "1500"}})
    EXPECT_EQ(bank::parse_statement_amount(a.cell).value_or(support::Decimal::from_int(-999)).to_string(), a.value) << a.cell;
  // Accounting notation, a plain space between digits, a trailing minus and a currency code give
  // no value, so the caller must decide what to do with the row.
  for (const char* c : {"(250,00)", "1 234,56", "250-", "RON 5", "1.2.3", "", "  "})
    EXPECT_FALSE(bank::parse_statement_amount(c)) << c;
}

TEST(BankCsv, DelimiterAndCells) {
  // The more frequent character wins: five commas against three semicolons here, and the reverse
  // on the next line.
  EXPECT_EQ(bank::detect_csv_delimiter("a;b;c;d,e,f,g,h,i"), ',');
  EXPECT_EQ(bank::detect_csv_delimiter("a;b;c;d;e;f,g,h,i"), ';');
  // With no delimiter at all the answer is a comma.
  EXPECT_EQ(bank::detect_csv_delimiter("a"), ',');
  // A comma inside quotes belongs to the cell, spaces around a cell are trimmed, and the trailing
  // comma opens a third, empty cell.
  EXPECT_EQ(bank::split_csv_line("\"a, b\", c ,", ','), (std::vector<std::string>{"a, b", "c", ""}));
  // An empty line gives one empty cell, so the result has at least a first element here.
  EXPECT_EQ(bank::split_csv_line("", ';'), (std::vector<std::string>{""}));
}

TEST(BankCsv, GenericReaderColumnsAndRows) {
  const std::string file =
      "Titular: X SRL\nPerioada: martie\n"
      "Data;Data valuta;Descriere;Referinta;Debit;Credit;IBAN beneficiar;Nume beneficiar;Sold final\n"
      "01.03.2024;02.03.2024;Plata fact 42;R1;100,00;;RO28RNCB0072049876543210;ALFA SRL;900\n"
      ";;fara data;;;;;;\n"
      "n/a;;x;;1;;;;\n"
      "03.03.2024;;nimic;;0,00;0,00;;;\n"
      "04.03.2024;;Incasare;;;50,00;;;\n";
  const auto st = bank::parse_statement("CSV", file);
  // The debit column gives a negative amount and the credit column a positive one. The other three
  // rows produce no line.
  EXPECT_EQ(amounts(st), "2024-03-01=-100.00 2024-03-04=50.00");
  ASSERT_EQ(st.warnings.size(), 3u);
  EXPECT_EQ(st.warnings[0], "CSV: 2 rând(uri) de preambul ignorate înainte de antetul coloanelor.");
  // Rows are counted from the column header as row 1, without the two preamble lines. Row 3 has an
  // empty date cell and is dropped without a warning, which is why only rows 4 and 5 are reported.
  EXPECT_EQ(st.warnings[1], "Rândul 4: data „n/a” nu poate fi citită — rândul a fost omis");
  EXPECT_EQ(st.warnings[2], "Rândul 5: debitul și creditul sunt zero sau goale — rândul a fost omis");
  const auto& t = st.transactions[0];
  EXPECT_EQ(t.value_date, "2024-03-02");
  // The description is preferred over the reference column, which holds R1.
  EXPECT_EQ(t.reference, "Plata fact 42");
  EXPECT_EQ(t.counterparty_iban, "RO28RNCB0072049876543210");
  EXPECT_EQ(t.counterparty_name, "ALFA SRL");
  // No column gives a currency, so the line's stays empty while the statement's falls back to RON.
  EXPECT_EQ(t.currency, "");
  EXPECT_EQ(st.statement_date, "2024-03-01");
  EXPECT_EQ(st.currency, "RON");
  EXPECT_FALSE(st.integrity_ok);

  // A Suma column is the amount even beside debit and credit columns.
  const auto suma = bank::parse_statement("CSV", "Data operatiunii,Detalii,Suma,Debit,Credit\n2024-03-05,x,\"-12,5\",99,99\n");
  // The quotes keep the decimal comma of "-12,5" from splitting the cell in this comma-delimited
  // file.
  EXPECT_EQ(amounts(suma), "2024-03-05=-12.5");
}

// A cell that does not look like a date, such as "n/a", costs just its row. One shaped like a date
// but not on the calendar, or an unreadable amount, refuses the whole file, since skipping it
// would drop a real movement.
TEST(BankCsv, RowsThatWouldLoseAMovementRefuseTheFile) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"Data;Debit;Credit\n45.03.2024;1,00;\n", "rândul 2: data „45.03.2024” nu este o dată calendaristică"},
      {"Data;Debit;Credit\n15.13.2024;1,00;\n", "15.13.2024"},
      {"Data;Debit;Credit\n2024-02-30;1,00;\n", "2024-02-30"},
      {"Data;Suma\n01.03.2024;abc\n", "rândul 2: suma „abc” nu poate fi citită"},
      {"Data;Debit;Credit\n01.03.2024;(5,00);\n", "suma „(5,00)”"},
      {"\n \n", "nu conține niciun rând"},
  };
  for (const auto& c : cases) {
    const std::string text = refusal_of(c.file);
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.file << "\n" << text;
  }
}

TEST(BankProfiles, Detection) {
  const std::string bcr = "Data finalizarii tranzactiei;Tranzactii finalizate (detalii);Debit (suma);Credit (suma)";
  const std::string bt = "Data tranzactie,Descriere,Referinta tranzactiei,Debit,Credit";
  // This line satisfies both the BCR and the BT24 column names, and BCR is the answer, so the
  // order in which profiles are tried matters.
  auto m = bank::detect_bank_profile({bcr + ";Data tranzactie;Descriere;Referinta tranzactiei"});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->profile, bank::BankProfile::BcrGeorge);
  // Both headers occur, BT24 at index 2 and BCR at index 4, and the earlier line wins even though
  // BCR has priority within one line.
  m = bank::detect_bank_profile({"a", "b", bt, "c", bcr});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->profile, bank::BankProfile::Bt24);
  EXPECT_EQ(m->header_index, 2u);
  EXPECT_EQ(m->delimiter, ',');
  // The breve counts: this is not the BCR header.
  EXPECT_FALSE(bank::detect_bank_profile({"Data finalizării tranzactiei;Tranzactii finalizate (detalii);Debit (suma);Credit (suma)"}));
  EXPECT_FALSE(bank::detect_bank_profile({"Extras", "Data,Detalii,Debit,Credit"}));
  // The same column line was refused just above; the account holder line before it is what makes
  // it ING.
  m = bank::detect_bank_profile({"Titular cont: X", "Data,Detalii,Debit,Credit"});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->profile, bank::BankProfile::IngHomeBank);
  // Blank lines leave no element behind, so positions in the result count filled lines.
  EXPECT_EQ(bank::non_empty_lines("t1\nt2\n\nt3\nheader"), (std::vector<std::string>{"t1", "t2", "t3", "header"}));
}

TEST(BankProfiles, BcrBalanceCheck) {
  // The opening balance stands on the first row and the closing one on the last. The net movement
  // is 250.00 - 100.00 = 150.00, so only 1150,00 adds up.
  auto file = [](const char* closing) {
    return std::string(
               "Data finalizarii tranzactiei;Tranzactii finalizate (detalii);Debit (suma);Credit (suma);Valuta;"
               "Sold contabil initial;Sold contabil final\n"
               "01.03.2024;Incasare;;250,00;ron;1000,00;\n"
               "02.03.2024;Plata;100,00;;RON;;") +
           closing + "\n";
  };
  const auto ok = bank::parse_statement("CSV", file("1150,00"));
  EXPECT_EQ(ok.integrity_ok, true);
  EXPECT_EQ(ok.currency, "RON");
  EXPECT_EQ(ok.closing_balance.to_string(), "1150.00");
  // Balances are exact to the ban: one ban off is refused like two.
  for (const char* off : {"1150,01", "1150,02"}) {
    // The message groups thousands with a dot, so the leading 1 is cut from "1150,01" and the rest
    // follows "1." to give 1.150,01.
    EXPECT_EQ(refusal_of(file(off)),
              std::string("Extrasul nu a fost importat: soldurile extrasului BCR nu se verifică: sold inițial 1.000,00 + "
                          "rulaj 150,00 ≠ sold final 1.") + std::string(off).substr(1) + ".");
  }
  // An opening balance without a closing one is refused here, whereas the generic reader leaves
  // the check unset.
  EXPECT_EQ(refusal_of(file("")), "Extrasul nu a fost importat: extrasul BCR are sold inițial, dar nu și sold final.");
}

TEST(BankProfiles, PartiesAndIbans) {
  // The label is found whatever its case, and reading stops before the next party, so the payer
  // gets 123456 and not the beneficiary's 9. The RO in front of the tax code is removed.
  auto p = bank::extract_party("Plătitor: ALFA SRL;RO28RNCB0072049876543210;CodFisc RO123456 - Beneficiar: X;CodFisc 9",
                               {"platitor:", "plătitor:"});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "ALFA SRL");
  EXPECT_EQ(p->iban, "RO28RNCB0072049876543210");
  EXPECT_EQ(p->cui, "123456");
  p = bank::extract_party("beneficiar: B;codfisc 12345678901", {"beneficiar:"});
  ASSERT_TRUE(p);
  // Eleven digits are too many for a CUI, which has at most ten; the party is still returned,
  // without one.
  EXPECT_FALSE(p->cui);
  EXPECT_FALSE(bank::extract_party("nimic", {"beneficiar:"}));
  // Spaces are ignored for the shape check, but too few characters or a start without a country
  // code fails it.
  EXPECT_TRUE(bank::looks_like_iban("RO28 RNCB 0072 0498 7654 3210"));
  EXPECT_FALSE(bank::looks_like_iban("RO28RNCB"));
  EXPECT_FALSE(bank::looks_like_iban("1234RNCB0072049876543210"));
}

TEST(BankProfiles, Bt24RowsAndShortDescriptions) {
  const auto st = bank::parse_statement("CSV",
                                        "Data tranzactie;Data valuta;Descriere;Referinta tranzactiei;Debit;Credit\n"
                                        "01.03.2024;;\"a;b;c\";R1;;5,00\n"
                                        "02.03.2024;03.03.2024;\"a;b;c;ALFA SRL;RO28 RNCB 0072 0498 7654 3210\";;2,00;\n"
                                        "03.03.2024;;x;;;\n"
                                        ";;;;;\n");
  EXPECT_EQ(st.warnings.front(), "Format detectat: Banca Transilvania (BT24)");
  EXPECT_EQ(st.warnings.back(), "Rând 4: debit și credit ambele zero/goale — ignorat.");
  EXPECT_EQ(st.warnings.size(), 2u);
  EXPECT_EQ(amounts(st), "2024-03-01=5.00 2024-03-02=-2.00");
  // This description has three parts, too few to hold a party. In the second row the fourth part
  // is the name and the fifth the IBAN.
  EXPECT_FALSE(st.transactions[0].counterparty_name);
  // The reference column is used when filled; the second row leaves it empty and gets the whole
  // description.
  EXPECT_EQ(st.transactions[0].reference, "R1");
  EXPECT_EQ(st.transactions[1].counterparty_name, "ALFA SRL");
  EXPECT_EQ(st.transactions[1].counterparty_iban, "RO28 RNCB 0072 0498 7654 3210");
  EXPECT_EQ(st.transactions[1].reference, "a;b;c;ALFA SRL;RO28 RNCB 0072 0498 7654 3210");
  EXPECT_EQ(st.transactions[1].value_date, "2024-03-03");
}

TEST(BankCsv, TheSoldColumnGivesOpeningAndClosingInEitherOrder) {
  struct Case {
    const char* name;
    const char* file;
    const char* opening;
    const char* closing;
    // Three outcomes: true or false when the balances could be checked, empty when they could not.
    std::optional<bool> adds_up;
  };
  // The opening is the oldest line's balance less its amount, 1250.00 - 250.00 = 1000.00. When all
  // dates are equal, the arithmetic shows the order: read downwards, 1240.00 + 250.00 is not
  // 1250.00, but read upwards, 1250.00 - 10.00 = 1240.00 fits.
  for (const Case& k : std::initializer_list<Case>{
           {"oldest first",
            "Data;Descriere;Suma;Sold\n01.03.2024;Incasare FCT-7;250,00;1.250,00\n02.03.2024;Comision;-10,00;1.240,00\n"
            "05.03.2024;Plata furnizor;-40,00;1.200,00\n",
            "1000.00", "1200.00", true},
           {"newest first",
            "Data;Descriere;Suma;Sold\n05.03.2024;Plata furnizor;-40,00;1.200,00\n02.03.2024;Comision;-10,00;1.240,00\n"
            "01.03.2024;Incasare FCT-7;250,00;1.250,00\n",
            "1000.00", "1200.00", true},
           {"one day, newest first",
            "Data;Descriere;Suma;Sold\n01.03.2024;b;-10,00;1.240,00\n01.03.2024;a;250,00;1.250,00\n", "1000.00",
            "1240.00", true},
           {"balances that do not add up", "Data;Descriere;Suma;Sold\n01.03.2024;a;250,00;1.250,00\n02.03.2024;b;-10,00;1.100,00\n",
            "1000.00", "1100.00", false},
           {"no balance on the last line", "Data;Descriere;Suma;Sold\n01.03.2024;a;250,00;1.250,00\n02.03.2024;b;-10,00;\n", "0",
            "0", std::nullopt},
       }) {
    const auto st = bank::parse_statement("CSV", k.file);
    EXPECT_EQ(st.opening_balance.to_string(), k.opening) << k.name;
    EXPECT_EQ(st.closing_balance.to_string(), k.closing) << k.name;
    EXPECT_EQ(st.integrity_ok, k.adds_up) << k.name;
    // Comparing with false is deliberate: an empty optional is not equal to false, so the
    // unchecked case expects no warning, while a negation would have counted it as a mismatch.
    EXPECT_EQ(st.warnings.size(), k.adds_up == false ? 1u : 0u) << k.name;
  }
}

TEST(BankCsv, TheFormatIsReadFromTheContent) {
  struct Case {
    const char* bytes;
    const char* format;
  };
  // A byte order mark and spaces before the XML are skipped. MT940 is recognised with or without
  // its block header, but :20: inside a description does not count. Whatever matches neither is
  // taken as CSV, even empty input.
  for (const Case& k : std::initializer_list<Case>{
           {"\xEF\xBB\xBF  <?xml version=\"1.0\"?><Document>", "CAMT053"},
           {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">", "CAMT053"},
           {"{1:F01BTRLRO22AXXX}{4:\r\n:20:S1\r\n:25:RO49AAAA1B31007593840000\r\n:60F:C240101RON1000,00\r\n", "MT940"},
           {":20:S1\n:25:X\n:28C:1\n:60F:C240101RON1000,00\n:61:2401010101C600,00NTRFNONREF\n", "MT940"},
           {"Data;Descriere;Suma\n01.03.2024;:20: nu e MT940;5\n", "CSV"},
           {"", "CSV"},
       })
    EXPECT_EQ(bank::detect_statement_format(k.bytes), k.format) << k.bytes;
}
