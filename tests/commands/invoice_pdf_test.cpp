// The printed invoice through the dispatcher: the file, its row columns, the
// template settings, page breaks, the amount in words and the preview; the
// text is read back with pdftotext, page 1 is rendered with pdftoppm.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "support/log.h"
#include "invoices/invoice_pdf.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_paths.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
namespace fs = std::filesystem;

namespace {

// Returns everything the command prints to stdout. The exit status is dropped, so a tool that
// fails or cannot start shows up only as missing output; the unique_ptr runs pclose on the way
// out.
std::string run(const std::string& cmd) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), &pclose);
  std::string out;
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p.get())) out += buf;
  return out;
}

// With first at 0 the whole document is read; otherwise first and last are both inclusive, so (p,
// p) reads one page. The -layout option keeps text of one printed row on one line, which lets the
// tests look for a label and its amount as a single string.
std::string pdf_text(const std::string& path, int first = 0, int last = 0) {
  std::string range = first ? " -f " + std::to_string(first) + " -l " + std::to_string(last) : "";
  return run("pdftotext -layout" + range + " '" + path + "' - 2>/dev/null");
}

// Reads the count from the "Pages:" line of pdfinfo; the 6 skips that label and atoi skips the
// padding after it. Without such a line the result is 0, so lower-bound checks on the page count
// fail.
int pdf_pages(const std::string& path) {
  const std::string info = run("pdfinfo '" + path + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// Reads raw bytes without newline translation; a file that cannot be opened gives an empty string.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The seller and buyer shared by these tests. Every test builds its own, so invoice numbers and
// settings do not carry over from one to the next.
struct Books : books::Books {
  std::string company, contact;

  // The update fills in what the printed header is checked for: the registry number appears as
  // "Reg. Com.: J22/100/2020" and cashVat brings out "TVA la încasare".
  Books() : books::Books(books::CompanyOptions{.cui = "RO1234565", .name = "Pădurea Verde SRL"}) {
    company = co;
    ok("update_company", {{"id", co},
                          {"input",
                           {{"address", "Str. Șoimului 4"},
                            {"city", "Iași"},
                            {"county", "Iași"},
                            {"registryNumber", "J22/100/2020"},
                            {"cashVat", true}}}});
    contact = partner().name("Țesătoria Ștefan SRL").cui("RO18547290").address("Bd. Independenței 1", "Brașov", "Brașov").make();
  }

  // A validated invoice of 2026-12-01, due 2026-12-31, to the contact: its
  // lines "Îngrășământ bio N" at 10.00 lei, 21 % and 11 % by turns.
  books::InvoiceBuilder lines(int n) {
    // Returns the builder, not an id, so a test can still add lines or notes before make(). Odd
    // lines carry 21 % and even ones 11 %: a pair adds 12.10 and 11.10 lei to the total.
    auto inv = invoice().to(contact).date("2026-12-01").due("2026-12-31");
    for (int i = 1; i <= n; ++i)
      inv.line(books::Line{.name = "Îngrășământ bio " + std::to_string(i), .unit_price = "10.00",
                           .vat_rate = i % 2 == 0 ? "11" : "21"});
    return inv;
  }

  // An empty co means the fixture's own company. The reply is returned unchecked, because some
  // tests expect a refusal and read its kind.
  cmd::Reply pdf(const std::string& id, const std::string& co = "") {
    return t.call("generate_invoice_pdf", {{"invoiceId", id}, {"companyId", co.empty() ? company : co}});
  }
};

TEST(InvoicePdf, WritesTheFileAndRecordsItOnTheRow) {
  Books b;
  // Two lines and a reverse-charge one, whose amounts the line rules store with one decimal.
  const std::string inv1 =
      b.lines(2).line(books::Line{.name = "Montaj", .unit_price = "12.5", .vat_rate = "0", .category = "AE"}).make();
  auto r = b.pdf(inv1);
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string path = r.value;
  // The path is fixed by company and invoice id, which is why a later call for the same invoice
  // lands on the same file.
  EXPECT_EQ(fs::path(path), b.t.app().app_data_dir() / "invoices" / b.company / (inv1 + ".pdf"));
  EXPECT_EQ(read_all(path).substr(0, 4), "%PDF");
  // The client's invoice is readable by this account only.
  EXPECT_EQ(fixture::mode_of(path), 0600);
  EXPECT_EQ(fixture::mode_of(fs::path(path).parent_path()), 0700);
  const std::string row = "FROM invoices WHERE id = '" + inv1 + "'";
  EXPECT_EQ(q_text(b.t, "SELECT pdf_path " + row), path);
  // A SHA-256 digest written in hex is 64 characters long.
  EXPECT_EQ(q_int(b.t, "SELECT length(pdf_sha256) " + row), 64);
  EXPECT_EQ(q_int(b.t, "SELECT pdf_size " + row), static_cast<std::int64_t>(fs::file_size(path)));
  // The PDF is its own file beside the XML the submission wrote.
  EXPECT_NE(q_text(b.t, "SELECT xml_path " + row), path);

  const std::string text = pdf_text(path);
  // The amounts follow from the three lines: 10.00 + 10.00 + 12.50 = 32.50 net, VAT 2.10 + 1.10 +
  // 0 = 3.20, total 35.70. The 12.5 must still print with two decimals, as 12.50.
  for (const char* want :
       {"Pădurea Verde SRL", "FACTURA Nr. FACT-0001", "Data emiterii: 2026-12-01", "Scadenta: 2026-12-31", "Moneda: RON",
        "TVA la încasare", "FURNIZOR", "CUMPARATOR", "Reg. Com.: J22/100/2020",
        "IBAN: RO49AAAA1B31007593840000 (Banca Transilvania)", "Țesătoria Ștefan SRL", "Brașov, BV",
        "Îngrășământ bio 2", "Detaliu TVA:", "Bază impozabilă", "Subtotal: 32.50 RON", "TOTAL: 35.70 RON",
        "0% (taxare inversă)", "12.50 RON",
        "(Treizeci și cinci de lei și 70 de bani)"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // Breakdown: ascending rate.
  const auto detail = text.find("Detaliu TVA:");
  // Both searches start at the breakdown heading, so a rate printed higher up on the page cannot
  // decide the comparison. The invoice lines come as 21 then 11, so the order here is not simply
  // line order.
  EXPECT_LT(text.find("11%", detail), text.find("21%", detail));

  // A second call, after the template changed, replaces the file and the row's figures.
  b.t.advance(std::chrono::seconds(90));
  // The footer note gives the second PDF different content, and the clock moved by 90 seconds
  // gives it a different update time.
  ASSERT_TRUE(b.t.call("set_setting", {{"key", "invoice_template_footer_note"}, {"value", "Mulțumim!"}}).ok);
  // Read after the setting is stored, so that only the second generation lies between the two
  // readings of the row.
  const auto before = q_text(b.t, "SELECT pdf_sha256 || updated_at " + row);
  ASSERT_TRUE(b.pdf(inv1).ok);
  EXPECT_NE(q_text(b.t, "SELECT pdf_sha256 || updated_at " + row), before);
  EXPECT_NE(pdf_text(path).find("Mulțumim!"), std::string::npos);
  EXPECT_FALSE(fs::exists(path + ".part"));

  // Page 1 as a picture, kept for looking at.
  const fs::path art = fs::path(TAVORIN_SOURCE_DIR) / "tests" / "e2e" / "artifacts";
  fs::create_directories(art);
  // With -singlefile pdftoppm adds just ".png" to the given name and no page number, which gives
  // the exact name checked next.
  run("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + path + "' '" + (art / "invoice-pdf-page1").string() + "'");
  EXPECT_TRUE(fs::exists(art / "invoice-pdf-page1.png"));
}

TEST(InvoicePdf, RefusesAnotherCompanysInvoiceAndWritesNothing) {
  Books b;
  const std::string inv1 = b.lines(1).make();
  // The qualified call is needed because the string member company of the derived fixture hides
  // the base class function of the same name.
  const std::string other = b.books::Books::company({.cui = "RO18547290", .name = "Alta SRL"});
  auto r = b.pdf(inv1, other);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "NotFound");
  // This is where the file would be if the invoice had been printed under the asking company's id.
  EXPECT_FALSE(fs::exists(b.t.app().app_data_dir() / "invoices" / other / (inv1 + ".pdf")));
  // An unknown id answers with the same kind as an invoice of another company, so the kind does
  // not tell the two apart.
  EXPECT_EQ(b.pdf("missing").value["kind"], "NotFound");
}

TEST(InvoicePdf, TemplateSettingsAsStored) {
  // Only "0" and the lower-case "false" switch the words off. A missing or empty value, "FALSE"
  // and "no" all leave them on, so the comparison is exact and the default is to print.
  const struct {
    const char* words;  // stored invoice_template_show_words; nullptr = missing
    bool printed;
  } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"false", false}, {"FALSE", true}, {"no", true}, {"", true}};
  for (const auto& c : cases) {
    // A fresh fixture for each case: a value stored by an earlier case would otherwise still be
    // there when the missing one is tested.
    Books b;
    const std::string inv1 = b.lines(1).make();
    if (c.words) {
      ASSERT_TRUE(b.t.call("set_setting", {{"key", "invoice_template_show_words"}, {"value", c.words}}).ok);
    }
    ASSERT_TRUE(b.t.call("set_setting", {{"key", "invoice_template_show_vat_detail"}, {"value", "0"}}).ok);
    // The note has four lines, counting the blank second one. The third is printed and the fourth
    // is dropped, so blank lines use up the limit of three.
    ASSERT_TRUE(b.t.call("set_setting", {{"key", "invoice_template_footer_note"},
                                         {"value", "Mulțumim!\n\nPlata în 30 de zile\na patra linie"}})
                    .ok);
    const std::string text = pdf_text(b.pdf(inv1).value);
    // One line of 10.00 at 21 % makes 12.10 lei, so the words, when printed, end in "lei și 10
    // bani)".
    EXPECT_EQ(text.find("lei și 10 bani)") != std::string::npos, c.printed) << (c.words ? c.words : "missing");
    EXPECT_EQ(text.find("Detaliu TVA:"), std::string::npos);
    EXPECT_NE(text.find("Plata în 30 de zile"), std::string::npos);
    EXPECT_EQ(text.find("a patra linie"), std::string::npos);
  }
}

TEST(InvoicePdf, ThreeHundredLinesSpanPagesWithTheHeaderRepeated) {
  Books b;
  const std::string path = b.pdf(b.lines(300).make()).value;
  const int pages = pdf_pages(path);
  // Fewer pages would leave the loop below with little to check, so the test stops here.
  ASSERT_GE(pages, 6);
  for (int p = 2; p <= pages; ++p) {
    const std::string page = pdf_text(path, p, p);
    // A page without item rows, such as one holding only totals, is not required to repeat the
    // table header.
    if (page.find("Îngrășământ") != std::string::npos) {
      EXPECT_NE(page.find("Denumire"), std::string::npos) << "page " << p;
    }
  }
  // 150 lines at 12.10 and 150 at 11.10 make 1815 + 1665 = 3480 lei. The total belongs on the last
  // page and must not appear on the first.
  EXPECT_NE(pdf_text(path, pages, pages).find("TOTAL: 3480.00 RON"), std::string::npos);
  EXPECT_EQ(pdf_text(path, 1, 1).find("TOTAL:"), std::string::npos);
  EXPECT_NE(pdf_text(path).find("Îngrășământ bio 300"), std::string::npos);
}

TEST(InvoicePdf, CreditNoteAndForeignCurrencyWords) {
  {
    Books b;
    const std::string invoice = b.invoice().to(b.contact).line("Servicii", "100.00").date("2026-12-01").make();
    // The credit note reverses an invoice of 100.00 plus 21 % VAT, hence minus 121 lei in words.
    // It names the invoice it cancels, while the reason given here stays off the print.
    const std::string credit = b.storno(invoice, "anulare comanda");
    const std::string text = pdf_text(b.pdf(credit).value);
    EXPECT_NE(text.find("(minus o sută douăzeci și unu de lei)"), std::string::npos) << text;
    EXPECT_NE(text.find("Storno factura FACT-0001"), std::string::npos) << text;
    EXPECT_EQ(text.find("anulare comanda"), std::string::npos) << text;
  }
  {
    Books b;
    // In a foreign currency the words use the currency code and hundredths instead of lei and
    // bani: 250.10 at zero VAT reads 250 EUR and 10/100. The amount is not converted with the
    // exchange rate.
    const std::string text = pdf_text(
        b.pdf(b.invoice().to(b.contact).currency("EUR", "4.9765").line("Export", "250.10", "0", "Z").make()).value);
    EXPECT_NE(text.find("(Două sute cincizeci EUR și 10/100)"), std::string::npos) << text;
  }
}

// A word of the text layer with its box in points from the top-left corner.
struct PdfWord {
  // Left, top, right and bottom edges. y grows downwards, so a larger y0 is lower on the page.
  double x0, y0, x1, y1;
  std::string text;
};

// Runs pdftotext in -bbox mode on one page and picks out its word elements in the order they are
// written. That order need not be reading order within a column, so callers that depend on it sort
// first.
std::vector<PdfWord> pdf_words(const std::string& path, int page) {
  const std::string html = run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                               path + "' - 2>/dev/null");
  std::vector<PdfWord> out;
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    PdfWord w{};
    // All four coordinates must parse; an element that does not fit the pattern is skipped, not
    // added with zero boxes.
    if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &w.x0, &w.y0,
                    &w.x1, &w.y1) != 4)
      continue;
    const auto open = html.find('>', at) + 1;
    w.text = html.substr(open, html.find("</word>", open) - open);
    out.push_back(w);
  }
  return out;
}

