// The pure rules of the exchanges with other programs: the import CSV
// dialect, the fiscal-code key and check of imported rows, decimal texts as
// other programs write them, the SAGA and WinMentor records and the SmartBill
// request body.
#include <gtest/gtest.h>

#include "exchange/exchange_rules.h"
#include "integrations/smartbill.h"
#include "support/csv.h"
#include "support/fiscal_code.h"

using namespace tavorin;

namespace {

// Fixed inputs go through the CSV reader, the fiscal-code and decimal helpers, the accounting
// record writers and the SmartBill helpers, and exact results are expected back. Most tests loop
// over a table of cases and stream the input into the failure message, so a failing row can be
// found. The CSV dialect cases go through one helper that drains the reader into a plain list,
// with errors placed among the records, so a single comparison covers content, order and recovery.
// The tests share no state and can run in any order.
struct Read {
  std::vector<std::vector<std::string>> records;  // an unreadable record as {"!error"}
};

// Reads on after an error, so a case can also show where the reader resumes. Only End leaves the
// loop.
Read read_all(std::string_view text) {
  csv::DialectReader r(text);
  Read out;
  std::vector<std::string> f;
  std::string err;
  for (;;) {
    auto st = r.next(f, err);
    if (st == csv::DialectReader::Status::End) break;
    // The next call reuses f, so its fields are copied here; after an error they are ignored and
    // only the message is kept.
    out.records.push_back(st == csv::DialectReader::Status::Error ? std::vector<std::string>{"!" + err} : f);
  }
  return out;
}

}  // namespace

