// The commands of the stock documents: disassemblies and delivery notes.
#include <map>

#include "commands/families.h"
#include "contacts/partner_reads.h"
#include "error/app_error.h"
#include "fx/document_rate.h"
#include "products/products.h"
#include "stock_documents/stock_documents.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

using stock_documents::CreateAvizInput;
using stock_documents::CreateDezmembrareInput;

Json create_dezmembrare(Ctx&, AppState& state, CreateDezmembrareInput input) {
  return stock_documents::dezmembrare_with_lines_json(stock_documents::create_dezmembrare(*state.pool, input));
}

Json get_dezmembrare(Ctx&, AppState& state, std::string company_id, std::string id) {
  return stock_documents::dezmembrare_with_lines_json(stock_documents::get_dezmembrare(*state.pool, company_id, id));
}

// Each disassembly also names its dismantled product ("" when it is gone): the
// screen shows, sorts and searches its rows without reading the whole
// catalogue. Each product is read once, however many rows name it.
Json list_dezmembrari(Ctx&, AppState& state, std::string company_id) {
  const auto rows = stock_documents::list_dezmembrari(*state.pool, company_id);
  std::map<std::string, std::string, std::less<>> names;
  {
    auto c = state.pool->acquire();
    for (const auto& d : rows) {
      if (names.contains(d.dismantled_product_id)) continue;
      std::string name;
      try {
        name = db::get_product_row(*c, d.dismantled_product_id, company_id).name;
      } catch (const AppError& e) {
        if (e.kind() != AppError::Kind::NotFound) throw;
      }
      names.emplace(d.dismantled_product_id, std::move(name));
    }
  }
  Json out = Json::array();
  for (const auto& d : rows) {
    Json row = stock_documents::dezmembrare_json(d);
    row["dismantledProductName"] = names.find(d.dismantled_product_id)->second;
    out.push_back(std::move(row));
  }
  return out;
}

Json post_dezmembrare(Ctx&, AppState& state, std::string company_id, std::string id) {
  return stock_documents::dezmembrare_json(stock_documents::post_dezmembrare(*state.pool, company_id, id));
}

Json create_aviz(Ctx&, AppState& state, CreateAvizInput input, std::optional<bool> confirm_rate) {
  // The rate the note's invoice takes, against the BNR rate of the note's day.
  if (input.exchange_rate)
    fx::check_typed_rate(*state.pool, "Cursul de schimb", input.currency.value_or("RON"),
                         text::trim(input.aviz_date), *input.exchange_rate, fx::TypedRate::Document,
                         confirm_rate.value_or(false));
  return stock_documents::aviz_with_lines_json(stock_documents::create_aviz(*state.pool, input));
}

Json get_aviz(Ctx&, AppState& state, std::string company_id, std::string id) {
  return stock_documents::aviz_with_lines_json(stock_documents::get_aviz(*state.pool, company_id, id));
}

// Each note also names its client as the partner is named now, with its
// fiscal code ("" when it has none or is gone): the notes' screen shows,
// sorts and searches them without reading every partner of the company. Each
// partner is read once, however many notes name it.
Json list_avize(Ctx&, AppState& state, std::string company_id) {
  const auto rows = stock_documents::list_avize(*state.pool, company_id);
  std::map<std::string, contacts::PartnerNameCode, std::less<>> partners;
  {
    auto c = state.pool->acquire();
    for (const auto& a : rows)
      if (!partners.contains(a.contact_id)) partners.emplace(a.contact_id, contacts::partner_name_code(*c, a.contact_id));
  }
  Json out = Json::array();
  for (const auto& a : rows) {
    const auto& partner = partners.find(a.contact_id)->second;
    Json row = stock_documents::aviz_json(a);
    row["contactName"] = partner.legal_name;
    row["contactCui"] = partner.cui;
    out.push_back(std::move(row));
  }
  return out;
}

Json issue_aviz(Ctx&, AppState& state, std::string company_id, std::string id) {
  return stock_documents::aviz_json(stock_documents::issue_aviz(*state.pool, company_id, id));
}

Json convert_aviz_to_invoice(Ctx&, AppState& state, std::string company_id, std::string aviz_id,
                             std::string invoice_id) {
  return stock_documents::aviz_json(
      stock_documents::convert_aviz_to_invoice(*state.pool, company_id, aviz_id, invoice_id));
}

Json invoice_from_aviz(Ctx&, AppState& state, std::string company_id, std::string aviz_id) {
  return db::write_invoice_json(stock_documents::invoice_from_aviz(*state.pool, company_id, aviz_id));
}

void register_stock_document_commands(CommandTable& t) {
  t.add("create_dezmembrare", Mode::Async, create_dezmembrare, {"state", "input"});
  t.add("get_dezmembrare", Mode::Async, get_dezmembrare, {"state", "companyId", "dezmembrareId"});
  t.add("list_dezmembrari", Mode::Async, list_dezmembrari, {"state", "companyId"});
  t.add("post_dezmembrare", Mode::Async, post_dezmembrare, {"state", "companyId", "dezmembrareId"});
  t.add("create_aviz", Mode::Async, create_aviz, {"state", "input", "confirmRate"});
  t.add("get_aviz", Mode::Async, get_aviz, {"state", "companyId", "avizId"});
  t.add("list_avize", Mode::Async, list_avize, {"state", "companyId"});
  t.add("issue_aviz", Mode::Async, issue_aviz, {"state", "companyId", "avizId"});
  t.add("convert_aviz_to_invoice", Mode::Async, convert_aviz_to_invoice,
        {"state", "companyId", "avizId", "invoiceId"});
  t.add("invoice_from_aviz", Mode::Async, invoice_from_aviz, {"state", "companyId", "avizId"});
}

}  // namespace

const FamilyRegistrar kStockDocumentsFamily("stock_documents", register_stock_document_commands);

}  // namespace tavorin::cmd