TEST(InvoicePdf, AmountInWordsWrapsWithinTheMargins) {
  // Points per millimetre, about 2.835, so layout limits can be written in millimetres: 195 mm is
  // about 552.8 pt.
  constexpr double kPt = 72 / 25.4;
  Books b;
  // 169057.95 lei and 11 % make 187654.32 lei.
  const std::string path = b.pdf(b.invoice()
                                     .to(b.contact)
                                     .line("Îngrășământ", "169057.95", "11")
                                     .notes("Plata în 30 de zile")
                                     .date("2026-12-01")
                                     .make())
                               .value;
  const auto words = pdf_words(path, 1);
  ASSERT_FALSE(words.empty());
  // The amount in words: from the word that opens the bracket to the one that closes it.
  auto total = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "TOTAL:"; });
  // The search starts at "TOTAL:", so an earlier bracket on the page is passed over. If "TOTAL:"
  // is absent both iterators are the end, and the next assertion stops the test.
  auto first = std::find_if(total, words.end(), [](const PdfWord& w) { return w.text.rfind("(", 0) == 0; });
  ASSERT_NE(first, words.end()) << [&] {
    std::string all;
    for (const auto& w : words) all += w.text + " ";
    return all;
  }();
  auto last = std::find_if(first, words.end(), [](const PdfWord& w) { return w.text.back() == ')'; });
  ASSERT_NE(last, words.end());
  std::string phrase;
  std::set<long> rows;
  // The range includes last, the word that closes the bracket; the assertion above makes it valid
  // to dereference.
  for (auto w = first; w <= last; ++w) {
    phrase += (phrase.empty() ? "" : " ") + w->text;
    // The amount in words has its own block, from 125 to 195 mm. The half point allows for
    // rounding in the reported boxes.
    EXPECT_GE(w->x0, 125 * kPt - 0.5) << w->text;
    EXPECT_LE(w->x1, 195 * kPt + 0.5) << w->text << " ends at " << w->x1 << " pt";
    // Rounding the top edge to a whole point gives words of one printed line the same key, so the
    // size of the set is the number of lines.
    rows.insert(std::lround(w->y0));
  }
  EXPECT_EQ(phrase, "(O sută optzeci și șapte de mii șase sute cincizeci și patru de lei și 32 de bani)");
  EXPECT_GE(rows.size(), 2u);
  // Nothing on the page runs past the margins, and the notes sit below the last row of words.
  for (const auto& w : words) {
    EXPECT_GE(w.x0, 15 * kPt - 0.5) << w.text;
    EXPECT_LE(w.x1, 195 * kPt + 0.5) << w.text;
  }
  auto note = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "Note:"; });
  ASSERT_NE(note, words.end());
  // The top of the notes is compared with the bottom of the last word, so wrapped words push the
  // notes down instead of running into them.
  EXPECT_GT(note->y0, last->y1);
}

