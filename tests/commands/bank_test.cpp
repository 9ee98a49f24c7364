// Bank statements through the guard and the dispatcher: accounts, the import
// of a file (all or nothing, duplicates by bytes and by lines), the lines with
// their suggestions, matching, unmatching and ignoring, and two commands
// racing for one line.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ledger/posting.h"
#include "bridge/html_document.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_paths.h"

using namespace tavorin;
using fixture::exec;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// Goes through unsigned char so that bytes above 127 stay positive: the two UTF-8 bytes of "ă"
// become 196 and 131, where a signed char would give negative numbers.
Json bytes_json(const std::string& s) {
  Json a = Json::array();
  for (unsigned char c : s) a.push_back(static_cast<int>(c));
  return a;
}

// One statement line as mt940() writes it. The date is six digits, the sign is "C" for money in or
// "D" for money out, and the amount carries a decimal comma with exactly two decimals and no sign
// of its own.
struct Line {
  std::string yymmdd, sign, amount, details;
};

// A one-message MT940 statement of a RON account; the closing balance is the
// opening one plus the lines unless `closing` is given.
std::string mt940(const std::string& ref, const std::vector<Line>& lines, const std::string& opening = "1000,00",
                  std::string closing = "") {
  std::ostringstream o;
  // The opening balance is written as a credit whatever is passed, so a negative opening cannot be
  // expressed here. The lines end in CR LF.
  o << ":20:" << ref << "\r\n:25:RO49AAAA1B31007593840000\r\n:28C:1/1\r\n:60F:C240115RON" << opening << "\r\n";
  // Works in whole cents to keep rounding out of the closing balance: "600,00" gives 600 * 100 + 0
  // = 60000. The two decimals are required, since "5,5" would count as 505 cents and not 550.
  auto cents = [](std::string a) {
    const auto comma = a.find(',');
    return std::stoll(a.substr(0, comma)) * 100 + std::stoll(a.substr(comma + 1));
  };
  long long total = cents(opening);
  for (const auto& l : lines) {
    // The six-digit date is followed by its own month and day as the entry date, so "240115" is
    // written as "2401150115".
    o << ":61:" << l.yymmdd << l.yymmdd.substr(2) << l.sign << l.amount << "NTRFNONREF\r\n";
    o << ":86:" << l.details << "\r\n";
    // A sign other than "C" is subtracted. For kTwo the running total is 100000 + 60000 - 25000 =
    // 135000 cents.
    total += (l.sign == "C" ? 1 : -1) * cents(l.amount);
  }
  // The sign is moved into the D or C mark before dividing, because the remainder of a negative
  // number would be negative too. 135000 becomes "C1350,00" and -2550 becomes "D25,50".
  if (closing.empty()) {
    const bool neg = total < 0;
    const long long a = neg ? -total : total;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%lld,%02lld", neg ? "D" : "C", a / 100, a % 100);
    closing = buf;
  } else {
    // A closing balance given by the caller has no mark and is taken as a credit. A test passes
    // one to make the balances disagree on purpose.
    closing = "C" + closing;
  }
  // The mark and the amount are kept in one string up to here because the date and currency stand
  // between them: "C1350,00" is written as "C240131RON1350,00".
  o << ":62F:" << closing.substr(0, 1) << "240131RON" << closing.substr(1) << "\r\n-\r\n";
  return o.str();
}

