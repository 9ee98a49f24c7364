/*
 * Draws one invoice from top to bottom on A4 pages: header, parties, line table, VAT breakdown,
 * totals, notes and footer. Positions are in millimetres with y growing upward, so a section
 * prints at the cursor, lowers it, and leaves it where the next one starts; moving a section
 * therefore shifts what follows. From the line table on, the cursor is held against a lower limit,
 * and a new page is opened when too little room is left. Printed amounts come from the stored
 * texts, except in the VAT breakdown, which adds up the lines itself.
 */
#include "invoices/invoice_pdf.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "support/log.h"
#include "error/app_error.h"
#include "support/amount_words.h"
#include "support/decimal.h"
#include "support/text.h"

namespace tavorin::pdf {
namespace {

constexpr const char* kLogTarget = "rovendra_desktop_lib::ubl::pdf";
constexpr double kRightMargin = 195.0;  // text and rules end here, 15 mm from the edge

using support::Decimal;

// A money text as stored, with at least two decimals ("51.0" prints 51.00);
// nothing is dropped or rounded, so the printed figure is the stored one.
std::string money(const std::string& stored) {
  const std::string t = text::trim(stored);
  // Text that does not parse as a number is printed exactly as stored, blanks included, instead of
  // failing the document.
  if (!Decimal::parse(t)) return stored;
  const auto dot = t.find('.');
  if (dot == std::string::npos) return t + ".00";
  const std::size_t decimals = t.size() - dot - 1;
  // "12.5" has one decimal and gains one zero, while "0.1234" keeps its four.
  return decimals >= 2 ? t : t + std::string(2 - decimals, '0');
}

// Whole percent for the table and the breakdown: nearest, halves to even.
std::string whole_percent(const Decimal& rate) {
  // A half goes to the even neighbour, so 9.5 and 10.5 both print as 10.
  return rate.round_dp(0, support::Rounding::HalfEven).normalized().to_string();
}

// The rate as a key: times 100, cut toward zero.
std::int64_t rate_key(std::string_view rate) {
  // An integer key puts "19", "19.0" and "19.00" in one VAT group, since each gives 1900. Decimals
  // past the second are lost (5.555 becomes 555), and unreadable text counts as rate 0.
  const auto d = Decimal::parse(text::trim(rate));
  if (!d) return 0;
  return (*d * Decimal::from_int(100)).truncate_dp(0).to_int64().value_or(0);
}

// The company logo as a cairo image; none (with a warning) when it cannot be had.
cairo_surface_t* load_logo(const std::string& path) {
  // The caller owns the returned surface and must destroy it. Both failure paths return null after
  // logging, so a bad logo never stops the invoice.
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) {
    log::warn(kLogTarget, "Invoice logo file not found: " + path);
    return nullptr;
  }
  GError* err = nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), &err);
  if (!pb) {
    log::warn(kLogTarget, "Invoice logo decode failed (" + path + "): " + (err ? err->message : "unknown format"));
    if (err) g_error_free(err);
    return nullptr;
  }
  // Rows may be padded at their end, so both loops step by the stride and not by width times
  // channels.
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  // Cairo needs a flush before its pixels are written directly and a mark_dirty afterwards;
  // without them it may draw stale content.
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(img);
  unsigned char* dst = cairo_image_surface_get_data(img);
  const int dst_stride = cairo_image_surface_get_stride(img);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(dst + y * dst_stride);
    const guchar* src = px + y * stride;
    for (int x = 0; x < w; ++x) {
      const guchar* p = src + x * channels;
      const unsigned a = alpha ? p[3] : 255;
      // ARGB32 holds colours already multiplied by alpha, which the pixbuf's are not: a red of 200
      // at alpha 128 is stored as 100. Without this step, half-transparent edges would come out
      // too bright.
      const unsigned r = p[0] * a / 255, g = p[1] * a / 255, b = p[2] * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(img);
  g_object_unref(pb);
  return img;
}

// The sums of the lines that share a rate and a category. Both are needed as identity, because
// several categories carry rate 0 and must stay on separate rows.
struct VatGroup {
  std::int64_t key = 0;
  std::string category;
  Decimal base, vat;
};

