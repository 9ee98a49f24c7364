#pragma once
// Namespace: tavorin::books. Payments, bank statements and the till's Z reports (see books.h).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

class PaymentBuilder {
 public:
  PaymentBuilder(Books& b, std::string document_id, std::string amount, bool received)
      : b_(b), doc_(std::move(document_id)), amount_(std::move(amount)), received_(received) {}
  PaymentBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  PaymentBuilder& cash() { method_ = "cash"; return *this; }
  PaymentBuilder& bank() { method_ = "transfer"; return *this; }
  PaymentBuilder& method(std::string m) { method_ = std::move(m); return *this; }
  PaymentBuilder& currency(std::string c, std::string rate = "") { currency_ = std::move(c); rate_ = std::move(rate); return *this; }
  PaymentBuilder& rate(std::string r) { rate_ = std::move(r); return *this; }
  PaymentBuilder& reference(std::string r) { reference_ = std::move(r); return *this; }
  PaymentBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  std::string make();

 private:
  Books& b_;
  std::string doc_, amount_;
  bool received_;
  std::string date_ = "2026-03-15";
  std::optional<std::string> method_, currency_, rate_, reference_;
  Json extra_ = Json::object();
};

// One line of a bank statement: "2026-03-12", credit or debit, "121,00" or "121.00".
struct StatementLine {
  std::string date;
  std::string amount;
  bool credit = true;
  std::string details = "Incasare";
};

class StatementBuilder {
 public:
  explicit StatementBuilder(Books& b) : b_(b) {}
  StatementBuilder& account(std::string bank_account_id) { account_ = std::move(bank_account_id); return *this; }
  StatementBuilder& iban(std::string i) { iban_ = std::move(i); return *this; }
  StatementBuilder& reference(std::string r) { ref_ = std::move(r); return *this; }
  StatementBuilder& opening(std::string o) { opening_ = std::move(o); return *this; }
  StatementBuilder& credit(std::string date, std::string amount, std::string details = "Incasare");
  StatementBuilder& debit(std::string date, std::string amount, std::string details = "Plata");
  std::string mt940() const;  // the file this builder imports
  std::string make();         // the statement's id

 private:
  Books& b_;
  std::string iban_ = "RO49AAAA1B31007593840000", ref_ = "STMT1", opening_ = "1000.00";
  std::optional<std::string> account_;
  std::vector<StatementLine> lines_;
};

// A cash register's Z report, typed as the user types it: its total, how it
// was paid, its VAT by rate. make() posts it; draft() stops before.
class ZReportBuilder {
 public:
  explicit ZReportBuilder(Books& b) : b_(b) {}
  ZReportBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  ZReportBuilder& number(std::int64_t n) { number_ = n; return *this; }
  // "1.20" paid "0.60" in cash, "0.60" by card, "0" in vouchers.
  ZReportBuilder& paid(std::string cash, std::string card, std::string vouchers = "0") {
    cash_ = std::move(cash); card_ = std::move(card); vouchers_ = std::move(vouchers); return *this;
  }
  // The total when it is not the sum of the rates' base and VAT.
  ZReportBuilder& total(std::string t) { total_ = std::move(t); return *this; }
  ZReportBuilder& rate(std::string rate, std::string base, std::string vat, std::string category = "S");
  std::string draft();
  std::string make();

 private:
  Books& b_;
  std::string date_ = "2026-03-20", cash_, card_ = "0", vouchers_ = "0";
  std::optional<std::string> total_;
  std::optional<std::int64_t> number_;
  Json rates_ = Json::array();
};

}  // namespace tavorin::books
