// Bank statements as banks write them, through the dispatcher: BT24's signed
// debits and its description fields, MT940 with blank entry dates, structured
// details and several accounts, a statement known by its account, period and
// balances whatever the format, exact balances, and matching that keeps to the
// payment rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// Feeds whole bank files to the import command and compares the stored lines, or the exact
// refusal, with what is expected. Each `Bank` is a fresh application with one company, so the
// duplicate check sees only what that test case imported. `import` hands back the raw reply for
// tests of refusals, while `imported` throws on a refusal so that setup steps cannot fail
// unnoticed. The same struct also makes invoices and matches bank lines with them, which is how
// the payment rules are tried.
Json bytes_json(const std::string& s) {
  Json a = Json::array();
  for (unsigned char c : s) a.push_back(static_cast<int>(c));
  return a;
}

std::string bank_file(const std::string& name) {
  // Opened as binary so that line ends and bytes outside ASCII reach the reader unchanged. A
  // missing file fails the test but still returns an empty string, and the test goes on.
  std::ifstream in(std::filesystem::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "bank" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Bank {
  books::Books b;
  // Bound to `b`, so `b` must stay declared before it.
  TestApp& t = b.t;
  std::string co = b.co;
  cmd::Reply import(const std::string& file, const std::string& format) {
    return t.call("import_bank_statement",
                  {{"companyId", co}, {"sourceFormat", format}, {"fileBytes", bytes_json(file)}, {"bankAccountId", nullptr}});
  }
  Json imported(const std::string& file, const std::string& format) {
    auto r = import(file, format);
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value;
  }
  std::string lines(const std::string& statement) {
    // A missing field shows as a dash, so a value that landed in the wrong column is visible in
    // the expected text. Lines of the same day keep the order in which they were inserted.
    return q_text(t, "SELECT group_concat(x, ' | ') FROM (SELECT amount || ' ' || COALESCE(counterparty_name, '-') || ' ' "
                     "|| COALESCE(counterparty_iban, '-') || ' ' || COALESCE(reference, '-') AS x FROM "
                     "bank_transactions WHERE statement_id = '" + statement + "' ORDER BY booking_date, rowid)");
  }
  std::int64_t count(const std::string& table) { return q_int(t, "SELECT COUNT(*) FROM " + table); }
  // A validated invoice of March 2024 for `total`, without VAT.
  std::string invoice(const std::string& total) {
    return b.invoice().line("Servicii", total, "0", "Z").date("2024-03-01").due("2024-03-01").make();
  }
  std::string match(const std::string& txn, const std::string& invoice, bool confirm = false) {
    Json args = {{"txnId", txn}, {"companyId", co}, {"invoiceId", invoice}, {"direction", "issued"}};
    // Left out altogether unless asked for, so the plain calls test what the command does without
    // the field.
    if (confirm) args["confirmOverpayment"] = true;
    return t.call_text("match_bank_txn", {{"args", args}});
  }
};

// The same March statement of RO65BTRL… as MT940: the camt.053 fixture's lines and balances.
std::string march_as_mt940() {
  struct L {
    const char* day;
    const char* mark;
    const char* amount;
    const char* details;
  };
  // Credits come to 8.474,25 and debits to 3.815,50, a turnover of 4.658,75. With the opening
  // 5.000,00 that gives the closing 9.658,75, so any change to an amount must be carried into the
  // :62F: line.
  const L lines[] = {{"0301", "C", "1500,00", "plata fact 42"},  {"0304", "D", "1190,00", "Factura BETA 2024/118"},
                     {"0305", "C", "600,00", "Factura 17"},      {"0306", "D", "45,50", "Comision administrare cont"},
                     {"0308", "C", "2300,00", "Avans contract 9"}, {"0311", "D", "850,00", "Factura energie"},
                     {"0312", "D", "120,00", "Abonament martie"},  {"0315", "C", "3000,00", "Factura 21"},
                     {"0318", "D", "1200,00", "Salarii februarie"}, {"0320", "C", "75,25", "Dobanda"},
                     {"0325", "D", "410,00", "Chirie martie"},     {"0328", "C", "999,00", "Factura 23"}};
  // The account is written with blanks here, and the statement must still be recognised as
  // belonging to the same account.
  std::string o = ":20:BT-MARTIE\r\n:25:RO65 BTRL RONC RT01 2345 6789\r\n:28C:3/1\r\n:60F:C240229RON5000,00\r\n";
  // The day is written twice, first as part of the value date and then as the entry date: 1 March
  // gives 2403010301 before the mark.
  for (const auto& l : lines)
    o += std::string(":61:24") + l.day + l.day + l.mark + l.amount + "NTRFNONREF\r\n:86:" + l.details + "\r\n";
  return o + ":62F:C240331RON9658,75\r\n-\r\n";
}

}  // namespace

TEST(BankAsWritten, TheReadersKeepTheSignsFieldsAndDatesBanksWrite) {
  struct Case {
    const char* name;
    const char* file;
    const char* format;
    const char* lines;
  };
  // Both formats must end in the same form: debits negative, amounts with a point and two
  // decimals. The CSV brings its own minus sign, while MT940 marks a debit with a letter.
  const Case cases[] = {
      {"BT24 writes debits negative; the description's fields go to their own", "bt24_signed.csv", "CSV",
       "-19.74 BETA SRL RO72INGB0000999912345678 /ROC/FACT 77 | 600.00 ALFA SRL RO28RNCB0072049876543210 /ROC/FACT 42"},
      {"MT940 with blanks for the entry date and structured details", "ing_mt940_structured.sta", "MT940",
       "-212.39 BETA SRL RO72INGB0000999912345678 Factura 118 martie | "
       "600.00 ALFA SRL RO28RNCB0072049876543210 plata fact 42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bank b;
    auto r = b.imported(bank_file(c.file), c.format);
    EXPECT_EQ(r["duplicate"], false);
    EXPECT_EQ(b.lines(r["statement"]["id"]), c.lines);
  }
}

TEST(BankAsWritten, RefusalsStoreNothing) {
  struct Case {
    const char* name;
    std::string file;
    const char* format;
    std::string answer;
  };
  std::string missed = march_as_mt940();
  // The closing balance is the only place where this amount occurs, so the lines and the opening
  // balance stay as they were.
  missed.replace(missed.find("9658,75"), 7, "9658,76");
  const Case cases[] = {
      {"several accounts in one file", bank_file("mt940_two_accounts.sta"), "MT940",
       validation("Fișierul conține extrase pentru mai multe conturi (RO95INGB0000999901234567, "
                  "RO49AAAA1B31007593840000) — importați extrasul fiecărui cont separat.")},
      {"a closing balance missed by 0.01", missed, "MT940",
       validation("Extrasul nu a fost importat: soldurile extrasului „BT-MARTIE” nu se verifică: sold inițial 5.000,00 "
                  "+ rulaj 4.658,75 ≠ sold final 9.658,76.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bank b;
    EXPECT_EQ(compact(b.import(c.file, c.format).value), c.answer);
    // Neither count can be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(b.count("bank_statements") + b.count("bank_transactions"), 0);
  }
}

TEST(BankAsWritten, OneStatementInTwoFormatsIsStoredOnceAndTwoAccountsNeverShareLines) {
  Bank b;
  auto first = b.imported(bank_file("camt053_v02.xml"), "CAMT053");
  ASSERT_EQ(first["duplicate"], false);
  auto again = b.imported(march_as_mt940(), "MT940");
  // A repeat is an ordinary answer with a warning, not an error. It carries the id of the
  // statement stored first, although the two files differ in format and wording.
  EXPECT_EQ(again["duplicate"], true);
  EXPECT_EQ(again["statement"]["id"], first["statement"]["id"]);
  EXPECT_EQ(again["warnings"], Json::array({"Extrasul a fost deja importat (același cont, aceeași perioadă și "
                                            "aceleași solduri)."}));
  EXPECT_EQ(b.count("bank_statements"), 1);

  // A BCR export whose only line is a fee equal to a BT line: another account, both stored.
  Bank c;
  ASSERT_EQ(c.imported(bank_file("bt24.csv"), "CSV")["duplicate"], false);
  // This file has no column for an account and the import passes no account id either, so the fee
  // must be kept apart from the BT line without one.
  const std::string bcr =
      "Data finalizarii tranzactiei;Tranzactii finalizate (detalii);Referinta oper;Debit (suma);Credit (suma);Valuta\n"
      "06.03.2024;Comision administrare;;45,50;;RON\n";
  auto fee = c.imported(bcr, "CSV");
  EXPECT_EQ(fee["duplicate"], false);
  EXPECT_EQ(fee["importedTxns"], 1);
  EXPECT_EQ(c.count("bank_statements"), 2);
}

TEST(BankAsWritten, MatchingKeepsToTheOpenBalanceAndRestoresAnIgnoredLineFirst) {
  Bank b;
  auto r = b.imported(bank_file("bt24_signed.csv"), "CSV");
  const std::string in = q_text(b.t, "SELECT id FROM bank_transactions WHERE amount = '600.00'");
  const std::string paid = b.invoice("600.00");
  b.b.payment(paid, "600.00").bank().date("2024-03-02").make();
  const std::string small = b.invoice("500.00");
  const std::string open = b.invoice("600.00");
  // Of the line's 600,00, this invoice has 0,00 left to pay and the next one 500,00, and each case
  // has its own refusal. The payment count of 1 further down is the one made by hand above, so
  // neither refusal left a payment.
  EXPECT_EQ(b.match(in, paid), validation("Factura este deja achitată integral (total 600,00, încasat 600,00) — "
                                          "tranzacția nu poate fi potrivită cu ea fără confirmarea plății în plus."));
  EXPECT_EQ(b.match(in, small), validation("Suma tranzacției (600,00) depășește restul de plată al facturii (500,00) — "
                                           "confirmați plata în plus pentru a o potrivi."));
  EXPECT_EQ(b.count("payments"), 1);
  EXPECT_EQ(q_text(b.t, "SELECT status FROM bank_transactions WHERE id = '" + in + "'"), "UNMATCHED");

  // An ignored line is restored before it can be matched.
  EXPECT_EQ(b.t.call_text("ignore_bank_txn", {{"txnId", in}, {"companyId", b.co}}), "null");
  EXPECT_EQ(b.match(in, open),
            validation("Tranzacția este ignorată — restaurați-o (Anulează) înainte de a o potrivi."));
  EXPECT_EQ(b.count("payments"), 1);
  // The unmatch command also serves to restore an ignored line: it goes back to UNMATCHED and the
  // same match then succeeds.
  EXPECT_EQ(b.t.call_text("unmatch_bank_txn", {{"txnId", in}, {"companyId", b.co}}), "null");
  EXPECT_EQ(q_text(b.t, "SELECT status FROM bank_transactions WHERE id = '" + in + "'"), "UNMATCHED");
  EXPECT_EQ(b.match(in, open), "null");
  EXPECT_EQ(b.count("payments"), 2);

  // A confirmed overpayment is the user's to make.
  const std::string out_line = q_text(b.t, "SELECT id FROM bank_transactions WHERE amount = '-19.74'");
  EXPECT_FALSE(out_line.empty());
  const std::string in2 = in;
  // The line was just matched with the open invoice and must be freed before it can go to another.
  EXPECT_EQ(b.t.call_text("unmatch_bank_txn", {{"txnId", in2}, {"companyId", b.co}}), "null");
  EXPECT_EQ(b.match(in2, small, true), "null");
  // The whole 600.00 is recorded on the invoice of 500.00. A confirmed overpayment is not cut down
  // to the open balance.
  EXPECT_EQ(q_text(b.t, "SELECT amount FROM payments WHERE invoice_id = '" + small + "'"), "600.00");
  (void)r;
}
