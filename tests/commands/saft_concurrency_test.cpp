// The official D406 export racing the writers of its month: each file written is one
// moment of the books (its counts are its elements, its totals their sums) or the export
// is refused with the road's Conflict; two exports of one month each complete or meet
// the ledger generation's busy refusal.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <atomic>
#include <filesystem>
#include <thread>

#include "ledger/gl_generation.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/crash_reads.h"
#include "support/decimal.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;
using support::Decimal;

namespace {

std::string q(const std::string& v) { return "'" + v + "'"; }

// Members are built in declaration order: t, co and out all read b, so b has to stay first.
struct Month {
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co;
  books::OutDir out{t, "saft-race"};
  Month() {
    // Twenty invoices of the month, marked validated by the user.
    for (int i = 1; i <= 20; ++i) b.invoice().line("A", "100.00", "21").date("2026-03-05").marked();
  }
  cmd::Reply export_to(const fs::path& dest) { return books::export_saft_month(b, 2026, 3, dest); }
};

// The ledger section's statements agree with its elements.
void expect_one_moment(const std::string& xml) {
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str()));
  const auto gl = d.select_node("//GeneralLedgerEntries").node();
  Decimal debit, credit;
  std::size_t lines = 0;
  // Counts lines, not transactions: a note with one debit and one credit line adds two. A line has
  // just one of the two amounts, and the absent one is read as zero, so both sums can run over all
  // lines.
  for (const auto& x : d.select_nodes("//GeneralLedgerEntries/Journal/Transaction/TransactionLine")) {
    ++lines;
    debit += Decimal::parse_or_zero(x.node().child("DebitAmount").child("Amount").text().get());
    credit += Decimal::parse_or_zero(x.node().child("CreditAmount").child("Amount").text().get());
  }
  EXPECT_EQ(std::to_string(lines), gl.child("NumberOfEntries").text().get());
  EXPECT_EQ(debit, Decimal::parse_or_zero(gl.child("TotalDebit").text().get()));
  EXPECT_EQ(credit, Decimal::parse_or_zero(gl.child("TotalCredit").text().get()));
  const auto sales = d.select_node("//SalesInvoices").node();
  EXPECT_EQ(std::to_string(d.select_nodes("//SalesInvoices/Invoice").size()), sales.child("NumberOfEntries").text().get());
}

}  // namespace

TEST(SaftConcurrency, AnExportRacingTheLockAndManualNotesWritesOneMomentOrIsRefused) {
  Month m;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // Each accepted note adds two lines and 7.00 to both sides. A file whose totals were taken
    // before a note and its lines after it would be off by 2 in the count and by 7.00 in each
    // total.
    for (int i = 0; i < 30 && !stop; ++i) {
      m.t.call("create_manual_journal",
               {{"companyId", m.co},
                {"date", "2026-03-20"},
                {"description", "Notă"},
                {"lines", Json::array({{{"accountCode", "5121"}, {"debit", "7.00"}, {"credit", "0.00"}},
                                       {{"accountCode", "4111"}, {"debit", "0.00"}, {"credit", "7.00"}}})}});
      // The lock comes after the sixteenth note, so up to fourteen more are tried on a locked
      // month. Their replies are ignored, since only the exports are judged here.
      if (i == 15) m.t.call("lock_period", {{"companyId", m.co}, {"period", "2026-03"}, {"note", nullptr}});
    }
  });
  int written = 0;
  for (int i = 0; i < 6; ++i) {
    // A name of its own for each attempt, so after a refusal the check that no file exists cannot
    // meet the file of an earlier export.
    const fs::path dest = m.out / ("d406-" + std::to_string(i) + ".xml");
    const auto r = m.export_to(dest);
    if (r.ok) {
      ASSERT_EQ(r.value["written"], true) << r.value;
      ++written;
      expect_one_moment(slurp(dest));
    } else {
      EXPECT_EQ(r.value["kind"], "Conflict") << r.value;
      EXPECT_FALSE(fs::exists(dest));
    }
  }
  stop = true;
  writer.join();
  // Without this the test would pass even if all six exports were refused.
  EXPECT_GT(written, 0);
  // One filing for each file written: four written and two refused must leave four rows.
  EXPECT_EQ(q_int(m.t, "SELECT COUNT(*) FROM declaration_filings WHERE company_id = " + q(m.co)), written);
}

TEST(SaftConcurrency, TwoExportsOfOneMonthEachCompleteOrMeetTheBusyGeneration) {
  Month m;
  // Each thread fills its own reply, and both are read only after the joins.
  cmd::Reply a, b;
  std::thread first([&] { a = m.export_to(m.out / "a.xml"); });
  std::thread second([&] { b = m.export_to(m.out / "b.xml"); });
  first.join();
  second.join();
  for (const auto* r : {&a, &b}) {
    if (r->ok) {
      EXPECT_EQ(r->value["written"], true) << r->value;
    } else {
      EXPECT_EQ(r->value["kind"], "Conflict") << r->value;
      // The kind alone is not enough: a Conflict for another reason fails here.
      EXPECT_EQ(r->value["message"], ledger::kGenerationBusyText) << r->value;
    }
  }
  // The two may not refuse each other: at least one has to complete.
  EXPECT_TRUE(a.ok || b.ok);
}
