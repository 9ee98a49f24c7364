/*
 * Builds small camt.053 documents out of string pieces and checks what bank::parse_camt053 reads
 * from them or why it refuses them. The helpers nest: bal and entry make the body of a statement,
 * stmt adds its id and account, and doc adds the namespace and group header. Accepted documents
 * are compared field by field, while refused ones go through refusal_of, which turns the AppError
 * into its text. The tests share no state, since each one builds its own documents.
 */
#include <gtest/gtest.h>

#include "bank/statement_records.h"
#include "error/app_error.h"

using namespace tavorin;

namespace {

// Gives the refusal's text, or "(read)" when the document is accepted. That marker contains none
// of the expected reasons, so a wrongly accepted document fails the caller's text search and shows
// why. Exceptions other than AppError pass through and fail the test.
std::string refusal_of(const std::string& bytes) {
  try {
    bank::parse_camt053(bytes);
  } catch (const AppError& e) {
    // EXPECT and not ASSERT, because the ASSERT macros do a bare return, which does not compile in
    // a function that returns a string.
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
    return e.text();
  }
  return "(read)";
}

// The amount is raw text, so a case can pass an unreadable one such as "1,00". The balance date is
// fixed, as no test here depends on it.
std::string bal(const char* code, const char* amount, const char* ind = "CRDT", const char* ccy = "RON") {
  return std::string("<Bal><Tp><CdOrPrtry><Cd>") + code + "</Cd></CdOrPrtry></Tp><Amt Ccy=\"" + ccy + "\">" + amount +
         "</Amt><CdtDbtInd>" + ind + "</CdtDbtInd><Dt><Dt>2024-03-31</Dt></Dt></Bal>";
}

// A null ind or date leaves the whole element out, which is how the refusals for a lacking
// indicator or booking date are built. The status is passed as a complete element because one
// version nests the code in Cd and another writes it directly in Sts.
std::string entry(const char* amount, const char* ind, const char* date, const std::string& more = "",
                  const char* status = "<Sts><Cd>BOOK</Cd></Sts>") {
  std::string e = std::string("<Ntry><Amt Ccy=\"RON\">") + amount + "</Amt>";
  if (ind) e += std::string("<CdtDbtInd>") + ind + "</CdtDbtInd>";
  e += status;
  if (date) e += std::string("<BookgDt><Dt>") + date + "</Dt></BookgDt>";
  return e + more + "</Ntry>";
}

// The account is a complete element so that a test can leave out its currency or change its IBAN,
// which decide the statement currency and whether two statements may be merged.
std::string stmt(const std::string& body, const std::string& acct = "<Acct><Id><IBAN>RO65BTRLRONCRT0123456789</IBAN></Id><Ccy>RON</Ccy></Acct>",
                 const char* id = "S1") {
  return std::string("<Stmt><Id>") + id + "</Id><CreDtTm>2024-03-31T18:00:00</CreDtTm>" + acct + body + "</Stmt>";
}

// An empty stmts still gives a well-formed document with a group header, which the reader must
// refuse for holding no statement.
std::string doc(const std::string& stmts, const char* ns = "urn:iso:std:iso:20022:tech:xsd:camt.053.001.08") {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document xmlns=\"") + ns +
         "\"><BkToCstmrStmt><GrpHdr><MsgId>M</MsgId><CreDtTm>2024-03-31T18:00:00</CreDtTm></GrpHdr>" + stmts +
         "</BkToCstmrStmt></Document>";
}

}  // namespace