// The books of one test with short calls for the bank commands. Members are initialised in the
// order declared, so `b` must stay first: the reference `t`, the copy `co` and the second company
// all come from it.
struct Bank {
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co;
  // A second company in the same database, used to check that one company's accounts, statements
  // and lines are not reachable from another.
  std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  // A validated invoice to "Client SRL" (RO18547290) for `total` without VAT,
  // numbered as given ("FCT-0042": the series and the next number set first).
  std::string invoice(const std::string& total, const std::string& number, const std::string& date = "2024-01-05",
                      const std::string& currency = "RON") {
    // Splits at the first dash: "FCT-0042" gives the series "FCT" and the next number 42, the
    // leading zeros being lost in the conversion. The number must hold a dash and digits after it,
    // or the conversion throws.
    const auto dash = number.find('-');
    const std::string series = number.substr(0, dash);
    b.ok("update_company", {{"id", co}, {"input", {{"invoiceSeries", series}, {"nextInvoiceNumber", std::stoll(number.substr(dash + 1))}}}});
    auto inv = b.invoice().series(series).line("Servicii", total, "0", "Z").date(date).due(date);
    // Compares the text exactly, so "eur" also counts as foreign and reaches the invoice in lower
    // case, which a matching test relies on.
    if (currency != "RON") inv.currency(currency, "4.9765");
    const std::string id = inv.make();
    // Checks that the number issued is the one asked for, since the suggestions depend on it. It
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(b.number_of(id), number);
    return id;
  }
  // A received invoice "FZ-77" of "Furnizor SRL" through the SPV inbox, for `total` without VAT.
  std::string received(const std::string& total, const std::string& number = "77") {
    // Zero VAT makes the total equal to the line's amount, so a test can set the sum to be matched
    // directly.
    return b.received().number("FZ-" + number).date("2024-01-03").line("Marfă", total, "0", "Z").make();
  }
  // Returns the reply as it is, refusals included, for tests that look at the message. An empty
  // company stands for `co`, and a null account is sent as an explicit null.
  cmd::Reply import(const std::string& file, const std::string& format = "MT940",
                    const Json& account = nullptr, const std::string& company = "") {
    return t.call("import_bank_statement", {{"companyId", company.empty() ? co : company},
                                            {"sourceFormat", format},
                                            {"fileBytes", bytes_json(file)},
                                            {"bankAccountId", account}});
  }
  // For tests where the import is only preparation: a refusal throws with the reply's text, which
  // ends the test there and not at a later, less clear check.
  Json imported(const std::string& file) {
    auto r = import(file);
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value;
  }
  // Asks as `co` and throws on refusal. Tests that need another company's answer or a viewer's
  // call the command themselves.
  Json lines(const std::string& statement) {
    auto r = t.call("list_bank_transactions", {{"statementId", statement}, {"companyId", co}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value;
  }
  // Gives back the reply as text: "null" on success, otherwise the error. The date is left out of
  // the arguments when not given, and the payment then takes the day of the bank line.
  std::string match(const std::string& txn, const std::string& invoice, const std::string& direction = "issued",
                    const Json& paid_at = nullptr) {
    Json args = {{"txnId", txn}, {"companyId", co}, {"invoiceId", invoice}, {"direction", direction}};
    if (!paid_at.is_null()) args["paidAt"] = paid_at;
    return t.call_text("match_bank_txn", {{"args", args}});
  }
  std::string unmatch(const std::string& txn) {
    return t.call_text("unmatch_bank_txn", {{"txnId", txn}, {"companyId", co}});
  }
  std::string ignore(const std::string& txn) {
    return t.call_text("ignore_bank_txn", {{"txnId", txn}, {"companyId", co}});
  }
  // The text is pasted after FROM, so callers may add a WHERE clause to the table name. It counts
  // the rows of all companies together.
  std::int64_t count(const std::string& table) { return q_int(t, "SELECT COUNT(*) FROM " + table); }
  // Reads the row itself and not a command's answer. COALESCE is needed because joining a NULL
  // would make the whole text NULL; a free line reads "UNMATCHED|-|-".
  std::string status(const std::string& txn) {
    return q_text(t, "SELECT status || '|' || COALESCE(matched_invoice_id, '-') || '|' || "
                     "COALESCE(matched_payment_id, '-') FROM bank_transactions WHERE id = '" + txn + "'");
  }
};

// Opened in binary so that line ends and non-UTF-8 bytes reach the import unchanged. A missing
// file is reported by name and yields an empty string.
std::string bank_file(const std::string& name) {
  std::ifstream in(std::filesystem::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "bank" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One line in and one out. From the default opening balance of 1000,00 they lead to 1000 + 600 -
// 250 = 1350,00.
const std::vector<Line> kTwo = {{"240115", "C", "600,00", "plata fact 42"}, {"240116", "D", "250,00", "chirie"}};

}  // namespace

// ---- accounts and statements -------------------------------------------------

TEST(BankAccounts, StoredAsGivenListedInOrderAndDeletedOnlyByTheirCompany) {
  Bank b;
  // An IBAN whose check digits do not hold is refused; a good one is stored without its blanks.
  EXPECT_EQ(compact(b.t.call("create_bank_account", {{"args",
                                                      {{"companyId", b.co}, {"iban", "RO48AAAA1B31007593840000"},
                                                       {"bankName", "BRD"}, {"currency", "EUR"}}}})
                        .value),
            validation("IBAN invalid: 'RO48AAAA1B31007593840000' — verificați cifrele de control (ISO 13616)."));
  auto a = b.t.call("create_bank_account",
                    {{"args", {{"companyId", b.co}, {"iban", "RO49 AAAA 1B31 0075 9384 0000"}, {"bankName", "BRD"}, {"currency", "EUR"}}}});
  ASSERT_TRUE(a.ok) << compact(a.value);
  // The request had no ledger account, so the default was filled in. The next account sends an
  // empty one, which is kept empty: leaving the key out and sending "" are different things.
  EXPECT_EQ(a.value["glAccount"], "5121");
  EXPECT_EQ(a.value["iban"], "RO49AAAA1B31007593840000");
  // The check digits are not demanded of an empty IBAN, and the other fields may be empty as well.
  auto e = b.t.call("create_bank_account", {{"args",
                                             {{"companyId", b.co},
                                              {"iban", ""},
                                              {"bankName", ""},
                                              {"currency", ""},
                                              {"glAccount", ""}}}});
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.value["glAccount"], "");
  // Two accounts and not three: the one refused for its IBAN left no row behind.
  EXPECT_EQ(b.t.call("list_bank_accounts", {{"companyId", b.co}}).value.size(), 2u);
  const std::string id = a.value["id"];
  // Another company gets the same answer as for an account that does not exist, and the account
  // stays, as the successful delete that follows shows.
  EXPECT_EQ(b.t.call_text("delete_bank_account", {{"id", id}, {"companyId", b.other}}), kNotFound);
  EXPECT_EQ(b.t.call_text("delete_bank_account", {{"id", id}, {"companyId", b.co}}), "null");
  EXPECT_EQ(b.t.call_text("delete_bank_account", {{"id", id}, {"companyId", b.co}}), kNotFound);
  EXPECT_EQ(b.t.call_text("list_bank_statements", {{"companyId", b.other}}), "[]");
}

TEST(BankAccounts, AStatementOutlivesItsAccountAndTakesItsCurrency) {
  Bank b;
  auto a = b.t.call("create_bank_account",
                    {{"args", {{"companyId", b.co}, {"iban", "RO49 AAAA 1B31 0075 9384 0000"}, {"bankName", "BRD"}, {"currency", " EUR "}}}});
  const std::string account = a.value["id"];
  // Lines of the MT940 carry the statement's currency; a CSV line without one takes the account's.
  auto r = b.import(mt940("S1", kTwo), "MT940", account);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["statement"]["bankAccountId"], account);
  // Deleting an account in use is allowed. The statement is kept and its link to the account
  // becomes null.
  EXPECT_EQ(b.t.call_text("delete_bank_account", {{"id", account}, {"companyId", b.co}}), "null");
  auto list = b.t.call("list_bank_statements", {{"companyId", b.co}}).value;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0]["bankAccountId"].is_null());
}

