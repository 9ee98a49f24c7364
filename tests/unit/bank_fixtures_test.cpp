// Every statement file of tests/fixtures/bank through the reader the import
// would choose: the good ones give their lines, balances and currency, the bad
// ones are refused with their reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bank/siphash.h"
#include "bank/statement_records.h"
#include "error/app_error.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;
using namespace tavorin;
using bank::ParsedStatement;

namespace {

// The path starts at TAVORIN_SOURCE_DIR, so the tests do not depend on the working directory. If
// the file cannot be opened, the failure names it and the function still returns an empty string.
std::string statement_file(const std::string& name) {
  // Binary mode keeps the bytes as stored: line ends stay \r\n, which a reference below expects,
  // and Windows-1250 letters reach the reader unchanged.
  std::ifstream in(fs::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "bank" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The format is handed on exactly as given, so an unknown one can be tested with the same helper.
std::string refusal(const std::string& format, const std::string& bytes) {
  try {
    bank::parse_statement(format, bytes);
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
    return e.text();
  }
  return "(read without refusal)";
}

// Drops the year for shorter expectations: "2024-03-01" with 1500.00 becomes "03-01=1500.00". A
// date shorter than five characters would make substr throw.
std::string amounts(const ParsedStatement& st) {
  std::string s;
  for (const auto& t : st.transactions) s += (s.empty() ? "" : " ") + t.booking_date.substr(5) + "=" + t.amount.to_string();
  return s;
}

}  // namespace

// The days merge into one statement that adds up from end to end: 10000.00 + 1500.00 - 250.50 +
// 600.00 - 100.00 - 49.50 + 300.00 = 12000.00.
TEST(BankFixtures, Mt940OfThreeDailyStatementsIsOneStatement) {
  const auto st = bank::parse_statement("MT940", statement_file("brd_mt940.sta"));
  EXPECT_EQ(st.currency, "RON");
  EXPECT_EQ(st.opening_balance.to_string(), "10000.00");
  EXPECT_EQ(st.closing_balance.to_string(), "12000.00");
  EXPECT_EQ(st.statement_ref, "BRD240305");
  EXPECT_EQ(st.statement_date, "2024-02-29");
  EXPECT_EQ(st.integrity_ok, true);
  EXPECT_TRUE(st.warnings.empty());
  EXPECT_EQ(amounts(st), "03-01=1500.00 03-01=-250.50 03-04=600.00 03-04=-100.00 03-05=-49.50 03-05=300.00");
  const auto& alfa = st.transactions[0];
  // The name is the text between /NAME/ and /ADDR/, while the tax code and IBAN come from the free
  // text after it.
  EXPECT_EQ(alfa.counterparty_name, "ALFA SRL");
  EXPECT_EQ(alfa.counterparty_cui, "12345678");
  EXPECT_EQ(alfa.counterparty_iban, "RO28RNCB0072049876543210");
  EXPECT_EQ(alfa.currency, "RON");
  // The line break inside the remittance text stays in the reference, so normalising line ends
  // would change this value.
  EXPECT_EQ(alfa.reference, "PLATA FACT 42 /NAME/ALFA SRL/ADDR/STR. LIBERTATII 1\r\nCUI:12345678 IBAN RO28RNCB0072049876543210");
  EXPECT_EQ(st.transactions[1].counterparty_name, "BETA COM SRL");
  EXPECT_EQ(st.transactions[1].counterparty_cui, "87654321");
  EXPECT_EQ(st.transactions[5].counterparty_name, "778/OMEGA CONSULT SRL");  // the third of at most three parts
}

TEST(BankFixtures, Windows1250CopyKeepsItsCedillaLetters) {
  const auto st = bank::parse_statement("MT940", statement_file("brd_mt940_cp1250.sta"));
  // Fatal on failure, because index 4 is read below.
  ASSERT_EQ(st.transactions.size(), 6u);
  // The file holds these letters as single bytes, and the expected text is UTF-8, so this fails if
  // the reader passes the bytes on unconverted.
  EXPECT_EQ(st.transactions[4].counterparty_name, "ŞTEFAN ŢURCANU PFA");
  EXPECT_NE(st.transactions[4].reference->find("Plată chirie martie şi ţigle"), std::string::npos);
  EXPECT_EQ(st.closing_balance.to_string(), "12000.00");
}

TEST(BankFixtures, CamtVersions02And08ReadAlike) {
  for (const char* name : {"camt053_v02.xml", "camt053_v08.xml"}) {
    // The same checks run for both files, so a failure has to name the one being read.
    SCOPED_TRACE(name);
    const auto st = bank::parse_statement("CAMT053", statement_file(name));
    EXPECT_EQ(st.currency, "RON");
    EXPECT_EQ(st.statement_ref, "STMT-2024-03");
    EXPECT_EQ(st.statement_date, "2024-03-31");
    EXPECT_EQ(st.opening_balance.to_string(), "5000.00");  // PRCD in the .02 file, OPBD in the .08
    EXPECT_EQ(st.closing_balance.to_string(), "9658.75");
    EXPECT_EQ(st.integrity_ok, true);
    ASSERT_EQ(st.transactions.size(), 12u);
    ASSERT_EQ(st.warnings.size(), 1u);
    // One entry that is not booked is left out of the twelve lines and reported here.
    EXPECT_NE(st.warnings[0].find("1 intrare(i)"), std::string::npos) << st.warnings[0];
    const auto& first = st.transactions[0];  // money in with a debited charges record
    EXPECT_EQ(first.amount.to_string(), "1500.00");
    EXPECT_EQ(first.counterparty_name, "ALFA SRL");
    EXPECT_EQ(first.counterparty_iban, "RO28RNCB0072049876543210");
    EXPECT_EQ(first.reference, "plata fact 42 multumim");
    EXPECT_EQ(first.value_date, "2024-03-01");
    const auto& beta = st.transactions[1];  // an instructed amount in EUR
    EXPECT_EQ(beta.amount.to_string(), "-1190.00");
    EXPECT_EQ(beta.currency, "RON");
    EXPECT_EQ(beta.counterparty_name, "BETA SRL");
    EXPECT_EQ(st.transactions[6].booking_date, "2024-03-12");  // BookgDt/DtTm
    for (const auto& t : st.transactions) EXPECT_EQ(t.currency, "RON");
  }
}

TEST(BankFixtures, Bt24ExportWithPreambleAndTotalRow) {
  const std::string bytes = statement_file("bt24.csv");
  const auto st = bank::parse_statement("CSV", bytes);
  // The order is fixed: the detected profile first, then the preamble, then the rows.
  ASSERT_EQ(st.warnings.size(), 3u);
  EXPECT_EQ(st.warnings[0], "Format detectat: Banca Transilvania (BT24)");
  EXPECT_EQ(st.warnings[1], "CSV: 3 rând(uri) de preambul ignorate înainte de antetul coloanelor.");
  // The column header is row 1 and the three movements are rows 2 to 4, so the total row is the
  // fifth. Its date cell is not shaped like a date, so the row is skipped and the file is still
  // read.
  EXPECT_EQ(st.warnings[2], "Rând 5: dată neparsabilă „Total” — ignorat.");
  EXPECT_EQ(amounts(st), "03-01=1500.00 03-04=-410.00 03-06=-45.50");
  EXPECT_EQ(st.transactions[0].counterparty_name, "ALFA SRL");
  EXPECT_EQ(st.transactions[0].counterparty_iban, "RO28 RNCB 0072 0498 7654 3210");
  EXPECT_EQ(st.transactions[0].reference, "BT0301001");
  EXPECT_EQ(st.transactions[1].counterparty_name, "IMOBILIARE ŢARA SRL");
  EXPECT_EQ(st.transactions[1].value_date, "2024-03-05");
  EXPECT_EQ(st.transactions[2].reference, "Comision administrare");
  EXPECT_FALSE(st.integrity_ok.has_value());
}

TEST(BankFixtures, BcrGeorgeExportChecksItsBalances) {
  const auto st = bank::parse_statement("CSV", statement_file("bcr_george.csv"));
  EXPECT_EQ(st.warnings.front(), "Format detectat: BCR (George)");
  EXPECT_EQ(st.opening_balance.to_string(), "1000.00");
  EXPECT_EQ(st.closing_balance.to_string(), "1150.00");
  // 1000.00 + 250.00 - 100.00 = 1150.00.
  EXPECT_EQ(st.integrity_ok, true);
  EXPECT_EQ(amounts(st), "03-05=250.00 03-07=-100.00");
  EXPECT_EQ(st.transactions[0].counterparty_name, "ALFA SRL");
  EXPECT_EQ(st.transactions[0].counterparty_cui, "123456");
  EXPECT_EQ(st.transactions[0].counterparty_iban, "RO28RNCB0072049876543210");
  EXPECT_EQ(st.transactions[1].counterparty_name, "BETA SRL");
  EXPECT_EQ(st.transactions[1].counterparty_cui, "7654321");
  EXPECT_EQ(st.transactions[1].reference, "OP-78");
}

TEST(BankFixtures, IngExportWithShiftedColumns) {
  const auto st = bank::parse_statement("CSV", statement_file("ing_homebank.csv"));
  EXPECT_EQ(st.warnings.front(), "Format detectat: ING Home'Bank");
  // The signs show that the debit and credit columns were told apart: 600.00 comes in, the other
  // two amounts go out.
  EXPECT_EQ(amounts(st), "03-01=-1190.00 03-04=600.00 03-06=-12.00");
  EXPECT_EQ(st.transactions[0].reference, "Cumparare POS card 1234 Terminal: MEGA IMAGE 0042");
  EXPECT_EQ(st.transactions[1].reference, "Incasare plata fact 42 de la ALFA SRL");
}

TEST(BankFixtures, BadFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* file;
    const char* format;
    const char* reason;
  };
  // In 2402300230C600,00 the first six digits are the value date 24-02-30, which is no calendar
  // day, so the whole line is refused. Both entity files are turned away for having a DOCTYPE at
  // all, not for what it declares.
  const Case cases[] = {
      {"bad_mt940_truncated.sta", "MT940", "nu are sold final"},
      {"bad_mt940_2024_02_30.sta", "MT940", "linia de tranzacție :61: nu poate fi citită: 2402300230C600,00"},
      {"bad_camt_truncated.xml", "CAMT053", "XML-ul nu este bine format: unexpected end of document"},
      {"bad_billion_laughs.xml", "CAMT053", "DOCTYPE"},
      {"bad_external_entity.xml", "CAMT053", "DOCTYPE"},
      {"bad_camt_invalid_utf8.xml", "CAMT053", "nu este text UTF-8 valid"},
  };
  for (const auto& c : cases) {
    const std::string text = refusal(c.format, statement_file(c.file));
    EXPECT_EQ(text.rfind("Extrasul nu a fost importat: ", 0), 0u) << c.file << ": " << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.file << ": " << text;
  }
}

// A file over the cap is refused by its size alone: the reader looks at no
// byte of it (the pages of this 200 MiB buffer are never touched, so it costs
// no memory either).
TEST(BankFixtures, HugeFileIsRefusedBeforeReading) {
  constexpr std::size_t kHuge = 200u * 1024u * 1024u;
  // A plain new char[] leaves the memory uninitialised, whereas std::make_unique would write zeros
  // to all 200 MiB.
  std::unique_ptr<char[]> huge(new char[kHuge]);
  const std::string_view bytes(huge.get(), kHuge);
  // The list can be deduced only while the three readers have the same signature; changing one of
  // them stops this from compiling.
  for (auto reader : {&bank::parse_mt940, &bank::parse_camt053, &bank::parse_bank_csv}) {
    try {
      reader(bytes);
      ADD_FAILURE() << "read";
    } catch (const AppError& e) {
      EXPECT_EQ(e.text(), "Extrasul nu a fost importat: fișierul depășește 10 MiB.");
    }
  }
  // The general entry point must apply the cap as well as the single readers.
  EXPECT_THROW(bank::parse_statement("CSV", bytes), AppError);
  // The limit itself is still allowed; one byte more is refused.
  EXPECT_NO_THROW(bank::check_statement_size(bank::kMaxStatementBytes));
  EXPECT_THROW(bank::check_statement_size(bank::kMaxStatementBytes + 1), AppError);
}

TEST(BankFixtures, UnknownFormatQuotesWhatWasGiven) {
  // The format is neither trimmed nor corrected, and the quotes make the leading space visible.
  // This message does not carry the prefix that refused statements have.
  EXPECT_EQ(refusal(" MT940", "x"), "Format necunoscut: ' MT940'. Acceptat: MT940, CAMT053, CSV.");
}