// The categories in the map print a fixed 0% text whatever their key says. Others print the
// rounded rate, with the category in brackets unless it is S: key 1900 gives "19%" for S and "19%
// (X)" for a category X.
std::string group_label(const VatGroup& g) {
  static const std::map<std::string, std::string, std::less<>> fixed = {
      {"AE", "0% (taxare inversă)"}, {"E", "0% (scutit)"},           {"G", "0% (export)"},
      {"K", "0% (intracomunitar)"},  {"O", "0% (în afara sferei)"}, {"Z", "0% (cotă zero)"}};
  if (auto it = fixed.find(g.category); it != fixed.end()) return it->second;
  const Decimal rate = Decimal::from_int(g.key).div100();
  const std::string pct = whole_percent(rate) + "%";
  return g.category == "S" ? pct : pct + " (" + g.category + ")";
}

}  // namespace

// The count is in code points but the cut is in bytes, so the offset is looked up to avoid
// splitting a Romanian letter. The ellipsis takes one of the n places: "abcdefg" cut to 5 gives
// "abcd…", and n = 0 gives an empty text.
std::string truncate_with_ellipsis(std::string_view text, std::size_t n) {
  if (text::char_count(text) <= n) return std::string(text);
  if (n == 0) return {};
  return std::string(text.substr(0, text::char_offset(text, n - 1))) + "…";
}

Rgb accent_colour(std::string_view accent_hex) {
  std::string s = text::trim(accent_hex);
  std::string_view v = s;
  while (!v.empty() && v.front() == '#') v.remove_prefix(1);
  // An empty Rgb is the answer for a wrong length here and for a non-hex digit below, so a short
  // form such as "#FFF" falls back too.
  if (v.size() != 6) return {};
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hex(v[i * 2]), lo = hex(v[i * 2 + 1]);
    if (hi < 0 || lo < 0) return {};
    // Two digits make one byte: "80" is 8 * 16 + 0 = 128, returned below as about 0.502 on the 0
    // to 1 scale.
    parts[i] = hi * 16 + lo;
  }
  return {parts[0] / 255.0, parts[1] / 255.0, parts[2] / 255.0};
}

