/*
 * Builds small MT940 bank statements as text, parses them and checks the transactions, balances
 * and hashes that come out, or the Romanian reason given for a refusal. message() frames one
 * statement, so joining two results makes a file with two statements, and refusal_of() turns the
 * thrown error into text to compare. The readers of a single :61: line or balance field are also
 * called on their own: they answer bad content with an empty optional, where the parser of the
 * whole file throws.
 */
#include <gtest/gtest.h>

#include "bank/mt940.h"
#include "bank/statement_records.h"
#include "error/app_error.h"

using namespace tavorin;

namespace {

// Gives the reason for a refusal, or "(read)" when the bytes were accepted. That marker matches
// none of the expected reasons, so a file accepted by mistake fails the caller's comparison.
std::string refusal_of(const std::string& bytes) {
  try {
    bank::parse_mt940(bytes);
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
    return e.text();
  }
  return "(read)";
}

// One message: opening, lines (":61:" content and optional ":86:"), closing.
std::string message(const std::string& ref, const std::string& open,
                    const std::vector<std::pair<std::string, std::string>>& lines, const std::string& close,
                    const std::string& end = "-") {
  std::string s = ":20:" + ref + "\r\n:25:RO32BRDE445SV12345674450\r\n";
  // An empty balance argument leaves the whole field out, which gives statements with one balance
  // or none.
  if (!open.empty()) s += ":60F:" + open + "\r\n";
  for (const auto& [l61, l86] : lines) {
    s += ":61:" + l61 + "\r\n";
    if (!l86.empty()) s += ":86:" + l86 + "\r\n";
  }
  if (!close.empty()) s += ":62F:" + close + "\r\n";
  return s + end + "\r\n";
}

}  // namespace

TEST(Mt940, StatementLines) {
  struct Case {
    const char* content;
    const char* value_date;
    const char* booking_date;
    const char* amount;
  };
  // Six digits are the value date; four more, if present, are the month and day of booking. Their
  // year comes from the value date, moved by one across New Year: 231229 with 0102 is booked on
  // 2024-01-02, and 240102 with 1229 on 2023-12-29. C is positive, D negative, RC and RD turn the
  // sign round, and a letter after the mark, as in CR or DE, leaves it alone. Decimals stay as
  // written: 1,5 gives 1.5.
  const Case cases[] = {
      {"2301150115D123,45NTRF//REF", "2023-01-15", "2023-01-15", "-123.45"},
      {"2312290102C100,NTRF", "2023-12-29", "2024-01-02", "100"},
      {"2401021229C5,00NTRF", "2024-01-02", "2023-12-29", "5.00"},
      {"240103C1000,00NTRF", "2024-01-03", "2024-01-03", "1000.00"},
      {"2401030103RD50,00", "2024-01-03", "2024-01-03", "50.00"},
      {"2401030103RC50,00", "2024-01-03", "2024-01-03", "-50.00"},
      {"240103CR50,00", "2024-01-03", "2024-01-03", "50.00"},
      {"240103DE50,00", "2024-01-03", "2024-01-03", "-50.00"},
      {"240229C1,5NTRF", "2024-02-29", "2024-02-29", "1.5"},
  };
  for (const auto& c : cases) {
    auto l = bank::parse_mt940_line(c.content);
    // Stops on a refused line, since the checks below dereference the optional.
    ASSERT_TRUE(l) << c.content;
    EXPECT_EQ(l->value_date, c.value_date) << c.content;
    EXPECT_EQ(l->booking_date, c.booking_date) << c.content;
    EXPECT_EQ(l->amount.to_string(), c.amount) << c.content;
  }
  // Too short, no mark, no amount, two commas, and days that are not on the calendar.
  for (const char* bad : {"2401", "240103X10,00", "240103CNTRF", "240103C1,00,00", "250230C10,00", "240103", "2401031232C1,00",
                          "2301010229C1,00"})
    EXPECT_FALSE(bank::parse_mt940_line(bad)) << bad;
}

TEST(Mt940, UnreadableLineRefusesTheFile) {
  const std::string text = refusal_of(message("R1", "C240101RON0,00", {{"240103X10,00", ""}}, "C240101RON0,00"));
  EXPECT_EQ(text, "Extrasul nu a fost importat: linia de tranzacție :61: nu poate fi citită: 240103X10,00.");
  EXPECT_NE(refusal_of(message("R1", "C240101RON0,00", {{"2502300230C10,00", ""}}, "C240101RON10,00")).find("250230"),
            std::string::npos);
}

