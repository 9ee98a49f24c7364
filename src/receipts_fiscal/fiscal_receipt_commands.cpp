// The commands of cash-register Z reports: the report, its VAT breakdown, its
// linked invoices, its status with the ledger posting and its card settlement.
#include "commands/families.h"
#include "receipts_fiscal/fiscal_receipts.h"

namespace tavorin::cmd {

namespace {

using fiscal::OptText;

// The handler only forwards: the arguments arrive already typed, the fiscal function does the work
// on the pool, and the stored result goes back as JSON.
Json create_fiscal_receipt(Ctx&, AppState& s, std::string company_id, fiscal::FiscalReceiptInput input) {
  return fiscal::create_receipt(*s.pool, company_id, input).to_json();
}

Json update_fiscal_receipt(Ctx&, AppState& s, std::string id, std::string company_id,
                           fiscal::FiscalReceiptInput input) {
  return fiscal::update_receipt(*s.pool, id, company_id, input).to_json();
}

Json delete_fiscal_receipt(Ctx&, AppState& s, std::string id, std::string company_id) {
  fiscal::delete_receipt(*s.pool, id, company_id);
  // A deletion has no record to return, so the command answers JSON null; failures leave as
  // exceptions.
  return nullptr;
}

Json get_fiscal_receipt(Ctx&, AppState& s, std::string id, std::string company_id) {
  return fiscal::load_fiscal_receipt_detail(*s.pool, id, company_id).to_json();
}

// Returns a JsonReply built directly from the list, unlike the handlers that convert a record with
// to_json. Either date may be absent and is passed on as such.
JsonReply list_fiscal_receipts(Ctx&, AppState& s, std::string company_id, OptText date_from, OptText date_to) {
  return {fiscal::list_receipts(*s.pool, company_id, date_from, date_to)};
}

Json set_fiscal_receipt_vat_lines(Ctx&, AppState& s, std::string receipt_id, std::string company_id,
                                  std::vector<fiscal::VatLineInput> lines) {
  // Starting from an explicit array makes an empty breakdown answer [] rather than null.
  Json out = Json::array();
  // The reply is built from the lines set_vat_lines returns, not from the input.
  for (const auto& l : fiscal::set_vat_lines(*s.pool, receipt_id, company_id, lines)) out.push_back(l.to_json());
  return out;
}

Json add_fiscal_receipt_invoice_link(Ctx&, AppState& s, std::string receipt_id, std::string company_id,
                                     fiscal::InvoiceLinkInput input) {
  return fiscal::add_invoice_link(*s.pool, receipt_id, company_id, input).to_json();
}

// All three ids are plain strings, so the compiler would not notice two of them swapped; keep the
// order the same here, in the call and in the registration.
Json remove_fiscal_receipt_invoice_link(Ctx&, AppState& s, std::string link_id, std::string receipt_id,
                                        std::string company_id) {
  fiscal::remove_invoice_link(*s.pool, link_id, receipt_id, company_id);
  return nullptr;
}

// The status goes through as received; this layer does not check its value.
Json set_fiscal_receipt_status(Ctx&, AppState& s, std::string id, std::string company_id, std::string status) {
  return fiscal::set_status(*s.pool, id, company_id, status).to_json();
}

// An absent commission stays absent on the way down, so settle_pos can tell it from a commission
// of zero.
Json settle_fiscal_receipt_pos(Ctx&, AppState& s, std::string id, std::string company_id, OptText commission) {
  return fiscal::settle_pos(*s.pool, id, company_id, commission).to_json();
}

// Each name list follows the handler's parameters after Ctx, one name per parameter in the same
// order. A parameter added or moved in a handler must be added or moved here too.
void register_fiscal_receipt_commands(CommandTable& t) {
  t.add("create_fiscal_receipt", Mode::Async, create_fiscal_receipt, {"state", "companyId", "input"});
  t.add("update_fiscal_receipt", Mode::Async, update_fiscal_receipt, {"state", "id", "companyId", "input"});
  t.add("delete_fiscal_receipt", Mode::Async, delete_fiscal_receipt, {"state", "id", "companyId"});
  t.add("get_fiscal_receipt", Mode::Async, get_fiscal_receipt, {"state", "id", "companyId"});
  t.add("list_fiscal_receipts", Mode::Async, list_fiscal_receipts, {"state", "companyId", "dateFrom", "dateTo"});
  // The commands for VAT lines and invoice links name the report "receiptId", while the others
  // call it "id".
  t.add("set_fiscal_receipt_vat_lines", Mode::Async, set_fiscal_receipt_vat_lines,
        {"state", "receiptId", "companyId", "lines"});
  t.add("add_fiscal_receipt_invoice_link", Mode::Async, add_fiscal_receipt_invoice_link,
        {"state", "receiptId", "companyId", "input"});
  t.add("remove_fiscal_receipt_invoice_link", Mode::Async, remove_fiscal_receipt_invoice_link,
        {"state", "linkId", "receiptId", "companyId"});
  t.add("set_fiscal_receipt_status", Mode::Async, set_fiscal_receipt_status, {"state", "id", "companyId", "status"});
  t.add("settle_fiscal_receipt_pos", Mode::Async, settle_fiscal_receipt_pos, {"state", "id", "companyId", "commission"});
}

}  // namespace

// Constructed at program start, which is how the function above, local to its namespace, reaches
// the command table.
const FamilyRegistrar kFiscalReceiptsFamily("fiscal_receipts", register_fiscal_receipt_commands);

}  // namespace tavorin::cmd
