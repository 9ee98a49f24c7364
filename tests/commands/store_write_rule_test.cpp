// Every write form of the stores runs on the caller's open transaction: called
// on a connection outside one it refuses before it writes anything, naming
// itself. The table lists the write forms store by store; a new write form
// belongs in it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "anaf/certificates_store.h"
#include "anaf/sent_messages_store.h"
#include "assets/assets_store.h"
#include "background/background_store.h"
#include "background/maintenance_store.h"
#include "accruals/accruals_store.h"
#include "bank/bank_store.h"
#include "capital_goods/capital_goods_store.h"
#include "companies/companies_store.h"
#include "contacts/contacts_store.h"
#include "contacts/partner_writes.h"
#include "contracts/contracts_store.h"
#include "contracts/recurring_store.h"
#include "db/document_numbers.h"
#include "db/sqlite.h"
#include "expenses/expenses_store.h"
#include "declarations/filings_store.h"
#include "dividends/dividends_store.h"
#include "etransport/etransport_store.h"
#include "fx/fx_store.h"
#include "stock/invoice_discharge_store.h"
#include "integrations/smartbill_store.h"
#include "inventory/inventory_store.h"
#include "invoices/aviz_links.h"
#include "invoices/invoices_store.h"
#include "invoices/received_invoices.h"
#include "invoices/uploads.h"
#include "ledger/accounts.h"
#include "ledger/ledger_store.h"
#include "ledger/posting.h"
#include "ledger/source_journals.h"
#include "orders/orders_store.h"
#include "payments/instruments_store.h"
#include "payments/payments_store.h"
#include "payroll/payroll_store.h"
#include "products/account_mappings.h"
#include "products/product_groups.h"
#include "production/production_store.h"
#include "products/products.h"
#include "provisions/provisions_store.h"
#include "receipts/receipts_store.h"
#include "stock/nir_store.h"
#include "stock_documents/stock_documents_store.h"
#include "support/app_fixture.h"
#include "system/notifications.h"
#include "users/users_store.h"
#include "vat_rates/vat_rates_store.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::TestApp;

namespace {

// One row of the table: a lambda that calls a single store function, paired with the text expected
// in its refusal. The lambda throws away whatever the store function returns, because the test
// looks at nothing but the exception.
struct WriteForm {
  // Matched against the exception text, so it has to equal the name the store gives in its
  // message, which is not always the C++ function name: capital_goods::store::insert_good refuses
  // as insert_capital_good, and expenses::store::close_advance as close_treasury_advance. Names
  // may also repeat, as insert_account does for the ledger and for the bank.
  const char* name;  // as the refusal names it
  // Takes the connection as an argument instead of capturing one, so the loop decides which
  // connection, and in which transaction state, a form runs on.
  std::function<void(db::Connection&)> call;
};

// Stands in for the callback that change_contract_status takes. It does nothing and cannot throw,
// so an exception seen for that row comes from the store function and not from the callback.
void allow_any(const std::string&, std::string_view) {}

}  // namespace