// The "-" that closes a message ends the closing balance before it, so the
// balance is read and the check holds.
TEST(Mt940, MessageEndClosesTheBalanceField) {
  for (const char* end : {"-", "-}", "-}{5:{CHK:0123456789AB}}"}) {
    const auto st = bank::parse_mt940(
        message("R1", "C240101RON1000,00", {{"2401020102C500,00NTRF", "PLATA"}}, "C240131RON1500,00", end));
    EXPECT_EQ(st.closing_balance.to_string(), "1500.00") << end;
    // An absent result would not equal true, so this also shows that both balances were found.
    EXPECT_EQ(st.integrity_ok, true) << end;
  }
}

TEST(Mt940, StatementsOfOneFileAreCheckedOneByOne) {
  const std::string a = message("D1", "C240101RON1000,00", {{"2401020102C500,00", "A"}}, "C240102RON1500,00");
  const std::string b = message("D2", "C240102RON1500,00", {{"2401030103D200,00", "B"}}, "C240103RON1300,00");
  const auto st = bank::parse_mt940(a + b);
  // Joined statements give the opening balance of the first, the closing balance and reference of
  // the last, and the transactions of both.
  EXPECT_EQ(st.opening_balance.to_string(), "1000.00");
  EXPECT_EQ(st.closing_balance.to_string(), "1300.00");
  EXPECT_EQ(st.statement_ref, "D2");
  EXPECT_EQ(st.transactions.size(), 2u);

  // A second statement that does not open where the first closed.
  const std::string gap = message("D2", "C240102RON1400,00", {{"2401030103D100,00", "B"}}, "C240103RON1300,00");
  // The second statement adds up on its own (1400 - 100 = 1300); only the step from 1500 to 1400
  // between the two is refused.
  EXPECT_EQ(refusal_of(a + gap),
            "Extrasul nu a fost importat: soldul inițial al extrasului „D2” (1.400,00) diferă de soldul final al "
            "extrasului dinainte (1.500,00).");
  // A statement that does not add up, even when the file as a whole would.
  const std::string off1 = message("D1", "C240101RON1000,00", {{"2401020102C499,00", "A"}}, "C240102RON1500,00");
  EXPECT_EQ(refusal_of(off1),
            "Extrasul nu a fost importat: soldurile extrasului „D1” nu se verifică: sold inițial 1.000,00 + rulaj "
            "499,00 ≠ sold final 1.500,00.");
  // Statements without messages ends, each starting with :20:.
  const auto plain = bank::parse_mt940(message("D1", "C240101RON1000,00", {{"2401020102C500,00", "A"}}, "C240102RON1500,00", "") +
                                       message("D2", "C240102RON1500,00", {}, "C240103RON1500,00", ""));
  EXPECT_EQ(plain.closing_balance.to_string(), "1500.00");
}

TEST(Mt940, RefusedFiles) {
  struct Case {
    std::string bytes;
    const char* reason;
  };
  // In the case with two accounts the replacement starts at 5 + 6 = 11, past ":20:S" and
  // "\r\n:25:", and covers the 24 characters of the IBAN. A reference longer than "S" would shift
  // it.
  const Case cases[] = {
      {"", "niciun extras MT940"},
      {"hello\r\nworld\r\n", "niciun extras MT940"},
      {message("R", "C240101RON0,00", {{"2401020102C5,00", ""}}, ""), "nu are sold final"},
      {message("R", "", {{"2401020102C5,00", ""}}, "C240102RON5,00"), "nu are sold inițial"},
      {message("R", "C240101RON1.000,00", {}, "C240101RON0,00"), "soldul din câmpul :60F: nu poate fi citit"},
      {message("R", "C240101EUR10,00", {}, "C240101RON10,00"), "monede diferite"},
      {message("R", "C240101RON0,00", {}, "C240101RON0,00") + message("S", "C240101RON0,00", {}, "C240101RON0,00").replace(
           std::string("\r\n:25:").size() + 5, 24, "RO28RNCB0072049876543210"),
       "mai multe conturi"},
      // A statement without balances, then one with them: nothing to chain from.
      {message("R", "", {{"2401020102C5,00", ""}}, "") + message("S", "C240102RON5,00", {}, "C240102RON5,00"),
       "extrasul „R” nu are sold final"},
  };
  for (const auto& c : cases) {
    const std::string text = refusal_of(c.bytes);
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.bytes << "\n" << text;
  }
}

