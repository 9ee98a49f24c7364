// A month generated again after its documents changed, along the user's road
// (documents through the commands, then the generation command): the
// journals of the documents that did not change are left as they are stored
// (the same rows, not deleted and written again), the changed one is written
// anew, a deleted document's journal goes, and a month where nothing changed
// is not written at all, not even waiting for the write lock. The stored
// monthly sums stay those of the lines in every case.
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "db/sqlite.h"
#include "support/books/books.h"
#include "support/fiscal_codes.h"

using namespace tavorin;

namespace {

struct Month : books::Books {
  std::string beta, inv1, inv2, inv3, pay1, pay2;
  // Document ids by the label the journals' text shows instead.
  std::map<std::string, std::string> labels;

  Month() {
    beta = partner().customer().name("Beta SRL").cui(fixture::valid_cui(4107)).make();
    inv1 = invoice().line("Servicii", "1000.00", "21").line("Carte", "200.00", "9").date("2026-03-05").marked();
    inv2 = invoice().line("Servicii", "300.00", "21").date("2026-03-06").marked();
    inv3 = invoice().to(beta).line("Marfă", "450.00", "21").date("2026-03-07").marked();
    pay1 = payment(inv1, "1428.00").bank().date("2026-03-10").make();
    pay2 = payment(inv2, "363.00").cash().date("2026-03-11").make();
    labels = {{inv1, "inv1"}, {inv2, "inv2"}, {inv3, "inv3"}, {pay1, "pay1"}, {pay2, "pay2"}, {beta, "beta"},
              {customer(), "client"}};
  }

  Json generate() { return generate_ledger("2026-03-01", "2026-03-31"); }

  std::string label(std::string text) const {
    for (const auto& [id, name] : labels)
      for (auto at = text.find(id); at != std::string::npos; at = text.find(id)) text.replace(at, id.size(), name);
    return text;
  }

  struct Stored {
    std::string id, text;
  };
  // The month's journals by source, each with its id and the text of every
  // column it was written with but the ids (its lines by number).
  std::map<std::string, Stored> journals() {
    std::map<std::string, Stored> out;
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT j.id, j.source_type, j.source_id, j.journal_id, j.journal_type, j.transaction_id, j.transaction_date, "
        "j.description, j.customer_id, j.supplier_id, e.record_id, e.account_code, e.debit, e.credit, e.partner_cui, "
        "e.customer_id, e.supplier_id, e.tax_type, e.tax_code, e.tax_percentage, e.tax_base, e.tax_amount, "
        "e.amount_fx_foreign, e.currency_code FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id "
        "WHERE j.company_id = ?1 ORDER BY j.source_type, j.source_id, e.record_id");
    st.bind(1, co);
    while (st.step()) {
      auto col = [&](int i) {
        if (st.is_null(i)) return std::string("∅");
        if (st.column_type(i) == SQLITE_INTEGER) return std::to_string(st.get_int(i));
        return st.get_text(i);
      };
      auto& j = out[label(col(1) + " " + col(2))];
      if (j.id.empty()) {
        j.id = col(0);
        for (int i = 3; i <= 9; ++i) j.text += label(col(i)) + "|";
      }
      j.text += "\n ";
      for (int i = 10; i <= 23; ++i) j.text += label(col(i)) + "|";
    }
    return out;
  }

  void expect_sums_equal_the_lines() {
    const Json check = ok("check_gl_balances", {{"companyId", co}});
    EXPECT_EQ(check["balanced"], true) << compact(check);
  }
};

