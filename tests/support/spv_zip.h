#pragma once
// ZIP archives as the SPV hands them out, written with libzip for tests and
// benches, and a small received UBL invoice to put in them.
#include <string>
#include <utility>
#include <vector>

namespace tavorin::fixture {

// An archive with the entries in this order (deflated).
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

// A supplier's invoice: `issuer` with fiscal code `cui`, one 19 % line of
// 100.00 + 19.00 (and a 9 % one when `two_rates`), payable `payable`.
std::string received_ubl(const std::string& cui, const std::string& issuer, const std::string& payable = "119.00",
                         bool two_rates = false, const std::string& issue_date = "2026-12-10");

}  // namespace tavorin::fixture