TEST(Mt940, StatementWithoutBalances) {
  const auto st = bank::parse_mt940(message("R", "", {{"2401020102C5,00", "X"}, {"2401020102D1,00", ""}}, ""));
  // No balance field names a currency here: the statement falls back to RON, while its lines keep
  // an empty one.
  EXPECT_EQ(st.currency, "RON");
  // With neither balance there is nothing to check, so the result is absent rather than false.
  EXPECT_FALSE(st.integrity_ok.has_value());
  ASSERT_EQ(st.transactions.size(), 2u);
  EXPECT_EQ(st.transactions[0].currency, "");
  EXPECT_EQ(st.transactions[0].reference, "X");
  EXPECT_FALSE(st.transactions[1].reference.has_value());
}

TEST(Mt940, BalanceFields) {
  auto b = bank::parse_mt940_balance("D240101EUR250,50");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->amount.to_string(), "-250.50");
  EXPECT_EQ(b->currency, "EUR");
  EXPECT_EQ(b->date, "2024-01-01");
  // The currency may be missing and nothing need follow the comma: after C and 240101 the rest,
  // "1000,", is the amount.
  b = bank::parse_mt940_balance("C2401011000,");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->currency);
  EXPECT_EQ(b->amount.to_string(), "1000");
  for (const char* bad : {"X240101RON1,00", "C240230RON1,00", "C240101RON", "C240101RON1,0,0"})
    EXPECT_FALSE(bank::parse_mt940_balance(bad)) << bad;
}

TEST(Mt940, DetailsOfALine) {
  struct Case {
    const char* details;
    std::optional<std::string> name, iban, cui;
  };
  // The name is the part after /NAME/, or else the first line, less a leading tag such as /EREF/.
  // An IBAN directly after a letter, as in XRO12, is not taken; one in small letters is returned
  // in capitals. The tax number is found after "CUI:" or "cif ", but not after "CUI: " with a
  // space, nor with RO in front.
  const Case cases[] = {
      {"/NAME/BETA COM SRL/ADDR/X", "BETA COM SRL", {}, {}},
      {"PLATA FACTURA 12\nALTCEVA", "PLATA FACTURA 12", {}, {}},
      {"/EREF/123/ALFA SRL", "123/ALFA SRL", {}, {}},
      {"IBAN RO12ABCD1234567890123456 CUI:12345678", "IBAN RO12ABCD1234567890123456 CUI:12345678",
       "RO12ABCD1234567890123456", "12345678"},
      {"XRO12ABCD1234567890123456 CUI: 12345678", "XRO12ABCD1234567890123456 CUI: 12345678", {}, {}},
      {"cif 12345678", "cif 12345678", {}, "12345678"},
      {"CUI:RO12345 ro12abcd1234567890123456", "CUI:RO12345 ro12abcd1234567890123456", "RO12ABCD1234567890123456", {}},
  };
  for (const auto& c : cases) {
    const auto st = bank::parse_mt940(message("R", "", {{"2401020102C5,00", c.details}}, ""));
    const auto& t = st.transactions.at(0);
    EXPECT_EQ(t.counterparty_name, c.name) << c.details;
    EXPECT_EQ(t.counterparty_iban, c.iban) << c.details;
    EXPECT_EQ(t.counterparty_cui, c.cui) << c.details;
    // The hash takes the whole details, including the line break between their lines, not the
    // parts picked out above.
    EXPECT_EQ(t.txn_hash, bank::txn_line_hash("2024-01-02", t.amount, std::string(c.details)));
  }
}

TEST(Mt940, ByteOrderMarkAndLineAfterAnUnmatchedDetails) {
  const std::string m = message("R", "C240101RON0,00", {{"2401020102C5,00", ""}, {"2401020102D5,00", "SECOND"}}, "C240102RON0,00");
  const auto a = bank::parse_mt940(m), b = bank::parse_mt940("\xEF\xBB\xBF" + m);
  ASSERT_EQ(a.transactions.size(), 2u);
  // A :86: belongs to the :61: just before it, so SECOND must not reach the first transaction.
  EXPECT_FALSE(a.transactions[0].reference);
  EXPECT_EQ(a.transactions[1].reference, "SECOND");
  EXPECT_EQ(b.transactions[1].txn_hash, a.transactions[1].txn_hash);
}