TEST(CsvDialect, RecordsFieldsQuotesAndLineEnds) {
  using V = std::vector<std::vector<std::string>>;
  // LF, CRLF and a lone CR each end a record, and a final line break adds none. In the last row
  // the error drops the rest of its line, so b never appears and reading resumes at c.
  struct Case {
    const char* text;
    V want;
  } cases[] = {
      {"a;b\nc;d", {{"a", "b"}, {"c", "d"}}},
      {"a;b\r\nc\rd\n", {{"a", "b"}, {"c"}, {"d"}}},
      {"\xEF\xBB\xBFh1;h2\n", {{"h1", "h2"}}},
      {"a\n\n\r\n\nb", {{"a"}, {"b"}}},                        // empty lines are not records
      {"   \n;;", {{"   "}, {"", "", ""}}},                      // spaces and separators are
      {"\"x;y\";\"say \"\"hi\"\"\"\nz", {{"x;y", "say \"hi\""}, {"z"}}},
      {"\"two\nlines\";2\n3", {{"two\nlines", "2"}, {"3"}}},     // a quoted line break stays in its field
      {"a\"b;c", {{"a\"b", "c"}}},                              // a quote inside a bare field is a character
      {"\"a\"x;b\nc", {{"!caracter neașteptat după ghilimelele de închidere"}, {"c"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.text).records, c.want) << c.text;
  // The opening quote is the fourth byte, after "ok" and the line break, so the reported position
  // counts from 1. The unclosed field swallows the later line, leaving two records.
  const auto unclosed = read_all("ok\n\"open;a\nb");
  ASSERT_EQ(unclosed.records.size(), 2u);
  EXPECT_EQ(unclosed.records[1][0], "!ghilimele neînchise (deschise la poziția 4)");
}

// With duplicate names the first column wins. Only outer blanks are trimmed: the space in "vat
// rate" does not match an underscore.
TEST(CsvDialect, ColumnsAreFoundByTrimmedNameWithoutCase) {
  const std::vector<std::string> header = {" Company_CUI ", "qty", "QTY", "vat rate"};
  EXPECT_EQ(csv::find_column(header, "company_cui"), 0u);
  EXPECT_EQ(csv::find_column(header, "qty"), 1u);
  EXPECT_EQ(csv::find_column(header, "vat_rate"), std::nullopt);
}

TEST(ImportFiscalCodes, EveryLeadingRoGoesAndForeignNumbersPass) {
  struct Case {
    const char* cui;
    const char* import_key;
    const char* match_key;
  } keys[] = {
      {" ro 12345678 ", "12345678", "12345678"},
      {"RORO1", "1", "RO1"},  // the import key removes every prefix, the match key one
      {"RO", "", ""},
      {"de123", "DE123", "DE123"},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(exchange::cui_import_key(k.cui), k.import_key) << k.cui;
    EXPECT_EQ(fiscal::cui_match_key(k.cui), k.match_key) << k.cui;
  }
  // Empty text and codes with another country's letters pass without a digit check. For 18547290
  // the weighted sum is 111, and 1110 mod 11 is 10, which counts as 0, so a final 1 is refused. A
  // bare RO is refused although its key is empty.
  struct Check {
    const char* cui;
    bool refused;
  } checks[] = {
      {"", false},           {"DE123456789", false}, {"fr1", false},        {"RO18547290", false},
      {"18547290", false},   {"RO18547291", true},   {"1", true},           {"ro18547290", false},
      {"RO", true},          {"12a", true},
  };
  for (const auto& c : checks) EXPECT_EQ(exchange::is_invalid_customer_cui(c.cui), c.refused) << c.cui;
}

// A point needs digits on both sides, a comma is refused, and so is a well-formed exponent that is
// too large.
TEST(ImportDecimals, PlainSignedAndExponentForms) {
  struct Case {
    const char* text;
    const char* value;  // nullptr: refused
  } cases[] = {
      {"12.50", "12.50"}, {" +3 ", "3"},     {"-0.019", "-0.019"}, {"1e3", "1000"}, {"1.5E-2", "0.015"},
      {"1,5", nullptr},   {"abc", nullptr},  {"", nullptr},        {"1e", nullptr}, {"+-1", nullptr},
      {".5", nullptr},    {"5.", nullptr},   {"1e999", nullptr},
  };
  for (const auto& c : cases) {
    const auto d = exchange::read_decimal(c.text);
    if (!c.value) {
      EXPECT_FALSE(d) << c.text;
    } else {
      // Stops the test before an empty result is dereferenced below.
      ASSERT_TRUE(d) << c.text;
      // Both sides are normalized so that a different scale for the same value does not fail the
      // case.
      EXPECT_EQ(d->normalized(), exchange::Decimal::parse(c.value)->normalized()) << c.text;
    }
  }
}

TEST(AccountingFiles, AmountsRatesAndEmptyFiles) {
  // SAGA amounts are cut toward zero, so -0.019 gives -0.01 where rounding would give -0.02;
  // unreadable text becomes 0.00.
  for (auto [in, out] : std::vector<std::pair<const char*, const char*>>{
           {"100", "100.00"}, {"100.5", "100.50"}, {"12.345", "12.34"}, {"-0.019", "-0.01"}, {"abc", "0.00"},
           {"1e3", "1000.00"}})
    EXPECT_EQ(exchange::saga_amount(in), out) << in;
  // WinMentor amounts round halves away from zero, unlike the SAGA ones.
  EXPECT_EQ(exchange::winmentor_amount(*exchange::Decimal::parse("2.345")), "2.35");
  EXPECT_EQ(exchange::winmentor_amount(*exchange::Decimal::parse("-2.345")), "-2.35");
  EXPECT_EQ(exchange::export_rate(std::nullopt), "1");
  EXPECT_EQ(exchange::export_rate(4.9765), "4.9765");
  EXPECT_EQ(exchange::export_rate(0.2), "0.2");
  // Only the sizes are pinned, so a change that keeps them passes.
  EXPECT_EQ(exchange::saga_header().size(), 166u);
  EXPECT_EQ(exchange::winmentor_header().size(), 119u);
}

TEST(AccountingFiles, WinMentorGroupsByWholeRateAndCleansItsFields) {
  db::Invoice inv;
  inv.series = "=FV";
  inv.number = 42;
  inv.issue_date = "2026-05-18";
  inv.due_date = "31/12/2026";
  inv.notes = "rând 1\r\nrând 2; fin";
  inv.subtotal_amount = "99";
  inv.vat_amount = "18.81";
  inv.total_amount = "117.81";
  db::Contact p;
  p.legal_name = "Alfa; \"Beta\" SRL";
  // The zero total shows that the total column comes from the lines: the 9 % record carries 0.00,
  // not 10.90.
  auto line = [](const char* rate, const char* net, const char* vat) {
    db::InvoiceLineItem l;
    l.vat_rate = rate;
    l.subtotal_amount = net;
    l.vat_amount = vat;
    l.total_amount = "0";
    return l;
  };
  const std::vector<db::InvoiceLineItem> lines = {line("19", "0.005", "1"), line("9", "10", "0.9"),
                                                  line("19", "0.005", "1"), line("8.5", "1", "0")};
  std::string out;
  // Rate 8.5 falls under 8, and groups come out in ascending rate. The two 0.005 nets are added
  // before rounding, giving 0.01 rather than 0.02.
  EXPECT_EQ(exchange::append_winmentor_records(out, {&inv, &p, &lines}), 3u);
  EXPECT_EQ(out,
            "\r\nFACT;'=FV;42;18/05/2026;;Alfa  \"Beta\" SRL;1.00;8;0.00;0.00;RON;1;31/12/2026;rând 1  rând 2  fin"
            "\r\nFACT;'=FV;42;18/05/2026;;Alfa  \"Beta\" SRL;10.00;9;0.90;0.00;RON;1;31/12/2026;rând 1  rând 2  fin"
            "\r\nFACT;'=FV;42;18/05/2026;;Alfa  \"Beta\" SRL;0.01;19;2.00;0.00;RON;1;31/12/2026;rând 1  rând 2  fin");
  // Without lines a record is still written from the invoice's own amounts, yet the returned count
  // is 0.
  const std::vector<db::InvoiceLineItem> none;
  std::string fallback;
  EXPECT_EQ(exchange::append_winmentor_records(fallback, {&inv, &p, &none}), 0u);
  EXPECT_NE(fallback.find(";99.00;19;18.81;117.81;"), std::string::npos) << fallback;
}

TEST(SmartbillRequest, TaxNamesAndTheAnswersReference) {
  for (auto [rate, name] : std::vector<std::pair<const char*, const char*>>{
           {"19", "Normala"}, {"21", "Normala"}, {"9", "Redusa"}, {"9.50", "Redusa"}, {"5", "Redusa"},
           {"11", "Redusa"}, {"0", "Scutita"}, {"0.5", "Scutita"}, {"abc", "Scutita"}, {"-9", "Scutita"},
           {"99999999999", "Scutita"}})
    EXPECT_EQ(integrations::smartbill_tax_name(rate), name) << rate;
  using J = integrations::Json;
  // A textual url is preferred, then the number, then the whole answer as JSON; a numeric url is
  // passed over.
  EXPECT_EQ(integrations::smartbill_reference(J::parse(R"({"number":"12","series":"FV","url":"https://x/1"})")),
            "https://x/1");
  EXPECT_EQ(integrations::smartbill_reference(J::parse(R"({"number":"12","url":7})")), "12");
  EXPECT_EQ(integrations::smartbill_reference(J::parse(R"({"errorText":"","n":1})")), R"({"errorText":"","n":1})");
  EXPECT_EQ(integrations::basic_authorization("a@b.ro", "tok"), "Basic YUBiLnJvOnRvaw==");
}