// The sign comes from the entry's own indicator, the currency from the
// entry's own amount: charges records, transaction details and instructed
// amounts below it change neither.
TEST(Camt053, SignAndCurrencyOfAnEntryAreItsOwn) {
  // Decoys for a reader that searches too deep: a debited charge of 5.00, a debit indicator in the
  // transaction details and an instructed 30.00 EUR. The entry itself is a credit of 150.00 RON.
  const std::string details =
      "<Chrgs><Rcrd><Amt Ccy=\"RON\">5.00</Amt><CdtDbtInd>DBIT</CdtDbtInd></Rcrd></Chrgs>"
      "<NtryDtls><TxDtls><Amt Ccy=\"RON\">150.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
      "<AmtDtls><InstdAmt><Amt Ccy=\"EUR\">30.00</Amt></InstdAmt></AmtDtls>"
      "<RltdPties><Dbtr><Pty><Nm>ALFA SRL</Nm></Pty></Dbtr><DbtrAcct><Id><IBAN>RO28RNCB0072049876543210</IBAN></Id></DbtrAcct>"
      "<Cdtr><Pty><Nm>NOI SRL</Nm></Pty></Cdtr></RltdPties>"
      "<RmtInf><Ustrd>plata fact 42</Ustrd><Ustrd>multumim</Ustrd></RmtInf></TxDtls></NtryDtls>";
  const auto st = bank::parse_camt053(doc(stmt(bal("OPBD", "100.00") + bal("CLBD", "250.00") +
                                               entry("150.00", "CRDT", "2024-03-01", "<ValDt><Dt>2024-03-02</Dt></ValDt>" + details))));
  // Fatal on failure, because the next line indexes the first transaction.
  ASSERT_EQ(st.transactions.size(), 1u);
  const auto& t = st.transactions[0];
  EXPECT_EQ(t.amount.to_string(), "150.00");
  EXPECT_EQ(t.currency, "RON");
  EXPECT_EQ(t.booking_date, "2024-03-01");
  EXPECT_EQ(t.value_date, "2024-03-02");
  // Money came in, so the other party is the debtor, and its account gives the IBAN below.
  EXPECT_EQ(t.counterparty_name, "ALFA SRL");
  EXPECT_EQ(t.counterparty_iban, "RO28RNCB0072049876543210");
  // The two Ustrd elements are joined with a single space.
  EXPECT_EQ(t.reference, "plata fact 42 multumim");
  // Recomputed from the booking date, the signed amount and the joined remittance text, so this
  // also fails if the reader hashes something other than the values it returns.
  EXPECT_EQ(t.txn_hash, bank::txn_line_hash("2024-03-01", t.amount, std::string("plata fact 42 multumim")));
  EXPECT_EQ(st.currency, "RON");
  // The balances agree with the single line: 100.00 + 150.00 = 250.00.
  EXPECT_EQ(st.integrity_ok, true);

  // Money out takes the creditor; the version 02 names sit right under Dbtr/Cdtr.
  const auto out = bank::parse_camt053(doc(
      stmt(entry("150.00", "DBIT", "2024-03-01",
                 "<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>NOI SRL</Nm></Dbtr><Cdtr><Nm>BETA SRL</Nm></Cdtr></RltdPties></TxDtls></NtryDtls>",
                 "<Sts>BOOK</Sts>")),
      "urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"));
  // The file writes 150.00 without a sign; the DBIT indicator makes it negative. Using at() turns
  // an empty list into an exception instead of an invalid read.
  EXPECT_EQ(out.transactions.at(0).amount.to_string(), "-150.00");
  EXPECT_EQ(out.transactions.at(0).counterparty_name, "BETA SRL");
}

// Of four entries, 1.00 and 4.00 are booked, 2.00 is pending and 3.00 is informational. The
// pending one has no booking date and still causes no refusal, so the status must be looked at
// before a date is demanded.
TEST(Camt053, OnlyBookedEntriesBecomeLines) {
  const auto st = bank::parse_camt053(doc(stmt(
      entry("1.00", "CRDT", "2024-03-01") + entry("2.00", "CRDT", nullptr, "", "<Sts><Cd>PDNG</Cd></Sts>") +
      entry("3.00", "DBIT", "2024-03-02", "", "<Sts>INFO</Sts>") +
      "<Ntry><Amt Ccy=\"RON\">4.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts><BookgDt><DtTm>2024-03-05T23:30:00+02:00</DtTm></BookgDt></Ntry>")));
  ASSERT_EQ(st.transactions.size(), 2u);
  // This entry carries DtTm instead of Dt, and the date part is kept as written.
  EXPECT_EQ(st.transactions[1].booking_date, "2024-03-05");
  EXPECT_EQ(st.transactions[1].amount.to_string(), "-4.00");
  ASSERT_EQ(st.warnings.size(), 1u);
  // Both skipped entries are counted in one warning instead of getting one each.
  EXPECT_EQ(st.warnings[0], "CAMT.053: 2 intrare(i) neînregistrate definitiv (stare diferită de BOOK) — ignorate.");
  // Without balances there is nothing to compare, so the result is unset, which differs from
  // false.
  EXPECT_FALSE(st.integrity_ok.has_value());
}