// A long item name is printed whole, over several lines inside the name
// column (up to the unit's), and the next row starts under its last line.
TEST(InvoicePdf, LongItemNameWrapsWithinItsColumn) {
  constexpr double kPt = 72 / 25.4;
  const std::string name =
      "Îngrășământ organic granulat pentru cereale și legume de câmp, ambalat în sac de 25 kg, A7";
  Books b;
  const std::string path =
      b.pdf(b.invoice()
                .to(b.contact)
                .line(books::Line{.name = name, .unit_price = "10.00"})
                .line(books::Line{.name = "Îngrășământ bio 2", .unit_price = "10.00", .vat_rate = "11"})
                .date("2026-12-01")
                .make())
          .value;
  const auto words = pdf_words(path, 1);
  // The first match opens the long name; the second item starts with the same word and is told
  // apart later by its place in the column.
  auto first = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "Îngrășământ"; });
  ASSERT_NE(first, words.end());
  // The words of the name column from the row's first line down, top to bottom.
  std::vector<PdfWord> column;
  // Keeps words that start between 23 and 79 mm, the name column, and drops whatever lies above
  // the first item row, such as the table heading.
  for (const auto& w : words)
    if (w.x0 >= 23 * kPt - 0.5 && w.x0 < 79 * kPt && w.y0 >= first->y0 - 0.5) column.push_back(w);
  // Sorts by line and then from left to right. Tops are compared rounded, so tiny differences
  // between words on one line do not upset their order.
  std::stable_sort(column.begin(), column.end(), [](const PdfWord& a, const PdfWord& c) {
    return std::lround(a.y0) != std::lround(c.y0) ? a.y0 < c.y0 : a.x0 < c.x0;
  });
  std::size_t n = 0;
  // Counts the words of the name: one for the start and one for each space, 16 here. The first n
  // entries of the column should then be exactly this name.
  for (std::size_t at = 0; at != std::string::npos; at = name.find(' ', at + 1)) ++n;
  ASSERT_GE(column.size(), n);
  std::string printed;
  std::set<long> rows;
  double bottom = 0;
  for (std::size_t i = 0; i < n; ++i) {
    printed += (printed.empty() ? "" : " ") + column[i].text;
    EXPECT_LE(column[i].x1, 78 * kPt + 0.5) << column[i].text << " ends at " << column[i].x1 << " pt";
    rows.insert(std::lround(column[i].y0));
    // The lowest edge of the whole name, which the second row has to clear.
    bottom = std::max(bottom, column[i].y1);
  }
  EXPECT_EQ(printed, name);
  EXPECT_GE(rows.size(), 2u);
  // The second row: its position and its name both begin below the long name.
  auto next_no = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) {
    // The position number stands left of the name column; the x and y limits keep other printed
    // "2"s from matching.
    return w.text == "2" && w.x0 < 23 * kPt && w.y0 > first->y1;
  });
  ASSERT_NE(next_no, words.end());
  EXPECT_GT(next_no->y0, bottom);
  // Guarantees that column[n], the first word after the long name, exists before it is read.
  ASSERT_GT(column.size(), n);
  EXPECT_EQ(column[n].text, "Îngrășământ");
  EXPECT_GT(column[n].y0, bottom);
  // The other cells of the long row stay on its first line.
  auto unit = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "H87"; });
  ASSERT_NE(unit, words.end());
  EXPECT_EQ(std::lround(unit->y0), std::lround(first->y0));
}

