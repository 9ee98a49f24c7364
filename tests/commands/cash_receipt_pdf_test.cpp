// The printed cash receipt through the dispatcher: the file and its row, the
// page, the texts read back with pdftotext, the places of the lower block in
// its four layouts read with pdftotext -bbox, long texts kept inside the page,
// and page 1 rendered with pdftoppm for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "receipts/receipts.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_paths.h"

namespace tavorin {
namespace {

using fixture::exec;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
namespace fs = std::filesystem;

constexpr double kPt = 72 / 25.4;
constexpr double kPageHeightMm = 148;

std::string run(const std::string& cmd) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), &pclose);
  std::string out;
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p.get())) out += buf;
  return out;
}

std::string pdf_text(const std::string& path) { return run("pdftotext -raw '" + path + "' - 2>/dev/null"); }

// A word of the text layer with its box in points from the top-left corner.
struct PdfWord {
  double x0, y0, x1, y1;
  std::string text;
};

std::vector<PdfWord> pdf_words(const std::string& path) {
  const std::string html = run("pdftotext -bbox -f 1 -l 1 '" + path + "' - 2>/dev/null");
  std::vector<PdfWord> out;
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    PdfWord w{};
    if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &w.x0, &w.y0,
                    &w.x1, &w.y1) != 4)
      continue;
    const auto open = html.find('>', at) + 1;
    w.text = html.substr(open, html.find("</word>", open) - open);
    out.push_back(w);
  }
  return out;
}

// The baseline of a word in millimetres from the bottom edge, as the layout
// gives it. pdftotext's box runs from the font's ascent to its descent; for
// Liberation Sans the descent is 0.212 of the size.
double baseline_mm(const PdfWord& w, double size_pt) { return kPageHeightMm - (w.y1 - 0.212 * size_pt) / kPt; }

const PdfWord* find_word(const std::vector<PdfWord>& words, const std::string& text) {
  auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
  return it == words.end() ? nullptr : &*it;
}

std::string all_text(const std::vector<PdfWord>& words) {
  std::string s;
  for (const auto& w : words) s += w.text + " ";
  return s;
}

