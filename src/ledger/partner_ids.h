#pragma once
// The one identifier of a business partner that the ledger lines, the SAF-T
// master files and the documents of the SAF-T file all carry.
#include <string>
#include <string_view>

namespace tavorin::ledger {

// From the partner's fiscal code as stored (`primary`) or, when that gives
// nothing usable, the id of the record that stands for the partner
// (`fallback`):
// - "00" + the code when, without white space around it and without an "RO"
//   prefix of any letter case, it is all ASCII digits ("RO 123" → "00123");
// - otherwise "04" + the first 33 ASCII letters and digits of it (letter case
//   kept: "de 811 234" → "04de811234");
// - the fallback never loses an "RO" nor takes the "00" form ("RO123" →
//   "04RO123"); "0" when neither gives a letter or digit.
std::string saft_partner_id(std::string_view primary, std::string_view fallback);

}  // namespace tavorin::ledger