TEST(InvoicePdf, LongNotesWrapAndContinue) {
  Books b;
  // The numbered words can be looked up one by one in the printed text. size() counts bytes and
  // "â" takes two, so the loop adds cuvânt0 to cuvânt98 and stops at exactly 980 bytes.
  std::string notes;
  // As long as a note may be: a thousand characters.
  for (int i = 0; notes.size() < 980; ++i) notes += "cuvânt" + std::to_string(i) + " ";
  const std::string path = b.pdf(b.lines(40).notes(notes).make()).value;
  const std::string text = pdf_text(path);
  // Every word is printed; none runs off the page.
  for (int i : {0, 41, 89}) EXPECT_NE(text.find("cuvânt" + std::to_string(i)), std::string::npos) << i;
  EXPECT_GE(pdf_pages(path), 2);
}

TEST(InvoicePdf, LogoDrawnOrSkippedWithAWarning) {
  Books b;
  fixture::TempDir dir;
  const fs::path logo = dir.path() / "logo.png";
  // The unusual size of 1000 by 500 pixels makes the image easy to recognise in the pdfimages
  // listing at the end.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 500);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.1, 0.5, 0.2);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, logo.c_str());
  cairo_surface_destroy(s);
  std::ofstream(dir.path() / "bad.png") << "not an image";

  std::vector<std::string> warnings;
  // Collects the text of warnings only. The callback refers to the local vector, so it is removed
  // before the test ends.
  const int obs = log::add_observer([&](log::Level l, std::string_view, std::string_view m, const log::Fields&) {
    if (l == log::Level::Warn) warnings.emplace_back(m);
  });
  std::string with_logo_id;
  // The order matters: the readable logo should add no warning, so the missing file must give the
  // first one and the undecodable file the second.
  for (const fs::path& p : {logo, dir.path() / "missing.png", dir.path() / "bad.png"}) {
    b.ok("update_company", {{"id", b.co}, {"input", {{"logoPath", p.string()}}}});
    const std::string id = b.lines(1).make();
    if (with_logo_id.empty()) with_logo_id = id;
    auto r = b.pdf(id);
    // A logo that cannot be used must not stop the invoice from being written.
    EXPECT_TRUE(r.ok) << compact(r.value);
  }
  log::remove_observer(obs);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "Invoice logo file not found: " + (dir.path() / "missing.png").string());
  // rfind at position 0 tests for a prefix, so the decoder's own reason after the colon may vary.
  EXPECT_EQ(warnings[1].rfind("Invoice logo decode failed (" + (dir.path() / "bad.png").string() + "): ", 0), 0u);
  const std::string with_logo = run("pdfimages -list '" + b.t.app().app_data_dir().string() + "/invoices/" +
                                    b.company + "/" + with_logo_id + ".pdf' 2>/dev/null");
  // Width and height appear next to each other in the listing, padded by pdfimages; finding them
  // shows the picture was embedded at its full pixel size.
  EXPECT_NE(with_logo.find("1000   500"), std::string::npos) << with_logo;
}