// The first generation's journals, as the generation has always written
// them: the write path may change, the books it writes may not.
const std::map<std::string, std::string> kFirst = {
{"INVOICE inv1", R"(VANZARI|SALES|FACT-0001|2026-03-05|Factura FACT-0001|0018547290|∅|
 1|4111|1428.00|0.00|RO18547290|0018547290|∅|000|000000|∅|∅|∅|∅|∅|
 2|707|0.00|1000.00|∅|∅|∅|300|310344|21.00|1000.00|210.00|∅|∅|
 3|4427|0.00|210.00|∅|∅|∅|300|310344|21.00|∅|∅|∅|∅|
 4|707|0.00|200.00|∅|∅|∅|300|310310|9.00|200.00|18.00|∅|∅|
 5|4427|0.00|18.00|∅|∅|∅|300|310310|9.00|∅|∅|∅|∅|)"},
{"INVOICE inv2", R"(VANZARI|SALES|FACT-0002|2026-03-06|Factura FACT-0002|0018547290|∅|
 1|4111|363.00|0.00|RO18547290|0018547290|∅|000|000000|∅|∅|∅|∅|∅|
 2|707|0.00|300.00|∅|∅|∅|300|310344|21.00|300.00|63.00|∅|∅|
 3|4427|0.00|63.00|∅|∅|∅|300|310344|21.00|∅|∅|∅|∅|)"},
{"INVOICE inv3", R"(VANZARI|SALES|FACT-0003|2026-03-07|Factura FACT-0003|0041078|∅|
 1|4111|544.50|0.00|41078|0041078|∅|000|000000|∅|∅|∅|∅|∅|
 2|707|0.00|450.00|∅|∅|∅|300|310344|21.00|450.00|94.50|∅|∅|
 3|4427|0.00|94.50|∅|∅|∅|300|310344|21.00|∅|∅|∅|∅|)"},
{"PAYMENT pay1", R"(BANCA|PAYMENT|pay1|2026-03-10|Incasare factura FACT-0001|0018547290|∅|
 1|5121|1428.00|0.00|∅|∅|∅|000|000000|∅|∅|∅|∅|∅|
 2|4111|0.00|1428.00|RO18547290|0018547290|∅|000|000000|∅|∅|∅|∅|∅|)"},
{"PAYMENT pay2", R"(CASA|PAYMENT|pay2|2026-03-11|Incasare factura FACT-0002|0018547290|∅|
 1|5311|363.00|0.00|∅|∅|∅|000|000000|∅|∅|∅|∅|∅|
 2|4111|0.00|363.00|RO18547290|0018547290|∅|000|000000|∅|∅|∅|∅|∅|)"}};

}  // namespace

TEST(GlGenerationRewrite, TheFirstGenerationWritesTheJournalsItAlwaysWrote) {
  Month m;
  const Json r = m.generate();
  EXPECT_EQ(r["journalsInserted"], 5) << compact(r);
  const auto journals = m.journals();
  std::map<std::string, std::string> texts;
  for (const auto& [source, j] : journals) texts[source] = j.text;
  EXPECT_EQ(texts, kFirst);
  m.expect_sums_equal_the_lines();
}

TEST(GlGenerationRewrite, ARegeneratedMonthWritesOnlyWhatChanged) {
  struct Case {
    const char* what;
    std::function<void(Month&)> change;
    // The journals expected changed and gone, by source.
    std::vector<std::string> changed, gone;
    int removed;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](Month&) {}, {}, {}, 0},
      {"one document changed: the only invoice of a partner whose fiscal code was corrected",
       [](Month& m) {
         m.ok("update_contact", {{"id", m.beta}, {"companyId", m.co}, {"input", {{"cui", fixture::valid_cui(5209)}}}});
       },
       {"INVOICE inv3"},
       {},
       0},
      // The command takes the payment's journal with it: the run has nothing left to remove.
      {"one document deleted: a payment",
       [](Month& m) { m.ok("delete_payment", {{"paymentId", m.pay2}, {"companyId", m.co}}); },
       {},
       {"PAYMENT pay2"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Month m;
    m.generate();
    const auto before = m.journals();
    ASSERT_EQ(before.size(), 5u);
    c.change(m);
    std::optional<db::Connection> other;
    if (c.changed.empty() && c.gone.empty()) {
      // Nothing to write: the run does not even wait for the write lock another writer holds.
      other.emplace(db::Connection::open(m.t.pool().path(), 100));
      other->exec("BEGIN IMMEDIATE");
    }
    const Json r = m.generate();
    if (other) other->exec("ROLLBACK");
    EXPECT_EQ(r["journalsRemoved"], c.removed) << compact(r);
    const auto after = m.journals();
    EXPECT_EQ(after.size(), before.size() - c.gone.size());
    for (const auto& [source, j] : before) {
      SCOPED_TRACE(source);
      const bool gone = std::find(c.gone.begin(), c.gone.end(), source) != c.gone.end();
      const bool changed = std::find(c.changed.begin(), c.changed.end(), source) != c.changed.end();
      const auto it = after.find(source);
      if (gone) {
        EXPECT_EQ(it, after.end());
        continue;
      }
      ASSERT_NE(it, after.end());
      if (changed) {
        EXPECT_NE(it->second.text, j.text);
        EXPECT_NE(it->second.id, j.id) << "a changed journal is written anew";
      } else {
        EXPECT_EQ(it->second.text, j.text);
        EXPECT_EQ(it->second.id, j.id) << "an unchanged journal is left as it is stored";
      }
    }
    m.expect_sums_equal_the_lines();
  }
}
