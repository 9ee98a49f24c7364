/*
 * Turns the builders' fields into documents and brings each to the state the test asks for. An
 * issued invoice goes from input() to draft(), then through validate() with the fake ANAF or
 * through mark_validated() by status alone. A received one comes the other way: send() puts its
 * XML in the inbox, sync_received() has the program read it, and received_id() finds the row by
 * the message's id. The Books holds what the builders share: the company, the sign-ins and the
 * counter for generated numbers.
 */
#include "support/books/invoices.h"

#include <stdexcept>

#include "fakes/anaf_fake.h"
#include "support/books/books.h"

namespace tavorin::books {

namespace {

// A number the commands read as a JSON number, from its text.
Json number(const std::string& text) { return Json::parse(text); }

// The quantity stays at Line's default of 1, so the amount is both the unit price and the net.
Line one_line(std::string name, std::string amount, std::string rate, std::string category) {
  Line l;
  l.name = std::move(name);
  l.unit_price = std::move(amount);
  l.vat_rate = std::move(rate);
  l.category = std::move(category);
  return l;
}

}  // namespace

// ---- issued ---------------------------------------------------------------------------

InvoiceBuilder& InvoiceBuilder::line(std::string name, std::string amount, std::string rate, std::string category) {
  lines_.push_back(one_line(std::move(name), std::move(amount), std::move(rate), std::move(category)));
  return *this;
}

Json InvoiceBuilder::input() const {
  Json lines = Json::array();
  // Without a call to line() the invoice still gets one default line: 1 × 100.00 at 21%.
  for (const auto& l : lines_.empty() ? std::vector<Line>{Line{}} : lines_) {
    // number() parses the text, so a price or rate left empty, as a received line may have it,
    // throws here.
    Json j = {{"name", l.name},          {"quantity", number(l.quantity)},  {"unit", l.unit},
              {"unitPrice", number(l.unit_price)}, {"vatRate", number(l.vat_rate)}, {"vatCategory", l.category}};
    if (!l.revenue_kind.empty()) j["revenueKind"] = l.revenue_kind;
    if (!l.product_id.empty()) j["productId"] = l.product_id;
    lines.push_back(j);
  }
  // An empty field means "not chosen": the Books' own company, its default customer, and a due
  // date equal to the issue date.
  Json in = {{"companyId", company_.empty() ? b_.co : company_},
             {"contactId", contact_.empty() ? b_.customer() : contact_},
             {"series", series_},
             {"issueDate", date_},
             {"dueDate", due_.empty() ? date_ : due_},
             {"currency", currency_},
             {"lines", lines}};
  if (!rate_.empty()) in["exchangeRate"] = number(rate_);
  if (kind_) in["invoiceKind"] = *kind_;
  if (notes_) in["notes"] = *notes_;
  if (means_) in["paymentMeansCode"] = *means_;
  // Merged last, so a key given to set() replaces the one built above, even "lines".
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return in;
}

std::string InvoiceBuilder::draft() {
  return b_.ok("create_invoice_draft", {{"input", input()}})["id"];
}

std::string InvoiceBuilder::make() {
  const std::string id = draft();
  b_.validate(id, company_);
  return id;
}

void Books::validate(const std::string& invoice_id, const std::string& company_id) {
  const std::string company = company_id.empty() ? co : company_id;
  anaf();
  // Another company needs a sign-in of its own, skipped when signed_in_ already has it.
  if (company != co && !signed_in_.count(company)) sign_in_anaf(company);
  const Json doc = {{"companyId", company}, {"invoiceId", invoice_id}, {"testMode", false}};
  ok("anaf_submit_invoice", doc);
  // Submitting leaves the invoice SUBMITTED; it is this check that fetches the fake ANAF's
  // verdict.
  const Json state = ok("anaf_check_invoice_status", doc);
  if (state != "ok")
    throw std::runtime_error("anaf_check_invoice_status answered " + compact(state) + " for " + invoice_id);
}

std::string Books::storno(const std::string& invoice_id, const std::string& reason, bool by_anaf) {
  const std::string note =
      ok("storno_invoice", {{"invoiceId", invoice_id}, {"companyId", co}, {"reason", reason}})["id"];
  // The storno is an invoice with its own id and starts unvalidated, so it takes one of the same
  // two ways as any draft.
  if (by_anaf) {
    validate(note);
  } else {
    mark_validated(note);
  }
  return note;
}

std::string Books::number_of(const std::string& invoice_id) {
  return ok("get_invoice", {{"id", invoice_id}, {"companyId", co}})["invoice"]["fullNumber"];
}

std::string InvoiceBuilder::marked() {
  const std::string id = draft();
  b_.mark_validated(id, company_);
  return id;
}

void Books::mark_validated(const std::string& invoice_id, const std::string& company_id) {
  const std::string company = company_id.empty() ? co : company_id;
  // The order counts: the draft is queued first and validated second. Nothing is submitted to ANAF
  // on this way.
  for (const char* status : {"QUEUED", "VALIDATED"})
    ok("set_invoice_status", {{"id", invoice_id}, {"companyId", company}, {"status", status}, {"message", nullptr}});
}

// ---- received (the document itself: received_xml.cpp) ------------------------------------

std::string ReceivedBuilder::send() {
  // The number is kept in the builder, and the counter is the Books', so two builders without a
  // number get "FZ-1" and "FZ-2".
  if (number_.empty()) number_ = "FZ-" + std::to_string(++b_->received_seq_);
  // Must come after the line above: cleared before it, "-" would be given a generated number.
  if (number_ == "-") number_.clear();
  auto& anaf = b_->anaf();
  const std::string company = company_.empty() ? b_->co : company_;
  if (company != b_->co && !b_->signed_in_.count(company)) b_->sign_in_anaf(company);
  // The buyer's CUI and name are read from the program before xml() is called, so the document and
  // the inbox it is put in name the same company.
  if (company != b_->co) {
    const Json buyer = b_->ok("get_company", {{"id", company}});
    buyer_cui_ = buyer["cui"].get<std::string>();
    buyer_name_ = buyer["legalName"].get<std::string>();
  }
  std::string digits;
  for (char c : company == b_->co ? b_->company_options.cui : buyer_cui_)
    if (c >= '0' && c <= '9') digits += c;
  return anaf.add_received(digits, xml());
}

std::string ReceivedBuilder::make() {
  const std::string message = send();
  const std::string company = company_.empty() ? b_->co : company_;
  // The answer is kept for the error below, where it helps to tell why the document was not
  // stored.
  const Json kept = b_->sync_received(company);
  try {
    return b_->received_id(message, company);
  } catch (const std::exception&) {
    throw std::runtime_error("the SPV message of " + number_ + " was not stored as a received invoice (anaf_sync_spv "
                             "answered " + compact(kept) + ")");
  }
}

Json Books::sync_received(const std::string& company_id) {
  // One call can take in many documents put there by send(); each is then found by its own message
  // id.
  return ok("anaf_sync_spv", {{"companyId", company_id.empty() ? co : company_id}, {"testMode", false}});
}

std::string Books::received_id(const std::string& message, const std::string& company_id) {
  return fixture::q_text(t, "SELECT id FROM received_invoices WHERE company_id = '" +
                                (company_id.empty() ? co : company_id) + "' AND anaf_download_id = '" + message + "'");
}

}  // namespace tavorin::books
