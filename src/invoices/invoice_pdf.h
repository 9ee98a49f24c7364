#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "companies/companies.h"
#include "contacts/contacts.h"
#include "invoices/invoices.h"
#include "pdf/pdf_page.h"

namespace tavorin::pdf {

// The look of the printed invoice, from the template settings.
struct InvoiceTemplateOptions {
  std::string preset = "clasic";  // "modern", "minimal", anything else: classic
  std::string accent_hex = "#000000";
  std::string header_note;
  std::string footer_note;
  bool show_words = true;
  bool show_vat_detail = true;
};

// The text cut to `n` characters (code points) with "…" as the last one when it
// is longer; otherwise unchanged.
std::string truncate_with_ellipsis(std::string_view text, std::size_t n);

// The colour of "#RRGGBB" (any number of leading '#', blanks around); black for
// anything else.
Rgb accent_colour(std::string_view accent_hex);

// The whole A4 PDF of one invoice. Throws AppError(Pdf) with the writer's text
// when a font cannot be loaded or the document cannot be finished; a logo that
// cannot be read only leaves the logo out (with a warning in the log).
std::string render_invoice_pdf(const db::Invoice& invoice, const std::vector<db::InvoiceLineItem>& lines,
                               const db::Company& company, const db::Contact& buyer,
                               const InvoiceTemplateOptions& options);

}  // namespace tavorin::pdf