TEST(Camt053, BalancesAndStatementCurrency) {
  // Without OPBD the previously closed balance opens; the indicator signs it.
  auto st = bank::parse_camt053(doc(stmt(bal("PRCD", "1000.00", "DBIT") + bal("ITBD", "5.00") + bal("CLBD", "200.00") +
                                         entry("1200.00", "CRDT", "2024-03-01"))));
  // The debit indicator makes the opening -1000.00, and -1000.00 + 1200.00 = 200.00 matches the
  // closing balance. The ITBD balance of 5.00 takes part in neither.
  EXPECT_EQ(st.opening_balance.to_string(), "-1000.00");
  EXPECT_EQ(st.closing_balance.to_string(), "200.00");
  EXPECT_EQ(st.integrity_ok, true);
  // OPBD wins over PRCD.
  st = bank::parse_camt053(doc(stmt(bal("PRCD", "7.00") + bal("OPBD", "1.00") + bal("CLBD", "1.00"))));
  // There are no entries, so an opening of 7.00 against a closing of 1.00 would have been refused
  // as not adding up.
  EXPECT_EQ(st.opening_balance.to_string(), "1.00");
  // The account's currency, else the balances'.
  st = bank::parse_camt053(doc(stmt(bal("OPBD", "1.00", "CRDT", "EUR") + bal("CLBD", "1.00", "CRDT", "EUR"),
                                    "<Acct><Id><IBAN>RO65BTRLRONCRT0123456789</IBAN></Id></Acct>")));
  EXPECT_EQ(st.currency, "EUR");
  st = bank::parse_camt053(doc(stmt("", "<Acct><Id><IBAN>X</IBAN></Id><Ccy>EUR</Ccy></Acct>")));
  EXPECT_EQ(st.currency, "EUR");
  // Neither the account nor a balance names a currency, so the reader falls back to RON.
  st = bank::parse_camt053(doc(stmt("", "<Acct><Id><IBAN>X</IBAN></Id></Acct>")));
  EXPECT_EQ(st.currency, "RON");
}

// Consecutive statements of one account merge into one: the reference and opening balance come
// from the first, the closing balance from the last. Here 100.00 + 50.00 = 150.00 is also where B
// opens, and 150.00 - 10.00 = 140.00.
TEST(Camt053, SeveralStatementsOfOneDocument) {
  const std::string a = stmt(bal("OPBD", "100.00") + bal("CLBD", "150.00") + entry("50.00", "CRDT", "2024-03-01"),
                             "<Acct><Id><IBAN>X</IBAN></Id><Ccy>RON</Ccy></Acct>", "A");
  const std::string b = stmt(bal("OPBD", "150.00") + bal("CLBD", "140.00") + entry("10.00", "DBIT", "2024-03-02"),
                             "<Acct><Id><IBAN>X</IBAN></Id><Ccy>RON</Ccy></Acct>", "B");
  const auto st = bank::parse_camt053(doc(a + b));
  EXPECT_EQ(st.statement_ref, "A");
  EXPECT_EQ(st.opening_balance.to_string(), "100.00");
  EXPECT_EQ(st.closing_balance.to_string(), "140.00");
  EXPECT_EQ(st.transactions.size(), 2u);
  // This statement adds up by itself, 160.00 - 10.00 = 150.00, so the refusal can come only from
  // the break between A closing at 150.00 and B opening at 160.00.
  const std::string gap = stmt(bal("OPBD", "160.00") + bal("CLBD", "150.00") + entry("10.00", "DBIT", "2024-03-02"),
                               "<Acct><Id><IBAN>X</IBAN></Id><Ccy>RON</Ccy></Acct>", "B");
  EXPECT_NE(refusal_of(doc(a + gap)).find("soldul inițial al extrasului „B” (160,00) diferă"), std::string::npos);
  // The balances do continue from A, which leaves the different IBAN as the reason for refusal.
  const std::string other = stmt(bal("OPBD", "150.00") + bal("CLBD", "150.00"), "<Acct><Id><IBAN>Y</IBAN></Id><Ccy>RON</Ccy></Acct>", "C");
  EXPECT_NE(refusal_of(doc(a + other)).find("mai multe conturi"), std::string::npos);
}

