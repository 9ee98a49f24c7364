// Files of other programs through the import, as a table: each document keeps
// the number its source printed, the company's own counter moves only for its
// own continuing series, dates are real days or the batch is refused, and the
// figures are the source's or the commit says which line differs.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "support/books/books.h"
#include "support/dbf_bytes.h"

using namespace tavorin;

namespace {

struct Source {
  std::string kind;   // ImportSource, or "CSV" for the invoice CSV
  std::string bytes;
};

// A SAGA XML invoice file: the company (RO12345674) is the supplier of each.
struct SagaInvoice {
  std::string series, number, date = "05.03.2026", qty = "2", price = "10,50", value, vat;
};
std::string saga_xml(const std::vector<SagaInvoice>& invoices) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Facturi>";
  for (const auto& i : invoices) {
    x += "<Factura><Antet><FurnizorCIF>RO12345674</FurnizorCIF><ClientNume>Client SRL</ClientNume>"
         "<ClientCIF>RO18547290</ClientCIF><FacturaNumar>" + i.number + "</FacturaNumar>";
    if (!i.series.empty()) x += "<FacturaSerie>" + i.series + "</FacturaSerie>";
    x += "<FacturaData>" + i.date + "</FacturaData></Antet><Detalii><Continut><Linie><Descriere>Marfa</Descriere>"
         "<Cantitate>" + i.qty + "</Cantitate><Pret>" + i.price + "</Pret><ProcTVA>21</ProcTVA>";
    if (!i.value.empty()) x += "<Valoare>" + i.value + "</Valoare>";
    if (!i.vat.empty()) x += "<TVA>" + i.vat + "</TVA>";
    x += "</Linie></Continut></Detalii></Factura>";
  }
  return x + "</Facturi>";
}

// A WinMentor package of issued invoices to one partner.
std::string winmentor(const std::vector<std::array<std::string, 3>>& invoices /* series, number, date */,
                      const std::string& price = "32,50") {
  std::string p = "[InfoPachet]\r\nTipdocument=Factura iesire\r\n[ParteneriNoi_C100]\r\nCodFiscal=RO18547290\r\n"
                  "Denumire=Client SRL\r\n[ArticoleNoi_P200]\r\nDenumire=Ciment 40kg\r\nProcTVA=21\r\n"
                  "PretVanzare=1000,5\r\n";
  int n = 0;
  for (const auto& [series, number, date] : invoices) {
    const std::string k = std::to_string(++n);
    p += "[Factura_" + k + "]\r\nNrDoc=" + number + "\r\n";
    if (!series.empty()) p += "SerieCarnet=" + series + "\r\n";
    p += "Data=" + date + "\r\nCodClient=RO18547290\r\n[Items_" + k + "]\r\nItem_1=P200;sac;2;" + price + "\r\n";
  }
  return p;
}

std::string csv(const std::string& series, const std::string& number, const std::string& date = "2026-03-05") {
  return "company_cui;customer_cui;customer_name;series;number;issue_date;due_date;item_name;qty;unit;unit_price;"
         "vat_rate\nRO12345674;RO18547290;Client SRL;" + series + ";" + number + ";" + date + ";" + date +
         ";Servicii;1;buc;100;21\n";
}

// The import of one file for the company: the commit's answer (or the CSV's),
// as the bridge sends it, and whether it was accepted.
struct Outcome {
  bool ok = false;
  Json value;
};
// With `keep`, the user chose in the preview to keep the file's amounts.
Outcome import(books::Books& b, const Source& s, bool keep = false) {
  if (s.kind == "CSV") {
    auto r = b.t.call("import_invoices_csv", {{"content", s.bytes}, {"companyId", b.co}, {"dryRun", false}});
    return {r.ok && r.value["errors"].empty(), r.value};
  }
  const auto path = b.t.dir() / "source.dat";
  std::ofstream(path, std::ios::binary) << s.bytes;
  auto staged = b.t.call("import_wave_c_stage",
                         {{"companyId", b.co}, {"source", s.kind}, {"filePaths", Json::array({path.string()})}});
  if (!staged.ok) return {false, staged.value};
  auto r = b.t.call("import_wave_c_commit", {{"companyId", b.co},
                                             {"batchId", staged.value["batchId"]},
                                             {"options", {{"keepSourceFigures", keep}}}});
  return {r.ok && r.value["errors"].empty(), r.value};
}

std::string drafts(books::Books& b) {
  return fixture::q_text(b.t, "SELECT COALESCE(group_concat(full_number, ', '), '') FROM (SELECT full_number FROM "
                              "invoices WHERE company_id = '" + b.co + "' ORDER BY created_at, rowid)");
}

