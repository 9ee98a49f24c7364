#pragma once
// Namespace: tavorin::books (Books and its document builders).
//
// Test data made the way a user makes it: every document goes through the
// commands the front end calls (TestApp::call), never through SQL, so a test
// sees the rows the program really writes.
//
//   books::Books b;                                   // admin signed in, one company
//   auto inv = b.invoice().line("Servicii", "1000.00", "21").date("2026-03-10").make();
//   auto ri  = b.received().from("RO18547290", "Furnizor SRL").line("Marfă", "500.00", "21").make();
//   auto nir = b.nir().line(b.product().make(), "10", "5.00").date("2026-03-11").make();
//   b.payment(inv, "1210.00").cash().date("2026-03-12").make();
//
// Each builder sets what the test cares about and leaves the rest to sound
// defaults; make() runs the commands and answers the new document's id. A
// refused command throws, and the test fails with the command's name and its
// reply's text. What the commands take:
//   company      create_company, then update_company (legal representative, bank)
//   partner      create_contact;  customer()/supplier() make one default each
//   product      create_product (any of the five types); warehouse(): create_gestiune
//   invoice      create_invoice_draft, then validated: anaf_submit_invoice and
//                anaf_check_invoice_status against the fake ANAF (draft() stops
//                before, marked() goes DRAFT → QUEUED → VALIDATED by set_invoice_status)
//   received     a UBL invoice put in the fake ANAF's SPV inbox, then anaf_sync_spv
//   nir          create_nir, then finalize_nir (draft() stops before)
//   payment      add_payment / add_received_payment, cash or bank
//   statement    import_bank_statement of an MT940 file it writes
//   z_report     create_fiscal_receipt and its VAT lines, then POSTED (draft() stops before)
//   aviz         create_aviz, then issue_aviz
//   transfer     transfer_stock between two warehouses
//   stock_count  an inventory session counted, finalised and its differences posted
//   production   create_bom, create_planned_order, execute_order
//   fixed_asset  create_fixed_asset
//   employee     create_employee; payroll(): run_payroll
//   expense      create_expense_report (approve_expense_report with approved())
//   import       ImportBuilder(b): another program's SAGA file, import_wave_c_stage and _commit
// The fake ANAF is started the first time a builder needs it, with the
// company signed in to it. The builders of each domain live in a header of
// their own here (companies, products, invoices, imports, stock, payments,
// assets, people); this one brings them all.
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/assets.h"
#include "support/books/companies.h"
#include "support/books/imports.h"
#include "support/books/invoices.h"
#include "support/books/payments.h"
#include "support/books/people.h"
#include "support/books/products.h"
#include "support/books/stock.h"

namespace tavorin::fakes {
class FakeAnaf;
class FakeBnr;
}

namespace tavorin::books {

// A company's books, made through the commands. Owns its TestApp unless given one.
class Books {
 public:
  explicit Books(CompanyOptions company = {});
  explicit Books(fixture::TestApp& app, CompanyOptions company = {});
  ~Books();
  Books(const Books&) = delete;
  Books& operator=(const Books&) = delete;

 private:
  std::unique_ptr<fixture::TestApp> owned_;

 public:
  fixture::TestApp& t;
  std::string co;  // the company's id
  CompanyOptions company_options;

  // Another company of the same program.
  std::string company(const CompanyOptions& o);

  PartnerBuilder partner() { return PartnerBuilder(*this); }
  // A default customer ("Client SRL", RO18547290) and supplier ("Furnizor SRL",
  // RO16341004), each made once when first asked for.
  const std::string& customer();
  const std::string& supplier();

  ProductBuilder product() { return ProductBuilder(*this); }
  WarehouseBuilder warehouse_builder() { return WarehouseBuilder(*this); }
  // A default warehouse ("MAG1"), made once.
  const std::string& warehouse();