TEST(Camt053, RefusedDocuments) {
  struct Case {
    // Owns its bytes, because doc returns a temporary that a plain pointer would outlive.
    std::string bytes;
    const char* reason;
  };
  // Opens at 0.00 and closes at 1.00, so it adds up only with a net movement of 1.00; the case
  // below adds an entry of 2.00.
  const std::string ok = bal("OPBD", "0.00") + bal("CLBD", "1.00");
  // An amount with its own minus sign is refused, as the direction belongs to the indicator, and
  // so is a decimal comma in a balance. The cut at 300 bytes falls inside the account element,
  // before the entry, so the document ends with open tags.
  const Case cases[] = {
      {doc(stmt(entry("abc", "CRDT", "2024-03-05"))), "suma „abc” a intrării din 2024-03-05 nu poate fi citită"},
      {doc(stmt(entry("-1.00", "CRDT", "2024-03-05"))), "nu poate fi citită"},
      {doc(stmt("<Ntry><CdtDbtInd>CRDT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>2024-03-05</Dt></BookgDt></Ntry>")), "nu are sumă"},
      {doc(stmt(entry("1.00", nullptr, "2024-03-05"))), "indicatorul credit/debit"},
      {doc(stmt(entry("1.00", "CRDT", nullptr))), "nu are dată de înregistrare"},
      {doc(stmt(entry("1.00", "CRDT", "2024-02-30"))), "„2024-02-30” nu este o dată calendaristică"},
      {doc(stmt(ok + entry("2.00", "CRDT", "2024-03-05"))), "sold inițial 0,00 + rulaj 2,00 ≠ sold final 1,00"},
      {doc(stmt(bal("OPBD", "1,00") + bal("CLBD", "1.00"))), "soldul OPBD nu poate fi citit"},
      {doc(stmt(bal("OPBD", "1.00"))), "nu are sold final"},
      {doc(""), "niciun extras"},
      {"<Document><BkToCstmrStmt><Stmt><Id>S</Id></Ntry></Stmt></BkToCstmrStmt></Document>", "does not match"},
      {"<Document><BkToCstmrStmt><Stmt><Id>&nbsp;</Id></Stmt></BkToCstmrStmt></Document>", "entitate necunoscută"},
      {"<!DOCTYPE Document><Document/>", "DOCTYPE"},
      {doc(stmt(entry("1.00", "CRDT", "2024-03-05"))).substr(0, 300), "unexpected end of document"},
      {"", "niciun extras"},
      {"\xFF\xFE<", "niciun extras"},
  };
  for (const auto& c : cases) {
    const std::string text = refusal_of(c.bytes);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the common prefix.
    EXPECT_EQ(text.rfind("Extrasul nu a fost importat: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.bytes << "\n" << text;
  }
}

TEST(Camt053, PrefixedNamesReadLikePlainOnes) {
  const std::string plain = doc(stmt(bal("OPBD", "0") + bal("CLBD", "5.00") + entry("5.00", "CRDT", "2024-03-01")));
  std::string prefixed;
  // Copies the document and puts ns2: after the opening bracket of each tag. For a closing tag the
  // slash is copied first, so </Stmt> becomes </ns2:Stmt>, and the XML declaration is left as it
  // is. The prefix is not declared anywhere, so the reader has to match names by the part after
  // the colon.
  for (std::size_t i = 0; i < plain.size(); ++i) {
    prefixed += plain[i];
    if (plain[i] == '<' && i + 1 < plain.size() && plain[i + 1] != '?') {
      if (plain[i + 1] == '/') prefixed += plain[++i];
      prefixed += "ns2:";
    }
  }
  const auto a = bank::parse_camt053(plain);
  const auto b = bank::parse_camt053(prefixed);
  ASSERT_EQ(b.transactions.size(), 1u);
  // Equal hashes cover the date, the amount and the reference in one comparison.
  EXPECT_EQ(b.transactions[0].txn_hash, a.transactions[0].txn_hash);
  EXPECT_EQ(b.closing_balance.to_string(), "5.00");
}
