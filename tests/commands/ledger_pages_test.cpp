// The journal register and the general ledger read a page at a time, as the
// ledger screen reads a busy month: the pages together are the whole report,
// numbered and running as it does, and every page carries the totals of the
// whole range (and, for the register, its number of rows), also when the
// range cuts through a month.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::TestApp;

namespace {

struct Books {
  TestApp t;
  std::string co;
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    t.sign_in("contabil");
    EXPECT_TRUE(t.call("seed_standard_accounts", {{"companyId", co}}).ok);
  }
  // A note of one pair of lines per amount: debit 5121, credit 411.
  void note(const std::string& date, const std::string& description, const std::vector<std::string>& amounts) {
    Json lines = Json::array();
    for (const auto& a : amounts) {
      lines.push_back(Json{{"accountCode", "5121"}, {"debit", a}, {"credit", ""}});
      lines.push_back(Json{{"accountCode", "411"}, {"debit", ""}, {"credit", a}});
    }
    auto r = t.call("create_manual_journal",
                    {{"companyId", co}, {"date", date}, {"description", description}, {"lines", lines}});
    ASSERT_TRUE(r.ok) << compact(r.value);
  }
  Json ledger(const std::string& from, const std::string& to, Json window) {
    window["companyId"] = co;
    window["periodFrom"] = from;
    window["periodTo"] = to;
    auto r = t.call("general_ledger", window);
    EXPECT_TRUE(r.ok) << compact(r.value);
    return r.value;
  }
  Json reg(const std::string& from, const std::string& to, std::optional<std::int64_t> offset = std::nullopt,
           std::optional<std::int64_t> limit = std::nullopt, std::optional<std::string> search = std::nullopt) {
    Json args{{"companyId", co}, {"periodFrom", from}, {"periodTo", to}};
    if (offset) args["offset"] = *offset;
    if (limit) args["limit"] = *limit;
    if (search) args["search"] = *search;
    auto r = t.call("journal_register", args);
    EXPECT_TRUE(r.ok) << compact(r.value);
    return r.value;
  }
};

