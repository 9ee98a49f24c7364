// Cheques and promissory notes through the guard and the dispatcher: the
// register, each step of their life with its journal, the discounting at the
// bank, the delete with all journals, the locks of their months, and two
// moves of one cheque racing each other.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/dates.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// Wording shared by the create, edit, move and discount refusals, with the period key turned into
// words: "2026-03" becomes "martie 2026". The delete refusal speaks of the instrument instead of
// the journal entry, so its test spells out its own text.
std::string locked_note(const std::string& p) {
  return "Perioada " + tavorin::dates::month_in_words(p) +
         " este blocată manual — nota contabilă nu poate fi postată. Deblocați perioada pentru a "
         "înregistra o corecție.";
}

// Fixture with one signed-in admin and one company. The tests count whole tables without a company
// filter, so they rely on the database holding only what this register created. The sign-in stands
// before the company because creating one is itself a command sent through the same app.
struct Register {
  TestApp t;
  std::string co;
  Register() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
  }
  // Returns the reply unchecked, so a test can look at a refusal as well as a success. The
  // arguments are taken by value because the company id is written into them.
  cmd::Reply create(Json args) {
    args["companyId"] = co;
    return t.call("create_payment_instrument", {{"args", std::move(args)}});
  }
  // Gives no number, so the journals of this cheque carry descriptions without "nr.".
  std::string cec(const std::string& amount = "250.00", const std::string& date = "2026-03-10") {
    return id_of(create({{"kind", "CEC"}, {"direction", "received"}, {"amount", amount}, {"issueDate", date},
                         {"partnerCui", "RO111"}}));
  }
  std::string bo(const std::string& direction, const std::string& amount = "10000.00",
                 const std::string& number = "") {
    Json args = {{"kind", "BO"}, {"direction", direction}, {"amount", amount}, {"issueDate", "2026-03-01"},
                 {"scadenta", "2026-06-30"}, {"partnerCui", "RO222"}};
    // The number is left out, not sent empty, when the caller gives none; the discounting journals
    // read differently in the two cases.
    if (!number.empty()) args["number"] = number;
    return id_of(create(std::move(args)));
  }
  // Throws on a refusal because a helper that returns a value cannot use ASSERT; the exception
  // ends the test and carries the reply's text.
  std::string id_of(const cmd::Reply& r) {
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  // The step's name is the front of the command: "deposit" calls deposit_payment_instrument. These
  // commands take their arguments flat, while create, update and discount expect them inside
  // "args".
  cmd::Reply move(const std::string& command, const std::string& id, const std::string& date) {
    return t.call(command + "_payment_instrument", {{"id", id}, {"companyId", co}, {"date", date}});
  }
  // The amounts are Json so that a case can pass null. A null commission is not sent, but an empty
  // string is, and the command refuses it as an invalid amount.
  cmd::Reply discount(const std::string& id, Json discount, Json commission, const std::string& date = "2026-05-20") {
    Json a = {{"id", id}, {"companyId", co}, {"date", date}, {"discountAmount", std::move(discount)}};
    if (!commission.is_null()) a["commissionAmount"] = std::move(commission);
    return t.call("discount_payment_instrument", {{"args", std::move(a)}});
  }
  std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }
  std::string status(const std::string& id) {
    return q_text(t, "SELECT status FROM payment_instruments WHERE id = '" + id + "'");
  }
  // "<source id> <date> <description>: <account>:<debit>:<credit> …" of one step's journal.
  std::string journal(const std::string& id, const std::string& step) {
    // A journal is tied to its step only through this source id, the instrument's id followed by
    // "_" and the step. A change to that form breaks every lookup here as well as steps().
    const std::string sid = id + "_" + step;
    // The inner SELECT orders the lines by record_id before they are joined, so the expected texts
    // also fix the order of posting. A line without a partner ends after its credit, because ':'
    // || NULL is NULL and COALESCE turns it into nothing: "5112:250.00:0.00" against
    // "413:0.00:250.00:RO111".
    return q_text(t, "SELECT j.transaction_date || ' ' || j.description || ' [' || j.journal_id || '/' || "
                     "j.journal_type || '/' || j.transaction_id || ']:' || (SELECT group_concat(x, ' ') FROM "
                     "(SELECT e.account_code || ':' || e.debit || ':' || e.credit || COALESCE(':' || e.partner_cui, '') "
                     "AS x FROM gl_entry e WHERE e.journal_pk = j.id ORDER BY e.record_id)) FROM gl_journal j "
                     "WHERE j.source_type = 'PAYMENT_INSTRUMENT' AND j.source_id = '" + sid + "'");
  }
  std::string steps(const std::string& id) {
    // Lists the steps in the order their journals were written. SQL's substr counts from 1, so
    // size + 2 skips the id and the underscore: with a 36-character id the text begins at
    // character 38, which leaves "receive deposit".
    return q_text(t, "SELECT group_concat(substr(source_id, " + std::to_string(id.size() + 2) +
                     "), ' ') FROM (SELECT source_id FROM gl_journal WHERE source_id LIKE '" + id +
                     "%' ORDER BY rowid)");
  }
  std::string lock(const std::string& period) {
    return t.call_text("lock_period", {{"companyId", co}, {"period", period}, {"note", nullptr}});
  }
};