std::string render_invoice_pdf(const db::Invoice& inv, const std::vector<db::InvoiceLineItem>& lines,
                               const db::Company& company, const db::Contact& buyer,
                               const InvoiceTemplateOptions& options) {
  // The page keeps a pointer to this buffer, so it is declared first and thus destroyed last.
  std::string bytes;
  Page page(&bytes, 210, 297, "Factura");
  cairo_font_face_t* const R = faces().regular;
  cairo_font_face_t* const B = faces().bold;

  const Rgb accent = accent_colour(options.accent_hex);
  const bool modern = options.preset == "modern";
  const bool minimal = options.preset == "minimal";
  // The modern preset colours the title, headings and rules, minimal colours the title alone, and
  // any other preset ignores the accent.
  const Rgb title_colour = modern || minimal ? accent : Rgb{};
  const Rgb heading_colour = modern ? accent : Rgb{};

  // Header: name, logo, title, date line.
  page.text(15, 282, B, 16, company.legal_name);
  if (company.logo_path && !company.logo_path->empty()) {
    if (cairo_surface_t* logo = load_logo(*company.logo_path)) {
      const int w = cairo_image_surface_get_width(logo), h = cairo_image_surface_get_height(logo);
      // The logo is taken as 300 dots per inch and limited to 32 mm wide, which is about 378
      // pixels. A 600 by 300 image gets s of about 0.63 and prints 32 by 16 mm, while a narrower
      // one keeps its natural size. Its right edge stays at 195.
      const double s = w < 378 ? 1.0 : (32.0 * 300.0 / 25.4) / w;
      const double w_mm = w * s * 25.4 / 300.0, h_mm = h * s * 25.4 / 300.0;
      page.image(logo, 195 - w_mm, 274, w_mm, h_mm);
      cairo_surface_destroy(logo);
    }
  }
  page.text(15, 274, B, 16, "FACTURA Nr. " + inv.full_number, title_colour);
  page.text(15, 268, R, 9,
            "Data emiterii: " + inv.issue_date + "   Scadenta: " + inv.due_date + "   Moneda: " + inv.currency);

  double cursor = 260;
  const std::string header_note = text::trim(options.header_note);
  if (!header_note.empty()) {
    // Only the first two lines of the note are looked at. A blank one uses up its turn but takes
    // no height; two filled ones lower y from 260 to 251, and the cursor to 249.5.
    double y = 260;
    const auto note_lines = split_lines(header_note);
    for (std::size_t i = 0; i < note_lines.size() && i < 2; ++i) {
      const std::string l = text::trim(note_lines[i]);
      if (l.empty()) continue;
      page.text(15, y, R, 8, truncate_with_ellipsis(l, 110));
      y -= 4.5;
    }
    cursor = y - 1.5;
  }

  // The cash VAT mention needs both the company's setting and at least one line in category S, so
  // an invoice made up of exempt lines goes without it.
  if (company.cash_vat &&
      std::any_of(lines.begin(), lines.end(), [](const auto& l) { return text::trim(l.vat_category) == "S"; })) {
    page.text(15, cursor, B, 9, "TVA la încasare");
    cursor -= 6;
  }

  // Parties.
  page.rule(cursor + 2, 15, 195, heading_colour);
  // Both party columns hang from this one baseline, but each then goes down with its own counter,
  // since their row counts differ.
  const double H = cursor - 2;
  page.text(15, H, B, 11, "FURNIZOR", heading_colour);
  page.text(110, H, B, 11, "CUMPARATOR", heading_colour);

  double s_y = H - 5;
  auto supplier_row = [&](cairo_font_face_t* f, double size, const std::string& t) {
    page.text(15, s_y, f, size, t);
    s_y -= 5;
  };
  supplier_row(B, 9, company.legal_name);
  supplier_row(R, 9, "CUI: " + company.cui);
  if (company.registry_number) supplier_row(R, 9, "Reg. Com.: " + *company.registry_number);
  supplier_row(R, 9, company.address);
  supplier_row(R, 9, company.city + ", " + company.county + ", " + company.country);
  if (company.iban) {
    supplier_row(R, 8,
                 company.bank_name ? "IBAN: " + *company.iban + " (" + *company.bank_name + ")" : "IBAN: " + *company.iban);
  }

  double b_y = H - 5;
  auto buyer_row = [&](const std::string& t) {
    page.text(110, b_y, R, 9, t);
    b_y -= 5;
  };
  buyer_row(buyer.legal_name);
  if (buyer.cui) buyer_row("CUI: " + *buyer.cui);
  if (buyer.address) buyer_row(*buyer.address);
  {
    // Trimming commas and blanks from both ends handles a missing half: no city and county "Cluj"
    // gives ", Cluj", printed as "Cluj". With both missing, the row is dropped.
    std::string loc = buyer.city.value_or("") + ", " + buyer.county.value_or("");
    const auto first = loc.find_first_not_of(", ");
    if (first == std::string::npos) loc.clear();
    else loc = loc.substr(first, loc.find_last_not_of(", ") - first + 1);
    if (!loc.empty()) buyer_row(loc);
  }

  // The table starts 30 mm below the headings, or lower when the supplier has more rows: six of
  // them leave s_y at H - 35 and T at H - 39. The buyer's column has at most four rows, the last
  // at H - 20, so it needs no say here.
  const double T = std::min(H - 30, s_y - 4);

  // Line table.
  const Rgb table_rule = modern ? accent : Rgb{};
  auto headers = [&](double y) {
    page.text(15, y, B, 8, "Nr");
    page.text(23, y, B, 8, "Denumire");
    page.text(80, y, B, 8, "UM");
    page.text(90, y, B, 8, "Cant");
    page.text(105, y, B, 8, "Pret unitar");
    page.text(135, y, B, 8, "TVA%");
    page.text(150, y, B, 8, "Valoare");
  };
  page.rule(T, 15, 195, table_rule);
  headers(T - 5);
  cursor = T - 10;
  page.rule(cursor + 1);
  // Leaves the cursor on the first row's baseline, so a caller prints right after it without
  // stepping down again.
  auto table_page = [&] {
    page.next_page();
    headers(282);
    page.rule(278);
    cursor = 272;
  };
  // The name wraps within its column, up to the unit's; the row grows by the
  // lines it needs and moves whole to the next page when it does not fit.
  constexpr double kNameX = 23, kNameWidth = 80 - 2 - kNameX, kNameLineGap = 4;
  for (const auto& l : lines) {
    auto name_lines = wrap(page, R, 8, l.name, kNameWidth);
    // A blank name may wrap to nothing, yet the row still prints its figures and front() needs an
    // element.
    if (name_lines.empty()) name_lines.emplace_back();
    cursor -= 5;
    // The test is on where the last name line would land: at cursor 40, five lines end at 24 and
    // stay, while a sixth would reach 20 and move the row.
    if (cursor - kNameLineGap * static_cast<double>(name_lines.size() - 1) < 24) table_page();
    page.text(15, cursor, R, 8, std::to_string(l.position));
    page.text(kNameX, cursor, R, 8, name_lines.front());
    page.text(80, cursor, R, 8, l.unit);
    page.text(90, cursor, R, 8, l.quantity);
    page.text(105, cursor, R, 8, money(l.unit_price) + " " + inv.currency);
    page.text(135, cursor, R, 8, whole_percent(support::parse_money_or_zero("pdf.vat_rate", l.vat_rate)) + "%");
    page.text(150, cursor, R, 8, money(l.subtotal_amount) + " " + inv.currency);
    // A name longer than a whole page goes on under the headers of the next.
    for (std::size_t i = 1; i < name_lines.size(); ++i) {
      cursor -= kNameLineGap;
      if (cursor < 24) table_page();
      page.text(kNameX, cursor, R, 8, name_lines[i]);
    }
  }
  cursor -= 2;
  page.rule(cursor);
  cursor -= 6;
  // Asks for more room than one row so that the breakdown or totals do not begin at the very foot
  // of the page.
  if (cursor < 55) {
    page.next_page();
    cursor = 282;
  }

  // VAT breakdown.
  if (options.show_vat_detail && !lines.empty()) {
    std::vector<VatGroup> groups;
    for (const auto& l : lines) {
      const std::int64_t key = rate_key(l.vat_rate);
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&](const VatGroup& g) { return g.key == key && g.category == l.vat_category; });
      if (it == groups.end()) {
        groups.push_back({key, l.vat_category, {}, {}});
        // push_back may move the vector's storage, so the iterator is taken afresh before it is
        // used.
        it = groups.end() - 1;
      }
      it->base += support::parse_money_or_zero("pdf.subtotal", l.subtotal_amount);
      it->vat += support::parse_money_or_zero("pdf.vat", l.vat_amount);
    }
    // Groups are found in line order; sorting by rate, then category, makes the printed order
    // independent of how the lines were entered.
    std::sort(groups.begin(), groups.end(), [](const VatGroup& a, const VatGroup& b) {
      return a.key != b.key ? a.key < b.key : a.category < b.category;
    });
    page.text(15, cursor, B, 8, "Detaliu TVA:");
    cursor -= 4;
    // The columns leave room for the longest label ("0% (în afara sferei)"),
    // and the rule sits under the titles, clear of the first row's letters.
    constexpr double kBaseX = 50, kVatX = 82, kRuleEnd = 112;
    page.text(15, cursor, B, 7.5, "Cotă");
    page.text(kBaseX, cursor, B, 7.5, "Bază impozabilă");
    page.text(kVatX, cursor, B, 7.5, "TVA");
    page.rule(cursor - 1, 15, kRuleEnd);
    cursor -= 4;
    for (const auto& g : groups) {
      // Tested for each row, so a long breakdown runs over to the next page, where the column
      // titles are not repeated.
      if (cursor < 20) {
        page.next_page();
        cursor = 282;
      }
      page.text(15, cursor, R, 8, group_label(g));
      // Sums are cut to two decimals and not rounded, so 10.999 prints as 10.99.
      page.text(kBaseX, cursor, R, 8, g.base.to_fixed(2, support::Rounding::TowardZero) + " " + inv.currency);
      page.text(kVatX, cursor, R, 8, g.vat.to_fixed(2, support::Rounding::TowardZero) + " " + inv.currency);
      cursor -= 4;
    }
  }

  // Totals.
  if (cursor < 35) {
    page.next_page();
    cursor = 282;
  }
  page.text(125, cursor, R, 9, "Subtotal: " + money(inv.subtotal_amount) + " " + inv.currency);
  cursor -= 5;
  page.text(125, cursor, R, 9, "TVA: " + money(inv.vat_amount) + " " + inv.currency);
  cursor -= 5;
  page.text(125, cursor, B, 11, "TOTAL: " + money(inv.total_amount) + " " + inv.currency);
  cursor -= 5;
  if (options.show_words) {
    // The words name the invoice's own currency, and a credit note's negative
    // total reads "minus …" rather than "zero lei".
    // Large totals need more words than the 70 mm between the totals column
    // and the right margin: they wrap there, and what follows moves down.
    const Decimal amount = support::parse_money_or_zero("pdf.total", inv.total_amount);
    const auto words =
        wrap(page, R, 8, "(" + support::amount_in_words_for_currency(amount, inv.currency) + ")", kRightMargin - 125);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // The first line already has its place from the step after the total; only the following
      // ones move down and test the page end.
      if (i > 0) {
        cursor -= 4;
        if (cursor < 15) {
          page.next_page();
          cursor = 282;
        }
      }
      page.text(125, cursor, R, 8, words[i]);
    }
  }

  // Notes, wrapped to the page width and continued on a new page when needed.
  if (inv.notes) {
    std::string printed = *inv.notes;
    constexpr std::string_view kMarker = "STORNO_OF:";
    // A credit note's marker is turned into readable text: "STORNO_OF:AB-7|retur" prints "Storno
    // factura AB-7", and whatever follows the bar is left out. With no bar, find gives npos and
    // substr takes the whole rest.
    if (printed.rfind(kMarker, 0) == 0) {
      const std::string rest = printed.substr(kMarker.size());
      printed = "Storno factura " + rest.substr(0, rest.find('|'));
    }
    if (!printed.empty()) {
      cursor -= 10;
      // At the limit of 25 the heading still has its first text line at 20 below it, so the
      // heading is never left alone.
      if (cursor < 25) {
        page.next_page();
        cursor = 282;
      }
      page.text(15, cursor, B, 9, "Note:");
      cursor -= 5;
      const auto wrapped = wrap(page, R, 8, printed, 180);
      for (std::size_t i = 0; i < wrapped.size(); ++i) {
        if (i > 0) {
          cursor -= 4;
          if (cursor < 15) {
            page.next_page();
            cursor = 282;
          }
        }
        page.text(15, cursor, R, 8, wrapped[i]);
      }
    }
  }

  // Footer note.
  const std::string footer = text::trim(options.footer_note);
  if (!footer.empty()) {
    cursor -= 10;
    const auto footer_lines = split_lines(footer);
    // Room is reserved for up to three lines, blank ones included: three need 18 + 13.5 = 31.5.
    // The footer is thus moved whole and not split between pages.
    const double needed = 18 + 4.5 * static_cast<double>(std::min<std::size_t>(footer_lines.size(), 3));
    if (cursor < needed) {
      page.next_page();
      cursor = 282;
    }
    page.rule(cursor + 2);
    cursor -= 2;
    for (std::size_t i = 0; i < footer_lines.size() && i < 3; ++i) {
      const std::string l = text::trim(footer_lines[i]);
      if (l.empty()) continue;
      page.text(15, cursor, R, 8, truncate_with_ellipsis(l, 120));
      cursor -= 4.5;
    }
  }

  return page.finish();
}

}  // namespace tavorin::pdf
