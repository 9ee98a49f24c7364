#include "payroll/reges.h"

#include <algorithm>

#include "support/csv.h"

namespace tavorin::payroll {

namespace {

std::string contract_text(std::string_view tip) {
  if (tip == "N") return "CIM normă întreagă";
  if (!tip.empty() && tip[0] == 'P') return "CIM part-time " + std::string(tip);
  return std::string(tip);
}

}  // namespace

std::string reges_register_text(std::vector<Employee> employees) {
  std::stable_sort(employees.begin(), employees.end(),
                   [](const Employee& a, const Employee& b) { return a.full_name < b.full_name; });
  std::string out =
      "Nume,CNP,Funcția,Cod COR,Tip contract,Durată contract,Data angajării,Data încetării,Ore normă/zi,Salariu "
      "brut (RON)\n";
  for (const auto& e : employees) {
    out += csv::csv_safe_field(e.full_name) + ',';
    out += csv::csv_safe_field(e.cnp) + ',';
    out += csv::csv_safe_field(e.functia) + ',';
    out += csv::csv_safe_field(e.cod_cor) + ',';
    out += csv::csv_safe_field(contract_text(e.tip_contract)) + ',';
    out += csv::csv_safe_field(e.contract_end_date ? "determinată" : "nedeterminată") + ',';
    out += csv::csv_safe_field(e.employment_date.value_or("")) + ',';
    out += csv::csv_safe_field(e.contract_end_date.value_or("")) + ',';
    out += std::to_string(e.ore_norma) + ',';
    out += csv::csv_quote_field(e.gross_salary) + '\n';
  }
  return out;
}

}  // namespace tavorin::payroll