// ---- import ----------------------------------------------------------------------

TEST(BankImport, StoresTheStatementWithEveryLineAndAnswersTheSameFileAsDuplicate) {
  // Follows one file through its first import, the repeats under other format names, and an import
  // by a second company.
  Bank b;
  const std::string file = mt940("S1", kTwo);
  auto first = b.imported(file);
  EXPECT_EQ(first["importedTxns"], 2);
  EXPECT_EQ(first["duplicate"], false);
  EXPECT_EQ(first["integrityOk"], true);
  const Json& s = first["statement"];
  EXPECT_EQ(s["sourceFormat"], "MT940");
  EXPECT_EQ(s["statementRef"], "S1");
  EXPECT_EQ(s["openingBalance"], "1000.00");
  // The sum of the opening balance and the two lines: 1000.00 + 600.00 - 250.00.
  EXPECT_EQ(s["closingBalance"], "1350.00");
  EXPECT_EQ(s["currency"], "RON");
  // The days its lines were booked, which the statement's header shows.
  EXPECT_EQ(s["periodFrom"], "2024-01-15");
  EXPECT_EQ(s["periodTo"], "2024-01-16");
  EXPECT_EQ(b.count("bank_transactions WHERE status = 'UNMATCHED'"), 2);

  // Another format, another account, lower case: still the same bytes.
  for (const char* format : {"MT940", "csv", " nonsense"}) {
    // Even " nonsense" is accepted here, because identical bytes are answered as a duplicate
    // before the format is judged. With a new file the same word would be refused.
    auto again = b.import(file, format);
    ASSERT_TRUE(again.ok) << format;
    // The whole reply is compared: the statement is the one stored first, nothing was imported,
    // and the integrity is null because the balances are not checked again.
    Json want = {{"statement", s}, {"importedTxns", 0}, {"duplicate", true},
                 {"warnings", {"Extrasul a fost deja importat (fișier identic)."}}, {"integrityOk", nullptr}};
    EXPECT_EQ(compact(again.value), compact(want)) << format;
  }
  EXPECT_EQ(b.count("bank_statements"), 1);
  EXPECT_EQ(b.count("bank_transactions"), 2);
  // Another company stores it again.
  EXPECT_TRUE(b.import(file, "mt940", nullptr, b.other).ok);
  EXPECT_EQ(b.count("bank_statements"), 2);
}

TEST(BankImport, RefusesAnUnknownFormatQuotingItAsGiven) {
  Bank b;
  // Each case needs a file not imported before, or the duplicate answer would come first. The
  // format is put in upper case but not trimmed, so "camt" is quoted as 'CAMT' and " MT940" keeps
  // its blank and is not recognised.
  EXPECT_EQ(compact(b.import(mt940("S1", kTwo), " MT940").value),
            validation("Format necunoscut: ' MT940'. Acceptat: MT940, CAMT053, CSV."));
  EXPECT_EQ(compact(b.import(mt940("S1", kTwo), "camt").value),
            validation("Format necunoscut: 'CAMT'. Acceptat: MT940, CAMT053, CSV."));
  EXPECT_EQ(b.count("bank_statements"), 0);
}

TEST(BankImport, AFileWithTheLinesOfAnEarlierStatementIsADuplicateAndAPartialOverlapIsRefused) {
  Bank b;
  auto first = b.imported(mt940("S1", kTwo));
  // Other bytes (another reference), the same lines: the statement was imported.
  auto same = b.import(mt940("S1-COPY", kTwo));
  ASSERT_TRUE(same.ok);
  EXPECT_EQ(same.value["duplicate"], true);
  EXPECT_EQ(same.value["statement"]["id"], first["statement"]["id"]);
  EXPECT_EQ(same.value["importedTxns"], 0);
  // One line in common, one new: refused, naming the earlier statement.
  auto partial = b.import(mt940("S2", {kTwo[0], {"240117", "C", "10,00", "altceva"}}));
  EXPECT_EQ(compact(partial.value),
            validation("Extrasul nu a fost importat: 1 din cele 2 tranzacții există deja în extrasul S1 din " +
                       first["statement"]["statementDate"].get<std::string>() + "."));
  // Repeats count: a file with the line twice is not the file that had it once.
  auto twice = b.import(mt940("S3", {kTwo[0], kTwo[0], kTwo[1]}));
  EXPECT_FALSE(twice.ok);
  EXPECT_EQ(b.count("bank_statements"), 1);
  EXPECT_EQ(b.count("bank_transactions"), 2);
}

