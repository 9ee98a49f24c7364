// The commands of cash receipts: issuing, reading, listing, deleting and the
// printed PDF.
#include <filesystem>
#include <map>

#include "commands/families.h"
#include "companies/companies.h"
#include "contacts/contacts.h"
#include "contacts/partner_reads.h"
#include "error/app_error.h"
#include "invoices/document_reads.h"
#include "invoices/invoices.h"
#include "receipts/receipts.h"
#include "receipts/receipts_store.h"
#include "state/app.h"
#include "state/app_state.h"
#include "support/private_files.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

namespace fs = std::filesystem;

Json create_receipt(Ctx&, AppState& s, std::string company_id, receipts::ReceiptInput input) {
  return receipts::create_receipt(*s.pool, company_id, input).to_json();
}

Json get_receipt(Ctx&, AppState& s, std::string id, std::string company_id) {
  return receipts::load_receipt(*s.pool, id, company_id).to_json();
}

// Each row also names its partner as it is named now, with its fiscal code
// (null both for a receipt made out to a typed payer; "" when the partner is
// gone), and the full number of the invoice it pays (null without one; "" when
// the invoice is gone): the list shows them without reading every partner or
// every invoice of the company. Each partner and each invoice is read once,
// however many receipts name it.
Json list_receipts(Ctx&, AppState& s, std::string company_id) {
  const auto rows = receipts::list_receipts(*s.pool, company_id);
  std::map<std::string, contacts::PartnerNameCode, std::less<>> partners;
  std::map<std::string, std::string, std::less<>> invoice_numbers;
  {
    auto c = s.pool->acquire();
    for (const auto& r : rows) {
      if (r.contact_id && !partners.contains(*r.contact_id)) partners.emplace(*r.contact_id, contacts::partner_name_code(*c, *r.contact_id));
      if (r.invoice_id && !invoice_numbers.contains(*r.invoice_id)) {
        const auto ref = invoicing::issued_invoice_reference(*c, company_id, *r.invoice_id);
        invoice_numbers.emplace(*r.invoice_id, ref ? ref->number : std::string());
      }
    }
  }
  Json out = Json::array();
  for (const auto& r : rows) {
    Json row = r.to_json();
    if (r.contact_id) {
      const auto& partner = partners.find(*r.contact_id)->second;
      row["contactName"] = partner.legal_name;
      row["contactCui"] = partner.cui;
    } else {
      row["contactName"] = nullptr;
      row["contactCui"] = nullptr;
    }
    if (r.invoice_id)
      row["invoiceNumber"] = invoice_numbers.find(*r.invoice_id)->second;
    else
      row["invoiceNumber"] = nullptr;
    out.push_back(std::move(row));
  }
  return out;
}

Json delete_receipt(Ctx&, AppState& s, std::string id, std::string company_id) {
  receipts::delete_receipt(*s.pool, id, company_id);
  return nullptr;
}

// The folder of a company's receipt PDFs; "." stands in for the data folder
// when the system names none.
fs::path receipts_dir(App& app, const std::string& company_id) {
  fs::path base;
  try {
    base = app.app_data_dir();
  } catch (const AppError&) {
    base = ".";
  }
  return base / "receipts" / company_id;
}

// Ids come from the database, but a file name may only ever name a file
// inside its folder.
bool plain_name(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\\') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

Json generate_receipt_pdf(Ctx& cx, AppState& s, std::string id, std::string company_id) {
  auto& pool = *s.pool;
  receipts::ReceiptPrint print;
  print.receipt = receipts::load_receipt(pool, id, company_id);
  const auto& r = print.receipt;
  const auto company = db::load_company(pool, r.company_id);
  print.company_name = company.legal_name;
  print.company_cui = company.cui;
  print.company_address = company.address;
  print.company_city = company.city;
  print.company_country = company.country;
  // The payer contact and the invoice only add lines: one that cannot be read
  // within the company leaves its line out rather than the receipt unprinted.
  if (r.contact_id) {
    try {
      print.contact_name = db::load_contact(pool, *r.contact_id, company_id).legal_name;
    } catch (const std::exception&) {
    }
  }
  if (r.invoice_id) {
    try {
      const auto inv = db::load_invoice(pool, *r.invoice_id, company_id);
      print.invoice_number = inv.full_number;
    } catch (const std::exception&) {
    }
  }
  if (!plain_name(r.id) || !plain_name(r.company_id)) throw AppError::not_found();
  const fs::path path = receipts_dir(cx.app, r.company_id) / (r.id + ".pdf");

  const std::string bytes = receipts::render_receipt_pdf(print);
  try {
    support::make_private_dir(path.parent_path());
    support::write_private_file(path, bytes);
  } catch (const std::exception& e) {
    throw AppError::io("Nu s-a putut scrie fișierul " + path.string() + ": " + e.what());
  }
  const std::string text = path.string();
  if (!text::valid_utf8(text)) throw AppError(AppError::Kind::Pdf, "Cale fișier invalidă UTF-8");
  db::with_transaction(pool, [&](db::Connection& c) { receipts::store::set_pdf_path(c, r.id, text); });
  return text;
}

void register_receipt_commands(CommandTable& t) {
  t.add("create_receipt", Mode::Async, create_receipt, {"state", "companyId", "input"});
  t.add("get_receipt", Mode::Async, get_receipt, {"state", "id", "companyId"});
  t.add("list_receipts", Mode::Async, list_receipts, {"state", "companyId"});
  t.add("delete_receipt", Mode::Async, delete_receipt, {"state", "id", "companyId"});
  t.add("generate_receipt_pdf", Mode::Async, generate_receipt_pdf, {"state", "id", "companyId"});
}

}  // namespace

const FamilyRegistrar kReceiptsFamily("receipts", register_receipt_commands);

}  // namespace tavorin::cmd
