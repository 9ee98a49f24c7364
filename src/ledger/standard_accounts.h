#pragma once
// The standard chart of accounts a company's empty chart is seeded with: the
// accounts of the Romanian general chart (OMFP 1802/2014) that the program's
// postings, closings, payroll, payment instruments, treasury advances and
// revaluations use, in seeding order.
#include <vector>

#include "ledger/posting.h"

namespace tavorin::ledger {

// 105 accounts; every class is the first digit of the code (1 to 7).
const std::vector<StandardAccount>& standard_accounts();

}  // namespace tavorin::ledger