// February's last day, March in notes of one to three pairs of lines, and
// April's first day: a March range is whole months' sums, a range from
// 10 March to 1 April cuts through both of its months.
void busy_march(Books& b) {
  b.note("2025-02-28", "Februarie", {"7.00"});
  int day = 1;
  for (int i = 0; i < 9; ++i, day += 3) {
    const std::string date = "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    std::vector<std::string> amounts;
    for (int k = 0; k <= i % 3; ++k) amounts.push_back(std::to_string(100 + i * 10 + k) + ".25");
    b.note(date, "Depunere " + std::to_string(i + 1), amounts);
  }
  // A sale on the 12th: 4111 against 707 and 4427, so the contra accounts of
  // a page come from lines the page does not list.
  auto r = b.t.call("create_manual_journal",
                    {{"companyId", b.co},
                     {"date", "2025-03-12"},
                     {"description", "Vânzare"},
                     {"lines",
                      {Json{{"accountCode", "4111"}, {"debit", "119.00"}, {"credit", ""}},
                       Json{{"accountCode", "707"}, {"debit", ""}, {"credit", "100.00"}},
                       Json{{"accountCode", "4427"}, {"debit", ""}, {"credit", "19.00"}}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  b.note("2025-04-01", "Aprilie", {"3.50"});
  b.note("2025-04-20", "Aprilie târziu", {"1.10"});
}

}  // namespace

TEST(RegisterPages, ThePagesTogetherAreTheWholeRegisterWithItsTotalsOnEachPage) {
  Books b;
  busy_march(b);
  b.t.sign_in("viewer");
  struct Range {
    const char* from;
    const char* to;
    std::int64_t limit;
  };
  for (const Range& r : {Range{"2025-03-01", "2025-03-31", 4}, Range{"2025-03-10", "2025-04-01", 5},
                         Range{"2025-02-01", "2025-04-30", 7}}) {
    SCOPED_TRACE(std::string(r.from) + ".." + r.to);
    const Json whole = b.reg(r.from, r.to);
    const std::int64_t total = static_cast<std::int64_t>(whole["rows"].size());
    ASSERT_GT(total, r.limit);
    Json joined = Json::array();
    for (std::int64_t offset = 0; offset < total; offset += r.limit) {
      const Json page = b.reg(r.from, r.to, offset, r.limit);
      EXPECT_LE(static_cast<std::int64_t>(page["rows"].size()), r.limit);
      EXPECT_EQ(page["totalRows"], total);
      EXPECT_EQ(page["totalDebit"], whole["totalDebit"]);
      EXPECT_EQ(page["totalCredit"], whole["totalCredit"]);
      EXPECT_EQ(page["balanced"], true);
      for (const auto& row : page["rows"]) joined.push_back(row);
    }
    // Same rows, same order, same running numbers, same documents named.
    EXPECT_EQ(joined, whole["rows"]);
  }
  // The March register by hand: 3 notes of one pair, 3 of two, 3 of three is
  // 18 pairs, 36 rows, and the sale's 3 make 39; the debits 100.25 + (110.25 +
  // 111.25) + (120.25 + 121.25 + 122.25) + 130.25 + ... + (180.25 + 181.25 +
  // 182.25) sum to 2,596.50, with the sale's 119.00 to 2,715.50, and the
  // credits alike.
  const Json march = b.reg("2025-03-01", "2025-03-31", 0, 5);
  EXPECT_EQ(march["totalRows"], 39);
  EXPECT_EQ(march["totalDebit"], "2715.50");
  EXPECT_EQ(march["totalCredit"], "2715.50");
}

TEST(RegisterPages, APageBeyondTheEndOrOfOddBoundsAnswersWhatThereIs) {
  Books b;
  busy_march(b);
  b.t.sign_in("viewer");
  const Json whole = b.reg("2025-03-01", "2025-03-31");
  struct Case {
    const char* name;
    std::int64_t offset, limit;
    std::size_t rows;
    std::int64_t first_nr;  // 0 for no row
  };
  for (const Case& c : {Case{"past the end", 39, 10, 0, 0}, Case{"the last rows", 36, 10, 3, 37},
                        Case{"a negative offset is the first row", -5, 2, 2, 1},
                        Case{"a limit under one is one row", 4, 0, 1, 5}}) {
    SCOPED_TRACE(c.name);
    const Json page = b.reg("2025-03-01", "2025-03-31", c.offset, c.limit);
    ASSERT_EQ(page["rows"].size(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(page["rows"][0]["nrCrt"], c.first_nr);
      EXPECT_EQ(page["rows"][0], whole["rows"][c.first_nr - 1]);
    }
    EXPECT_EQ(page["totalRows"], 39);
    EXPECT_EQ(page["totalDebit"], whole["totalDebit"]);
  }
  // A month without journals: no rows, zero totals, balanced.
  const Json empty = b.reg("2025-06-01", "2025-06-30", 0, 100);
  EXPECT_EQ(empty["rows"], Json::array());
  EXPECT_EQ(empty["totalRows"], 0);
  EXPECT_EQ(empty["totalDebit"], "0.00");
  EXPECT_EQ(empty["balanced"], true);
}

// March's 39 rows in the register's order: the notes of the 1st (rows 1-2),
// 4th (3-6), 7th (7-12), 10th (13-14), the sale of the 12th (15: 4111, 16:
// 707, 17: 4427), then the 13th (18-21) to the 25th (34-39); each pair debits
// 5121 first.
TEST(RegisterSearch, TheBackendFindsTheRowsAsTheyReadAndPagesThemNumberedInTheWholeRegister) {
  Books b;
  busy_march(b);
  b.note("2025-03-28", "Plată Țesătoria Nouă", {"5.00"});
  b.t.sign_in("viewer");
  const Json whole = b.reg("2025-03-01", "2025-03-31");
  ASSERT_EQ(whole["rows"].size(), 41u);
  struct Case {
    const char* search;
    std::vector<std::int64_t> rows;
  };
  for (const Case& c : {
           Case{"  depunere 1 ", {1, 2}},                    // the explanation, any case, blanks around it dropped
           Case{"VANZARE", {15, 16, 17}},                    // "Vânzare" without its diacritics
           Case{"tesatoria noua", {40, 41}},                 // the comma-below letters too
           Case{"4427", {17}},                               // the credit account as typed
           Case{"707", {16}},
           Case{"4111", {15}},                               // the debit account
           Case{"zzz", {}},
       }) {
    SCOPED_TRACE(c.search);
    const Json found = b.reg("2025-03-01", "2025-03-31", 0, 100, c.search);
    std::vector<std::int64_t> numbers;
    for (const auto& row : found["rows"]) {
      numbers.push_back(row["nrCrt"].get<std::int64_t>());
      // The row as the whole register shows it at its place.
      EXPECT_EQ(row, whole["rows"][row["nrCrt"].get<std::size_t>() - 1]);
    }
    EXPECT_EQ(numbers, c.rows);
    EXPECT_EQ(found["totalRows"], static_cast<std::int64_t>(c.rows.size()));
    // The totals stay the whole month's.
    EXPECT_EQ(found["totalDebit"], whole["totalDebit"]);
    EXPECT_EQ(found["totalCredit"], whole["totalCredit"]);
  }
  // 5121 is debited by every pair of the notes: 18 of the nine notes and 1 of
  // the 28th's. Five at a time, the pages together are those 19 rows.
  Json joined = Json::array();
  for (std::int64_t offset = 0; offset < 25; offset += 5) {
    const Json page = b.reg("2025-03-01", "2025-03-31", offset, 5, "5121");
    EXPECT_EQ(page["totalRows"], 19);
    for (const auto& row : page["rows"]) joined.push_back(row);
  }
  ASSERT_EQ(joined.size(), 19u);
  for (const auto& row : joined) EXPECT_EQ(row["debitAccount"], "5121");
  EXPECT_EQ(joined.front()["nrCrt"], 1);
  EXPECT_EQ(joined.back()["nrCrt"], 40);
  // A text over 200 characters is refused as every search refuses it; a blank one is the register.
  auto r = b.t.call("journal_register", {{"companyId", b.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"},
                                         {"limit", 5}, {"search", std::string(201, 'a')}});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(compact(r.value).find("Textul căutat este prea lung"), std::string::npos) << compact(r.value);
  EXPECT_EQ(b.reg("2025-03-01", "2025-03-31", 0, 5, "   ")["totalRows"], 41);
}

TEST(LedgerPages, AnAccountsEntriesPageByPageAreItsWholeLedgerRunningOnFromTheOpening) {
  Books b;
  busy_march(b);
  b.t.sign_in("viewer");
  const Json whole = b.ledger("2025-03-01", "2025-03-31", Json::object());
  ASSERT_EQ(whole.size(), 5u);  // 411, 4111, 4427, 5121, 707
  // The first entries of every account, each saying how many it has; its
  // opening (February's 7.00), totals and closing are those of the month.
  const Json first = b.ledger("2025-03-01", "2025-03-31", {{"limit", 2}});
  ASSERT_EQ(first.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const Json& a = first[i];
    const Json& w = whole[i];
    SCOPED_TRACE(w["accountCode"].get<std::string>());
    EXPECT_EQ(a["accountCode"], w["accountCode"]);
    EXPECT_EQ(a["entryCount"], w["entries"].size());
    ASSERT_EQ(a["entries"].size(), std::min<std::size_t>(2, w["entries"].size()));
    for (std::size_t k = 0; k < a["entries"].size(); ++k) EXPECT_EQ(a["entries"][k], w["entries"][k]);
    for (const char* key : {"openingDebit", "openingCredit", "totalDebit", "totalCredit", "closingDebit", "closingCredit"})
      EXPECT_EQ(a[key], w[key]) << key;
  }
  const Json& bank = whole[3];
  ASSERT_EQ(bank["accountCode"], "5121");
  EXPECT_EQ(bank["openingDebit"], "7.00");
  EXPECT_EQ(bank["closingDebit"], "2603.50");  // 7.00 + 2,596.50
  // 5121 in pages of 4: the same entries, the running balance going on from
  // the page before; the sale's lines, read alone, keep their contra accounts.
  for (const char* code : {"5121", "4111", "707"}) {
    SCOPED_TRACE(code);
    const Json* all = nullptr;
    for (const auto& a : whole)
      if (a["accountCode"] == code) all = &a;
    ASSERT_NE(all, nullptr);
    Json joined = Json::array();
    for (std::int64_t offset = 0; offset < static_cast<std::int64_t>((*all)["entries"].size()); offset += 4) {
      const Json page = b.ledger("2025-03-01", "2025-03-31", {{"accountCode", code}, {"offset", offset}, {"limit", 4}});
      ASSERT_EQ(page.size(), 1u);
      EXPECT_EQ(page[0]["accountCode"], code);
      EXPECT_EQ(page[0]["closingDebit"], (*all)["closingDebit"]);
      EXPECT_EQ(page[0]["closingCredit"], (*all)["closingCredit"]);
      for (const auto& e : page[0]["entries"]) joined.push_back(e);
    }
    EXPECT_EQ(joined, (*all)["entries"]);
    // The account alone, without a limit, lists every entry.
    EXPECT_EQ(b.ledger("2025-03-01", "2025-03-31", {{"accountCode", code}})[0]["entries"], (*all)["entries"]);
  }
  const Json sale = b.ledger("2025-03-01", "2025-03-31", {{"accountCode", "4111"}, {"limit", 1}});
  EXPECT_EQ(sale[0]["entries"][0]["contra"], "%");
  EXPECT_EQ(b.ledger("2025-03-01", "2025-03-31", {{"accountCode", "707"}, {"limit", 1}})[0]["entries"][0]["contra"],
            "4111");
  // An account with no line in the range nor before it has no ledger.
  EXPECT_EQ(b.ledger("2025-03-01", "2025-03-31", {{"accountCode", "301"}, {"limit", 10}}), Json::array());
}

// A year in which the accounts move in different months: the bank and the
// clients every month but May, a sale in June alone, a cash note in
// December alone. Each page of each account, and each page of every account
// at once, is the slice of the whole ledger the unpaged read lists, the
// months before the page counted from their stored sums, also over ranges
// that cut through their first and last month.
TEST(LedgerPages, AYearsPagesAreTheSlicesOfItsWholeLedger) {
  Books b;
  b.note("2024-12-30", "Anul trecut", {"50.00"});
  for (int month = 1; month <= 12; ++month) {
    if (month == 5) continue;
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
    for (int day : {3, 14, 27})
      b.note("2025-" + mm + "-" + (day < 10 ? "0" : "") + std::to_string(day), "Încasare " + mm,
             {std::to_string(month * 10 + day) + ".10"});
  }
  auto r = b.t.call("create_manual_journal",
                    {{"companyId", b.co},
                     {"date", "2025-06-12"},
                     {"description", "Vânzare"},
                     {"lines",
                      {Json{{"accountCode", "4111"}, {"debit", "119.00"}, {"credit", ""}},
                       Json{{"accountCode", "707"}, {"debit", ""}, {"credit", "100.00"}},
                       Json{{"accountCode", "4427"}, {"debit", ""}, {"credit", "19.00"}}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  r = b.t.call("create_manual_journal",
               {{"companyId", b.co},
                {"date", "2025-12-20"},
                {"description", "Casă"},
                {"lines",
                 {Json{{"accountCode", "5311"}, {"debit", "40.00"}, {"credit", ""}},
                  Json{{"accountCode", "5121"}, {"debit", ""}, {"credit", "40.00"}}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  b.t.sign_in("viewer");
  struct Range {
    const char* from;
    const char* to;
  };
  for (const Range& range : {Range{"2025-01-01", "2025-12-31"}, Range{"2025-01-10", "2025-12-25"},
                             Range{"2025-02-01", "2025-11-30"}}) {
    SCOPED_TRACE(std::string(range.from) + ".." + range.to);
    const Json whole = b.ledger(range.from, range.to, Json::object());
    ASSERT_GE(whole.size(), 3u);
    for (const std::int64_t limit : {1, 4, 7}) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      // Every account at once, page after page.
      for (std::int64_t offset = 0; offset < 36; offset += limit) {
        const Json page = b.ledger(range.from, range.to, {{"offset", offset}, {"limit", limit}});
        ASSERT_EQ(page.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
          const Json& w = whole[i];
          SCOPED_TRACE(w["accountCode"].get<std::string>() + " from " + std::to_string(offset));
          EXPECT_EQ(page[i]["accountCode"], w["accountCode"]);
          EXPECT_EQ(page[i]["entryCount"], w["entries"].size());
          Json slice = Json::array();
          for (std::int64_t k = offset; k < offset + limit && k < static_cast<std::int64_t>(w["entries"].size()); ++k)
            slice.push_back(w["entries"][k]);
          EXPECT_EQ(page[i]["entries"], slice);
          for (const char* key : {"accountName", "openingDebit", "openingCredit", "totalDebit", "totalCredit",
                                  "closingDebit", "closingCredit"})
            EXPECT_EQ(page[i][key], w[key]) << key;
        }
      }
      // Each account alone, its pages joined.
      for (const auto& w : whole) {
        const std::string code = w["accountCode"];
        Json joined = Json::array();
        for (std::int64_t offset = 0; offset < static_cast<std::int64_t>(w["entries"].size()); offset += limit) {
          const Json page = b.ledger(range.from, range.to, {{"accountCode", code}, {"offset", offset}, {"limit", limit}});
          ASSERT_EQ(page.size(), 1u);
          EXPECT_EQ(page[0]["closingDebit"], w["closingDebit"]);
          for (const auto& e : page[0]["entries"]) joined.push_back(e);
        }
        EXPECT_EQ(joined, w["entries"]) << code;
      }
    }
  }
  // The year by hand: the bank opens on last year's 50.00, takes in
  // 11 months x (3 x 10 x month + 3 + 14 + 27 + 0.30) and gives 40.00 to the
  // till: (1+2+3+4+6+...+12) = 73, so 2,190.00 + 11 x 44.30 = 2,677.30 in.
  const Json bank = b.ledger("2025-01-01", "2025-12-31", {{"accountCode", "5121"}, {"offset", 30}, {"limit", 10}});
  ASSERT_EQ(bank.size(), 1u);
  EXPECT_EQ(bank[0]["openingDebit"], "50.00");
  EXPECT_EQ(bank[0]["totalDebit"], "2677.30");
  EXPECT_EQ(bank[0]["totalCredit"], "40.00");
  EXPECT_EQ(bank[0]["closingDebit"], "2687.30");
  EXPECT_EQ(bank[0]["entryCount"], 34);
  ASSERT_EQ(bank[0]["entries"].size(), 4u);
  // 3 and 14 December, the till's 40.00 on the 20th, the 27th last.
  EXPECT_EQ(bank[0]["entries"][2]["contra"], "5311");
  EXPECT_EQ(bank[0]["entries"][2]["credit"], "40.00");
  EXPECT_EQ(bank[0]["entries"][3]["balance"], "2687.30");
}
