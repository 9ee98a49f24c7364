// A received invoice is named by the number its supplier wrote (cbc:ID)
// wherever the program names it: the inbox, the purchase journal, the ledger's
// note and the supplier payment's explanation; an import of another program
// keeps the number its source printed.
#include <gtest/gtest.h>

#include <fstream>

#include "support/books/books.h"

using namespace tavorin;

TEST(ReceivedNumber, TheSuppliersNumberAsWrittenEverywhere) {
  books::Books b;
  struct Case {
    const char* id;  // cbc:ID
  } cases[] = {{"FA-101"}, {"LC-2026-0457"}, {"FA101"}, {"2026/77 B"}};
  std::vector<std::string> ids;
  int day = 2;
  for (const auto& c : cases)
    ids.push_back(b.received().number(c.id).date("2026-03-0" + std::to_string(day++)).line("Marfă", "100.00").make());

  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    const Json got = b.ok("get_received_invoice", {{"id", ids[i]}, {"companyId", b.co}});
    EXPECT_EQ(got["documentNumber"], cases[i].id);
  }

  fixture::TempDir out;  // exports go outside the program's data folder
  const auto path = out.path() / "cumparari.csv";
  b.ok("export_purchase_journal",
       {{"companyId", b.co}, {"dateFrom", "2026-03-01"}, {"dateTo", "2026-03-31"}, {"destPath", path.string()}});
  const std::string journal = fixture::slurp(path);
  for (const auto& c : cases)
    EXPECT_NE(journal.find(std::string(",,") + c.id + ","), std::string::npos) << journal;
  EXPECT_EQ(journal.find("LC-20260457"), std::string::npos) << journal;

  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(fixture::q_text(b.t, "SELECT group_concat(description, ' | ') FROM (SELECT description FROM gl_journal "
                                 "WHERE source_type = 'RECEIVED_INVOICE' ORDER BY transaction_date)"),
            "Factura primită FA-101 | Factura primită LC-2026-0457 | Factura primită FA101 | "
            "Factura primită 2026/77 B");
}

TEST(ReceivedNumber, AnImportKeepsTheNumberItsSourcePrinted) {
  books::Books b;
  // A WinMentor package of a received invoice: series FZ, number 0457.
  const std::string package =
      "[InfoPachet]\nTipdocument=Factura intrare\n[ParteneriNoi_F1]\nCodFiscal=RO16341004\nDenumire=Furnizor SRL\n"
      "[Factura_1]\nNrDoc=0457\nSerieCarnet=FZ\nData=06.03.2026\nCodClient=RO16341004\n[Items_1]\n"
      "Item_1=S1;buc;2;10,00\n";
  const auto path = b.t.dir() / "pachet.txt";
  std::ofstream(path, std::ios::binary) << package;
  const Json staged = b.ok("import_wave_c_stage",
                           {{"companyId", b.co}, {"source", "WINMENTOR_TXT"}, {"filePaths", Json::array({path.string()})}});
  const Json done = b.ok("import_wave_c_commit", {{"companyId", b.co}, {"batchId", staged["batchId"]}});
  ASSERT_EQ(done["invoices"]["created"], 1) << compact(done);
  EXPECT_EQ(fixture::q_text(b.t, "SELECT series || '|' || number || '|' || document_number FROM received_invoices"),
            "FZ|0457|FZ-0457");
}
