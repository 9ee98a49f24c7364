#pragma once
// Namespace: tavorin::books. Issued invoices and received ones (see books.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

// One line of an issued or received invoice.
struct Line {
  std::string name = "Servicii";
  std::string quantity = "1";
  std::string unit_price = "100.00";
  std::string vat_rate = "21";
  std::string category = "S";
  std::string unit = "H87";
  std::string revenue_kind = "";  // issued: "goods", "services", "product", ...; "" leaves it out
  // Received only: the seller's item code ("" leaves it out) and the line's
  // net when it is not quantity × price. An empty unit_price leaves the price
  // out, an empty vat_rate the percent (as a supplier's file may).
  std::string seller_code = "";
  std::string amount = "";
  // Issued only: the catalogue product the line sells ("" leaves it out).
  std::string product_id = "";
};

class InvoiceBuilder {
 public:
  explicit InvoiceBuilder(Books& b) : b_(b) {}
  // One unit at `amount`: "Servicii", "1000.00", "21".
  InvoiceBuilder& line(std::string name, std::string amount, std::string rate = "21", std::string category = "S");
  InvoiceBuilder& line(Line l) { lines_.push_back(std::move(l)); return *this; }
  InvoiceBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  InvoiceBuilder& due(std::string d) { due_ = std::move(d); return *this; }
  InvoiceBuilder& to(std::string contact_id) { contact_ = std::move(contact_id); return *this; }
  // An invoice of another company of the program, to one of its partners.
  InvoiceBuilder& of(std::string company_id, std::string contact_id) {
    company_ = std::move(company_id);
    contact_ = std::move(contact_id);
    return *this;
  }
  InvoiceBuilder& series(std::string s) { series_ = std::move(s); return *this; }
  InvoiceBuilder& currency(std::string c, std::string rate = "") { currency_ = std::move(c); rate_ = std::move(rate); return *this; }
  InvoiceBuilder& kind(std::string k) { kind_ = std::move(k); return *this; }
  InvoiceBuilder& notes(std::string n) { notes_ = std::move(n); return *this; }
  InvoiceBuilder& payment_means(std::string code) { means_ = std::move(code); return *this; }
  InvoiceBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  // The create_invoice_draft input this builder sends.
  Json input() const;
  // Created and validated by the fake ANAF: the invoice's id.
  std::string make();
  // Created only: the draft's id.
  std::string draft();
  // Created and marked validated by the user (DRAFT → QUEUED → VALIDATED).
  std::string marked();

 private:
  Books& b_;
  std::vector<Line> lines_;
  std::string date_ = "2026-03-10", due_, contact_, company_, series_ = "FACT", currency_ = "RON", rate_;
  std::optional<std::string> kind_, notes_, means_;
  Json extra_ = Json::object();
};

class ReceivedBuilder {
 public:
  explicit ReceivedBuilder(Books& b) : b_(&b) {}
  // The document alone (xml()) to a buyer named here, for a runner that puts
  // it in the fake ANAF's inbox itself; send() and make() need a Books.
  ReceivedBuilder(std::string buyer_cui, std::string buyer_name)
      : b_(nullptr), buyer_cui_(std::move(buyer_cui)), buyer_name_(std::move(buyer_name)) {}
  ReceivedBuilder& from(std::string cui, std::string name) { cui_ = std::move(cui); name_ = std::move(name); return *this; }
  // Received by another company of the program (signed in to the fake ANAF for it).
  ReceivedBuilder& of(std::string company_id) { company_ = std::move(company_id); return *this; }
  // cbc:ID, "FZ-77"; "-" leaves the document without one.
  ReceivedBuilder& number(std::string n) { number_ = std::move(n); return *this; }
  ReceivedBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  ReceivedBuilder& due(std::string d) { due_ = std::move(d); return *this; }
  // A foreign invoice: its VAT in lei at `rate` is stated beside the document's.
  ReceivedBuilder& currency(std::string c, std::string rate = "") { currency_ = std::move(c); rate_ = std::move(rate); return *this; }
  ReceivedBuilder& line(std::string name, std::string amount, std::string rate = "21", std::string category = "S");
  ReceivedBuilder& line(Line l) { lines_.push_back(std::move(l)); return *this; }
  // No lines and no VAT breakdown (a document that states only its totals).
  ReceivedBuilder& no_lines() { no_lines_ = true; return *this; }
  // No net amount (TaxExclusiveAmount) either.
  ReceivedBuilder& no_net() { no_net_ = true; return *this; }
  // The VAT breakdown and the totals of the lines, but no document lines.
  ReceivedBuilder& totals_only() { totals_only_ = true; return *this; }
  // The VAT total alone, without its breakdown by rate (TaxSubtotal).
  ReceivedBuilder& no_breakdown() { no_breakdown_ = true; return *this; }
  // A credit note (CreditNote, type 381) instead of an invoice.
  ReceivedBuilder& credit_note() { credit_ = true; return *this; }
  // The payable amount as the supplier wrote it, when it is not the sum.
  ReceivedBuilder& payable(std::string p) { payable_ = std::move(p); return *this; }
  // The UBL document this builder sends.
  std::string xml() const;
  // Through the SPV inbox and its synchronisation: the received invoice's id.
  std::string make();
  // Only put in the SPV inbox, for many documents read by one
  // synchronisation (Books::sync_received): the message's id.
  std::string send();

 private:
  Books* b_;
  std::string cui_ = "RO16341004", name_ = "Furnizor SRL", number_, date_ = "2026-03-05", due_, currency_ = "RON", rate_;
  std::string company_, buyer_cui_, buyer_name_;  // the buyer when it is another company
  std::vector<Line> lines_;
  bool credit_ = false, no_lines_ = false, no_net_ = false, totals_only_ = false, no_breakdown_ = false;
  std::optional<std::string> payable_;
};

}  // namespace tavorin::books
