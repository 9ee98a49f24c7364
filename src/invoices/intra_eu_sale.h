#pragma once
// A sale to a buyer registered for VAT in another member state: a supply of
// goods that leaves Romania is exempt (art. 294(2)(a) Cod fiscal, category K,
// reason VATEX-EU-IC) and a service is taxed where the buyer is established,
// by reverse charge (art. 278(2), category AE). Romanian VAT on such a line is
// most often an error; it stays right only for goods that never leave Romania.
#include <string>
#include <vector>

#include "ubl/writer.h"

namespace tavorin::invoicing {

// Whether the buyer is a taxable person of another member state as the
// invoice knows it: a country of the Union other than Romania ("GR" or "EL"
// for Greece), a VAT code, and the VAT registration the VIES check records on
// the partner; and the seller charges VAT at all.
bool intra_eu_b2b_sale(const ubl::InvoiceXmlInput& in);

// The draft check's warning on the lines that keep a Romanian rate (category
// S above 0 %) on such a sale, naming them; none otherwise.
std::vector<std::string> intra_eu_rate_warnings(const ubl::InvoiceXmlInput& in);

}  // namespace tavorin::invoicing
