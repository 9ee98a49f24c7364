#pragma once
// Namespace: tavorin::books. Employees, payroll runs and expense reports (see books.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

class EmployeeBuilder {
 public:
  explicit EmployeeBuilder(Books& b) : b_(b) {}
  EmployeeBuilder& name(std::string full) { name_ = std::move(full); return *this; }
  EmployeeBuilder& cnp(std::string c) { cnp_ = std::move(c); return *this; }
  EmployeeBuilder& salary(std::string gross) { salary_ = std::move(gross); return *this; }
  EmployeeBuilder& hired(std::string d) { hired_ = std::move(d); return *this; }
  // Any other key of create_employee's input ("tipContract", "oreNorma", ...).
  EmployeeBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  std::string make();

 private:
  Books& b_;
  std::string name_ = "Ion Popescu", cnp_ = "", salary_ = "5000";
  std::optional<std::string> hired_;
  Json extra_ = Json::object();
};

class ExpenseBuilder {
 public:
  explicit ExpenseBuilder(Books& b) : b_(b) {}
  ExpenseBuilder& employee(std::string id) { employee_ = std::move(id); return *this; }
  ExpenseBuilder& advance(std::string id) { advance_ = std::move(id); return *this; }
  ExpenseBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  // One line: "transport", "150.00"; its VAT and expense account when given.
  ExpenseBuilder& line(std::string category, std::string amount, std::string vat = "", std::string account = "");
  // Any other key of create_expense_report's input ("delegationFrom", "days", ...).
  ExpenseBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  // Approved on this date after it is created.
  ExpenseBuilder& approved(std::string on) { approve_ = std::move(on); return *this; }
  Json input() const;
  std::string make();

 private:
  Books& b_;
  std::string employee_, date_ = "2026-03-18";
  std::optional<std::string> advance_, approve_;
  Json lines_ = Json::array();
  Json extra_ = Json::object();
};

}  // namespace tavorin::books
