#pragma once
// The one form of a business partner's identifier in the books and in the
// SAF-T file: the ledger lines, the partner master files and the documents of
// one partner must carry the same text, so everything builds it here.
#include <string>
#include <string_view>

namespace tavorin::ledger {

// From the partner's fiscal code as stored (may be empty) and the id of the
// record that stands for the partner (may be empty):
//   - a fiscal code that is all digits once blanks and an "RO" prefix (any
//     letter case) are gone gives "00" and those digits ("ro 123" -> "00123");
//   - any other fiscal code with ASCII letters or digits gives "04" and its
//     first 33 of them, case kept ("de 811 234" -> "04de811234");
//   - otherwise the fallback id's first 33 ASCII letters and digits after "04",
//     never stripped of "RO" and never in the "00" form;
//   - "0" when neither yields anything.
// Writers cut the result to 35 characters; the "00" form is not cut here.
std::string saft_partner_id(std::string_view tax_code, std::string_view fallback_id);

}  // namespace tavorin::ledger
