// The ledger's commands through the guard and the dispatcher: period locks,
// the chart of accounts and its seeding, manual journals, and a lock racing
// the notes of its month.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/dates.h"
#include "ledger/posting.h"
#include "support/app_fixture.h"
#include "support/test_hooks.h"

using namespace tavorin;
using fixture::exec;
using fixture::kDatabase;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// Builds the refusal sentence for a locked month, where what names the action that was stopped.
// Commands wrap this text in their error JSON, so those tests pass it through validation(), while
// a direct call that throws AppError is compared with the bare sentence.
std::string locked(const std::string& period, const std::string& what) {
  return "Perioada " + tavorin::dates::month_in_words(period) + " este blocată manual — " + what +
         ". Deblocați perioada pentru a înregistra o corecție.";
}
const std::string kMissingLines = "Nota contabilă trebuie să aibă cel puțin 2 linii.";

// Amounts travel as strings, not numbers, so a test can leave one side empty and can also send
// malformed text such as "1.234,56" to the command.
Json line(const std::string& code, const std::string& debit, const std::string& credit) {
  return {{"accountCode", code}, {"debit", debit}, {"credit", credit}};
}

// Shared setup for the tests: a signed-in app with two companies. Work is done in co, while other
// shows that locks, codes and ids of one company do not reach the next. The sign-in comes before
// the companies are added.
struct Ledger {
  TestApp t;
  std::string co, other;
  Ledger() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    other = t.add_company("9999999994", "Alta SRL");
  }
  // Gives the answer as JSON text whether the command succeeded or was refused, so success reads
  // "null", "true" or a quoted id, and a refusal reads as an object with kind and message.
  std::string text(const std::string& name, Json args) { return t.call_text(name, args); }
  // An empty company argument stands for co, so this helper cannot send an empty company id to the
  // command.
  std::string seed(const std::string& company = "") {
    return text("seed_standard_accounts", {{"companyId", company.empty() ? co : company}});
  }
  // Throws on a refusal instead of returning it, so a failed setup step ends the test there.
  // Refusals of create_account are therefore checked through text().
  std::string create(const std::string& code, const std::string& name, const std::string& company = "") {
    auto r = t.call("create_account", {{"companyId", company.empty() ? co : company},
                                       {"input", {{"accountCode", code}, {"accountName", name}}}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  // Returns the raw answer, not the bare id: a posted note is a 36-character id inside two quotes,
  // hence the 38 that the tests compare with.
  std::string note(const std::string& date, Json lines, const std::string& description = "Regularizare") {
    return text("create_manual_journal",
                {{"companyId", co}, {"date", date}, {"description", description}, {"lines", std::move(lines)}});
  }
  Json list(const std::string& from = "2025-01-01", const std::string& to = "2025-12-31") {
    auto r = t.call("list_manual_journals", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value;
  }
  // With no note given, the command receives an explicit JSON null rather than a missing key.
  std::string lock(const std::string& period, Json note = nullptr) {
    return text("lock_period", {{"companyId", co}, {"period", period}, {"note", note}});
  }
  // The argument is pasted after FROM, so a caller may add a condition to the table name, as in
  // "chart_of_accounts WHERE account_code = '604'".
  std::int64_t count(const std::string& table) { return q_int(t, "SELECT COUNT(*) FROM " + table); }
  // An account taken off the chart by the user (delete_account), by its code.
  void drop(const std::string& code) {
    // The company is part of the lookup because the same code may exist in both companies, and
    // delete_account needs the id of the row that belongs to co.
    const std::string id = q_text(t, "SELECT id FROM chart_of_accounts WHERE company_id = '" + co +
                                         "' AND account_code = '" + code + "'");
    auto r = t.call("delete_account", {{"id", id}, {"companyId", co}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
  }
};

}  // namespace

// ---- period locks ------------------------------------------------------------

TEST(LedgerPeriodLocks, LockUnlockListAndTheFirstLockWins) {
  Ledger l;
  EXPECT_EQ(l.lock("2025-03", "D300 depus"), "null");
  // The clock moves so that a second lock overwriting the first would show: locked_at must still
  // be the start time below, not the start plus 60 seconds.
  l.t.advance(std::chrono::seconds(60));
  EXPECT_EQ(l.lock("2025-03", "altă notă"), "null");
  EXPECT_EQ(l.count("period_locks"), 1);
  EXPECT_EQ(q_text(l.t, "SELECT note || '|' || source || '|' || locked_at FROM period_locks"),
            "D300 depus|manual|" + std::to_string(fixture::kStartUnix));
  // A declaration's lock keeps its source under a manual lock of the same month.
  ledger::insert_period_lock(l.t.pool(), l.co, "2025-01", "declaration:D300", std::nullopt, std::nullopt);
  // Locking a month that is already locked is answered like a fresh lock, but the stored row is
  // left as it was.
  EXPECT_EQ(l.lock("2025-01", "manual"), "null");
  EXPECT_EQ(q_text(l.t, "SELECT source FROM period_locks WHERE period = '2025-01'"), "declaration:D300");

  auto list = l.t.call("list_period_locks", {{"companyId", l.co}});
  ASSERT_TRUE(list.ok);
  ASSERT_EQ(list.value.size(), 2u);
  EXPECT_EQ(list.value[0]["period"], "2025-03");
  EXPECT_EQ(list.value[1]["period"], "2025-01");
  // The comparison starts at the "period" key, which leaves out whatever is serialized before it.
  // From there on it fixes the order of the keys as well as their values. The time is the start
  // plus 60, because this lock was inserted after the clock had moved.
  EXPECT_EQ(compact(list.value[1]).substr(compact(list.value[1]).find("\"period\"")),
            R"("period":"2025-01","lockedAt":)" + std::to_string(fixture::kStartUnix + 60) +
                R"(,"source":"declaration:D300","lockedBy":null,"note":null})");
  // An unknown company is an error here, not an empty list.
  EXPECT_EQ(l.text("list_period_locks", {{"companyId", "nu-exista"}}), kNotFound);

  EXPECT_EQ(l.text("is_period_locked", {{"companyId", l.co}, {"period", "2025-03"}}), "true");
  // A malformed month is refused rather than answered with false, which a caller could take to
  // mean that the month is open.
  EXPECT_EQ(l.text("is_period_locked", {{"companyId", l.co}, {"period", "2025-3"}}),
            validation("Perioadă invalidă: '2025-3' — folosiți o lună reală (AAAA-LL)."));
  EXPECT_EQ(l.text("is_period_locked", {{"companyId", l.other}, {"period", "2025-03"}}), "false");

  EXPECT_EQ(l.text("unlock_period", {{"companyId", l.co}, {"period", "2025-03"}}), "null");
  // A month that was never locked: nothing to unlock, and no audit row says otherwise.
  EXPECT_EQ(l.text("unlock_period", {{"companyId", l.co}, {"period", "2024-12"}}),
            R"({"kind":"NotFound","message":"Perioada decembrie 2024 nu este blocată."})");
  EXPECT_EQ(l.text("is_period_locked", {{"companyId", l.co}, {"period", "2025-03"}}), "false");
  // The last part of the expected text, 1, is the result of comparing company_id with co. Had the
  // refused unlock of 2024-12 left an audit row, group_concat would have added a second entry
  // after a space.
  EXPECT_EQ(q_text(l.t, "SELECT group_concat(action || ':' || entity_type || ':' || entity_id || ':' || "
                        "(company_id = '" + l.co + "'), ' ') FROM (SELECT * FROM audit_log WHERE action = "
                        "'PERIOD_UNLOCK' ORDER BY created_at, rowid)"),
            "PERIOD_UNLOCK:period_lock:2025-03:1");
}

TEST(LedgerPeriodLocks, OnlyRealMonthsCanBeLocked) {
  Ledger l;
  // The inputs fail in two ways: some have the wrong shape, such as "2025-3" or a full date, while
  // "2025-13" and "2025-00" have the right shape but name no month. The refusal quotes the input
  // as it was given.
  for (const char* bad : {"2025-3", "2025-13", "2025-00", "25-03", "2025-03-01", "", "martie"})
    EXPECT_EQ(l.lock(bad), validation(std::string("Perioadă invalidă: '") + bad + "' — folosiți o lună reală (AAAA-LL)."))
        << bad;
  EXPECT_EQ(l.count("period_locks"), 0);
  // Spaces around the month are dropped before it is checked and stored, whereas a missing zero,
  // as in "2025-3" above, is not filled in.
  EXPECT_EQ(l.lock(" 2025-03 "), "null");
  EXPECT_EQ(q_text(l.t, "SELECT period FROM period_locks"), "2025-03");
}

TEST(LedgerPeriodLocks, LockedPeriodsBetweenTakesTheMonthsOfItsBounds) {
  Ledger l;
  // One locked month lies on either side of the range asked for below, so a bound that is off by a
  // month in either direction changes the result.
  for (const char* p : {"2024-12", "2025-01", "2025-02", "2025-03", "2025-04"})
    ledger::insert_period_lock(l.t.pool(), l.co, p, "manual", std::nullopt, std::nullopt);
  // The bounds are days but count as whole months: 2025-01-15 still brings in January and
  // 2025-03-01 already brings in March, while December and April stay out.
  EXPECT_EQ(ledger::locked_periods_between(l.t.pool(), l.co, "2025-01-15", "2025-03-01"),
            (std::vector<std::string>{"2025-01", "2025-02", "2025-03"}));
  EXPECT_TRUE(ledger::locked_periods_between(l.t.pool(), l.other, "2025-01-15", "2025-03-01").empty());
  auto c = l.t.pool().acquire();
  try {
    // February, March and April are all locked inside this range, and the refusal names the
    // earliest of them.
    ledger::ensure_periods_unlocked(*c, l.co, "2025-02-01", "2025-06-30", "închiderea nu poate fi postată");
    ADD_FAILURE() << "not refused";
  } catch (const AppError& e) {
    EXPECT_EQ(e.text(), locked("2025-02", "închiderea nu poate fi postată"));
  }
  // The last lock is April, so a range starting on 1 May passes although it follows directly.
  EXPECT_NO_THROW(ledger::ensure_periods_unlocked(*c, l.co, "2025-05-01", "2025-06-30", "x"));
}

// ---- chart of accounts -------------------------------------------------------

TEST(LedgerAccounts, SeedingWritesTheStandardChartOnceThenTheProgramAccounts) {
  Ledger l;
  // The answer counts the standard accounts written and leaves out the program's own, which are
  // added in the same call. A second run finds a chart that is not empty and writes nothing.
  EXPECT_EQ(l.seed(), "108");
  EXPECT_EQ(l.seed(), "0");
  auto r = l.t.call("list_accounts", {{"companyId", l.co}});
  ASSERT_TRUE(r.ok);
  std::vector<std::string> codes;
  for (auto& a : r.value) codes.push_back(a["accountCode"]);
  // Stops the test before begin() + 5 could run past the end of a short list.
  ASSERT_GE(codes.size(), 5u);
  // Codes are ordered as text, not as numbers: "1012" comes right after "101" and before "104".
  EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 5),
            (std::vector<std::string>{"101", "1012", "104", "105", "106"}));
  const std::string company = "company_id = '" + l.co + "'";
  // The 108 accounts that the command reported plus 32 that it adds without counting them, 140
  // rows in all.
  EXPECT_EQ(q_int(l.t, "SELECT COUNT(*) FROM chart_of_accounts WHERE " + company), 108 + 32);
  // Each pair reads child<parent, and the parent is the start of the child's code, as in 4111<411.
  // The query needs no company condition because the other company's chart is still empty at this
  // point.
  EXPECT_EQ(q_text(l.t, "SELECT group_concat(account_code || '<' || parent_code, ' ') FROM (SELECT * FROM "
                        "chart_of_accounts WHERE parent_code IS NOT NULL AND account_code NOT IN ('4091','427','4282') "
                        "ORDER BY account_code)"),
            "1012<101 1175<117 2131<213 2811<281 2812<281 2813<281 2814<281 4111<411 5125<512 5311<531 5314<531 5328<532 "
            "6458<645 7558<758 7588<758");
  // Counts the rows that break a rule, so zero is the good result. The class must equal the first
  // digit of the code, for example 4 for 4111, the account must be active, and both timestamps
  // must be the start time.
  EXPECT_EQ(q_int(l.t, "SELECT COUNT(*) FROM chart_of_accounts WHERE " + company +
                           " AND (account_class <> CAST(substr(account_code, 1, 1) AS INTEGER) OR active <> 1 OR "
                           "created_at <> updated_at OR created_at <> " + std::to_string(fixture::kStartUnix) + ")"),
            0);
  EXPECT_EQ(q_text(l.t, "SELECT account_name FROM chart_of_accounts WHERE account_code = '635'"),
            "Cheltuieli cu alte impozite, taxe și vărsăminte");
  // Expecting exactly one row checks two things: that the code is present, and that the standard
  // set and the program's set do not both write it.
  for (const char* code : {"4091", "711", "608", "603", "427", "471", "472", "1511", "1512", "1513", "1514", "1515",
                           "1516", "1517", "1518", "4282", "6812", "7812", "2803", "2811", "457", "446"})
    EXPECT_EQ(q_int(l.t, std::string("SELECT COUNT(*) FROM chart_of_accounts WHERE account_code = '") + code + "'"), 1)
        << code;

  // A chart holding a single inactive account is not seeded.
  auto id = l.create("401", "Furnizori", l.other);
  // The account is switched off to show that the test for an empty chart counts inactive rows too.
  // If it looked at active accounts alone, the seeding below would go ahead.
  l.t.call("update_account", {{"id", id}, {"companyId", l.other}, {"input", {{"active", false}}}});
  EXPECT_EQ(l.seed(l.other), "0");
  EXPECT_EQ(q_int(l.t, "SELECT COUNT(*) FROM chart_of_accounts WHERE company_id = '" + l.other + "'"), 1);
  // No such company: not found, nothing stays.
  EXPECT_EQ(l.seed("nu-exista"), kNotFound);
  EXPECT_EQ(q_int(l.t, "SELECT COUNT(*) FROM chart_of_accounts WHERE company_id = 'nu-exista'"), 0);
}

TEST(LedgerAccounts, ASeedingThatFailsHalfWayLeavesAnEmptyChartThatCanBeSeededAgain) {
  Ledger l;
  // RAISE(ABORT) undoes just the failing insert, so rows written earlier in the seeding disappear
  // only if the whole run is one transaction that gets rolled back.
  exec(l.t, "CREATE TRIGGER fail_mid BEFORE INSERT ON chart_of_accounts WHEN NEW.account_code = '5121' "
            "BEGIN SELECT RAISE(ABORT, 'injected'); END");
  EXPECT_EQ(l.seed(), kDatabase);
  EXPECT_EQ(l.count("chart_of_accounts"), 0);
  exec(l.t, "DROP TRIGGER fail_mid");
  // This depends on the rollback: a single row left behind would make the chart count as started,
  // and the answer would be 0.
  EXPECT_EQ(l.seed(), "108");
}

TEST(LedgerAccounts, CreateUpdateDeleteAsStoredAndTheirRefusals) {
  Ledger l;
  auto r = l.t.call("create_account", {{"companyId", l.co},
                                       {"input", {{"accountCode", "5121"}, {"accountName", "Conturi la bănci în lei"}}}});
  ASSERT_TRUE(r.ok) << r.value;
  const std::string id = r.value["id"];
  EXPECT_EQ(id.size(), 36u);
  // A created account keeps accountClass null when the input gives none. It is not derived from
  // the first digit, although the seeded accounts do carry that digit as their class.
  EXPECT_EQ(compact(r.value), R"({"id":")" + id + R"(","companyId":")" + l.co +
                                  R"(","accountCode":"5121","accountName":"Conturi la bănci în lei","accountClass":null,)"
                                  R"("parentCode":null,"active":true,"createdAt":)" +
                                  std::to_string(fixture::kStartUnix) + R"(,"updatedAt":)" +
                                  std::to_string(fixture::kStartUnix) + "}");
  const std::string dup = R"({"kind":"Conflict","message":"Conflict: Contul cu codul '5121' există deja pentru această companie."})";
  // The name differs from the stored one, so the conflict comes from the code alone.
  EXPECT_EQ(l.text("create_account", {{"companyId", l.co}, {"input", {{"accountCode", "5121"}, {"accountName", "x"}}}}),
            dup);
  // The same code in another company is no conflict. The helper throws on a refusal, so getting
  // past this line is the check.
  l.create("5121", "Bănci", l.other);
  // Code and name are stored with their spaces, which makes "401 " and "401" two different
  // accounts. Both creations must succeed.
  const std::string spaced = l.create("401 ", " Furnizori ");
  l.create("401", "Furnizori");
  EXPECT_EQ(l.text("get_account", {{"id", spaced}, {"companyId", l.co}}).find(R"("accountCode":"401 ","accountName":" Furnizori ")") !=
                std::string::npos,
            true);

  // Moves the clock so that updatedAt can be told apart from createdAt, which an update must leave
  // alone.
  l.t.advance(std::chrono::seconds(30));
  auto u = l.t.call("update_account", {{"id", id}, {"companyId", l.co}, {"input", {{"active", false}, {"parentCode", nullptr}}}});
  ASSERT_TRUE(u.ok) << u.value;
  EXPECT_EQ(u.value["active"], false);
  EXPECT_EQ(u.value["accountName"], "Conturi la bănci în lei");
  EXPECT_EQ(u.value["updatedAt"], fixture::kStartUnix + 30);
  EXPECT_EQ(u.value["createdAt"], fixture::kStartUnix);
  u = l.t.call("update_account", {{"id", id}, {"companyId", l.co}, {"input", {{"accountClass", 5}, {"parentCode", "512"}}}});
  // A null in an update means leave the field as it is, not clear it: the class stays 5, and the
  // omitted parent stays "512".
  u = l.t.call("update_account", {{"id", id}, {"companyId", l.co}, {"input", {{"accountClass", nullptr}}}});
  EXPECT_EQ(u.value["accountClass"], 5);
  EXPECT_EQ(u.value["parentCode"], "512");
  EXPECT_EQ(l.text("update_account", {{"id", id}, {"companyId", l.co}, {"input", {{"accountCode", "401"}}}}),
            R"({"kind":"Conflict","message":"Conflict: Contul cu codul '401' există deja pentru această companie."})");
  // The refused change of code must not have reached the row.
  EXPECT_EQ(q_text(l.t, "SELECT account_code FROM chart_of_accounts WHERE id = '" + id + "'"), "5121");

  EXPECT_EQ(l.text("get_account", {{"id", id}, {"companyId", l.other}}), kNotFound);
  // Even an update with nothing in it is refused for an account of another company, so the
  // ownership check does not depend on there being a change to write.
  EXPECT_EQ(l.text("update_account", {{"id", id}, {"companyId", l.other}, {"input", Json::object()}}), kNotFound);
  EXPECT_EQ(l.text("delete_account", {{"id", id}, {"companyId", l.other}}), kNotFound);
  EXPECT_EQ(l.text("delete_account", {{"id", id}, {"companyId", l.co}}), "null");
  EXPECT_EQ(l.text("delete_account", {{"id", id}, {"companyId", l.co}}), kNotFound);

  l.create("4111", "Clienți");
  l.create("419", "Clienți — creditori");
  l.create("411", "Clienți");
  auto list = l.t.call("list_accounts", {{"companyId", l.co}});
  std::string codes;
  for (auto& a : list.value) codes += std::string(a["accountCode"]) + ",";
  // The last three accounts were created as 4111, 419, 411, so this order comes from sorting and
  // not from insertion. "401" precedes "401 " because a text sorts before any longer text that
  // starts with it. 5121 is gone since its deletion above.
  EXPECT_EQ(codes, "401,401 ,411,4111,419,");
  EXPECT_EQ(l.text("list_accounts", {{"companyId", "nu-exista"}}), kNotFound);

  // An account is known by its code: none is stored without one.
  for (const char* blank : {"", "   "})
    EXPECT_EQ(l.text("create_account", {{"companyId", l.co}, {"input", {{"accountCode", blank}, {"accountName", "Fără cod"}}}}),
              validation("Codul contului este obligatoriu."));
  // The rule holds for updates as well, otherwise an existing account could lose its code after
  // creation.
  EXPECT_EQ(l.text("update_account", {{"id", spaced}, {"companyId", l.co}, {"input", {{"accountCode", ""}}}}),
            validation("Codul contului este obligatoriu."));
  EXPECT_EQ(q_int(l.t, "SELECT COUNT(*) FROM chart_of_accounts WHERE TRIM(account_code) = ''"), 0);
}