TEST(BankImport, EveryFixtureImportsWithItsLinesBalancesAndCurrency) {
  struct Case {
    const char* file;
    const char* format;
    int lines;
    const char* opening;
    const char* closing;
    const char* currency;
    // Held as Json because it has three outcomes: true when the balances add up, false when they
    // do not, and null when the file has no balances to check, as with two of the CSV files.
    Json integrity;
  };
  const Case cases[] = {
      {"brd_mt940.sta", "MT940", 6, "10000.00", "12000.00", "RON", true},
      {"brd_mt940_cp1250.sta", "mt940", 6, "10000.00", "12000.00", "RON", true},
      {"camt053_v02.xml", "CAMT053", 12, "5000.00", "9658.75", "RON", true},
      {"camt053_v08.xml", "camt053", 12, "5000.00", "9658.75", "RON", true},
      {"bt24.csv", "CSV", 3, "0", "0", "RON", nullptr},
      {"bcr_george.csv", "CSV", 2, "1000.00", "1150.00", "RON", true},
      {"ing_homebank.csv", "CSV", 3, "0", "0", "RON", nullptr},
  };
  for (const auto& c : cases) {
    // New books for each file. The two CAMT files hold the same statement, so in shared books the
    // second would be answered as a duplicate with no lines imported.
    Bank b;
    auto r = b.import(bank_file(c.file), c.format);
    ASSERT_TRUE(r.ok) << c.file << ": " << compact(r.value);
    const Json& s = r.value["statement"];
    EXPECT_EQ(r.value["importedTxns"], c.lines) << c.file;
    EXPECT_EQ(r.value["integrityOk"], c.integrity) << c.file;
    // Searching backwards from position 0 tests whether the text begins with the expected one, so
    // an expected "0" also accepts "0.00".
    EXPECT_EQ(s["openingBalance"].get<std::string>().rfind(c.opening, 0), 0u) << c.file << " " << s["openingBalance"];
    EXPECT_EQ(s["closingBalance"].get<std::string>().rfind(c.closing, 0), 0u) << c.file << " " << s["closingBalance"];
    EXPECT_EQ(s["currency"], c.currency) << c.file;
    // The lines are counted twice, in the table and then through the listing command, so a line
    // stored but not listed would show.
    EXPECT_EQ(b.count("bank_transactions WHERE statement_id = '" + s["id"].get<std::string>() + "' AND status = "
                      "'UNMATCHED'"),
              c.lines)
        << c.file;
    EXPECT_EQ(b.lines(s["id"]).size(), static_cast<std::size_t>(c.lines)) << c.file;
  }
}

TEST(BankImport, TheSameStatementInAnotherVersionOrCharacterSetIsADuplicate) {
  Bank b;
  auto first = b.import(bank_file("camt053_v02.xml"), "CAMT053");
  ASSERT_TRUE(first.ok) << compact(first.value);
  const Json v02 = first.value;
  // The two versions differ in their bytes, so the match has to come from the lines read out of
  // them.
  auto v08 = b.import(bank_file("camt053_v08.xml"), "CAMT053");
  ASSERT_TRUE(v08.ok) << compact(v08.value);
  EXPECT_EQ(v08.value["duplicate"], true);
  EXPECT_EQ(v08.value["statement"]["id"], v02["statement"]["id"]);
  EXPECT_EQ(b.count("bank_statements"), 1);
}

TEST(BankImport, EveryBadFileIsRefusedWithItsReasonAndNothingStored) {
  // All the bad files go into the same books, so the counts at the end show a row left behind by
  // whichever of them failed late.
  Bank b;
  const std::pair<const char*, const char*> cases[] = {
      {"bad_mt940_truncated.sta", "MT940"},  {"bad_mt940_2024_02_30.sta", "MT940"},
      {"bad_camt_truncated.xml", "CAMT053"}, {"bad_billion_laughs.xml", "CAMT053"},
      {"bad_external_entity.xml", "CAMT053"}, {"bad_camt_invalid_utf8.xml", "CAMT053"},
  };
  for (const auto& [file, format] : cases) {
    auto r = b.import(bank_file(file), format);
    ASSERT_FALSE(r.ok) << file;
    EXPECT_EQ(r.value["kind"], "Validation") << file;
    // Just the common beginning is compared, as the reason after it differs from file to file.
    EXPECT_EQ(r.value["message"].get<std::string>().rfind("Date invalide: Extrasul nu a fost importat: ", 0), 0u)
        << file << ": " << r.value["message"];
  }
  EXPECT_EQ(b.count("bank_statements"), 0);
  EXPECT_EQ(b.count("bank_transactions"), 0);
}

// A CSV whose column names are missing (the header row cut off) cannot be
// read for what its cells are: refused, never kept as a statement without lines.
TEST(BankImport, ACsvWithoutItsHeaderRowIsRefusedAndNothingStored) {
  Bank b;
  for (const std::string& file : {std::string("2024-01-05;-150,00;Plata furnizor\n2024-01-06;200,00;Incasare client\n"),
                                 std::string("abc\ndef\n")}) {
    auto r = b.import(file, "CSV");
    ASSERT_FALSE(r.ok) << file;
    EXPECT_EQ(r.value["message"].get<std::string>(),
              "Date invalide: Extrasul nu a fost importat: fișierul CSV nu are rândul de antet cu numele coloanelor "
              "(de exemplu „Data”, „Suma” sau „Debit”/„Credit”).")
        << file;
  }
  EXPECT_EQ(b.count("bank_statements"), 0);
  EXPECT_EQ(b.count("bank_transactions"), 0);
  // With its header the same lines are a statement.
  ASSERT_TRUE(b.import("Data;Suma;Descriere\n2024-01-05;-150,00;Plata furnizor\n2024-01-06;200,00;Incasare client\n", "CSV").ok);
  EXPECT_EQ(b.count("bank_transactions"), 2);
}

