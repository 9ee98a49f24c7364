// The commands of invoice payments: record, list and delete the payments of
// one issued or received invoice, how far invoices are paid, and the data of
// a supplier payment's order.
#include "commands/families.h"
#include "payments/payments.h"

namespace tavorin::cmd {

namespace {

using payments::Side;

Json add_payment(Ctx&, AppState& state, payments::AddPaymentArgs args, std::optional<bool> confirm_rate) {
  payments::check_payment_rate(*state.pool, Side::Issued, args, confirm_rate.value_or(false));
  return payments::payment_json(payments::insert_payment(*state.pool, args), Side::Issued);
}

Json list_payments(Ctx&, AppState& state, std::string invoice_id, std::string company_id) {
  return payments::payments_json(payments::list_payments(*state.pool, Side::Issued, invoice_id, company_id),
                                 Side::Issued);
}

Json delete_payment(Ctx&, AppState& state, std::string payment_id, std::string company_id) {
  payments::delete_payment_with_journal(*state.pool, payment_id, company_id);
  return nullptr;
}

Json add_received_payment(Ctx&, AppState& state, payments::AddReceivedPaymentArgs args,
                          std::optional<bool> confirm_rate) {
  payments::check_payment_rate(*state.pool, Side::Received, args, confirm_rate.value_or(false));
  return payments::payment_json(payments::insert_received_payment(*state.pool, args), Side::Received);
}

Json list_received_payments(Ctx&, AppState& state, std::string received_invoice_id, std::string company_id) {
  return payments::payments_json(
      payments::list_payments(*state.pool, Side::Received, received_invoice_id, company_id), Side::Received);
}

Json delete_received_payment(Ctx&, AppState& state, std::string id, std::string company_id) {
  payments::delete_received_payment_with_journal(*state.pool, id, company_id);
  return nullptr;
}

// `invoiceIds` (optional): only those invoices' summaries, as a list asks for
// the rows it shows; absent or null, every invoice of the company.
JsonReply list_payment_summaries(Ctx&, AppState& state, std::string company_id,
                                 std::optional<std::vector<std::string>> invoice_ids) {
  return {payments::payment_summaries_text(*state.pool, company_id, invoice_ids)};
}

// The "collected" card of the payments screen, which reads only the summaries
// of the rows it shows: the company's payments in lei, and the foreign invoices
// left out for want of a rate (the card counts them).
Json get_payments_collected(Ctx&, AppState& state, std::string company_id) {
  const auto total = payments::collected_total(*state.pool, company_id);
  Json j = Json::object();
  j["collected"] = total.lei.to_fixed(2);
  j["withoutRate"] = total.without_rate;
  return j;
}

Json get_payment_summary(Ctx&, AppState& state, std::string invoice_id, std::string company_id) {
  return payments::payment_summary(*state.pool, Side::Issued, invoice_id, company_id);
}

Json get_received_payment_summary(Ctx&, AppState& state, std::string received_invoice_id, std::string company_id) {
  return payments::payment_summary(*state.pool, Side::Received, received_invoice_id, company_id);
}

struct OrdinPlataArgs {
  std::string payment_id, company_id;
  static OrdinPlataArgs decode(const Json& v) {
    args::expect_object(v, "OrdinPlataArgs");
    return {args::field<std::string>(v, "paymentId"), args::field<std::string>(v, "companyId")};
  }
};

Json get_ordin_plata_data(Ctx&, AppState& state, OrdinPlataArgs args) {
  return payments::ordin_plata_data(*state.pool, args.payment_id, args.company_id);
}

void register_payment_commands(CommandTable& t) {
  t.add("add_payment", Mode::Async, add_payment, {"state", "args", "confirmRate"});
  t.add("list_payments", Mode::Async, list_payments, {"state", "invoiceId", "companyId"});
  t.add("delete_payment", Mode::Async, delete_payment, {"state", "paymentId", "companyId"});
  t.add("add_received_payment", Mode::Async, add_received_payment, {"state", "args", "confirmRate"});
  t.add("list_received_payments", Mode::Async, list_received_payments, {"state", "receivedInvoiceId", "companyId"});
  t.add("delete_received_payment", Mode::Async, delete_received_payment, {"state", "id", "companyId"});
  t.add("list_payment_summaries", Mode::Async, list_payment_summaries, {"state", "companyId", "invoiceIds"});
  t.add("get_payments_collected", Mode::Async, get_payments_collected, {"state", "companyId"});
  t.add("get_payment_summary", Mode::Async, get_payment_summary, {"state", "invoiceId", "companyId"});
  t.add("get_received_payment_summary", Mode::Async, get_received_payment_summary,
        {"state", "receivedInvoiceId", "companyId"});
  t.add("get_ordin_plata_data", Mode::Async, get_ordin_plata_data, {"state", "args"});
}

}  // namespace

const FamilyRegistrar kPaymentFamily("payments", register_payment_commands);

}  // namespace tavorin::cmd