// Calls the forms one after another on a single pooled connection that has no transaction open,
// and expects the same refusal from each. The exception alone does not prove that nothing was
// written: outside a transaction SQLite commits a statement as soon as it finishes, so a form that
// wrote first and refused afterwards would still throw the right error. The counter and row counts
// read after the loop are there to notice such a write.
TEST(StoreWriteRule, EveryWriteFormRefusesAConnectionOutsideATransaction) {
  // Declared first and so destroyed last: the connection acquired from its pool further down is
  // given back before the pool goes away.
  TestApp t;
  // Plain SQL, because insert_company_row is itself one of the forms that refuse here. The row
  // must exist for the counter query below to have something to read, and so that a numbering form
  // is not turned away merely for an unknown company.
  exec(t, "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co-1', 'RO100', "
          "'Firma SRL', 'Str. Mare 1', 'Cluj-Napoca', 'Cluj')");
  // The company is real, but this test inserts no row with the id x-1. A form that updates or
  // deletes by id and lacks the check would match nothing and return quietly, which is why a
  // normal return counts as a failure in the loop. Both strings are captured by reference in the
  // lambdas below and must therefore be declared before the table and outlive it.
  const std::string co = "co-1", id = "x-1";
  using orders::DocKind;
  // The arguments only have to compile; many are default-constructed structs, empty braces or
  // made-up ids that could not be stored as a real record. That makes the rows stricter than they
  // look: a form has to check for the transaction before it validates its input, looks up a row or
  // returns early on an empty list, otherwise it ends with another error or with none. When a
  // signature changes, its row here stops compiling and has to be adapted.
  const WriteForm forms[] = {
      // numbering
      {"take_document_number", [&](db::Connection& c) { db::take_document_number(c, co, db::DocumentCounter::Order); }},
      {"take_invoice_number", [&](db::Connection& c) { db::take_invoice_number(c, co); }},
      {"raise_document_number",
       [&](db::Connection& c) { db::raise_document_number(c, co, db::DocumentCounter::Invoice, 5); }},
      {"take_number", [&](db::Connection& c) { orders::store::take_number(c, DocKind::Quote, co); }},
      {"take_nir_number", [&](db::Connection& c) { stock::nir::store::take_nir_number(c, co); }},
      {"put_discharge_at_validation",
       [&](db::Connection& c) { stock::discharge_store::put_discharge_at_validation(c, co, true, 0); }},
      // companies and partners
      {"insert_company_row", [&](db::Connection& c) { db::insert_company_row(c, db::Company{}, 0); }},
      {"update_company_row", [&](db::Connection& c) { db::update_company_row(c, db::Company{}, 0); }},
      {"deactivate_company", [&](db::Connection& c) { db::deactivate_company(c, co, 0); }},
      {"disable_company_spv", [&](db::Connection& c) { db::disable_company_spv(c, co, 0); }},
      {"insert_contact", [&](db::Connection& c) { db::insert_contact(c, db::CreateContactInput{}); }},
      {"add_partner", [&](db::Connection& c) { db::add_partner(c, db::NewPartner{}); }},
      // the SmartBill record
      {"mark_smartbill_sending", [&](db::Connection& c) { db::mark_smartbill_sending(c, co, id, std::nullopt, 0); }},
      {"mark_smartbill_pushed", [&](db::Connection& c) { db::mark_smartbill_pushed(c, id, {}, {}, 0); }},
      {"mark_smartbill_unconfirmed", [&](db::Connection& c) { db::mark_smartbill_unconfirmed(c, id, 0); }},
      {"clear_smartbill_sending", [&](db::Connection& c) { db::clear_smartbill_sending(c, id); }},
      {"forget_unsettled_smartbill_push", [&](db::Connection& c) { db::forget_unsettled_smartbill_push(c, id); }},
      {"delete_contact_row", [&](db::Connection& c) { db::delete_contact_row(c, id, co); }},
      // products
      {"insert_product", [&](db::Connection& c) { db::insert_product(c, co, db::ProductInput{}); }},
      {"update_product", [&](db::Connection& c) { db::update_product(c, id, co, db::UpdateProductInput{}); }},
      {"delete_product", [&](db::Connection& c) { db::delete_product(c, id, co); }},
      {"create_product_group", [&](db::Connection& c) { db::create_product_group(c, co, "Grupa"); }},
      {"delete_product_group", [&](db::Connection& c) { db::delete_product_group(c, id, co); }},
      {"set_account_mapping",
       [&](db::Connection& c) { db::set_account_mapping(c, co, "marfa", db::SetAccountMappingInput{}); }},
      {"reset_account_mapping", [&](db::Connection& c) { db::reset_account_mapping(c, co, "marfa"); }},
      // declaration filings
      {"insert_filing", [&](db::Connection& c) { decl::store::insert_filing(c, decl::store::FilingRow{}); }},
      {"delete_filing", [&](db::Connection& c) { decl::store::delete_filing(c, id, co); }},
      {"record_declaration_filing",
       [&](db::Connection& c) { decl::record_declaration_filing(c, decl::FilingRecord{}); }},
      // issued invoices and their e-Factura rows
      {"update_invoice_status",
       [&](db::Connection& c) { db::update_invoice_status(c, id, co, "DRAFT", "QUEUED", 0); }},
      {"insert_invoice_event", [&](db::Connection& c) { db::insert_invoice_event(c, id, "X", "x", 0); }},
      {"claim_invoice_for_upload", [&](db::Connection& c) { db::claim_invoice_for_upload(c, id, co); }},
      {"record_sent_xml", [&](db::Connection& c) { db::record_sent_xml(c, id, "p", "h", 1); }},
      {"mark_upload_started", [&](db::Connection& c) { db::mark_upload_started(c, id, 0, "test"); }},
      {"revert_queued_to_draft", [&](db::Connection& c) { db::revert_queued_to_draft(c, id); }},
      {"mark_submitted", [&](db::Connection& c) { db::mark_submitted(c, id, co, "u", 0); }},
      {"store_upload_id", [&](db::Connection& c) { db::store_upload_id(c, id, co, "u", 0); }},
      {"release_unconfirmed_upload", [&](db::Connection& c) { db::release_unconfirmed_upload(c, id, "m", 0); }},
      {"revert_stuck_queued", [&](db::Connection& c) { db::revert_stuck_queued(c, id, 0); }},
      {"reopen_rejected_invoice", [&](db::Connection& c) { db::reopen_rejected_invoice(c, id, co, "m", 0); }},
      {"adopt_earlier_upload", [&](db::Connection& c) { db::adopt_earlier_upload(c, id, co, "1", "2", 0); }},
      {"record_status_check", [&](db::Connection& c) { db::record_status_check(c, id, 0); }},
      {"record_sent_message_read",
       [&](db::Connection& c) { db::record_sent_message_read(c, "test", "m-1", co, db::SentMessageRead{"1"}, 0); }},
      // received invoices
      {"set_received_status", [&](db::Connection& c) { db::set_received_status(c, id, co, {}); }},
      {"set_received_advance_flag", [&](db::Connection& c) { db::set_received_advance_flag(c, id, co, true); }},
      {"set_received_intra_eu_kind", [&](db::Connection& c) { db::set_received_intra_eu_kind(c, id, co, "k"); }},
      {"mark_received_xml_oversize", [&](db::Connection& c) { db::mark_received_xml_oversize(c, id, 1); }},
      {"store_received_vat_breakdown",
       [&](db::Connection& c) { db::store_received_vat_breakdown(c, id, db::ReceivedVatBreakdown{}); }},
      {"insert_received_invoice", [&](db::Connection& c) { db::insert_received_invoice(c, db::ReceivedIntake{}); }},
      {"insert_received_vat_lines", [&](db::Connection& c) { db::insert_received_vat_lines(c, id, {}); }},
      // contracts and recurring invoices
      {"insert_contract",
       [&](db::Connection& c) { contracts::insert_contract(c, id, co, "draft", contracts::ContractWrite{}, 0); }},
      {"update_contract",
       [&](db::Connection& c) { contracts::update_contract(c, id, co, contracts::ContractWrite{}, 0); }},
      {"change_contract_status",
       [&](db::Connection& c) { contracts::change_contract_status(c, id, co, "active", 0, allow_any); }},
      {"delete_contract_detaching", [&](db::Connection& c) { contracts::delete_contract_detaching(c, id, co); }},
      {"insert_recurring_invoice",
       [&](db::Connection& c) { db::insert_recurring_invoice(c, id, co, "ct", db::RecurringWrite{}); }},
      {"update_recurring_invoice",
       [&](db::Connection& c) { db::update_recurring_invoice(c, id, co, db::RecurringWrite{}); }},
      {"set_recurring_active", [&](db::Connection& c) { db::set_recurring_active(c, id, co, false); }},
      {"delete_recurring_invoice", [&](db::Connection& c) { db::delete_recurring_invoice(c, id, co); }},
      // orders and quotes
      {"set_status_if", [&](db::Connection& c) { orders::store::set_status_if(c, DocKind::Order, id, co, "draft", "sent", 0); }},
      {"delete_if_deletable", [&](db::Connection& c) { orders::store::delete_if_deletable(c, DocKind::Quote, id, co); }},
      {"claim_conversion", [&](db::Connection& c) { orders::store::claim_conversion(c, DocKind::Order, id, co, 0); }},
      {"release_conversion",
       [&](db::Connection& c) { orders::store::release_conversion(c, DocKind::Order, id, co, 0); }},
      // users
      {"insert_first_admin", [&](db::Connection& c) { users::insert_first_admin(c, id, "admin", "h", 0); }},
      {"insert_user", [&](db::Connection& c) { users::insert_user(c, id, "ana", "h", "operator", 0); }},
      {"record_failed_sign_in", [&](db::Connection& c) { users::record_failed_sign_in(c, id, 5, 0, 900); }},
      {"record_sign_in", [&](db::Connection& c) { users::record_sign_in(c, id, 0); }},
      {"update_user_row", [&](db::Connection& c) { users::update_user_row(c, id, std::string("viewer"), false); }},
      {"reset_user_password", [&](db::Connection& c) { users::reset_user_password(c, id, "h"); }},
      // VAT rates, inventory, payments, receipts, notifications
      {"insert", [&](db::Connection& c) { vat_rates::store::insert(c, vat_rates::store::VatRateRow{}); }},
      {"update", [&](db::Connection& c) { vat_rates::store::update(c, vat_rates::store::VatRateRow{}); }},
      {"set_active", [&](db::Connection& c) { vat_rates::store::set_active(c, id, false); }},
      {"remove", [&](db::Connection& c) { vat_rates::store::remove(c, id); }},
      {"insert_session", [&](db::Connection& c) { inventory::store::insert_session(c, inventory::InventorySession{}); }},
      {"delete_session", [&](db::Connection& c) { inventory::store::delete_session(c, id, co); }},
      {"finalize_session", [&](db::Connection& c) { inventory::store::finalize_session(c, id, co, 0); }},
      {"delete_session_lines", [&](db::Connection& c) { inventory::store::delete_session_lines(c, id); }},
      {"insert_line", [&](db::Connection& c) { inventory::store::insert_line(c, inventory::InventoryLine{}); }},
      {"update_line_counted",
       [&](db::Connection& c) { inventory::store::update_line_counted(c, id, id, inventory::store::CountedUpdate{}, 0); }},
      {"insert_register_entry",
       [&](db::Connection& c) { inventory::store::insert_register_entry(c, inventory::RegistruInventarEntry{}); }},
      {"insert_instrument", [&](db::Connection& c) { payments::insert_instrument(c, payments::InstrumentRow{}); }},
      {"update_instrument_fields",
       [&](db::Connection& c) { payments::update_instrument_fields(c, payments::InstrumentRow{}, "received"); }},
      {"move_instrument_status",
       [&](db::Connection& c) { payments::move_instrument_status(c, id, co, "received", "cashed", 0); }},
      {"mark_instrument_discounted",
       [&](db::Connection& c) { payments::mark_instrument_discounted(c, id, co, "received", "1", std::nullopt, 0); }},
      {"delete_instrument_row", [&](db::Connection& c) { payments::delete_instrument_row(c, id, co); }},
      {"insert_payment_row",
       [&](db::Connection& c) { payments::insert_payment_row(c, payments::Side::Issued, {}, std::nullopt); }},
      {"delete_payment_row",
       [&](db::Connection& c) { payments::delete_payment_row(c, payments::Side::Received, id, co); }},
      {"delete_receipt", [&](db::Connection& c) { receipts::store::delete_receipt(c, id, co); }},
      {"set_pdf_path", [&](db::Connection& c) { receipts::store::set_pdf_path(c, id, "p"); }},
      // e-Transport declarations
      {"etransport::store::insert_started", [&](db::Connection& c) { etransport::store::insert_started(c, {}); }},
      {"etransport::store::mark_submitted",
       [&](db::Connection& c) { etransport::store::mark_submitted(c, id, std::nullopt, "1", 0, 0); }},
      {"etransport::store::mark_unconfirmed", [&](db::Connection& c) { etransport::store::mark_unconfirmed(c, id); }},
      {"etransport::store::remove_unfiled", [&](db::Connection& c) { etransport::store::remove_unfiled(c, id); }},
      {"etransport::store::set_verdict",
       [&](db::Connection& c) { etransport::store::set_verdict(c, id, "VALID", std::nullopt, 0); }},
      {"etransport::store::touch_checked", [&](db::Connection& c) { etransport::store::touch_checked(c, id, 0); }},
      {"insert_notification",
       [&](db::Connection& c) { notifications::insert_notification(c, "t", "a", "b", std::nullopt); }},
      {"settle_spv_claim", [&](db::Connection& c) { db::settle_spv_claim(c, id); }},
      {"release_spv_claim", [&](db::Connection& c) { db::release_spv_claim(c, id); }},
      {"rewrite_notification", [&](db::Connection& c) { notifications::rewrite_notification(c, id, "a", "b"); }},
      {"insert_notification_once", [&](db::Connection& c) { notifications::insert_notification_once(c, "t", "a", "b", "d", 0); }},
      {"claim_spv_message", [&](db::Connection& c) { db::claim_spv_message(c, co, "m-1", "t", "b", 0); }},
      {"release_pending_spv_claims", [&](db::Connection& c) { db::release_pending_spv_claims(c, co); }},
      {"archive_audit_log_batch", [&](db::Connection& c) { db::archive_audit_log_batch(c, 0, 10); }},
      // the ANAF authorisation, the chart of accounts, period locks, bank
      {"record_sign_in", [&](db::Connection& c) { anaf::record_sign_in(c, co, 0); }},
      {"record_refresh", [&](db::Connection& c) { anaf::record_refresh(c, co, 0); }},
      {"deactivate_company_certificates", [&](db::Connection& c) { anaf::deactivate_company_certificates(c, co); }},
      {"insert_account", [&](db::Connection& c) { ledger::insert_account(c, co, ledger::AccountInput{}); }},
      {"update_account", [&](db::Connection& c) { ledger::update_account(c, id, co, ledger::UpdateAccountInput{}); }},
      {"delete_account", [&](db::Connection& c) { ledger::delete_account(c, id, co); }},
      {"insert_period_lock",
       [&](db::Connection& c) { ledger::insert_period_lock(c, co, "2026-03", "manual", std::nullopt, std::nullopt); }},
      {"delete_period_lock", [&](db::Connection& c) { ledger::delete_period_lock(c, co, "2026-03"); }},
      {"seed_standard_accounts", [&](db::Connection& c) { ledger::seed_standard_accounts(c, co); }},
      {"insert_account", [&](db::Connection& c) { bank::insert_account(c, bank::AccountRow{}); }},
      {"delete_account", [&](db::Connection& c) { bank::delete_account(c, id, co); }},
      {"insert_txn", [&](db::Connection& c) { bank::insert_txn(c, bank::TxnRow{}); }},
      {"mark_ignored", [&](db::Connection& c) { bank::mark_ignored(c, id, co); }},
      // the foreign-exchange revaluation registers
      {"replace_registers", [&](db::Connection& c) { fx::store::replace_registers(c, co, "2026-03", {}, {}); }},
      // fixed assets
      {"insert_asset", [&](db::Connection& c) { assets::store::insert_asset(c, assets::FixedAsset{}); }},
      {"update_asset", [&](db::Connection& c) { assets::store::update_asset(c, assets::FixedAsset{}); }},
      {"delete_asset", [&](db::Connection& c) { assets::store::delete_asset(c, co, id); }},
      {"set_disposed", [&](db::Connection& c) { assets::store::set_disposed(c, co, id, "2026-03-31", 0); }},
      {"delete_depreciation_row",
       [&](db::Connection& c) { assets::store::delete_depreciation_row(c, co, id, "2026-03"); }},
      {"upsert_depreciation_row",
       [&](db::Connection& c) { assets::store::upsert_depreciation_row(c, assets::DepreciationRow{}); }},
      {"insert_revaluation",
       [&](db::Connection& c) { assets::store::insert_revaluation(c, assets::AssetRevaluation{}); }},
      // payroll records
      {"insert_employee", [&](db::Connection& c) { payroll::store::insert_employee(c, payroll::Employee{}); }},
      {"update_employee", [&](db::Connection& c) { payroll::store::update_employee(c, payroll::Employee{}); }},
      {"delete_employee", [&](db::Connection& c) { payroll::store::delete_employee(c, id, co); }},
      {"upsert_payroll_config", [&](db::Connection& c) { payroll::store::upsert_payroll_config(c, id, co, {}, 0); }},
      {"delete_payroll_config", [&](db::Connection& c) { payroll::store::delete_payroll_config(c, co); }},
      {"insert_pontaj", [&](db::Connection& c) { payroll::store::insert_pontaj(c, payroll::Pontaj{}); }},
      {"update_pontaj", [&](db::Connection& c) { payroll::store::update_pontaj(c, payroll::Pontaj{}); }},
      {"delete_pontaj", [&](db::Connection& c) { payroll::store::delete_pontaj(c, id, co); }},
      {"insert_spor", [&](db::Connection& c) { payroll::store::insert_spor(c, payroll::Spor{}); }},
      {"update_spor", [&](db::Connection& c) { payroll::store::update_spor(c, payroll::Spor{}); }},
      {"delete_spor", [&](db::Connection& c) { payroll::store::delete_spor(c, id, co); }},
      {"insert_retinere", [&](db::Connection& c) { payroll::store::insert_retinere(c, payroll::Retinere{}); }},
      {"update_retinere", [&](db::Connection& c) { payroll::store::update_retinere(c, payroll::Retinere{}); }},
      {"delete_retinere", [&](db::Connection& c) { payroll::store::delete_retinere(c, id, co); }},
      {"insert_medical_leave",
       [&](db::Connection& c) { payroll::store::insert_medical_leave(c, payroll::MedicalLeave{}); }},
      {"delete_medical_leave", [&](db::Connection& c) { payroll::store::delete_medical_leave(c, id, co); }},
      {"insert_secondary_office",
       [&](db::Connection& c) { payroll::store::insert_secondary_office(c, payroll::SecondaryOffice{}); }},
      {"delete_secondary_office", [&](db::Connection& c) { payroll::store::delete_secondary_office(c, id, co); }},
      {"upsert_diurna_extra_income", [&](db::Connection& c) {
         // A default Decimal is enough as the amount, since the refusal has to come before the
         // month, the status or the amount is used.
         payroll::upsert_diurna_extra_income(c, co, id, "2026-03", "r", "open", support::Decimal{});
       }},
      // disassemblies and delivery notes
      {"insert_dezmembrare", [&](db::Connection& c) { stock_documents::store::insert_dezmembrare(c, {}); }},
      {"insert_dezmembrare_line", [&](db::Connection& c) { stock_documents::store::insert_dezmembrare_line(c, {}); }},
      {"claim_dezmembrare", [&](db::Connection& c) { stock_documents::store::claim_dezmembrare(c, "co", "x", 0); }},
      {"set_carrying_cost", [&](db::Connection& c) { stock_documents::store::set_carrying_cost(c, "co", "x", "0.00"); }},
      {"insert_aviz", [&](db::Connection& c) { stock_documents::store::insert_aviz(c, {}); }},
      {"insert_aviz_line", [&](db::Connection& c) { stock_documents::store::insert_aviz_line(c, {}); }},
      {"claim_aviz", [&](db::Connection& c) { stock_documents::store::claim_aviz(c, "co", "x", 0); }},
      {"mark_aviz_invoiced", [&](db::Connection& c) { stock_documents::store::mark_aviz_invoiced(c, "co", "x", "i", 0); }},
      {"set_invoice_aviz", [&](db::Connection& c) { db::set_invoice_aviz(c, "i", "co", "x"); }},
      // production
      {"insert_bom", [&](db::Connection& c) { production::store::insert_bom(c, production::Bom{}); }},
      {"insert_bom_line", [&](db::Connection& c) { production::store::insert_bom_line(c, production::BomLine{}); }},
      {"update_bom_header", [&](db::Connection& c) { production::store::update_bom_header(c, co, id, id, "n", "1"); }},
      {"delete_bom_lines", [&](db::Connection& c) { production::store::delete_bom_lines(c, id); }},
      {"delete_bom", [&](db::Connection& c) { production::store::delete_bom(c, co, id); }},
      {"insert_order", [&](db::Connection& c) { production::store::insert_order(c, production::ProductieOrder{}); }},
      {"claim_open_order",
       [&](db::Connection& c) { production::store::claim_open_order(c, co, id, "finalized"); }},
      {"set_order_costs", [&](db::Connection& c) { production::store::set_order_costs(c, production::ProductieOrder{}); }},
      // capital goods, provisions, accruals and their notes
      {"replace_source_journal",
       [&](db::Connection& c) { ledger::replace_source_journal(c, co, "DIVERSE", "ACCRUAL", "2026-03", "2026-03-31", "x", {}); }},
      {"insert_capital_good", [&](db::Connection& c) { capital_goods::store::insert_good(c, capital_goods::CapitalGood{}); }},
      {"delete_capital_good", [&](db::Connection& c) { capital_goods::store::delete_good(c, id, co); }},
      {"upsert_capital_good_adjustment",
       [&](db::Connection& c) { capital_goods::store::upsert_adjustment(c, capital_goods::Adjustment{}); }},
      {"set_capital_good_adjustment_posted",
       [&](db::Connection& c) { capital_goods::store::set_adjustment_posted(c, id, co, true); }},
      {"insert_provision", [&](db::Connection& c) { provisions::store::insert_provision(c, provisions::Provision{}); }},
      {"mark_provision_reversed", [&](db::Connection& c) { provisions::store::mark_reversed(c, id, co, "2026-03", 0); }},
      {"delete_provision", [&](db::Connection& c) { provisions::store::delete_provision(c, id, co); }},
      // dividends
      {"insert_dividend", [&](db::Connection& c) { dividends::store::insert_dividend(c, {}); }},
      {"update_dividend_beneficiary",
       [&](db::Connection& c) { dividends::store::update_beneficiary(c, id, co, {}); }},
      {"delete_dividend", [&](db::Connection& c) { dividends::store::delete_dividend(c, id, co); }},
      {"insert_accrual", [&](db::Connection& c) { accruals::store::insert_accrual(c, accruals::Accrual{}); }},
      {"delete_accrual", [&](db::Connection& c) { accruals::store::delete_accrual(c, id, co); }},
      {"insert_treasury_advance",
       [&](db::Connection& c) { expenses::store::insert_advance(c, expenses::TreasuryAdvance{}); }},
      {"close_treasury_advance",
       [&](db::Connection& c) { expenses::store::close_advance(c, id, co, "returned", 0); }},
      {"delete_treasury_advance", [&](db::Connection& c) { expenses::store::delete_advance(c, id, co); }},
      {"insert_expense_report", [&](db::Connection& c) { expenses::store::insert_report(c, expenses::ExpenseReport{}); }},
      {"insert_expense_line", [&](db::Connection& c) { expenses::store::insert_line(c, expenses::ExpenseLine{}); }},
      {"approve_expense_report", [&](db::Connection& c) { expenses::store::approve_report(c, id, co, 0, "2026-01-01"); }},
      {"delete_expense_report", [&](db::Connection& c) { expenses::store::delete_draft_report(c, id, co); }},
  };
  // One connection serves the whole loop, and nothing in this test opens a transaction on it. That
  // is the precondition for every row: on a connection already inside a transaction the forms
  // would have no reason to refuse.
  auto c = t.pool().acquire();
  // Read before the loop and compared afterwards, so the check does not depend on the value a new
  // company's counters start with. The four columns are added up because a number taken from any
  // one of them raises the sum: if the sum were 0, a single stray take_number for a quote would
  // make it 1.
  const std::int64_t counter_before = q_int(t, "SELECT last_order_number + last_quote_number + last_nir_number + "
                                               "last_invoice_number FROM companies WHERE id = 'co-1'");
  // The checks inside are non-fatal, so one run goes through the whole table and reports all the
  // forms that misbehave instead of stopping at the first.
  for (const auto& f : forms) {
    // Adds the form's name to failures reported inside the loop body, which otherwise would all
    // point at the same few lines. For a name that occurs twice, such as record_sign_in, the trace
    // alone does not tell the two rows apart.
    SCOPED_TRACE(f.name);
    try {
      // Must throw. The lambda receives the connection behind the pooled handle, so the form sees
      // exactly the state that in_transaction is asked about further down.
      f.call(*c);
      // Reached when the form returned normally, whether it wrote something or matched no row.
      // Both mean that the transaction check did not stop it.
      ADD_FAILURE() << "ran outside a transaction";
    } catch (const db::Error& e) {
      // The code separates the refusal from errors the database raises by itself. Without the
      // check, inserting a default-constructed row could fail on a constraint, which is also a
      // db::Error but carries a different code, and must not pass for a refusal.
      EXPECT_EQ(e.code(), SQLITE_MISUSE);
      // The whole sentence is compared, name included. For the claim_aviz row it must read
      // "claim_aviz runs on the caller's open transaction and was called outside one". This also
      // catches a form that has no check of its own and merely calls another form that does: the
      // message would then carry the inner form's name. Rewording the message in the store code
      // means changing this text too.
      EXPECT_EQ(std::string(e.what()),
                std::string(f.name) + " runs on the caller's open transaction and was called outside one");
    } catch (const std::exception& e) {
      // Handlers are tried in order, so this one sees only what is not a db::Error, for example an
      // exception from input validation that ran ahead of the transaction check. The text is
      // printed because the type alone would not say which step threw.
      ADD_FAILURE() << "refused with something else: " << e.what();
    }
    // A form that began a transaction and left it open would hand it on to the next row, whose
    // check would then be satisfied, and the failures would spread down the table. Testing after
    // each call names the form that caused it; when several rows fail in sequence, the first one
    // is the place to look.
    EXPECT_FALSE(c->in_transaction());
  }
  // The same sum as before the loop. Forms such as take_invoice_number and take_nir_number had a
  // real company to work on, so a number taken before the refusal would have been committed at
  // once and would show up here.
  EXPECT_EQ(q_int(t, "SELECT last_order_number + last_quote_number + last_nir_number + last_invoice_number "
                     "FROM companies WHERE id = 'co-1'"),
            counter_before);
  // A sample of tables and not the full set: these four belong to insert forms in the table above.
  // The expected value is a plain zero, so it relies on the fixture and the company insert leaving
  // these tables empty; a fixture that starts to add rows to one of them needs a count taken
  // beforehand, as is done for the counters.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM notifications"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM products"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM users"), 0);
  // Covers seed_standard_accounts as well as the ledger's insert_account. The seeding form takes
  // just a company id, and co-1 exists, so no bad argument would have stopped it from writing.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM chart_of_accounts"), 0);
}