// What books on an account by its code keeps it in the chart: a product
// type's accounts, a partner's default expense account, a product's stock
// account; the refusal names each. Once nothing uses it, it goes.
TEST(LedgerAccounts, AnAccountThatIsUsedCannotBeDeletedAndTheRefusalNamesWhatUsesIt) {
  Ledger l;
  l.seed();
  // Looks the id up by code at the moment of the call, within co, since delete_account takes an id
  // and the seeding does not return any.
  auto id_of = [&](const std::string& code) {
    return q_text(l.t, "SELECT id FROM chart_of_accounts WHERE company_id = '" + l.co + "' AND account_code = '" + code + "'");
  };
  ASSERT_TRUE(l.t.call("set_account_mapping", {{"companyId", l.co}, {"productType", "marfa"},
                                              {"input", {{"stockAccount", "371"}, {"expenseAccount", "604"},
                                                         {"incomeAccount", "707"}, {"usesStock", true},
                                                         {"retailCapable", true}}}})
                  .ok);
  // The second use of 604, next to the expense account of the product type above. With two kinds
  // of use at once, the refusal has to join them.
  auto partner = l.t.call("create_contact", {{"input", {{"companyId", l.co}, {"contactType", "SUPPLIER"},
                                                        {"legalName", "Furnizor SRL"}, {"defaultExpenseAccount", "604"}}}});
  ASSERT_TRUE(partner.ok) << compact(partner.value);
  // Both uses appear in one message, separated by a comma: the product type by its name, the
  // partners by their number.
  EXPECT_EQ(l.text("delete_account", {{"id", id_of("604")}, {"companyId", l.co}}),
            validation("Contul 604 nu poate fi șters: îl folosesc conturile tipului de produs „marfa”, contul implicit "
                       "de cheltuieli a 1 partener."));
  EXPECT_EQ(l.count("chart_of_accounts WHERE account_code = '604'"), 1);

  // Freed of its uses, it can be deleted.
  ASSERT_TRUE(l.t.call("reset_account_mapping", {{"companyId", l.co}, {"productType", "marfa"}}).ok);
  // Pointing the partner at 628 releases 604. Both uses must be gone before the deletion is
  // accepted, since either one would hold the account.
  ASSERT_TRUE(l.t.call("update_contact", {{"id", partner.value["id"]}, {"companyId", l.co},
                                          {"input", {{"defaultExpenseAccount", "628"}}}})
                  .ok);
  EXPECT_EQ(l.text("delete_account", {{"id", id_of("604")}, {"companyId", l.co}}), "null");
  EXPECT_EQ(l.count("chart_of_accounts WHERE account_code = '604'"), 0);
}