void set_series(books::Books& b, const std::string& series) {
  b.ok("update_company", {{"id", b.co}, {"input", {{"invoiceSeries", series}}}});
}

}  // namespace

TEST(ImportAsWritten, NumbersAndTheCompanysCounter) {
  struct Case {
    const char* what;
    const char* series;  // the series the company numbers its invoices in
    int own_before;      // invoices the company made in it before the import
    Source file;
    std::string imported;  // the imported drafts' full numbers
    std::int64_t counter;  // the counter after the import
    const char* next;      // the company's next invoice in its series
  } cases[] = {
      {"WinMentor WM 88 beside the company's BMA series", "BMA", 4,
       {"WINMENTOR_TXT", winmentor({{"WM", "88", "05.03.2026"}})}, "WM-88", 4, "BMA-0005"},
      {"WinMentor FV-15 keeps its form", "BMA", 0, {"WINMENTOR_TXT", winmentor({{"FV", "15", "05.03.2026"}})},
       "FV-15", 0, "BMA-0001"},
      {"SAGA FCT 0015 continues the company's FCT series", "FCT", 0, {"SAGA_XML", saga_xml({{"FCT", "0015"}})},
       "FCT0015", 15, "FCT-0016"},
      {"SAGA FCT 2024/0015 is no plain number", "FCT", 0, {"SAGA_XML", saga_xml({{"FCT", "2024/0015"}})},
       "FCT2024/0015", 0, "FCT-0001"},
      {"SAGA number carrying its series", "FCT", 0, {"SAGA_XML", saga_xml({{"", "FCT 2024/0015"}})},
       "FCT 2024/0015", 0, "FCT-0001"},
      {"CSV rows of the company's series continue it", "FACT", 2, {"CSV", csv("FACT", "0007")}, "FACT-0007", 7,
       "FACT-0008"},
      {"CSV rows of another series leave it", "FACT", 2, {"CSV", csv("ALT", "500")}, "ALT-0500", 2, "FACT-0003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    books::Books b;
    set_series(b, c.series);
    b.customer();  // the files' partner, known before the import
    std::string own;
    for (int i = 0; i < c.own_before; ++i) {
      b.invoice().series(c.series).draft();
      own += fixture::q_text(b.t, "SELECT full_number FROM invoices ORDER BY rowid DESC LIMIT 1") + ", ";
    }
    const Outcome r = import(b, c.file);
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(drafts(b), own + c.imported);
    EXPECT_EQ(fixture::q_int(b.t, "SELECT last_invoice_number FROM companies WHERE id = '" + b.co + "'"), c.counter);
    b.invoice().series(c.series).draft();
    EXPECT_EQ(fixture::q_text(b.t, "SELECT full_number FROM invoices ORDER BY rowid DESC LIMIT 1"), c.next);
  }
}

TEST(ImportAsWritten, NumbersBeyondTheSeriesAreRefusedNamingTheRow) {
  const std::string beyond = " din seria FACT nu continuă numerotarea companiei (ultimul număr folosit: 0; un import "
                             "o poate continua cu cel mult 100000 de numere). Verificați numărul facturii.";
  struct Case {
    const char* what;
    Source file;
    std::vector<std::string> errors;  // each inside a line of the answer's errors
  } cases[] = {
      // A number no invoice reaches is refused as such, before any continuation.
      {"CSV", {"CSV", csv("FACT", "9223372036854775807")},
       {"Linia 2: număr factură prea mare '9223372036854775807' (cel mult 999999999)."}},
      {"SAGA XML",
       {"SAGA_XML", saga_xml({{"FACT", "100001"}, {"FACT", "9223372036854775807"}, {"FACT", "100000"}})},
       {"Factura 1 din fișier (FACT100001): Date invalide: Numărul 100001" + beyond,
        "Factura 2 din fișier (FACT9223372036854775807): Date invalide: Numărul 9223372036854775807" + beyond}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    books::Books b;
    set_series(b, "FACT");
    const Outcome r = import(b, c.file);
    EXPECT_FALSE(r.ok);
    const std::string errors = r.value["errors"].dump();
    for (const auto& e : c.errors) EXPECT_NE(errors.find(e), std::string::npos) << e << "\n" << errors;
    // The one plausible continuation (100000 after 0) is the only one kept.
    const std::int64_t kept = std::string(c.what) == "CSV" ? 0 : 100000;
    EXPECT_EQ(fixture::q_int(b.t, "SELECT last_invoice_number FROM companies"), kept);
    EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM invoices"), kept ? 1 : 0);
  }
}

TEST(ImportAsWritten, DatesAreRealDaysOrTheBatchIsRefused) {
  struct Case {
    const char* what;
    Source file;
    const char* stored;  // the issue date of the draft, or nullptr when the batch is refused
    std::string reason;  // the refusal's words about the date
  } cases[] = {
      {"SAGA 31.02.2026", {"SAGA_XML", saga_xml({{"F", "1"}, {"F", "2", "31.02.2026"}})}, nullptr,
       "factura 2 din fișier (F2): data emiterii „31.02.2026” nu este o dată reală (februarie 2026 are 28 de zile)"},
      {"SAGA 2026-02-30", {"SAGA_XML", saga_xml({{"F", "1", "2026-02-30"}})}, nullptr,
       "factura 1 din fișier (F1): data emiterii „2026-02-30” nu este o dată reală (februarie 2026 are 28 de zile)"},
      {"SAGA 2026.03.05", {"SAGA_XML", saga_xml({{"F", "1", "2026.03.05"}})}, nullptr,
       "„2026.03.05” nu are forma zz.ll.aaaa, z.l.aaaa, zz-ll-aaaa sau aaaa-ll-zz"},
      {"SAGA 05/03/2026", {"SAGA_XML", saga_xml({{"F", "1", "05/03/2026"}})}, nullptr,
       "„05/03/2026” nu are forma zz.ll.aaaa, z.l.aaaa, zz-ll-aaaa sau aaaa-ll-zz"},
      {"SAGA 5.3.2026", {"SAGA_XML", saga_xml({{"F", "1", "5.3.2026"}})}, "2026-03-05", ""},
      {"WinMentor 31.02.2026", {"WINMENTOR_TXT", winmentor({{"FV", "1", "31.02.2026"}})}, nullptr,
       "factura 1 din fișier (FV-1): data emiterii „31.02.2026” nu este o dată reală"},
      {"WinMentor 13.13.2026", {"WINMENTOR_TXT", winmentor({{"FV", "1", "13.13.2026"}})}, nullptr,
       "„13.13.2026” nu este o dată reală (luna 13 nu există)"},
      {"WinMentor 5.3.2026", {"WINMENTOR_TXT", winmentor({{"FV", "1", "5.3.2026"}})}, "2026-03-05", ""},
      {"CSV 31.02.2026", {"CSV", csv("FACT", "1", "2026-02-31")}, nullptr, "dată emitere invalidă '2026-02-31'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    books::Books b;
    const Outcome r = import(b, c.file);
    if (c.stored) {
      ASSERT_TRUE(r.ok) << compact(r.value);
      EXPECT_EQ(fixture::q_text(b.t, "SELECT issue_date FROM invoices"), c.stored);
      continue;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_NE(compact(r.value).find(c.reason), std::string::npos) << compact(r.value);
    EXPECT_EQ(fixture::q_int(b.t, "SELECT (SELECT COUNT(*) FROM invoices) + (SELECT COUNT(*) FROM products) + "
                                  "(SELECT COUNT(*) FROM contacts WHERE legal_name = 'Client SRL')"),
              0)
        << "nothing of a refused batch is stored";
  }
}

TEST(ImportAsWritten, FiguresAreTheSourcesOrTheCommitSaysWhichLineDiffers) {
  const std::string value_differs = "linia 1 („Marfa”): valoarea din fișier 21.02, cantitate × preț = 21.00";
  const std::string vat_differs = "linia 1 („Marfa”): TVA din fișier 4.43, calculat 4.41";
  struct Case {
    const char* what;
    Source file;
    bool keep;           // the user chose in the preview to keep the file's amounts
    const char* stored;  // subtotal/vat/total of the draft and of its line, nullptr when it is refused
    std::string why;     // the refusal's words, or the report's warning for kept amounts
  } cases[] = {
      {"value equal to quantity x price", {"SAGA_XML", saga_xml({{"F", "1", "05.03.2026", "2", "10,50", "21.00"}})},
       false, "21.00/4.41/25.41 21.00/4.41", ""},
      {"value 21.02 against 2 x 10.50", {"SAGA_XML", saga_xml({{"F", "1", "05.03.2026", "2", "10,50", "21.02"}})},
       false, nullptr,
       "Factura 1 din fișier (F1) nu a fost importată, are sume care nu se regăsesc în linii: " + value_differs +
           ". Pentru a păstra sumele din fișier, alegeți „Păstrează sumele din fișier” în previzualizarea importului."},
      {"value 21.02 kept", {"SAGA_XML", saga_xml({{"F", "1", "05.03.2026", "2", "10,50", "21.02"}})}, true,
       "21.02/4.41/25.43 21.02/4.41",
       "Factura 1 din fișier (F1) a fost importată cu sumele din fișier, care diferă de calculul programului: " +
           value_differs + "."},
      {"VAT two cents off", {"SAGA_XML", saga_xml({{"F", "1", "05.03.2026", "2", "10,50", "21.00", "4.43"}})}, false,
       nullptr, vat_differs},
      {"VAT two cents off kept", {"SAGA_XML", saga_xml({{"F", "1", "05.03.2026", "2", "10,50", "21.00", "4.43"}})},
       true, "21.00/4.43/25.43 21.00/4.43", vat_differs},
      {"unreadable price", {"SAGA_XML", saga_xml({{"F", "1", "05.03.2026", "2", "10,5O"}})}, false, nullptr,
       "Factura 1 din fișier (F1) nu a fost importată, are cifre care nu se pot citi: linia 1 („Marfa”): prețul "
       "„10,5O” nu este un număr"},
      {"unreadable price, even when keeping", {"SAGA_XML", saga_xml({{"F", "1", "05.03.2026", "2", "10,5O"}})}, true,
       nullptr, "prețul „10,5O” nu este un număr"},
      {"WinMentor unreadable price", {"WINMENTOR_TXT", winmentor({{"FV", "1", "05.03.2026"}}, "3x")}, false, nullptr,
       "linia 1 („P200”): prețul „3x” nu este un număr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    books::Books b;
    const Outcome r = import(b, c.file, c.keep);
    if (c.stored) {
      ASSERT_TRUE(r.ok) << compact(r.value);
      EXPECT_EQ(fixture::q_text(b.t, "SELECT i.subtotal_amount || '/' || i.vat_amount || '/' || i.total_amount || ' ' "
                                     "|| l.subtotal_amount || '/' || l.vat_amount FROM invoices i JOIN "
                                     "invoice_line_items l ON l.invoice_id = i.id"),
                c.stored);
      if (c.why.empty()) EXPECT_EQ(r.value["warnings"], Json::array()) << compact(r.value);
      else EXPECT_NE(r.value["warnings"].dump().find(c.why), std::string::npos) << compact(r.value);
      continue;
    }
    EXPECT_EQ(r.value["invoices"]["errors"], 1) << compact(r.value);
    EXPECT_NE(r.value["errors"].dump().find(c.why), std::string::npos) << r.value["errors"].dump();
    EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM invoices"), 0);
  }
}

// The preview names every document and line that differs, for the user to
// choose; a document whose lines agree is not named.
TEST(ImportAsWritten, ThePreviewNamesEveryDocumentAndLineThatDiffers) {
  books::Books b;
  const auto path = b.t.dir() / "source.xml";
  std::ofstream(path, std::ios::binary) << saga_xml({{"F", "1", "05.03.2026", "2", "10,50", "21.02", "4.43"},
                                                     {"F", "2", "05.03.2026", "2", "10,50", "21.00"},
                                                     {"F", "3", "05.03.2026", "3", "1,10", "3.33"}});
  const Json staged = b.ok("import_wave_c_stage",
                           {{"companyId", b.co}, {"source", "SAGA_XML"}, {"filePaths", Json::array({path.string()})}});
  const Json preview = b.ok("import_wave_c_preview", {{"companyId", b.co}, {"batchId", staged["batchId"]}});
  Json shown = Json::array();
  for (const auto& d : preview["figureDifferences"]) shown.push_back({d["document"], d["lines"]});
  EXPECT_EQ(shown, Json::parse(R"j([
    ["factura 1 din fișier (F1)", ["linia 1 („Marfa”): valoarea din fișier 21.02, cantitate × preț = 21.00",
                                   "linia 1 („Marfa”): TVA din fișier 4.43, calculat 4.41"]],
    ["factura 3 din fișier (F3)", ["linia 1 („Marfa”): valoarea din fișier 3.33, cantitate × preț = 3.30"]]
  ])j")) << preview["figureDifferences"].dump();
  // Refused without the choice: the agreeing invoice alone is created.
  const Json r = b.ok("import_wave_c_commit", {{"companyId", b.co}, {"batchId", staged["batchId"]}});
  EXPECT_EQ(r["invoices"]["created"], 1);
  EXPECT_EQ(r["invoices"]["errors"], 2);
  EXPECT_EQ(drafts(b), "F2");
  // A choice that is no yes or no is refused.
  EXPECT_EQ(compact(b.t.call("import_wave_c_commit", {{"companyId", b.co},
                                                       {"batchId", staged["batchId"]},
                                                       {"options", {{"keepSourceFigures", "da"}}}})
                        .value),
            fixture::validation("options.keepSourceFigures trebuie să fie boolean."));
}

TEST(ImportAsWritten, MoneyTextsHaveOneForm) {
  // Article prices of a WinMentor package ("1000,5"), the invoice's price
  // ("32,50"), its amounts; the CSV's price "100": money is written with two
  // decimals, a price with at least two.
  struct Case {
    const char* what;
    Source file;
    const char* lines;  // price|value|VAT|total of each line
    const char* doc;    // subtotal|VAT|total
  } cases[] = {
      {"WinMentor", {"WINMENTOR_TXT", winmentor({{"FV", "1", "05.03.2026"}})}, "32.50|65.00|13.65|78.65",
       "65.00|13.65|78.65"},
      {"SAGA XML, a price of three decimals", {"SAGA_XML", saga_xml({{"F", "1", "05.03.2026", "4", "2,125"}})},
       "2.125|8.50|1.79|10.29", "8.50|1.79|10.29"},
      {"invoice CSV", {"CSV", csv("FACT", "1")}, "100.00|100.00|21.00|121.00", "100.00|21.00|121.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    books::Books b;
    const Outcome r = import(b, c.file);
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(fixture::q_text(b.t, "SELECT group_concat(unit_price || '|' || subtotal_amount || '|' || vat_amount "
                                   "|| '|' || total_amount, ' ') FROM invoice_line_items"),
              c.lines);
    EXPECT_EQ(fixture::q_text(b.t, "SELECT subtotal_amount || '|' || vat_amount || '|' || total_amount FROM invoices"),
              c.doc);
    if (std::string(c.file.kind) == "WINMENTOR_TXT") {
      EXPECT_EQ(fixture::q_text(b.t, "SELECT unit_price FROM products"), "1000.50");
      EXPECT_EQ(fixture::q_text(b.t, "SELECT total_amount FROM import_staging_invoice"), "NULL");
    }
  }
  // A SAGA article table's prices ("1000.5" as dBASE writes a number) take
  // the same form.
  {
    books::Books b;
    const Outcome r = import(
        b, {"SAGA_DBF", fixture::make_dbf({{"COD", 'C', 6}, {"DENUMIRE", 'C', 10}, {"UM", 'C', 4}, {"PRET", 'N', 10}},
                                          {{"P1", "Ciment", "sac", "1000.5"}, {"P2", "Surub", "buc", "0.125"}})});
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(fixture::q_text(b.t, "SELECT group_concat(unit_price, ' ') FROM (SELECT unit_price FROM products "
                                   "ORDER BY name)"),
              "1000.50 0.125");
  }
  // The program's own invoices keep the arithmetic's form.
  books::Books b;
  b.invoice().line({.name = "Servicii", .quantity = "2", .unit_price = "10.5"}).draft();
  EXPECT_EQ(fixture::q_text(b.t, "SELECT unit_price || '|' || subtotal_amount FROM invoice_line_items"), "10.5|21.0");
}

// D406 names an issued invoice by its number as written, an imported one
// included: "FV-15", not FV-0015.
TEST(ImportAsWritten, D406NamesTheInvoiceByItsNumberAsWritten) {
  books::Books b;
  b.customer();
  ASSERT_TRUE(import(b, {"WINMENTOR_TXT", winmentor({{"FV", "15", "05.03.2026"}})}).ok);
  b.mark_validated(fixture::q_text(b.t, "SELECT id FROM invoices"));
  b.invoice().date("2026-03-10").make();
  const Json month = {{"companyId", b.co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr}, {"destPath", ""}};
  for (const char* command : {"preview_saft_official_xml", "export_saft_d406"}) {
    SCOPED_TRACE(command);
    const auto r = b.t.call(command, {{"params", month}});
    ASSERT_TRUE(r.ok) << compact(r.value);
    const std::string x = r.value.get<std::string>();
    EXPECT_NE(x.find("<InvoiceNo>FV-15</InvoiceNo>"), std::string::npos);
    EXPECT_NE(x.find("<InvoiceNo>FACT-0001</InvoiceNo>"), std::string::npos);
    EXPECT_EQ(x.find("FV-0015"), std::string::npos);
  }
}