// The bracketed part that journal() prints: the journal id and the transaction id are both the
// source id, with the journal type between them.
std::string tag(const std::string& id, const std::string& step) { return "[" + id + "_" + step + "/INSTRUMENT/" + id + "_" + step + "]"; }

}  // namespace

// ---- the register ------------------------------------------------------------------

TEST(InstrumentRegister, AReceivedChequeAndAnIssuedNotePostTheirRegistration) {
  Register g;
  // The blanks around the date and the lower-case currency are deliberate input: the reply below
  // holds "2026-03-10" and "RON".
  auto r = g.create({{"kind", "CEC"}, {"direction", "received"}, {"amount", "250.00"}, {"issueDate", " 2026-03-10 "},
                     {"partnerCui", "RO111"}, {"number", "CEC-1"}, {"currency", "ron"}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string cec = r.value["id"];
  // The reply is compared as one text, so the order of its keys and its nulls are fixed too. Both
  // times equal the start time because the test has not advanced the clock.
  EXPECT_EQ(compact(r.value), R"({"id":")" + cec + R"(","companyId":")" + g.co +
                                  R"(","kind":"CEC","direction":"received","partnerId":null,"partnerCui":"RO111",)"
                                  R"("number":"CEC-1","amount":"250.00","currency":"RON","issueDate":"2026-03-10",)"
                                  R"("scadenta":null,"status":"registered","discountAmount":null,"commissionAmount":null,)"
                                  R"("notes":null,"createdAt":)" +
                                  std::to_string(fixture::kStartUnix) + R"(,"updatedAt":)" +
                                  std::to_string(fixture::kStartUnix) + "}");
  // Registering a received cheque moves the claim from the customer (4111) to instruments
  // receivable (413), 250.00 on each side. Both lines name the partner.
  EXPECT_EQ(g.journal(cec, "receive"), "2026-03-10 CEC primit înregistrat " + tag(cec, "receive") +
                                           ":4111:0.00:250.00:RO111 413:250.00:0.00:RO111");
  EXPECT_EQ(q_text(g.t, "SELECT source_type FROM gl_journal"), "PAYMENT_INSTRUMENT");

  const std::string bo = g.bo("issued", "1200.00");
  // An issued note mirrors this on the supplier's side: the debt leaves 401 and stands in 403
  // until the note is paid.
  EXPECT_EQ(g.journal(bo, "receive"), "2026-03-01 BO emis acceptat " + tag(bo, "receive") +
                                          ":403:0.00:1200.00:RO222 401:1200.00:0.00:RO222");
  // Only the cheque has a line on 4111, as the issued note uses 401 and 403, so the query meets a
  // single row.
  EXPECT_EQ(q_text(g.t, "SELECT customer_id || '|' || COALESCE(supplier_id, '-') FROM gl_entry WHERE account_code = '4111'"),
            "00111|-");

  // Latest issue date first.
  auto list = g.t.call("list_payment_instruments", {{"companyId", g.co}});
  ASSERT_EQ(list.value.size(), 2u);
  EXPECT_EQ(list.value[0]["id"], cec);
  // The note exists, but under another company's id it is answered like an unknown one.
  EXPECT_EQ(g.t.call_text("get_payment_instrument", {{"id", bo}, {"companyId", "alta"}}), kNotFound);
}