TEST(BankImport, RepeatedLinesOfOneFileGetNumberedIdentifiers) {
  Bank b;
  // Three identical lines in one file are three real transactions, such as a fee charged three
  // times, and all must be kept.
  const Line l{"240115", "C", "5,00", "comision"};
  auto r = b.imported(mt940("S1", {l, l, l}));
  EXPECT_EQ(r["importedTxns"], 3);
  const std::string h = q_text(b.t, "SELECT txn_hash FROM bank_transactions ORDER BY rowid LIMIT 1");
  // The inner query fixes the order by rowid before the values are joined. The first line has the
  // plain hash and its repeats get "-1" and "-2", which keeps the identifiers distinct.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(txn_hash, ' ') FROM (SELECT txn_hash FROM bank_transactions ORDER BY "
                        "rowid)"),
            h + " " + h + "-1 " + h + "-2");
}

TEST(BankImport, RefusalsStoreNothing) {
  Bank b;
  // The account exists but belongs to the second company. The refusal has the same text as for an
  // account that does not exist at all.
  auto other_account = b.t.call(
      "create_bank_account",
      {{"args", {{"companyId", b.other}, {"iban", "RO49 AAAA 1B31 0075 9384 0000"}, {"bankName", "BRD"}, {"currency", "EUR"}}}});
  const std::string refused_account = "Extrasul nu a fost importat: contul bancar ales nu aparține companiei.";
  EXPECT_EQ(compact(b.import(mt940("S1", kTwo), "MT940", other_account.value["id"]).value),
            validation(refused_account));
  EXPECT_EQ(compact(b.import(mt940("S1", kTwo), "MT940", "no-such-account").value), validation(refused_account));
  // Over the size cap: refused before it is read.
  // Over the size cap: refused before it is read (the arguments written as text: a tree
  // of ten million numbers would take the test longer than the import).
  std::string body = R"({"companyId":")" + b.co + R"(","sourceFormat":"MT940","bankAccountId":null,"fileBytes":[)";
  // The loop runs to the cap inclusive, which makes 10485761 bytes, one more than 10 MiB. A strict
  // comparison would produce a file of exactly the permitted size.
  for (std::size_t i = 0; i <= 10u * 1024u * 1024u; ++i) body += "58,";
  // Turns the comma after the last number into the closing bracket, since JSON allows no trailing
  // comma.
  body.back() = ']';
  body += '}';
  EXPECT_EQ(cmd::wire_text(cmd::invoke_raw(b.t.app(), "import_bank_statement", body)),
            validation("Extrasul nu a fost importat: fișierul depășește 10 MiB."));
  // Balances that do not add up.
  auto off = b.import(mt940("S9", kTwo, "1000,00", "9999,00"));
  EXPECT_FALSE(off.ok);
  EXPECT_EQ(off.value["kind"], "Validation");
  EXPECT_EQ(b.count("bank_statements"), 0);
  EXPECT_EQ(b.count("bank_transactions"), 0);
}

TEST(BankImport, TwoSimultaneousImportsOfOneFileStoreOneStatement) {
  Bank b;
  std::vector<Line> many;
  // Each line has its own amount and text, so no repeats are involved and the expected count is
  // simply 300.
  for (int i = 0; i < 300; ++i) many.push_back({"240115", "C", std::to_string(i + 1) + ",00", "p" + std::to_string(i)});
  const std::string file = mt940("S1", many);
  // Sized before the threads start, because they hold references to its elements. Each thread
  // writes its own element, so no lock is needed, and the results are read after all have been
  // joined.
  std::vector<cmd::Reply> replies(4);
  std::vector<std::thread> threads;
  for (auto& r : replies) threads.emplace_back([&] { r = b.import(file); });
  for (auto& th : threads) th.join();
  int fresh = 0, dup = 0;
  for (auto& r : replies) {
    // The imports that lose the race must succeed as duplicates and not fail with a database
    // error.
    ASSERT_TRUE(r.ok) << compact(r.value);
    (r.value["duplicate"] == true ? dup : fresh)++;
  }
  // Which thread stores the statement is left open; what counts is one new import and three
  // duplicates.
  EXPECT_EQ(fresh, 1);
  EXPECT_EQ(dup, 3);
  EXPECT_EQ(b.count("bank_statements"), 1);
  EXPECT_EQ(b.count("bank_transactions"), 300);
}

// ---- suggestions -------------------------------------------------------------------

