// The printed cash receipt: one page of 210 × 148 mm (half an A4 sheet, in
// landscape). The fixed labels carry no diacritics; names, addresses and the
// amount in words keep theirs.
//
// Every text is wrapped between 15 and 195 mm. A text that fits keeps the
// place of the standard layout; each line a text adds moves everything under
// it down by one line, so a long name never runs off the page or over the
// next line. The notes, the one text of any length, give up their last lines
// (ending in "…") before the signature lines would leave the page.
#include <algorithm>
#include <cmath>

#include "receipts/receipts.h"
#include "support/amount_words.h"
#include "support/decimal.h"
#include "support/ro_forms.h"
#include "support/text.h"
#include "pdf/pdf_page.h"

namespace tavorin::receipts {

namespace {

constexpr double kPageW = 210.0, kPageH = 148.0;
constexpr double kLeft = 15.0, kRight = 195.0;
constexpr double kWidth = kRight - kLeft;
// Lowest baseline the signature lines may take.
constexpr double kBottom = 8.0;

// Distance between the baselines of a wrapped text, in millimetres.
double leading(double size_pt) { return size_pt * 1.2 / pdf::kPtPerMm; }

class Sheet {
 public:
  explicit Sheet(std::string* sink) : page_(sink, kPageW, kPageH, "Chitanta") {}

  // The lines of `text` at `size`, at most `max_lines` (the last one cut and
  // ended with "…" when there are more).
  std::vector<std::string> lines(cairo_font_face_t* face, double size, const std::string& text,
                                 std::size_t max_lines) {
    auto out = pdf::wrap(page_, face, size, text, kWidth);
    if (max_lines == 0) max_lines = 1;
    if (out.size() <= max_lines) return out;
    out.resize(max_lines);
    std::string& last = out.back();
    while (!last.empty() && page_.width(face, size, last + "…") > kWidth)
      last.erase(text::utf8_floor(last, last.size() - 1));
    last += "…";
    return out;
  }

  // Draws the lines from baseline `y` down; answers how far below `y` the
  // last one sits.
  double draw(double y, cairo_font_face_t* face, double size, const std::vector<std::string>& ls) {
    for (std::size_t i = 0; i < ls.size(); ++i) page_.text(kLeft, y - static_cast<double>(i) * leading(size), face, size, ls[i]);
    return ls.empty() ? 0.0 : static_cast<double>(ls.size() - 1) * leading(size);
  }

  pdf::Page& page() { return page_; }

 private:
  pdf::Page page_;
};

std::string trimmed_currency(std::string_view currency) { return text::upper(text::trim(currency)); }

}  // namespace

std::string render_receipt_pdf(const ReceiptPrint& p) {
  const auto& faces = pdf::faces();
  cairo_font_face_t* const R = faces.regular;
  cairo_font_face_t* const B = faces.bold;
  const Receipt& r = p.receipt;

  std::string bytes;
  Sheet sheet(&bytes);

  // Upper block: the standard places, each moved down by the lines the texts
  // above it took beyond their first.
  double shift = 0;
  auto block = [&](double y, cairo_font_face_t* face, double size, const std::string& text, std::size_t max_lines) {
    shift += sheet.draw(y - shift, face, size, sheet.lines(face, size, text, max_lines));
  };
  block(133, B, 11, p.company_name, 2);
  block(127.5, R, 8.5, "CUI: " + p.company_cui, 2);
  block(123, R, 8.5, p.company_address + ", " + p.company_city + ", " + p.company_country, 2);
  block(115.5, B, 18, "CHITANTA Nr. " + r.series + "-" + std::to_string(r.number), 2);
  block(108, R, 9.5, "Data: " + r.issue_date, 2);
  sheet.page().rule(102 - shift, kLeft, kRight);

  const std::string payer = r.payer_name && !text::trim(*r.payer_name).empty() ? *r.payer_name : p.contact_name.value_or("—");
  block(97.5, B, 9.5, "Am primit de la: " + payer, 4);

  const auto amount = support::Decimal::parse(text::trim(r.amount)).value_or(support::Decimal::from_int(0));
  const std::string words = support::amount_in_words_for_currency(amount, trimmed_currency(r.currency));
  block(91, B, 11, "Suma: " + support::ro_amount(r.amount) + " " + r.currency + " (" + words + ").", 3);

  // Lower block: a running position from 84.5.
  double y = 84.5 - shift;
  if (p.invoice_number) {
    y -= sheet.draw(y, R, 9.5, sheet.lines(R, 9.5, "Contravaloare factura: " + *p.invoice_number, 2));
    y -= 5.5;
  }
  const std::string notes = r.notes ? text::trim(*r.notes) : std::string();
  if (!notes.empty()) {
    // Below the notes come 5.5 + 4 + 7.5 + 9.5 mm down to the signature lines.
    const double room = y - 26.5 - kBottom;
    const auto fit = static_cast<std::size_t>(std::max(0.0, std::floor(room / leading(8.5)))) + 1;
    y -= sheet.draw(y, R, 8.5, sheet.lines(R, 8.5, "Observatii: " + notes, fit));
    y -= 5.5;
  }
  y -= 4;
  sheet.page().rule(y, kLeft, kRight);
  y -= 7.5;
  sheet.page().text(15, y, R, 8.5, "Casier / Platitor:");
  sheet.page().text(115, y, R, 8.5, "Primitor / Semnatura:");
  y -= 9.5;
  sheet.page().rule(y, 15, 75);
  sheet.page().rule(y, 115, 175);
  return sheet.page().finish();
}

}  // namespace tavorin::receipts
