/*
 * Builds the JSON input of the create commands for employees, expense reports and fixed assets,
 * and returns the id from the answer. Optional values become keys only when given. The keys in
 * extra_ are copied last, so they replace a default of the same name.
 */
#include "support/books/people.h"

#include "support/books/assets.h"
#include "support/books/books.h"

namespace tavorin::books {

std::string EmployeeBuilder::make() {
  Json in = {{"companyId", b_.co}, {"cnp", cnp_}, {"fullName", name_}, {"grossSalary", salary_}};
  if (hired_) in["employmentDate"] = *hired_;
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return b_.ok("create_employee", {{"input", in}})["id"];
}

ExpenseBuilder& ExpenseBuilder::line(std::string category, std::string amount, std::string vat, std::string account) {
  Json l = {{"category", std::move(category)}, {"amount", std::move(amount)}};
  if (!vat.empty()) l["vatAmount"] = vat;
  if (!account.empty()) l["accountCode"] = account;
  lines_.push_back(l);
  return *this;
}

Json ExpenseBuilder::input() const {
  // With no line() call the report still gets one line, transport at 100.00.
  Json in = {{"companyId", b_.co}, {"reportDate", date_},
             {"lines", lines_.empty() ? Json::array({{{"category", "transport"}, {"amount", "100.00"}}}) : lines_}};
  // An empty employee id is left out, while an advance is sent whenever advance() was called.
  if (!employee_.empty()) in["employeeId"] = employee_;
  if (advance_) in["advanceId"] = *advance_;
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return in;
}

std::string ExpenseBuilder::make() {
  const std::string id = b_.ok("create_expense_report", {{"input", input()}})["report"]["id"];
  // Approval is a second command, since it needs the id from the first.
  if (approve_) b_.ok("approve_expense_report", {{"id", id}, {"companyId", b_.co}, {"approveDate", *approve_}});
  return id;
}

std::string FixedAssetBuilder::make() {
  Json in = {{"assetCode", code_},       {"accountId", account_}, {"description", name_},
             {"dateOfAcquisition", date_}, {"acquisitionCost", cost_}, {"lifeMonths", months_}};
  if (method_) in["depreciationMethod"] = *method_;
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return b_.ok("create_fixed_asset", {{"companyId", b_.co}, {"input", in}})["id"];
}

}  // namespace tavorin::books