TEST(InvoicePdf, TemplatePreviewOfTheDemonstrationInvoice) {
  Books b;
  fixture::TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string saved = old ? old : "";
  // Sends the preview into a directory owned by this test, so its location can be checked and it
  // is kept apart from the system's temporary files.
  setenv("TMPDIR", tmp.path().c_str(), 1);
  auto r = b.t.call("preview_invoice_template", {{"companyId", b.company},
                                                 {"preset", "modern"},
                                                 {"accentHex", "1a2b3c"},
                                                 {"headerNote", "Prima linie\n\na treia"},
                                                 {"footerNote", ""},
                                                 {"showWords", true},
                                                 {"showVatDetail", true}});
  // Put back before the first assertion, since a failing ASSERT leaves the test at once and later
  // tests would inherit the changed variable.
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  ASSERT_TRUE(r.ok) << compact(r.value);
  const fs::path written = std::string(r.value);
  // The preview lies exactly one directory below TMPDIR, and the check after next requires that
  // directory to be closed to other users.
  EXPECT_EQ(written.parent_path().parent_path(), tmp.path());
  EXPECT_EQ(written.filename(), "tavorin-sablon-preview-" + b.company + ".pdf");
  EXPECT_EQ(fs::status(written.parent_path()).permissions() & fs::perms::others_all, fs::perms::none);
  const std::string text = pdf_text(r.value);
  // The demonstration amounts agree with each other: 1200.00 net and 232.00 VAT make 1432.00, and
  // the words spell the same sum.
  for (const char* want : {"FACTURA Nr. FACT-DEMO-0001", "Client Demo SRL", "CUI: RO12345674", "Cluj-Napoca, Cluj",
                           "Servicii consultanță (demo)", "Materiale tipărite (demo)", "TOTAL: 1432.00 RON",
                           "1200.00 RON", "232.00 RON", "Previzualizare șablon — factură demonstrativă, nu se emite.",
                           "TVA la încasare", "Prima linie", "(O mie patru sute treizeci și doi de lei)"})
    EXPECT_NE(text.find(want), std::string::npos) << want;
  // The header note is cut sooner than the footer note: its blank line counts as the second, and
  // the third is already dropped.
  EXPECT_EQ(text.find("a treia"), std::string::npos);
  EXPECT_LT(text.find("11%", text.find("Detaliu TVA:")), text.find("21%", text.find("Detaliu TVA:")));
  // The preview prints a made-up invoice but needs a real company for the seller's side, so an
  // unknown id is refused.
  EXPECT_EQ(b.t.call("preview_invoice_template", {{"companyId", "nope"},
                                                  {"preset", ""},
                                                  {"accentHex", ""},
                                                  {"headerNote", ""},
                                                  {"footerNote", ""},
                                                  {"showWords", true},
                                                  {"showVatDetail", true}})
                .value["kind"],
            "NotFound");
}