TEST(BankSuggestions, AmountWithinACentCurrencySideAndConfirmation) {
  Bank b;
  // Issued for 1000.00 and paid 400.00 below, so 600.00 is open. The suggestions compare with what
  // is open, not with the invoice's total.
  const std::string part = b.invoice("1000.00", "FCT-0042", "2024-01-02");
  b.b.payment(part, "400.00").bank().date("2024-01-03").make();
  const std::string newer = b.invoice("600.01", "FCT-0099", "2024-01-10");
  b.invoice("600.00", "FCT-0100", "2024-01-11", "EUR");
  // Open by one cent, which is within a cent of the line of 0,00 below. That line must still get
  // no suggestion.
  b.invoice("0.01", "FCT-0101", "2024-01-12");
  const std::string supplier = b.received("600.00");
  // The amounts lie around the open sums of 600.00 and 600.01, so each line tests one side of the
  // one-cent limit.
  auto r = b.imported(mt940("S1", {{"240115", "C", "600,00", "plata fact 42"},
                                   {"240115", "C", "599,99", "fara numar"},
                                   {"240115", "C", "599,98", "fara numar"},
                                   {"240115", "C", "600,02", "fara numar"},
                                   {"240115", "C", "0,00", "zero"},
                                   {"240116", "D", "600,00", "furnizor"}}));
  auto ls = b.lines(r["statement"]["id"]);
  ASSERT_EQ(ls.size(), 6u);
  // Flattens the suggestions in the order received, so a comparison checks the ranking as well as
  // the content. An empty text means there were none.
  auto ids = [](const Json& line) {
    std::string out;
    for (const auto& s : line["suggestions"])
      out += s["invoiceId"].get<std::string>() + ":" + s["confidence"].get<std::string>() + ":" +
             s["outstanding"].get<std::string>() + " ";
    return out;
  };
  // The one named with its exact open amount first although issued earlier; the EUR one and the one open by a cent never.
  EXPECT_EQ(ids(ls[0]), part + ":EXACT:600.00 " + newer + ":LOW:600.01 ");
  // 599,99 is one cent from 600.00 but two from 600.01, so one invoice remains.
  EXPECT_EQ(ids(ls[1]), part + ":LOW:600.00 ");
  // 599,98 is two cents from the nearest open amount, just outside the limit.
  EXPECT_EQ(ids(ls[2]), "");
  // 600,02 is one cent from 600.01 and two from 600.00, the mirror image of the second line.
  EXPECT_EQ(ids(ls[3]), newer + ":LOW:600.01 ");
  EXPECT_EQ(ids(ls[4]), "");
  // The line is money out, so the issued invoice open for the same 600.00 is not offered, only the
  // supplier's.
  EXPECT_EQ(ids(ls[5]), supplier + ":LOW:600.00 ");
  EXPECT_EQ(ls[5]["suggestions"][0]["direction"], "received");
  EXPECT_EQ(ls[5]["suggestions"][0]["invoiceNumber"], "FZ-77");  // the supplier's number as written
  EXPECT_EQ(ls[5]["suggestions"][0]["partnerName"], "Furnizor SRL");
  const Json& first = ls[0];
  EXPECT_EQ(first["amount"], "600.00");
  EXPECT_EQ(first["currency"], "RON");
  EXPECT_EQ(first["reference"], "plata fact 42");
  EXPECT_EQ(first["suggestions"][0]["partnerName"], "Client SRL");
  // Another company's statement is not found in its books.
  EXPECT_EQ(b.t.call_text("list_bank_transactions", {{"statementId", r["statement"]["id"]}, {"companyId", b.other}}),
            R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
}

// The partner's code as stored (RO18547290, a VAT payer's) and the statement's
// as the bank wrote it (digits, with leading zeros) name one taxpayer.
TEST(BankSuggestions, TheFiscalCodeConfirmsWhateverItsPrefixAndLeadingZeros) {
  Bank b;
  b.invoice("100.00", "X-0001");
  // The amount is the same on all three lines, so the text alone decides the confidence. The
  // second code differs from the partner's in its last digit.
  auto r = b.imported(mt940("S1", {{"240115", "C", "100,00", "plata CUI 0018547290"},
                                   {"240115", "C", "100,00", "plata CUI 18547291"},
                                   {"240115", "C", "100,00", "fara"}}));
  const auto ls = b.lines(r["statement"]["id"]);
  ASSERT_EQ(ls.size(), 3u);
  // "0018547290" without its zeros and "RO18547290" without its prefix are the same number, which
  // raises the confidence from LOW to HIGH.
  EXPECT_EQ(ls[0]["suggestions"][0]["confidence"], "HIGH");
  EXPECT_EQ(ls[1]["suggestions"][0]["confidence"], "LOW");
  EXPECT_EQ(ls[2]["suggestions"][0]["confidence"], "LOW");
}

// ---- matching ------------------------------------------------------------------------

TEST(BankMatching, MatchRecordsOnePaymentAndUnmatchTakesItAndItsJournalAway) {
  Bank b;
  const std::string inv = b.invoice("600.00", "FCT-0042");
  const std::string sup = b.received("250.00");
  auto r = b.imported(mt940("S1", kTwo));
  auto ls = b.lines(r["statement"]["id"]);
  const std::string in = ls[0]["id"], out = ls[1]["id"];

  EXPECT_EQ(b.match(in, inv), "null");
  // With no date given the payment takes the line's own, 15 January. Its reference holds the
  // line's id.
  EXPECT_EQ(q_text(b.t, "SELECT invoice_id || '|' || amount || '|' || currency || '|' || paid_at || '|' || method || "
                        "'|' || reference FROM payments"),
            inv + "|600.00|RON|2024-01-15|transfer|bank_txn:" + in);
  const std::string pid = q_text(b.t, "SELECT id FROM payments");
  EXPECT_EQ(b.status(in), "MATCHED|" + inv + "|" + pid);
  // A second match is refused even for the same invoice, so a repeated click cannot record a
  // second payment.
  EXPECT_EQ(b.match(in, inv), validation("Tranzacția este deja potrivită."));
  EXPECT_EQ(b.count("payments"), 1);
  EXPECT_TRUE(b.lines(r["statement"]["id"])[0]["suggestions"].empty());

  // Money out pays the received invoice, on the date given.
  EXPECT_EQ(b.match(out, sup, "received", "2024-01-20"), "null");
  EXPECT_EQ(q_text(b.t, "SELECT amount || '|' || paid_at FROM received_invoice_payments"), "250.00|2024-01-20");

  // The journal must exist before the unmatch, or finding none afterwards would prove nothing; the
  // ASSERT below makes sure of it.
  b.b.generate_ledger("2024-01-01", "2024-01-31");
  ASSERT_EQ(b.count("gl_journal WHERE source_id = '" + pid + "'"), 1);
  EXPECT_EQ(b.unmatch(in), "null");
  EXPECT_EQ(b.count("payments"), 0);
  EXPECT_EQ(b.count("gl_journal WHERE source_id = '" + pid + "'"), 0);
  // The line is free again, with both links cleared, and the next unmatch is refused because there
  // is nothing left to undo.
  EXPECT_EQ(b.status(in), "UNMATCHED|-|-");
  EXPECT_EQ(b.unmatch(in), validation("Tranzacția nu este potrivită — nu se poate anula potrivirea."));
  EXPECT_EQ(b.unmatch(out), "null");
  EXPECT_EQ(b.count("received_invoice_payments"), 0);
  EXPECT_EQ(b.unmatch("no-such"), kNotFound);
  EXPECT_EQ(b.match("no-such", inv), kNotFound);
}

TEST(BankMatching, IgnoreAndTheRefusalsOfAMatch) {
  Bank b;
  const std::string inv = b.invoice("600.00", "FCT-0042");
  const std::string eur = b.invoice("600.00", "FCT-0043", "2024-01-05", "eur");
  const std::string sup = b.received("600.00");
  auto r = b.imported(mt940("S1", kTwo));
  auto ls = b.lines(r["statement"]["id"]);
  const std::string in = ls[0]["id"], out = ls[1]["id"];
  // Ignoring gives this one answer for a line that does not exist and for one in another state,
  // whereas match and unmatch answer an unknown line with "not found".
  const std::string not_unmatched = validation("Tranzacția nu a fost găsită sau nu este în starea UNMATCHED.");

  // The invoice's currency must be the line's.
  EXPECT_EQ(b.match(in, eur), validation("Moneda plății (RON) diferă de moneda facturii (EUR) — introduceți suma în "
                                         "moneda facturii."));
  // Money in never pays a received invoice, nor money out an issued one; other directions are refused.
  EXPECT_EQ(b.match(in, sup, "received"),
            validation("O încasare (sumă pozitivă) nu poate achita o factură primită."));
  EXPECT_EQ(b.match(out, inv, "issued"), validation("O plată (sumă negativă) nu poate achita o factură emisă."));
  // The direction is compared with its letter case, and the message quotes it as given.
  EXPECT_EQ(b.match(in, inv, "Issued"),
            validation("Direcția potrivirii trebuie să fie „issued” (factură emisă) sau „received” (factură "
                       "primită), nu „Issued”."));
  // An invoice of another company.
  EXPECT_EQ(b.match(in, "inv-none"), validation("Factura nu aparține companiei specificate."));
  // Two counts cannot be negative, so a sum of zero means both tables are empty: none of the
  // refusals left a payment.
  EXPECT_EQ(b.count("payments") + b.count("received_invoice_payments"), 0);
  EXPECT_EQ(b.status(in), "UNMATCHED|-|-");

  EXPECT_EQ(b.ignore(in), "null");
  EXPECT_EQ(b.ignore(in), not_unmatched);
  EXPECT_EQ(b.ignore("no-such"), not_unmatched);
  EXPECT_TRUE(b.lines(r["statement"]["id"])[0]["suggestions"].empty());
  // An ignored line is restored (unmatch) before it is matched.
  EXPECT_EQ(b.match(in, inv), validation("Tranzacția este ignorată — restaurați-o (Anulează) înainte de a o potrivi."));
  EXPECT_EQ(b.count("payments"), 0);
  // Unmatch also brings back an ignored line, which has no payment to remove, and the same match
  // then succeeds.
  EXPECT_EQ(b.unmatch(in), "null");
  EXPECT_EQ(b.match(in, inv), "null");
  EXPECT_EQ(b.ignore(in), not_unmatched);
  // Eight characters include the bar, so the status is compared whole. An unmatched line would
  // give "UNMATCHE".
  EXPECT_EQ(b.status(in).substr(0, 8), "MATCHED|");
}

TEST(BankMatching, ALockedMonthKeepsTheMatchAndAPaymentGoneElsewhereStillUnmatches) {
  Bank b;
  const std::string inv = b.invoice("600.00", "FCT-0042");
  auto r = b.imported(mt940("S1", kTwo));
  const std::string in = b.lines(r["statement"]["id"])[0]["id"];
  ASSERT_EQ(b.match(in, inv), "null");
  // The payment is dated 15 January, the day of the line, and so falls in the month being locked.
  ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2024-01"}, {"note", nullptr}}).ok);
  EXPECT_EQ(b.unmatch(in), validation("Perioada ianuarie 2024 este blocată manual — plata nu poate fi ștearsă. "
                                      "Deblocați perioada pentru a continua."));
  // The refusal must leave both sides in place: a freed line with its payment still recorded could
  // be matched and paid again.
  EXPECT_EQ(b.status(in).substr(0, 8), "MATCHED|");
  ASSERT_TRUE(b.t.call("unlock_period", {{"companyId", b.co}, {"period", "2024-01"}}).ok);
  // Removes the payment through its own command, behind the line's back. Unmatching must still
  // succeed, or the line could not be freed any more.
  ASSERT_TRUE(b.t.call("delete_payment", {{"paymentId", q_text(b.t, "SELECT id FROM payments")}, {"companyId", b.co}}).ok);
  EXPECT_EQ(b.unmatch(in), "null");
  EXPECT_EQ(b.status(in), "UNMATCHED|-|-");
}

TEST(BankMatching, AViewerSeesTheLinesButChangesNone) {
  Bank b;
  auto r = b.imported(mt940("S1", kTwo));
  const std::string in = b.lines(r["statement"]["id"])[0]["id"];
  // The import comes before this, because a viewer could not have made it.
  b.t.sign_in("viewer");
  EXPECT_TRUE(b.t.call("list_bank_transactions", {{"statementId", r["statement"]["id"]}, {"companyId", b.co}}).ok);
  // The invoice "x" does not exist, yet the answer is FORBIDDEN: the role is checked before the
  // arguments are looked at.
  for (const auto& text : {b.ignore(in), b.unmatch(in), b.match(in, "x")}) EXPECT_NE(text.find("FORBIDDEN"), std::string::npos) << text;
  EXPECT_FALSE(b.import(mt940("S2", kTwo)).ok);
}

TEST(BankConcurrency, TwoMatchesOfOneLineMakeOnePaymentAndAMatchRacingAnIgnoreEndsAsTheWinnerLeftIt) {
  // The order of the threads differs from run to run, so the race is repeated on new books; the
  // checks hold whichever thread wins.
  for (int round = 0; round < 5; ++round) {
    Bank b;
    const std::string inv = b.invoice("600.00", "FCT-0042");
    auto r = b.imported(mt940("S1", kTwo));
    const std::string in = b.lines(r["statement"]["id"])[0]["id"];
    // One string for each thread, read after both have been joined, so the test itself has no
    // shared writes.
    std::string a, c;
    std::thread t1([&] { a = b.match(in, inv); });
    std::thread t2([&] { c = b.match(in, inv); });
    t1.join();
    t2.join();
    // Each comparison counts as 0 or 1, so a sum of 1 means exactly one success. It rules out two
    // payments as well as two refusals.
    EXPECT_EQ((a == "null") + (c == "null"), 1) << a << " " << c;
    EXPECT_EQ(b.count("payments"), 1);
    EXPECT_EQ(b.status(in), "MATCHED|" + inv + "|" + q_text(b.t, "SELECT id FROM payments"));

    // Returns the line to UNMATCHED and removes the payment, so the second race starts from the
    // same state as the first.
    ASSERT_EQ(b.unmatch(in), "null");
    std::string m, i;
    std::thread t3([&] { m = b.match(in, inv); });
    std::thread t4([&] { i = b.ignore(in); });
    t3.join();
    t4.join();
    // One of the two wins and the line shows that one: a match refuses an
    // ignored line, an ignore refuses a matched one.
    EXPECT_EQ((m == "null") + (i == "null"), 1) << m << " " << i;
    if (m == "null") {
      EXPECT_EQ(b.count("payments"), 1);
      EXPECT_EQ(b.status(in).substr(0, 8), "MATCHED|");
    } else {
      // The ignore came first, so the match must be refused for that reason and leave no payment
      // behind.
      EXPECT_NE(m.find("Tranzacția este ignorată"), std::string::npos) << m;
      EXPECT_EQ(b.count("payments"), 0);
      EXPECT_EQ(b.status(in).substr(0, 8), "IGNORED|");
    }
  }
}

// ---- documents shown in the browser ------------------------------------------------------

TEST(DocumentsInBrowser, WritesThePagesDocumentUnderTheDataFolderAndOpensIt) {
  Bank b;
  auto opener = std::make_shared<platform::RecordingOpener>();
  // Records the paths it is asked to open, so the test starts no browser.
  b.t.app().set_opener(opener);
  const std::string html = "<!doctype html><html lang=\"ro\"><title>Registru de casă</title></html>";
  EXPECT_EQ(b.t.call_text("open_doc_in_browser", {{"html", html}, {"fileName", "registru-casa-5311-2025-03"}}),
            "null");
  const auto file = bridge::html_documents_dir(b.t.app()) / "registru-casa-5311-2025-03.html";
  ASSERT_EQ(opener->opened(), std::vector<std::string>{file.string()});
  std::ifstream in(file, std::ios::binary);
  // The page is written byte for byte, UTF-8 letters included.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), html);
  // The owner alone may read and write the file, as it can hold accounting data.
  EXPECT_EQ(fixture::mode_of(file), 0600);
  // A name that already ends in .html keeps it (in any letter case); every
  // other character than letters, digits, "_", "-" and "." is one "_", so a
  // path never leaves the folder.
  const std::pair<const char*, const char*> names[] = {
      {"a.html", "a.html"},
      {"Ordin de plată 12.HTML", "Ordin_de_plat__12.HTML"},
      {"d100.xml", "d100.xml.html"},
      {"../x", ".._x.html"},
      {"", ".html"},
      {"htm", "htm.html"},
      {"a\\b/c:ț", "a_b_c__.html"},
  };
  for (const auto& [given, written] : names) {
    // The recorder keeps the paths of earlier calls, so the count is taken before each call to
    // show that exactly one was added.
    const auto before = opener->opened().size();
    EXPECT_EQ(b.t.call_text("open_doc_in_browser", {{"html", "x"}, {"fileName", given}}), "null") << given;
    ASSERT_EQ(opener->opened().size(), before + 1) << given;
    // Replacement goes by character and not by byte: "plată 12" becomes "plat__12", one "_" for
    // "ă", which is two bytes in UTF-8, and one for the blank.
    EXPECT_EQ(opener->opened().back(), (bridge::html_documents_dir(b.t.app()) / written).string()) << given;
  }
  opener->fail_with("no browser");
  EXPECT_EQ(b.t.call_text("open_doc_in_browser", {{"html", "x"}, {"fileName", "b"}}),
            R"({"kind":"Other","message":"deschidere document: no browser"})");
  // The document is written before the browser is asked for, so it remains on disk when opening
  // fails and the command reports the error.
  EXPECT_TRUE(std::filesystem::exists(bridge::html_documents_dir(b.t.app()) / "b.html"));
}
