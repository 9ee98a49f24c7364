#pragma once
// The delivery notes as the D406 audit file reads them beside their stock
// rows: each note's number and the contact it goes to. One statement on the
// caller's connection (its read transaction holds the moment); lenient reads.
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sqlite.h"

namespace tavorin::stock_documents {

struct SaftDeliveryNote {
  std::string number, contact_id;
};
// The company's delivery notes dated in [from, to], by id.
std::unordered_map<std::string, SaftDeliveryNote> saft_delivery_notes(db::Connection& c, std::string_view company_id,
                                                                      std::string_view from, std::string_view to);

}  // namespace tavorin::stock_documents
