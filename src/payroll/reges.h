#pragma once
// The employee register as a CSV file for the labour inspectorate's online
// register (REGES): a header line and one line per employee, by name.
#include <string>
#include <vector>

#include "payroll/payroll.h"

namespace tavorin::payroll {

// UTF-8 without a byte-order mark, comma separated, every line ended by LF;
// employees sorted by name in byte order, stable.
std::string reges_register_text(std::vector<Employee> employees);

}  // namespace tavorin::payroll