// Pages and page size in points with two decimals, from pdfinfo.
struct PageInfo {
  int pages = 0;
  std::string size;
};
PageInfo page_info(const std::string& path) {
  const std::string info = run("pdfinfo '" + path + "' 2>/dev/null");
  PageInfo out;
  const auto pages = info.find("Pages:");
  if (pages != std::string::npos) out.pages = std::atoi(info.c_str() + pages + 6);
  double w = 0, h = 0;
  const auto size = info.find("Page size:");
  if (size != std::string::npos && std::sscanf(info.c_str() + size + 10, "%lf x %lf", &w, &h) == 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f x %.2f", w, h);
    out.size = buf;
  }
  return out;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Books : books::Books {
  std::string contact, invoice;
  Books() : books::Books(books::CompanyOptions{.cui = "RO1234565", .name = "Pădurea Verde SRL"}) {
    ok("update_company", {{"id", co}, {"input", {{"address", "Str. Șoimului 4"}, {"city", "Iași"}, {"county", "Iași"}}}});
    contact = partner().name("Țesătoria Ștefan SRL").cui("RO18547290").address("Bd. Independenței 1", "Brașov", "Brașov").make();
    invoice = books::Books::invoice().to(contact).line("Servicii", "100.00").date("2026-12-01").make();
  }
  // A receipt with the given fields over a plain one of 1234.5 RON.
  std::string receipt(Json fields = Json::object()) {
    Json input = {{"amount", "1234.5"}, {"issueDate", "2026-12-15"}};
    for (auto it = fields.begin(); it != fields.end(); ++it) input[it.key()] = it.value();
    auto r = t.call("create_receipt", {{"companyId", co}, {"input", input}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  cmd::Reply pdf(const std::string& id, const std::string& company = "") {
    return t.call("generate_receipt_pdf", {{"id", id}, {"companyId", company.empty() ? co : company}});
  }
  std::string pdf_path(const std::string& id) {
    auto r = pdf(id);
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value;
  }
};

TEST(CashReceiptPdf, WritesTheFileRecordsItAndPrintsTheReceipt) {
  Books b;
  for (int i = 0; i < 6; ++i) b.receipt({{"payerName", "altul"}});
  const std::string id = b.receipt({{"contactId", b.contact}, {"invoiceId", b.invoice}, {"notes", "  avans lucrare  "}});
  const std::string path = b.pdf_path(id);
  EXPECT_EQ(fs::path(path), b.t.app().app_data_dir() / "receipts" / b.co / (id + ".pdf"));
  EXPECT_EQ(read_all(path).substr(0, 4), "%PDF");
  EXPECT_EQ(fixture::mode_of(path), 0600);
  EXPECT_EQ(q_text(b.t, "SELECT pdf_path FROM receipts WHERE id = '" + id + "'"), path);
  EXPECT_EQ(b.t.call("get_receipt", {{"id", id}, {"companyId", b.co}}).value["pdfPath"], path);

  const auto page = page_info(path);
  EXPECT_EQ(page.size, "595.28 x 419.53");
  EXPECT_EQ(page.pages, 1);
  EXPECT_NE(run("pdfinfo '" + path + "' 2>/dev/null").find("Chitanta"), std::string::npos);
  // Both faces are embedded.
  const std::string fonts = run("pdffonts '" + path + "' 2>/dev/null");
  EXPECT_NE(fonts.find("+LiberationSans-Bold "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("+LiberationSans "), std::string::npos) << fonts;

  const std::string text = pdf_text(path);
  for (const char* want : {"Pădurea Verde SRL", "CUI: RO1234565", "Str. Șoimului 4, Iași, RO", "CHITANTA Nr. CH-7",
                           "Data: 2026-12-15", "Am primit de la: Țesătoria Ștefan SRL",
                           "Suma: 1.234,50 RON (O mie două sute treizeci și patru de lei și 50 de bani).",
                           "Contravaloare factura: FACT-0001", "Observatii: avans lucrare", "Casier / Platitor:",
                           "Primitor / Semnatura:"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;

  // Page 1 as a picture, kept with the build for looking at.
  const fs::path art = fs::path(TAVORIN_BIN).parent_path() / "test-artifacts";
  fs::create_directories(art);
  run("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + path + "' '" + (art / "cash-receipt-page1").string() + "'");
  EXPECT_TRUE(fs::exists(art / "cash-receipt-page1.png"));

  // A second print replaces the file: one file per receipt in the folder.
  ASSERT_EQ(b.pdf_path(id), path);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator{}), 1);
  // Deleting the receipt leaves its file.
  ASSERT_TRUE(b.t.call("delete_receipt", {{"id", id}, {"companyId", b.co}}).ok);
  EXPECT_TRUE(fs::exists(path));
}

TEST(CashReceiptPdf, TheAmountInWordsFollowsTheCurrency) {
  Books b;
  const struct {
    const char *amount, *currency, *line;
  } cases[] = {
      {"1234.5", "RON", "Suma: 1.234,50 RON (O mie două sute treizeci și patru de lei și 50 de bani)."},
      {"1234.5", "EUR", "Suma: 1.234,50 EUR (O mie două sute treizeci și patru EUR și 50/100)."},
      {"1000000", "USD", "Suma: 1.000.000,00 USD (Un milion USD)."},
      {"999.999", "RON", "Suma: 1.000,00 RON (O mie de lei)."},
      {"0.005", "RON", "Suma: 0,01 RON (zero lei și 1 ban)."},
  };
  for (const auto& c : cases) {
    const std::string text =
        pdf_text(b.pdf_path(b.receipt({{"amount", c.amount}, {"currency", c.currency}, {"payerName", "P"}})));
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line << "\n" << text;
  }
}

// The captions and the lines of the lower block sit where the standard layout
// puts them, for each of its four forms; the upper block never moves.
TEST(CashReceiptPdf, TheLowerBlockTakesTheFourLayouts) {
  Books b;
  const struct {
    bool invoice, notes;
    double invoice_y, notes_y, captions_y;
  } layouts[] = {
      {false, false, 0, 0, 73},
      {false, true, 0, 84.5, 67.5},
      {true, false, 84.5, 0, 67.5},
      {true, true, 84.5, 79, 62},
  };
  for (const auto& l : layouts) {
    Json fields = {{"payerName", "Ion Popescu"}};
    if (l.invoice) fields["invoiceId"] = b.invoice;
    if (l.notes) fields["notes"] = "plata in numerar";
    const auto words = pdf_words(b.pdf_path(b.receipt(fields)));
    const std::string ctx = std::string(l.invoice ? "invoice " : "") + (l.notes ? "notes" : "") + ": " +
                            all_text(words);
    const struct {
      const char* word;
      double size, y;
    } fixed[] = {{"Pădurea", 11, 133},  {"CUI:", 8.5, 127.5}, {"Str.", 8.5, 123},      {"CHITANTA", 18, 115.5},
                 {"Data:", 9.5, 108},    {"Am", 9.5, 97.5},    {"Suma:", 11, 91},       {"Casier", 8.5, l.captions_y},
                 {"Primitor", 8.5, l.captions_y}};
    for (const auto& f : fixed) {
      const PdfWord* w = find_word(words, f.word);
      ASSERT_NE(w, nullptr) << f.word << " in " << ctx;
      EXPECT_NEAR(baseline_mm(*w, f.size), f.y, 0.3) << f.word << " in " << ctx;
      EXPECT_NEAR(w->x0, f.word == std::string("Primitor") ? 115 * kPt : 15 * kPt, 0.6) << f.word;
    }
    const PdfWord* inv = find_word(words, "Contravaloare");
    const PdfWord* notes = find_word(words, "Observatii:");
    ASSERT_EQ(inv != nullptr, l.invoice) << ctx;
    ASSERT_EQ(notes != nullptr, l.notes) << ctx;
    if (inv) {
      EXPECT_NEAR(baseline_mm(*inv, 9.5), l.invoice_y, 0.3) << ctx;
    }
    if (notes) {
      EXPECT_NEAR(baseline_mm(*notes, 8.5), l.notes_y, 0.3) << ctx;
    }
  }
}

TEST(CashReceiptPdf, PayerFallsBackToTheContactAndThenToADash) {
  Books b;
  const std::string other = b.company({.cui = "RO12345674", .name = "Altă Firmă SRL"});
  const std::string named = b.receipt({{"payerName", "Maria Ionescu"}, {"contactId", b.contact}});
  EXPECT_NE(pdf_text(b.pdf_path(named)).find("Am primit de la: Maria Ionescu"), std::string::npos);
  // A contact (and an invoice) that cannot be read within the company print
  // nothing of theirs. No command lets that happen (the receipt's own checks
  // and the schema's keys keep them), so a damaged file's rows stand in.
  const std::string lost = b.receipt({{"contactId", b.contact}, {"invoiceId", b.invoice}, {"notes", "   "}});
  exec(b.t, "UPDATE contacts SET company_id = '" + other + "'");
  exec(b.t, "UPDATE invoices SET company_id = '" + other + "'");
  const std::string text = pdf_text(b.pdf_path(lost));
  EXPECT_NE(text.find("Am primit de la: —"), std::string::npos) << text;
  EXPECT_EQ(text.find("Contravaloare"), std::string::npos) << text;
  EXPECT_EQ(text.find("Observatii"), std::string::npos) << text;
}

TEST(CashReceiptPdf, AnotherCompanysReceiptIsNotFoundAndWritesNothing) {
  Books b;
  const std::string id = b.receipt({{"payerName", "P"}});
  const std::string other = b.company({.cui = "RO12345674", .name = "Altă Firmă SRL"});
  EXPECT_EQ(compact(b.pdf(id, other).value), kNotFound);
  EXPECT_EQ(compact(b.pdf("no-such-receipt").value), kNotFound);
  EXPECT_FALSE(fs::exists(b.t.app().app_data_dir() / "receipts"));
  EXPECT_EQ(q_text(b.t, "SELECT pdf_path FROM receipts"), "NULL");
}

// Long texts wrap between 15 and 195 mm and push what follows down; nothing
// runs off the page or onto the next text.
TEST(CashReceiptPdf, LongTextsWrapInsideThePage) {
  Books b;
  std::string payer;
  while (payer.size() < 200) payer += "Ștefănescu Ionuț ";
  payer.resize(200);
  std::string notes;
  for (int i = 0; i < 60; ++i) notes += "observație lungă " + std::to_string(i) + " ";
  b.ok("update_company", {{"id", b.co},
                          {"input",
                           {{"legalName", "Societatea Comercială de Producție și Distribuție a Materialelor de "
                                          "Construcții și Îngrășămintelor Naturale SRL"},
                            {"address", "Strada Mihail Kogălniceanu nr. 123, bloc A4, scara 2, etaj 5, apartament 58, "
                                        "sector 1, lângă piața centrală"}}}});
  const std::string id = b.receipt(
      {{"amount", "987654321.99"}, {"payerName", payer}, {"invoiceId", b.invoice}, {"notes", notes}});
  const std::string path = b.pdf_path(id);
  const auto words = pdf_words(path);
  ASSERT_FALSE(words.empty());
  for (const auto& w : words) {
    EXPECT_GE(w.x0, 15 * kPt - 0.6) << w.text;
    EXPECT_LE(w.x1, 195 * kPt + 0.6) << w.text << " ends at " << w.x1 << " pt";
    EXPECT_GE(w.y0, 0) << w.text;
    EXPECT_LE(w.y1, kPageHeightMm * kPt) << w.text;
  }
  // The whole payer is printed, over several lines.
  const std::string text = pdf_text(path);
  std::string flat;
  for (char c : text) flat += c == '\n' ? ' ' : c;
  EXPECT_NE(flat.find(payer.substr(0, 150)), std::string::npos) << flat;
  // The texts follow one another top down, each under the one before.
  const char* order[] = {"CUI:", "CHITANTA", "Data:", "Am", "Suma:", "Contravaloare", "Observatii:", "Casier"};
  double last = 0;
  for (const char* o : order) {
    const PdfWord* w = find_word(words, o);
    ASSERT_NE(w, nullptr) << o;
    EXPECT_GT(w->y0, last) << o;
    last = w->y1;
  }
  // The signature lines stay on the page: the captions sit at least 17 mm up.
  EXPECT_GE(baseline_mm(*find_word(words, "Casier"), 8.5), 17.4);
  // The notes that do not fit end in "…".
  EXPECT_NE(text.find("…"), std::string::npos);
  EXPECT_EQ(page_info(path).pages, 1);
  const fs::path art = fs::path(TAVORIN_BIN).parent_path() / "test-artifacts";
  fs::create_directories(art);
  run("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + path + "' '" + (art / "cash-receipt-long-page1").string() + "'");
  EXPECT_TRUE(fs::exists(art / "cash-receipt-long-page1.png"));
}

}  // namespace
}  // namespace tavorin