// ---- manual journals ---------------------------------------------------------

struct Journals : Ledger {
  // The base constructor has already added the companies, so co is known here. The chart is needed
  // because a note is refused when the codes on its lines are not in it.
  Journals() { seed(); }
};

TEST(LedgerManualJournals, ANoteIsPostedListedAndDeleted) {
  Journals l;
  // The input is untidy on purpose: spaces around the date, the description and one code, an
  // amount without decimals and one with a decimal comma. The stored row and the listing below
  // show all of them cleaned up.
  auto r = l.t.call("create_manual_journal",
                    {{"companyId", l.co}, {"date", " 2025-03-14 "}, {"description", "  Depunere numerar "},
                     {"lines", {line("5121", "100", ""), line(" 411 ", "", "100,00")}}});
  ASSERT_TRUE(r.ok) << r.value;
  const std::string id = r.value;
  EXPECT_EQ(id.size(), 36u);
  // The id returned by the command appears inside transaction_id, after the journal code NC.
  EXPECT_EQ(q_text(l.t, "SELECT journal_id || ' ' || transaction_id || '|' || journal_type || '|' || source_type || '|' "
                        "|| transaction_date || '|' || description || '|' || COALESCE(customer_id, 'NULL') FROM gl_journal"),
            "NC " + id + "|MANUAL|MANUAL|2025-03-14|Depunere numerar|NULL");
  // The upper bound is the date of the note itself, so the range includes its last day.
  auto list = l.list("2025-03-01", "2025-03-14");
  ASSERT_EQ(list.size(), 1u);
  // Amounts come back with a point and two decimals whatever was typed: "100" and "100,00" both
  // read "100.00", and the empty side reads "0.00".
  EXPECT_EQ(compact(list[0]), R"({"sourceId":")" + id + R"(","journalId":"NC","date":"2025-03-14","description":)"
                              R"("Depunere numerar","lines":[{"accountCode":"5121","accountName":"Conturi la bănci în lei",)"
                              R"("debit":"100.00","credit":"0.00"},{"accountCode":"411","accountName":"Clienți",)"
                              R"("debit":"0.00","credit":"100.00"}],"totalDebit":"100.00","totalCredit":"100.00"})");
  EXPECT_EQ(l.list("2025-03-15", "2025-03-31").size(), 0u);
  // A range whose end lies before its start is not an error and simply matches nothing.
  EXPECT_EQ(l.list("2025-04-01", "2025-03-01").size(), 0u);

  const Json del = {{"companyId", l.co}, {"sourceId", id}};
  EXPECT_EQ(l.text("delete_manual_journal", del), "true");
  // Deleting a note that is already gone answers false rather than failing, so the call can be
  // repeated.
  EXPECT_EQ(l.text("delete_manual_journal", del), "false");
  // The lines must go together with their journal.
  EXPECT_EQ(l.count("gl_entry"), 0);
  // Another source type's journal is never a manual note.
  ledger::GlPosting h{l.co, "DIVERSE", "X", "STOCK", "doc", "2025-03-01", "", std::nullopt};
  ledger::post_gl_journal(l.t.pool(), h, {});
  // The source id "doc" does exist, but under the source type STOCK, so it is the type that keeps
  // this journal from being deleted.
  EXPECT_EQ(l.text("delete_manual_journal", {{"companyId", l.co}, {"sourceId", "doc"}}), "false");
  EXPECT_EQ(l.count("gl_journal"), 1);
}