TEST(InstrumentRegister, WhatARegistrationMustBe) {
  Register g;
  struct Case {
    Json args;
    std::string message;
  };
  const Json base = {{"kind", "CEC"}, {"direction", "received"}, {"amount", "100"}, {"issueDate", "2026-03-10"}};
  // Lays the given keys over a copy of the valid base, so a case differs from an accepted cheque
  // only in what it names.
  auto with = [&](Json extra) {
    Json a = base;
    for (auto& [k, v] : extra.items()) a[k] = v;
    return a;
  };
  // A blank due date is treated by kind: a note counts it as missing, while a cheque is refused
  // for having one at all. The kind must match in case, unlike the currency, which is accepted as
  // "ron". An empty currency is refused although an absent one is taken as RON.
  const std::vector<Case> cases = {
      {with({{"issueDate", "2026-02-30"}}),
       "Data emiterii invalidă: '2026-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
      {with({{"kind", "BO"}, {"scadenta", "2026-13-01"}}),
       "Scadența invalidă: '2026-13-01' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
      {with({{"kind", "cec"}}), "Tip instrument invalid: 'cec'. Valori acceptate: CEC, BO."},
      {with({{"direction", "in"}}), "Direcție invalidă: 'in'. Valori acceptate: received, issued."},
      {with({{"kind", "BO"}, {"scadenta", "  "}}), "Biletul la ordin trebuie să aibă scadentă (Legea 58/1934)."},
      {with({{"kind", "BO"}}), "Biletul la ordin trebuie să aibă scadentă (Legea 58/1934)."},
      {with({{"scadenta", "  "}}), "CEC-ul este plătibil la vedere (Legea 59/1934 art.29) — nu poate avea scadentă."},
      {with({{"scadenta", "2026-04-01"}}),
       "CEC-ul este plătibil la vedere (Legea 59/1934 art.29) — nu poate avea scadentă."},
      {with({{"amount", "abc"}}), "Suma invalidă: 'abc'. Folosiți format zecimal (ex: 1234.56)."},
      {with({{"amount", "0"}}), "Suma trebuie să fie pozitivă."},
      {with({{"amount", "-3"}}), "Suma trebuie să fie pozitivă."},
      // Posted in lei without a rate: a foreign instrument would be booked as lei.
      {with({{"currency", "EUR"}}), "Instrumentele de plată se înregistrează doar în RON."},
      {with({{"currency", ""}}), "Instrumentele de plată se înregistrează doar în RON."},
  };
  for (const auto& c : cases) EXPECT_EQ(g.err(g.create(c.args)), validation(c.message)) << compact(c.args);
  // Counting once after the loop is enough, since a row left by any one of the cases would still
  // be there.
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM payment_instruments"), 0);
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM gl_journal"), 0);

  // An amount with blanks passes and is kept as typed.
  auto r = g.create(with({{"amount", " 100.5 "}}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value["amount"], " 100.5 ");
  // The row keeps the typed text, while the ledger gets the parsed value at two decimals: " 100.5
  // " is posted as 100.50.
  EXPECT_NE(g.journal(r.value["id"], "receive").find("413:100.50:0.00"), std::string::npos);
}

TEST(InstrumentRegister, ARefusedCreateLeavesNoRowSoARetryMakesNoDuplicate) {
  Register g;
  // The lock comes first, so the create fails on its journal's month and not on its arguments. The
  // instrument row must go together with the journal that could not be posted.
  ASSERT_EQ(g.lock("2026-03"), "null");
  EXPECT_EQ(g.err(g.create({{"kind", "CEC"}, {"direction", "received"}, {"amount", "1"}, {"issueDate", "2026-03-10"}})),
            validation(locked_note("2026-03")));
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM payment_instruments"), 0);
  g.t.call_text("unlock_period", {{"companyId", g.co}, {"period", "2026-03"}});
  g.cec("1");
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM payment_instruments"), 1);
}

TEST(InstrumentRegister, AnEditReplacesTheRegistrationAndOnlyWhileRegistered) {
  Register g;
  const std::string id = g.cec();
  // Moves the clock so that the edit's updatedAt can be told from the creation time.
  g.t.advance(std::chrono::seconds(30));
  auto r = g.t.call("update_payment_instrument",
                    {{"args", {{"id", id}, {"companyId", g.co}, {"amount", "300.00"}, {"issueDate", "2026-04-02"}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["partnerCui"], nullptr);  // an edit replaces every field
  EXPECT_EQ(r.value["updatedAt"], fixture::kStartUnix + 30);
  // The edit takes the old registration journal away and posts a new one under the same source id;
  // a second journal would count the cheque twice.
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM gl_journal"), 1);
  EXPECT_EQ(g.journal(id, "receive"), "2026-04-02 CEC primit înregistrat " + tag(id, "receive") +
                                          ":4111:0.00:300.00 413:300.00:0.00");
  // The month of the journal being replaced is checked too.
  ASSERT_EQ(g.lock("2026-04"), "null");
  // The new date lies in May, which is open. The refusal comes from the journal already posted on
  // 2026-04-02, which the edit would have to remove from a locked April.
  r = g.t.call("update_payment_instrument",
               {{"args", {{"id", id}, {"companyId", g.co}, {"amount", "1.00"}, {"issueDate", "2026-05-02"}}}});
  EXPECT_EQ(g.err(r), validation(locked_note("2026-04")));
  EXPECT_EQ(q_text(g.t, "SELECT amount || ' ' || issue_date FROM payment_instruments"), "300.00 2026-04-02");
  g.t.call_text("unlock_period", {{"companyId", g.co}, {"period", "2026-04"}});

  // April had to be unlocked for this deposit. Once it is posted, 300.00 has been moved out of
  // 413, and an edit of the amount would leave the registration and the deposit disagreeing.
  ASSERT_TRUE(g.move("deposit", id, "2026-04-05").ok);
  r = g.t.call("update_payment_instrument",
               {{"args", {{"id", id}, {"companyId", g.co}, {"amount", "1.00"}, {"issueDate", "2026-04-02"}}}});
  EXPECT_EQ(g.err(r), validation("Instrumentul poate fi editat doar în starea „Înregistrat”."));
  EXPECT_EQ(q_text(g.t, "SELECT amount FROM payment_instruments"), "300.00");
}

// ---- the life of an instrument ---------------------------------------------------

TEST(InstrumentLifecycle, DepositCollectDishonorAndPayPostTheirLines) {
  Register g;
  const std::string cec = g.cec();
  g.t.advance(std::chrono::seconds(60));
  auto r = g.move("deposit", cec, " 2026-03-12 ");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["status"], "deposited");
  EXPECT_EQ(r.value["updatedAt"], fixture::kStartUnix + 60);
  // The deposit takes the cheque out of 413 into 5112. The partner stays on the 413 line only, as
  // the cheques at the bank are not kept per customer.
  EXPECT_EQ(g.journal(cec, "deposit"), "2026-03-12 Depunere CEC la bancă " + tag(cec, "deposit") +
                                           ":413:0.00:250.00:RO111 5112:250.00:0.00");
  r = g.move("collect", cec, "2026-03-15");
  EXPECT_EQ(r.value["status"], "collected");
  // Collection empties 5112 into the bank account 5121, so after the three steps 413 and 5112 are
  // back at zero for this cheque.
  EXPECT_EQ(g.journal(cec, "collect"),
            "2026-03-15 Încasare CEC " + tag(cec, "collect") + ":5112:0.00:250.00 5121:250.00:0.00");
  EXPECT_EQ(g.steps(cec), "receive deposit collect");

  const std::string note = g.bo("received", "500.00");
  ASSERT_TRUE(g.move("deposit", note, "2026-03-12").ok);
  r = g.move("dishonor", note, "2026-03-20");
  EXPECT_EQ(r.value["status"], "dishonored");
  // A note waits for collection in 5113, where a cheque uses 5112. The refusal credits 5113 and
  // debits 4111 with the partner, so the customer owes the 500.00 again.
  EXPECT_EQ(g.journal(note, "dishonor"), "2026-03-20 Refuz/protest BO " + tag(note, "dishonor") +
                                             ":5113:0.00:500.00 4111:500.00:0.00:RO222");

  const std::string issued = g.bo("issued", "1200.00");
  // An issued note is paid straight from the registered state, with no deposit. The debit of 403
  // closes the 1200.00 its registration had credited there.
  r = g.move("pay", issued, "2026-04-30");
  EXPECT_EQ(r.value["status"], "paid");
  EXPECT_EQ(g.journal(issued, "pay"), "2026-04-30 Plată BO emis " + tag(issued, "pay") +
                                          ":403:1200.00:0.00:RO222 5121:0.00:1200.00");
}

TEST(InstrumentLifecycle, RefusedMovesWriteNothing) {
  Register g;
  // The three instruments are kept in three states, registered, paid and deposited, so that each
  // command can meet a wrong one.
  const std::string cec = g.cec();
  const std::string issued = g.bo("issued");
  const std::string deposited = g.cec();
  ASSERT_TRUE(g.move("deposit", deposited, "2026-03-12").ok);
  ASSERT_TRUE(g.move("pay", issued, "2026-03-12").ok);
  struct Case {
    std::string command, id, date, message;
  };
  // The cases also fix the order of the checks. The date is read before the instrument is looked
  // up, so an unknown id with an empty date gets the date's message. The direction comes before
  // the state, so "pay" on a received cheque complains of the direction.
  const std::vector<Case> cases = {
      {"collect", cec, "2026-03-15",
       "Operația „încasare” cere instrumentul în starea „Depus la bancă”, dar el este în starea „Înregistrat”."},
      {"deposit", issued, "2026-03-15",
       "Operația „depunere” cere instrumentul în starea „Înregistrat”, dar el este în starea „Plătit”."},
      {"deposit", deposited, "2026-03-15",
       "Operația „depunere” cere instrumentul în starea „Înregistrat”, dar el este în starea „Depus la bancă”."},
      {"pay", cec, "2026-03-15", "Operația 'plată la scadență' este disponibilă doar pentru instrumente cu direction='issued'."},
      {"pay", issued, "2026-03-15",
       "Operația „plată la scadență” cere instrumentul în starea „Înregistrat”, dar el este în starea „Plătit”."},
      {"dishonor", cec, "2026-02-30", "Data refuzului invalidă: '2026-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
      {"dishonor", "nu-exista", "", "Data refuzului invalidă: '' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
      {"collect", deposited, "2026-1-05", "Data încasării invalidă: '2026-1-05' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
  };
  // Taken after the setup moves, so the later comparison sees only what the refused ones might
  // have written.
  const auto journals = q_int(g.t, "SELECT COUNT(*) FROM gl_journal");
  for (const auto& c : cases) EXPECT_EQ(g.err(g.move(c.command, c.id, c.date)), validation(c.message)) << c.command;
  // With a valid date the same unknown id gets as far as the lookup and is answered as not found.
  EXPECT_EQ(g.err(g.move("deposit", "nu-exista", "2026-03-15")), kNotFound);
  // A locked month: the status stays and no journal is written.
  ASSERT_EQ(g.lock("2026-04"), "null");
  EXPECT_EQ(g.err(g.move("deposit", cec, "2026-04-01")), validation(locked_note("2026-04")));
  // A date with a blank before it is the same day and meets the same lock.
  EXPECT_EQ(g.err(g.move("deposit", cec, " 2026-04-01")), validation(locked_note("2026-04")));
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM gl_journal"), journals);
  EXPECT_EQ(g.status(cec), "registered");
  EXPECT_EQ(g.status(deposited), "deposited");
}

// ---- discounting -------------------------------------------------------------------

// The journals name the note by the number it bears, never by the program's id.
TEST(InstrumentDiscount, ARegisteredNoteIsRemittedAndSettledNetOfDiscountAndCommission) {
  Register g;
  const std::string id = g.bo("received", "10000.00", "BO 0042");
  auto r = g.discount(id, "150.00", "25.00");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["status"], "discounted");
  EXPECT_EQ(r.value["discountAmount"], "150.00");
  EXPECT_EQ(r.value["commissionAmount"], "25.00");
  // The remittance moves the note from 413 to 5114 at its full value; the costs appear only in the
  // settlement. The number is "BO 0042" itself, hence "BO nr. BO 0042".
  EXPECT_EQ(g.journal(id, "discount_remit"), "2026-05-20 Remitere BO nr. BO 0042 spre scontare " +
                                                 tag(id, "discount_remit") +
                                                 ":413:0.00:10000.00:RO222 5114:10000.00:0.00");
  // The settlement is stored under the step "collect", the same as an ordinary collection. The
  // bank receives 10000.00 - 150.00 - 25.00 = 9825.00, and the three debits 9825.00, 150.00 and
  // 25.00 add up to the credit of 5114.
  EXPECT_EQ(g.journal(id, "collect"), "2026-05-20 Decontare scontare BO nr. BO 0042 " + tag(id, "collect") +
                                          ":5114:0.00:10000.00 5121:9825.00:0.00 667:150.00:0.00 627:25.00:0.00");
  EXPECT_EQ(g.steps(id), "receive discount_remit collect");
}

TEST(InstrumentDiscount, ADepositedNoteIsFirstTakenBackFromCollection) {
  Register g;
  const std::string id = g.bo("received");
  ASSERT_TRUE(g.move("deposit", id, "2026-04-01").ok);
  // The discount is kept as typed, blanks included, and parsed for the ledger. Without a
  // commission the settlement has no 627 line, and the bank gets 10000.00 - 150.00 = 9850.00.
  auto r = g.discount(id, " 150 ", nullptr);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["discountAmount"], " 150 ");
  EXPECT_EQ(r.value["commissionAmount"], nullptr);
  // The exact opposite of the deposit: 5113 is emptied and 413 holds the note again. Without it
  // the remittance, which credits 413, would take the note out of an account it had already left.
  EXPECT_EQ(g.journal(id, "deposit_reverse"), "2026-05-20 Anulare depunere BO pentru scontare " +
                                                  tag(id, "deposit_reverse") +
                                                  ":5113:0.00:10000.00 413:10000.00:0.00:RO222");
  EXPECT_EQ(g.journal(id, "collect"), "2026-05-20 Decontare scontare BO " + tag(id, "collect") +
                                          ":5114:0.00:10000.00 5121:9850.00:0.00 667:150.00:0.00");
  EXPECT_EQ(g.steps(id), "receive deposit deposit_reverse discount_remit collect");

  // Deleting it removes all five journals and the row.
  EXPECT_EQ(g.t.call_text("delete_payment_instrument", {{"id", id}, {"companyId", g.co}}), "null");
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM gl_journal"), 0);
  // The lines are counted apart from their journals, so entries left without a journal would show.
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM gl_entry"), 0);
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM payment_instruments"), 0);
  EXPECT_EQ(g.t.call_text("delete_payment_instrument", {{"id", id}, {"companyId", g.co}}), kNotFound);
}

TEST(InstrumentDiscount, RefusalsComeBeforeAnyJournal) {
  Register g;
  const std::string note = g.bo("received");
  const std::string cec = g.cec();
  const std::string issued = g.bo("issued");
  struct Case {
    std::string id;
    Json discount, commission;
    std::string message;
  };
  // The costs must stay below the amount: 9000 + 1000 equals 10000 and is refused, as is 10000.01
  // alone. Each figure's sign is checked by itself, since -5 and 10 add up to an acceptable 5.
  const std::vector<Case> cases = {
      {note, "9000", "1000", "Scontul + comisionul nu poate depăși suma totală a instrumentului."},
      {note, "10000.01", nullptr, "Scontul + comisionul nu poate depăși suma totală a instrumentului."},
      {note, "-5", "10", "Scontul și comisionul nu pot fi negative."},
      {note, "150", "-25", "Scontul și comisionul nu pot fi negative."},
      {note, "abc", nullptr, "Suma stocată invalidă: 'abc'."},
      {note, "150", "", "Suma stocată invalidă: ''."},
      {cec, "1", nullptr, "Scontarea este disponibilă doar pentru Bilete la ordin (BO)."},
      {issued, "1", nullptr, "Operația 'scontare' este disponibilă doar pentru instrumente cu direction='received'."},
  };
  const auto journals = q_int(g.t, "SELECT COUNT(*) FROM gl_journal");
  for (const auto& c : cases)
    EXPECT_EQ(g.err(g.discount(c.id, c.discount, c.commission)), validation(c.message)) << compact(c.discount);
  EXPECT_EQ(g.err(g.discount(note, "1", nullptr, "2026-02-29")),
            validation("Data scontării invalidă: '2026-02-29' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
  // The helper's default date is 2026-05-20, so locking May stops an otherwise valid discounting.
  // The accepted one below is dated in June to stay clear of the lock.
  ASSERT_EQ(g.lock("2026-05"), "null");
  EXPECT_EQ(g.err(g.discount(note, "150", "25")), validation(locked_note("2026-05")));
  EXPECT_EQ(q_int(g.t, "SELECT COUNT(*) FROM gl_journal"), journals);
  EXPECT_EQ(g.status(note), "registered");
  // Just below the amount passes: the bank pays one ban.
  auto r = g.discount(note, "9000", "999.99", "2026-06-01");
  ASSERT_TRUE(r.ok) << compact(r.value);
  // 9000 + 999.99 = 9999.99, which leaves 0.01 for the bank line.
  EXPECT_NE(g.journal(note, "collect").find("5121:0.01:0.00"), std::string::npos);
  // The note is now discounted. Discounting can start from two states, so its refusal names both
  // and does not use the wording of the single-state moves.
  EXPECT_EQ(g.err(g.discount(note, "1", nullptr, "2026-06-02")),
            validation("Scontarea este posibilă doar din starea „Înregistrat” sau „Depus la bancă”."));
}

// ---- delete ------------------------------------------------------------------------

TEST(InstrumentDelete, ALockedJournalMonthKeepsEverything) {
  Register g;
  // The three steps fall in February, March and April, and only the middle month gets locked. A
  // check of the issue date or of the last step alone would let the delete through.
  const std::string id = g.cec("250.00", "2026-02-10");
  ASSERT_TRUE(g.move("deposit", id, "2026-03-12").ok);
  ASSERT_TRUE(g.move("collect", id, "2026-04-15").ok);
  ASSERT_EQ(g.lock("2026-03"), "null");
  EXPECT_EQ(g.t.call_text("delete_payment_instrument", {{"id", id}, {"companyId", g.co}}),
            validation("Perioada martie 2026 este blocată manual — instrumentul de plată nu poate fi "
                       "șters. Deblocați perioada pentru a înregistra o corecție."));
  // The journals of the open months must stay too: a partial delete would leave the accounts of
  // this cheque out of balance.
  EXPECT_EQ(g.steps(id), "receive deposit collect");
  EXPECT_EQ(g.status(id), "collected");
}

// ---- two moves of one cheque at once -----------------------------------------------

TEST(InstrumentConcurrency, CollectAndDishonorOfOneChequeOneWins) {
  Register g;
  // Repeated with a new cheque each time, because one round may happen to run the two moves one
  // after the other.
  for (int round = 0; round < 10; ++round) {
    const std::string id = g.cec();
    ASSERT_TRUE(g.move("deposit", id, "2026-03-12").ok);
    // Holds both threads at a spin until they exist, so that the two commands start as close
    // together as possible.
    std::atomic<int> go{0};
    cmd::Reply a, b;
    std::thread ta([&] {
      while (!go) std::this_thread::yield();
      a = g.move("collect", id, "2026-03-15");
    });
    std::thread tb([&] {
      while (!go) std::this_thread::yield();
      b = g.move("dishonor", id, "2026-03-15");
    });
    go = 1;
    // The replies are plain variables written by the threads; they may be read only after both
    // joins.
    ta.join();
    tb.join();
    // Both moves are valid from the deposited state, so the check of the state and its change must
    // be one step. Otherwise both could succeed and 5112 would be credited twice.
    EXPECT_NE(a.ok, b.ok) << round;
    const std::string loser = compact(a.ok ? b.value : a.value);
    // The text stops before the state's name, because the loser finds whichever state the winner
    // has just stored.
    EXPECT_NE(loser.find("cere instrumentul în starea „Depus la bancă”, dar el este în starea „"), std::string::npos) << loser;
    EXPECT_EQ(g.status(id), a.ok ? "collected" : "dishonored");
    EXPECT_EQ(g.steps(id), std::string("receive deposit ") + (a.ok ? "collect" : "dishonor"));
  }
}
