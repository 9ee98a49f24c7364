/*
 * Pins the hashes of statements and of their lines to known values, and checks the balance test
 * and the decoding of statement text. The content hash is compared with a SipHash over the same
 * bytes put together by hand, so a change in the length prefix or in the block handling shows up.
 */
#include <gtest/gtest.h>

#include "bank/siphash.h"
#include "bank/statement_records.h"

using namespace tavorin;
using support::Decimal;

TEST(BankHashes, ContentHashAndLineHash) {
  EXPECT_EQ(bank::statement_content_hash("abc"), "4aa3e4b34416e6c9");
  EXPECT_EQ(bank::statement_content_hash(""), "bd60acb658c79e45");
  const Decimal amount = *Decimal::parse("100.50");
  EXPECT_EQ(bank::txn_line_hash("2024-01-15", amount, std::nullopt), "b1322e1b22f20bac");
  // Absent and empty details hash alike, but the scale of the amount counts: 100.5 and 100.50 are
  // equal in value and differ in hash.
  EXPECT_EQ(bank::txn_line_hash("2024-01-15", amount, std::string()), "b1322e1b22f20bac");
  EXPECT_NE(bank::txn_line_hash("2024-01-15", *Decimal::parse("100.5"), std::nullopt), "b1322e1b22f20bac");
}

// Messages of every length around the 8-byte block, fed whole and as the
// content hash feeds them (length first), give one answer.
TEST(BankHashes, BlockBoundaries) {
  std::string bytes;
  for (int n = 0; n < 40; ++n) {
    std::string msg;
    const std::uint64_t len = bytes.size();
    // The length goes in front as eight bytes, lowest first.
    for (int i = 0; i < 8; ++i) msg += static_cast<char>((len >> (8 * i)) & 0xff);
    msg += bytes;
    EXPECT_EQ(bank::statement_content_hash(bytes), bank::hex16(bank::siphash13(0, 0, msg))) << n;
    bytes += static_cast<char>(n * 37);
  }
  EXPECT_EQ(bank::hex16(0x1), "0000000000000001");
}

TEST(BankHashes, IntegrityCheck) {
  auto line = [](const char* a) {
    bank::ParsedTransaction t;
    t.amount = *Decimal::parse(a);
    return t;
  };
  const Decimal open = *Decimal::parse("100.00"), close = *Decimal::parse("150.00");
  // A bank balance is exact to the ban: a miss of 0.01 is a miss.
  EXPECT_EQ(bank::statement_integrity_check(open, close, {line("30.00"), line("20.00")}), true);
  EXPECT_EQ(bank::statement_integrity_check(open, close, {line("30.00"), line("20.01")}), false);
  EXPECT_EQ(bank::statement_integrity_check(open, close, {line("30.00"), line("19.99")}), false);
  EXPECT_EQ(bank::statement_integrity_check(open, close, {line("30.00"), line("20.02")}), false);
  // With both balances at zero the check gives no answer, even though the line of 5 does not fit
  // them.
  EXPECT_EQ(bank::statement_integrity_check(Decimal(), Decimal(), {line("5")}), std::nullopt);
  EXPECT_EQ(bank::integrity_warning(open, close, {line("30.00"), line("20.02")}),
            "Verificarea soldurilor: sold inițial 100,00 + rulaj 50,02 ≠ sold final 150,00");
}

TEST(BankHashes, DecodingOfStatementText) {
  // The literal is split because "a", "b" and "c" are hex digits and would be read as part of the
  // \xBF escape.
  EXPECT_EQ(bank::decode_statement_text("\xEF\xBB\xBF" "abc"), "abc");
  EXPECT_EQ(bank::decode_statement_text("\xBA\xFE\xAA\xDE"), "şţŞŢ");  // Windows-1250
  EXPECT_EQ(bank::decode_statement_text(std::string("\xFF\xFE\x41\x00\x5F\x01", 6)), "Aş");
  // Big-endian text: 00 41 is "A", and D8 00 is half of a surrogate pair, which becomes the
  // replacement character.
  EXPECT_EQ(bank::decode_statement_text(std::string("\xFE\xFF\x00\x41\xD8\x00", 6)), "A\uFFFD");
  EXPECT_EQ(bank::non_empty_lines("a\r\n\r\n  \nb\n"), (std::vector<std::string>{"a", "b"}));
}