TEST(InvoicePdfText, EllipsisAndAccent) {
  // The limit includes the ellipsis. Text of exactly 110 characters is left alone, while 111
  // become 109 plus the sign.
  EXPECT_EQ(pdf::truncate_with_ellipsis(std::string(110, 'a'), 110), std::string(110, 'a'));
  EXPECT_EQ(pdf::truncate_with_ellipsis(std::string(111, 'a'), 110), std::string(109, 'a') + "…");
  // Length is counted in characters, not bytes: five "ă" take ten bytes, and a limit of 4 keeps
  // three of them and the ellipsis.
  EXPECT_EQ(pdf::truncate_with_ellipsis("ăăăăă", 4), "ăăă…");
  const pdf::Rgb accent{0x1a / 255.0, 0x2b / 255.0, 0x3c / 255.0};
  // Letter case, surrounding spaces and one or two leading # signs make no difference.
  for (const char* s : {"#1a2B3c", "1A2B3C", "##1A2B3C", "  #1a2b3c "}) EXPECT_EQ(pdf::accent_colour(s), accent) << s;
  // Anything but six hex digits falls back to the default colour. The last value does have six
  // characters after the #, but two of them are not hex digits.
  for (const char* s : {"#FFF", "#12345G", "#12345678", "", "#ăă1234"}) EXPECT_EQ(pdf::accent_colour(s), pdf::Rgb{}) << s;
}

}  // namespace