TEST(LedgerManualJournals, RefusalsInTheirOrderWriteNothing) {
  Journals l;
  // A correct, balanced pair. Most cases below replace one of the two lines, so the refusal can be
  // traced to that line.
  const Json ok1 = line("5121", "10", ""), ok2 = line("411", "", "10");
  struct Case {
    std::string date;
    Json lines;
    std::string refusal;
  };
  // Some cases carry two faults, and the expected text shows which check comes first. A bad date
  // wins over missing lines, and a negative amount wins over both sides being filled. "12.345" and
  // "0.001" are refused, neither read as thousands nor rounded to two decimals. The balance is the
  // last thing checked.
  const Case cases[] = {
      {"2025-02-30", Json::array(), "Data notei invalidă: '2025-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
      {"2025-3-05", {ok1, ok2}, "Data notei invalidă: '2025-3-05' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
      {"2025-03-05", Json::array(), kMissingLines},
      {"2025-03-05", Json::array({ok1}), kMissingLines},
      {"2025-03-05", {ok1, line("  ", "", "10")}, "Linia 2 nu are un cod de cont selectat."},
      {"2025-03-05", {line("5121", "1.234,56", ""), ok2}, "Linia 1: suma debit invalidă «1.234,56»."},
      {"2025-03-05", {line("5121", "0.0011", ""), ok2}, "Linia 1: suma debit invalidă «0.0011»."},
      {"2025-03-05", {line("5121", "12.345", ""), ok2}, "Linia 1: suma debit invalidă «12.345»."},
      {"2025-03-05", {line("5121", "0.001", ""), ok2}, "Linia 1: suma debit invalidă «0.001»."},
      {"2025-03-05", {ok1, line("411", "", "1e3")}, "Linia 2: suma credit invalidă «1e3»."},
      {"2025-03-05", {ok1, line("411", "", "1000000000000000")}, "Credit: suma 1000000000000000 depășește limita de 999.999.999.999,99."},
      {"2025-03-05", {line("5121", "-5", "1"), ok2}, "Linia 1: sumele debit/credit nu pot fi negative."},
      {"2025-03-05", {line("5121", "5", "1"), ok2},
       "Linia 1: o linie contabilă nu poate avea atât debit cât și credit completate."},
      {"2025-03-05", {line("5121", "0", " "), ok2}, "Linia 1: completați suma debit SAU suma credit (nu ambele zero)."},
      // Every line is checked before the accounts are looked up.
      {"2025-03-05", {line("9999", "10", ""), line("", "", "10")}, "Linia 2 nu are un cod de cont selectat."},
      {"2025-03-05", {line("9999", "10", ""), ok2},
       "Contul «9999» nu există în planul de conturi al companiei. Verificați codul sau adăugați contul mai întâi."},
      {"2025-03-05", {line("5121", "10", ""), line("Furnizori", "", "10")},
       "Contul «Furnizori» nu există în planul de conturi al companiei. Verificați codul sau adăugați contul mai "
       "întâi."},
      {"2025-03-05", {line("5121", "100.00", ""), line("411", "", "99.99")},
       "Nota nu este echilibrată — verificați că Σdebit = Σcredit. Detaliu: GL dezechilibrat pentru "},
  };
  for (const auto& c : cases) {
    const std::string got = l.note(c.date, c.lines);
    const std::string want = validation(c.refusal);
    // The balance refusal continues with details that the table does not spell out, so just its
    // beginning is compared. The 2 removed characters are the closing quote and brace that
    // validation() puts after the message.
    if (c.refusal.ends_with("pentru "))
      EXPECT_EQ(got.substr(0, want.size() - 2), want.substr(0, want.size() - 2)) << got;
    else
      EXPECT_EQ(got, want) << c.refusal;
  }
  // Counted after all the cases have run, so one refusal that still left a journal behind would be
  // noticed.
  EXPECT_EQ(l.count("gl_journal"), 0);
  const std::string unbalanced = l.note("2025-03-05", {line("5121", "100.00", ""), line("411", "", "99.99")});
  // Checks the end of the message that the loop skipped: 100.00 against 99.99 leaves a difference
  // of 0.01.
  EXPECT_TRUE(unbalanced.ends_with(": Σdebit=100.00 Σcredit=99.99 diferenta=0.01\"}")) << unbalanced;
}

TEST(LedgerManualJournals, AccountsByExactCodeInactiveIncludedAndProgramAccountsJoinTheChart) {
  Journals l;
  auto id = q_text(l.t, "SELECT id FROM chart_of_accounts WHERE account_code = '401'");
  // Switching 401 off does not stop the note below from using it, since the lookup goes by code
  // and ignores the active flag.
  l.t.call("update_account", {{"id", id}, {"companyId", l.co}, {"input", {{"active", false}}}});
  // 711 came with the seeding, so it has to be removed before a note can be seen bringing it back.
  l.drop("711");
  EXPECT_EQ(l.note("2025-03-05", {line("371", "10", ""), line("401", "", "10")}).size(), 38u);
  // An account the program itself posts to is added when a note first uses it.
  EXPECT_EQ(l.note("2025-03-05", {line("6588", "10", ""), line("711", "", "10")}),
            validation("Contul «6588» nu există în planul de conturi al companiei. Verificați codul sau adăugați contul "
                       "mai întâi."));
  // The same missing 711 is accepted here. The note before was refused over 6588, which is not
  // among the accounts that get added on use.
  EXPECT_EQ(l.note("2025-03-05", {line("371", "10", ""), line("711", "", "10")}).size(), 38u);
  EXPECT_EQ(q_text(l.t, "SELECT account_name FROM chart_of_accounts WHERE account_code = '711'"),
            "Venituri aferente costurilor stocurilor de produse");
  // An account the notes use stays in the chart, named with what uses it;
  // its lines keep their name.
  const std::string id371 = q_text(l.t, "SELECT id FROM chart_of_accounts WHERE company_id = '" + l.co +
                                            "' AND account_code = '371'");
  // The two lines are the debits on 371 in the two notes that were posted. The refused note counts
  // for nothing.
  EXPECT_EQ(l.text("delete_account", {{"id", id371}, {"companyId", l.co}}),
            validation("Contul 371 nu poate fi șters: îl folosesc 2 linii din notele contabile."));
  // Changing the code is blocked for the same reason as deleting: the lines refer to the account
  // by its code and would no longer find it.
  EXPECT_EQ(l.text("update_account", {{"id", id371}, {"companyId", l.co}, {"input", {{"accountCode", "3710"}}}}),
            validation("Contul 371 nu poate fi recodificat: îl folosesc 2 linii din notele contabile."));
  auto list = l.list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["lines"][0]["accountName"], "Mărfuri");
  // An empty chart refuses even the program accounts: it has to be seeded whole.
  EXPECT_EQ(l.text("create_manual_journal", {{"companyId", l.other}, {"date", "2025-03-05"}, {"description", ""},
                                             {"lines", {line("711", "10", ""), line("711", "", "10")}}}),
            validation("Contul «711» nu există în planul de conturi al companiei. Verificați codul sau adăugați contul "
                       "mai întâi."));
}

TEST(LedgerManualJournals, LockedMonthsStopCreationAndDeletion) {
  Journals l;
  // This note is posted while March is still open, so that there is something to delete once the
  // month is locked.
  const std::string id = l.t.call("create_manual_journal", {{"companyId", l.co}, {"date", "2025-03-10"}, {"description", ""},
                                                            {"lines", {line("5121", "5", ""), line("411", "", "5")}}})
                             .value;
  EXPECT_EQ(l.lock("2025-03"), "null");
  // The last day of the month, to show that the lock covers the whole of it.
  EXPECT_EQ(l.note("2025-03-31", {line("5121", "5", ""), line("411", "", "5")}),
            validation(locked("2025-03", "nota contabilă nu poate fi postată")));
  const Json del = {{"companyId", l.co}, {"sourceId", id}};
  // Deletion is stopped by the same lock but with its own wording, so the user sees which action
  // was refused.
  EXPECT_EQ(l.text("delete_manual_journal", del), validation(locked("2025-03", "nota contabilă nu poate fi ștearsă")));
  EXPECT_EQ(l.count("gl_journal"), 1);
  l.text("unlock_period", {{"companyId", l.co}, {"period", "2025-03"}});
  EXPECT_EQ(l.text("delete_manual_journal", del), "true");
  EXPECT_EQ(l.text("list_manual_journals", {{"companyId", l.co}, {"periodFrom", "2025-3-01"}, {"periodTo", "2025-03-31"}}),
            validation("Data de început invalidă: '2025-3-01' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
  // 2025 is not a leap year, so this date has the right shape and still does not exist. The start
  // and the end of the range have separate messages.
  EXPECT_EQ(l.text("list_manual_journals", {{"companyId", l.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-02-29"}}),
            validation("Data de sfârșit invalidă: '2025-02-29' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
}

// Twenty notes into March race the lock of March. Every answer is a whole
// journal or the lock's refusal, and no note that began after the lock had
// answered gets in.
TEST(LedgerManualJournals, NotesRacingTheLockOfTheirMonth) {
  Journals l;
  // Set after the lock has answered and read by every writer before it posts, which is how a note
  // that began too late is recognised.
  std::atomic<bool> lock_answered{false};
  std::atomic<bool> go{false};
  struct Outcome {
    bool began_after_lock = false;
    std::string answer;
  };
  // Sized before the threads start, so each writer fills its own element and the vector never
  // moves. The elements are read after the joins, which is why they need no mutex.
  std::vector<Outcome> outcomes(20);
  std::vector<std::thread> writers;
  for (int i = 0; i < 20; ++i)
    writers.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      // The odd writers start staggered, from 0.2 ms for i = 1 to 3.8 ms for i = 19, while the
      // lock is asked for after about 2 ms. The even ones start at once, so notes tend to fall on
      // both sides of the lock.
      if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(200 * i));
      // Has to be read before the note is sent. Read afterwards, it could mark a note that began
      // in time as a late one and fail the test wrongly.
      outcomes[i].began_after_lock = lock_answered.load();
      // Each writer uses its own day and amount: i = 8 gives 2025-03-09 and i = 9 gives
      // 2025-03-10, with no zero added from there on.
      outcomes[i].answer =
          l.note("2025-03-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1),
                 {line("5121", std::to_string(i + 1), ""), line("411", "", std::to_string(i + 1))});
    });
  go = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(l.lock("2025-03"), "null");
  // A note that starts between the lock's answer and this line is recorded as early. The check can
  // therefore miss such a note, but it cannot blame one that was in time.
  lock_answered = true;
  for (auto& w : writers) w.join();

  const std::string refusal = validation(locked("2025-03", "nota contabilă nu poate fi postată"));
  int posted = 0;
  for (const auto& o : outcomes) {
    if (o.answer == refusal) continue;
    // Anything that is neither the refusal nor a quoted id, a database error for instance, fails
    // here.
    ASSERT_EQ(o.answer.size(), 38u) << o.answer;
    EXPECT_FALSE(o.began_after_lock) << "posted after the lock answered";
    // Drops the opening quote and takes the 36 characters of the id.
    const std::string id = o.answer.substr(1, 36);
    EXPECT_EQ(q_int(l.t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_id = '" +
                             id + "'"),
              2);
    ++posted;
  }
  // How many notes get in depends on timing, so no fixed number is expected. The totals must match
  // the ids that were handed out, which shows that the refused notes left neither a journal nor
  // lines.
  EXPECT_EQ(l.count("gl_journal"), posted);
  EXPECT_EQ(l.count("gl_entry"), 2 * posted);
  // Now that the lock stands, nothing more gets into March.
  EXPECT_EQ(l.note("2025-03-15", {line("5121", "1", ""), line("411", "", "1")}), refusal);
}

// A note held just before it writes, while the lock of its month is asked
// for: the lock waits for the note's transaction, so the note is whole and
// the lock answers after it.
TEST(LedgerManualJournals, ALockWaitsForTheNoteAlreadyWriting) {
  Journals l;
  // Armed before the writer starts, otherwise the note could pass this point before anyone holds
  // it there.
  test_hooks::arm("ledger.manual.before_post");
  std::string answer;
  std::thread writer([&] { answer = l.note("2025-03-05", {line("5121", "7", ""), line("411", "", "7")}); });
  // From here on the writer is known to be stopped inside its transaction, so the lock request
  // below surely comes second.
  ASSERT_TRUE(test_hooks::wait_reached("ledger.manual.before_post", std::chrono::seconds(10)));
  // Atomic because it is read while the locker may still be running. The plain string answer is
  // read only after its thread has been joined.
  std::atomic<bool> lock_done{false};
  std::thread locker([&] {
    l.lock("2025-03");
    lock_done = true;
  });
  // Gives the lock time to finish if it did not wait. A slow machine can hide a fault here but
  // cannot cause a failure, because a lock that waits stays unfinished however long this takes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(lock_done.load());
  // Must come before the joins: the writer cannot finish while it is held, and the locker is
  // waiting for the writer.
  test_hooks::release("ledger.manual.before_post");
  writer.join();
  locker.join();
  EXPECT_EQ(answer.size(), 38u) << answer;
  // Both lines of the note are stored and the lock is in place, so waiting cost neither side its
  // result.
  EXPECT_EQ(l.count("gl_entry"), 2);
  EXPECT_EQ(l.count("period_locks"), 1);
}
