/*
 * Builds payments, bank statements and Z reports from amounts given as text, and sends them to the
 * program's commands. Sums are worked out in Decimal, never in floating point, so a closing
 * balance or a till total matches its parts to the last ban. Each builder only collects until
 * make() or draft() is called; a Z report goes through draft() on its way to being posted.
 */
#include "support/books/payments.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "support/books/books.h"
#include "support/decimal.h"

namespace tavorin::books {

namespace {

using support::Decimal;

// Accepts both ways of writing: "121,00" and "121.00" give the same amount.
Decimal dec(std::string text) {
  for (auto& c : text)
    if (c == ',') c = '.';
  auto d = Decimal::parse(text);
  if (!d) throw std::runtime_error("not an amount: '" + text + "'");
  return *d;
}

// "1210.5" as MT940 writes it: "1210,50".
std::string swift_amount(const Decimal& d) {
  // Two decimals are asked for, so there is a point to replace on the next line.
  std::string s = d.to_fixed(2);
  s[s.find('.')] = ',';
  return s;
}

// "2026-03-12" as "260312".
std::string yymmdd(const std::string& date) { return date.substr(2, 2) + date.substr(5, 2) + date.substr(8, 2); }

Json bytes_json(const std::string& s) {
  Json a = Json::array();
  // Read as unsigned, so a byte of a UTF-8 letter stays within 0 to 255; a signed char could give
  // a negative number.
  for (unsigned char c : s) a.push_back(static_cast<int>(c));
  return a;
}

}  // namespace

std::string PaymentBuilder::make() {
  // The document's key and the command below both follow received_, so they have to agree.
  Json a = {{received_ ? "receivedInvoiceId" : "invoiceId", doc_}, {"companyId", b_.co}, {"amount", amount_},
            {"paidAt", date_}};
  if (method_) a["method"] = *method_;
  if (currency_) a["currency"] = *currency_;
  // currency() without a rate stores an empty text, not an absent one; Json::parse would throw on
  // it.
  if (rate_ && !rate_->empty()) a["exchangeRate"] = Json::parse(*rate_);
  if (reference_) a["reference"] = *reference_;
  for (auto& [k, v] : extra_.items()) a[k] = v;
  return b_.ok(received_ ? "add_received_payment" : "add_payment", {{"args", a}})["id"];
}

StatementBuilder& StatementBuilder::credit(std::string date, std::string amount, std::string details) {
  lines_.push_back({std::move(date), std::move(amount), true, std::move(details)});
  return *this;
}

StatementBuilder& StatementBuilder::debit(std::string date, std::string amount, std::string details) {
  lines_.push_back({std::move(date), std::move(amount), false, std::move(details)});
  return *this;
}

std::string StatementBuilder::mt940() const {
  // The dates are those of the first and last lines added, with no sorting, so lines should be
  // added in date order.
  const std::string first = lines_.empty() ? "2026-03-01" : lines_.front().date;
  const std::string last = lines_.empty() ? first : lines_.back().date;
  Decimal balance = dec(opening_);
  std::ostringstream o;
  o << ":20:" << ref_ << "\r\n:25:" << iban_ << "\r\n:28C:1/1\r\n:60F:C" << yymmdd(first) << "RON"
    << swift_amount(balance) << "\r\n";
  for (const auto& l : lines_) {
    const Decimal a = dec(l.amount);
    // A credit of "121.00" on 2026-03-12 begins ":61:2603120312C121,00": the full date, then month
    // and day again, the mark and the amount.
    o << ":61:" << yymmdd(l.date) << yymmdd(l.date).substr(2) << (l.credit ? "C" : "D") << swift_amount(a)
      << "NTRFNONREF\r\n:86:" << l.details << "\r\n";
    // The closing balance follows from the lines: 1000.00 with a credit of 121.00 and a debit of
    // 50.00 closes at 1071.00.
    balance = l.credit ? balance + a : balance - a;
  }
  // An overdrawn balance is shown by the mark D, with the amount itself written without a sign.
  const bool negative = balance.is_negative();
  o << ":62F:" << (negative ? "D" : "C") << yymmdd(last) << "RON" << swift_amount(negative ? -balance : balance)
    << "\r\n-\r\n";
  return o.str();
}

std::string StatementBuilder::make() {
  const Json r = b_.ok("import_bank_statement", {{"companyId", b_.co},
                                                 {"sourceFormat", "MT940"},
                                                 {"fileBytes", bytes_json(mt940())},
                                                 {"bankAccountId", account_ ? Json(*account_) : Json(nullptr)}});
  return r["statement"]["id"];
}

// ---- the till ------------------------------------------------------------------------

ZReportBuilder& ZReportBuilder::rate(std::string rate, std::string base, std::string vat, std::string category) {
  rates_.push_back({{"vatCategory", std::move(category)}, {"rate", std::move(rate)}, {"baza", std::move(base)},
                    {"tva", std::move(vat)}});
  return *this;
}

std::string ZReportBuilder::draft() {
  Decimal sum;
  // One rate with base "1.00" and VAT "0.21" gives a total of "1.21", used unless total() set
  // another.
  for (const auto& r : rates_) sum = sum + dec(r["baza"].get<std::string>()) + dec(r["tva"].get<std::string>());
  const std::string total = total_ ? *total_ : sum.to_fixed(2);
  // The Books' counter moves only when number() was not called. Without paid(), the whole total
  // counts as cash.
  const std::string id = b_.ok("create_fiscal_receipt", {{"companyId", b_.co},
                                                        {"input",
                                                         {{"serieCasa", "AB"},
                                                          {"nrZ", number_ ? *number_ : ++b_.z_seq_},
                                                          {"reportDate", date_},
                                                          {"total", total},
                                                          {"numerar", cash_.empty() ? total : cash_},
                                                          {"card", card_},
                                                          {"tichete", vouchers_}}}})["id"];
  // The VAT lines need the id of the receipt, so they follow its creation; make() posts only after
  // they are in place.
  b_.ok("set_fiscal_receipt_vat_lines", {{"receiptId", id}, {"companyId", b_.co}, {"lines", rates_}});
  return id;
}

std::string ZReportBuilder::make() {
  const std::string id = draft();
  b_.ok("set_fiscal_receipt_status", {{"id", id}, {"companyId", b_.co}, {"status", "POSTED"}});
  return id;
}

}  // namespace tavorin::books
