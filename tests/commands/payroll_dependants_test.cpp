// The personal deduction of an employee recorded without the number of
// persons in care: none in care, the deduction of the legal table, in the
// month's payroll as in the salary simulator; employees stored without the
// count by earlier versions read as none in care.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/migration_harness.h"

using namespace tavorin;
using fixture::q_text;

namespace {

// Art. 77 alin. (4) Cod fiscal: with no person in care, a gross up to the
// minimum wage gets 20 % of the minimum wage as personal deduction. From
// 2026-07 the minimum wage is 4,325 lei: on a gross of 4,325, CAS 25 % =
// 1,081, CASS 10 % = 433, deduction 20 % × 4,325 = 865, taxable base
// 4,325 − 1,081 − 433 − 865 = 1,946, income tax 10 % = 195 (without the
// deduction it would be 281).
TEST(PayrollDependants, AnEmployeeWithoutTheCountGetsTheLegalDeduction) {
  books::Books b;
  const std::string emp = b.employee().name("Ion Popescu").cnp("1800101123450").salary("4325").hired("2026-01-05").make();
  const Json list = b.ok("list_employees", {{"companyId", b.co}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], emp);
  EXPECT_EQ(list[0]["persoaneIntretinere"], 0);
  const Json run = b.payroll("2026-09");
  const Json& row = run["states"][0];
  EXPECT_EQ(row["cas"], "1081.00");
  EXPECT_EQ(row["cass"], "433.00");
  EXPECT_EQ(row["incomeTax"], "195.00") << compact(row);
  // The simulator on the same engine says the same.
  const Json sim = b.ok("simulate_salary", {{"grossStr", "4325"}, {"opts", {{"month", 9}, {"year", 2026}}}});
  EXPECT_EQ(sim["deducerePersonala"], "865.00") << compact(sim);
}

// An employee an earlier version stored without the count (NULL) reads as
// none in care once the books are opened by this version.
TEST(PayrollDependants, StoredWithoutTheCountReadsAsNoneInCare) {
  fixture::MigrationHarness h;
  h.migrate_through(929);
  h.db().exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES "
              "('co', 'RO12345674', 'Firma', 'Str. 1', 'Cluj', 'CJ')");
  h.db().exec("INSERT INTO employees (id, company_id, cnp, full_name, gross_salary, persoane_intretinere) VALUES "
              "('e-null', 'co', '1800101123450', 'Ion', '4325', NULL), "
              "('e-two', 'co', '2800202123459', 'Ana', '5000', 2)");
  h.migrate_all();
  auto st = h.db().prepare("SELECT group_concat(id || '=' || persoane_intretinere, ' ') FROM "
                           "(SELECT id, persoane_intretinere FROM employees ORDER BY id)");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.get_text(0), "e-null=0 e-two=2");
}

}  // namespace