// The one counter helper: each kind raises its own column, a rollback gives
// the number back, and a counter at the largest number is left as it is.
TEST(DocumentNumbers, EachKindRaisesItsOwnCounterInsideTheCallersTransaction) {
  TestApp t;
  // The only company this test inserts. The id co-2 is left out on purpose, because the last step
  // needs a company that does not exist.
  exec(t, "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co-1', 'RO100', "
          "'Firma SRL', 'Str. Mare 1', 'Cluj-Napoca', 'Cluj')");
  // Ties a counter kind to the column it is expected to raise, so that the mapping inside
  // take_document_number is checked against a second, independent list.
  struct Case {
    db::DocumentCounter counter;
    // Joined into the SQL text below, since SQLite can bind values as parameters but not column
    // names. It is always one of the literals in the table that follows.
    const char* column;
  };
  // Nothing makes the compiler ask for a row here when a counter kind is added, so a new kind has
  // to be entered by hand. The order of the rows carries no meaning.
  const Case cases[] = {{db::DocumentCounter::Invoice, "last_invoice_number"},
                        {db::DocumentCounter::Order, "last_order_number"},
                        {db::DocumentCounter::Quote, "last_quote_number"},
                        {db::DocumentCounter::ReceptionNote, "last_nir_number"},
                        {db::DocumentCounter::ProductionOrder, "last_production_number"},
                        {db::DocumentCounter::Disassembly, "last_dezmembrare_number"},
                        {db::DocumentCounter::StockCount, "last_inventory_number"},
                        {db::DocumentCounter::StockTransfer, "last_transfer_number"},
                        {db::DocumentCounter::StockMovement, "last_stock_movement_number"}};
  using Outcome = db::TakenDocumentNumber::Outcome;
  // Used for all the transactions in the loop. SQLite does not nest BEGIN, so each transaction has
  // to be finished before the next one starts on this connection.
  auto c = t.pool().acquire();
  // A finished case leaves its column at the largest number. A later kind that wrongly shared that
  // column would therefore report Exhausted, or at least not return 42, instead of passing by
  // accident.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.column);
    const std::string read = std::string("SELECT ") + k.column + " FROM companies WHERE id = 'co-1'";
    // Sets a known start that is unlikely to be a column's default, so that 42 can only come from
    // this kind's own column. It has no WHERE clause because there is just the one company, and it
    // runs while no transaction is open on the loop's connection.
    exec(t, std::string("UPDATE companies SET ") + k.column + " = 41");
    {
      // The braces end the transaction object's life before the counter is read again and before
      // the next transaction begins.
      db::Transaction tx(*c);
      // Raises the stored counter and returns the raised value: from 41 the caller gets 42. The
      // helper neither commits nor opens a transaction, so the number stays tied to the fate of
      // the caller's work.
      const auto taken = db::take_document_number(*c, "co-1", k.counter);
      EXPECT_EQ(taken.outcome, Outcome::Taken);
      EXPECT_EQ(taken.number, 42);
      // Plays the part of a caller that fails after taking a number. The raise is undone together
      // with everything else in the transaction, so the abandoned document leaves no gap in the
      // numbering.
      tx.rollback();
    }
    // Still 41 after the rollback. Had the helper committed by itself, this would read 42 and the
    // next document would get 43.
    EXPECT_EQ(q_int(t, read), 41);
    // This time the transaction is kept: the lambda returns normally and the new counter value is
    // expected to be stored afterwards.
    db::with_transaction(*c, [&](db::Connection& conn) {
      // The number given back by the rollback is handed out again, so a number is used up only
      // when its transaction commits.
      EXPECT_EQ(db::take_document_number(conn, "co-1", k.counter).number, 42);
      // A second take in the same transaction has to see the first, still uncommitted raise,
      // otherwise two documents created together would both be numbered 42.
      EXPECT_EQ(db::take_document_number(conn, "co-1", k.counter).number, 43);
    });
    // Two numbers were taken from 41, so the stored value is 43: the column holds the last number
    // given out, not the next one to give.
    EXPECT_EQ(q_int(t, read), 43);
    // The largest value of a signed 64-bit integer, which is also the largest integer SQLite
    // stores. Adding one to it in SQL would not wrap but give a floating-point value, so the
    // helper has to recognise the limit instead of simply adding.
    exec(t, std::string("UPDATE companies SET ") + k.column + " = 9223372036854775807");
    db::with_transaction(*c, [&](db::Connection& conn) {
      // Reported as an outcome and not thrown, so the transaction stays usable and the next call
      // can run inside it. Callers therefore have to look at the outcome before they use the
      // number.
      EXPECT_EQ(db::take_document_number(conn, "co-1", k.counter).outcome, Outcome::Exhausted);
      // An update that changes no row could mean a full counter or a missing company. The two must
      // stay distinguishable, and with co-1 at the limit in the same transaction a mix-up would
      // show here.
      EXPECT_EQ(db::take_document_number(conn, "co-2", k.counter).outcome, Outcome::NoCompany);
    });
    // Read after the transaction has ended normally: the refused take left the column at its
    // limit, neither wrapped to a negative number nor reset.
    EXPECT_EQ(q_int(t, read), 9223372036854775807);
  }
}