  InvoiceBuilder invoice() { return InvoiceBuilder(*this); }
  // The credit note of a validated invoice (storno_invoice), validated by the
  // fake ANAF as an invoice is (or marked validated by the user when
  // `by_anaf` is false): its id. The invoice becomes STORNED.
  std::string storno(const std::string& invoice_id, const std::string& reason = "Retur", bool by_anaf = true);
  // A draft marked validated by the user: DRAFT → QUEUED → VALIDATED.
  void mark_validated(const std::string& invoice_id, const std::string& company_id = "");
  // A draft sent to the fake ANAF and validated by it (the second half of invoice().make()).
  void validate(const std::string& invoice_id, const std::string& company_id = "");
  // The number an invoice got ("FACT-0001"), read through get_invoice.
  std::string number_of(const std::string& invoice_id);
  ReceivedBuilder received() { return ReceivedBuilder(*this); }
  // anaf_sync_spv of a company (this one when none is named), for documents
  // put in its inbox by ReceivedBuilder::send(): the command's answer.
  Json sync_received(const std::string& company_id = "");
  // The received invoice an SPV message became.
  std::string received_id(const std::string& message, const std::string& company_id = "");
  NirBuilder nir() { return NirBuilder(*this); }
  PaymentBuilder payment(std::string invoice_id, std::string amount) {
    return PaymentBuilder(*this, std::move(invoice_id), std::move(amount), false);
  }
  PaymentBuilder supplier_payment(std::string received_id, std::string amount) {
    return PaymentBuilder(*this, std::move(received_id), std::move(amount), true);
  }
  StatementBuilder statement() { return StatementBuilder(*this); }
  ZReportBuilder z_report() { return ZReportBuilder(*this); }
  AvizBuilder aviz() { return AvizBuilder(*this); }
  TransferBuilder transfer(std::string product_id, std::string qty) {
    return TransferBuilder(*this, std::move(product_id), std::move(qty));
  }
  StockCountBuilder stock_count() { return StockCountBuilder(*this); }
  ProductionBuilder production() { return ProductionBuilder(*this); }
  FixedAssetBuilder fixed_asset() { return FixedAssetBuilder(*this); }
  EmployeeBuilder employee() { return EmployeeBuilder(*this); }
  // run_payroll of one month ("2026-03"): the run's answer.
  Json payroll(const std::string& month);
  ExpenseBuilder expense_report() { return ExpenseBuilder(*this); }
  // Lei drawn from the bank into the cash box on this day (a note 5311 = 5121),
  // so what the books then pay in cash is covered.
  void cash_box(const std::string& date, const std::string& amount);
  // generate_gl_entries over the period: the command's answer.
  Json generate_ledger(const std::string& from, const std::string& to);

  // Moves the virtual clock to 10:00 (Bucharest) of this day, for what the
  // commands date themselves (a credit note, an approval): "2025-03-06".
  void on(const std::string& date);

  // The command's answer when it is accepted; otherwise the test fails with its text.
  Json ok(const std::string& command, const Json& args);
  // The fake ANAF the company is signed in to (started on first use).
  fakes::FakeAnaf& anaf();
  // Signs another company of this program in to the fake ANAF.
  void sign_in_anaf(const std::string& company_id);
  // The fake BNR feed the program reads its rates from (started on first use,
  // with no publications: the test sets them).
  fakes::FakeBnr& bnr();

 private:
  void start(const CompanyOptions& o);
  std::string customer_, supplier_, warehouse_;
  std::unique_ptr<fakes::FakeAnaf> anaf_;
  std::unique_ptr<fakes::FakeBnr> bnr_;
  // The variables the fakes set, with what they held before: put back when
  // the books go, so a test run in the same process after them reaches
  // whatever it reached before (the closed port ctest gives), never the
  // real services.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
  void save_env(std::initializer_list<const char*> names);
  int received_seq_ = 0;
  std::int64_t z_seq_ = 0;
  std::set<std::string> signed_in_;
  friend class ReceivedBuilder;
  friend class ZReportBuilder;
};

}  // namespace tavorin::books
