#pragma once
// SmartBill: the company's user and API token, the request body that makes
// SmartBill issue one of our invoices as its own, and the reading of its
// answer. Pure functions here; the commands and the record of what was sent
// are in integration_commands.cpp and smartbill_store.h.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "invoices/invoices.h"

namespace tavorin::integrations {

using Json = nlohmann::ordered_json;

inline constexpr const char* kSmartbillService = "com.merovan.rovendra.smartbill";
inline constexpr const char* kSmartbillUserPrefix = "smartbill_user_";
inline constexpr const char* kSmartbillBaseEnv = "TAVORIN_SMARTBILL_BASE_URL";
inline constexpr const char* kSmartbillDefaultBase = "https://ws.smartbill.ro/SBORO/api";
inline constexpr const char* kSmartbillInvoicePath = "/invoice";

// "Normala", "Redusa" or "Scutita" for a line's VAT rate text: unreadable,
// negative, 0 (fraction dropped) or too large give "Scutita"; 5, 9 or 11
// give "Redusa"; any other whole part "Normala".
std::string smartbill_tax_name(std::string_view vat_rate);

// The body of POST /invoice (keys of every object in ascending order).
Json build_smartbill_invoice(const db::InvoiceDocument& doc);

// SmartBill's reference of the created invoice: the answer's "url" when it is
// a string, else its "number" when that is a string, else the whole answer
// as compact JSON.
std::string smartbill_reference(const Json& answer);

// The paths of SmartBill's look-ups: the company's invoice series with the
// next number of each, and the payment state of one invoice (which names its
// total, and answers an error for a number that holds no invoice).
std::string smartbill_series_path(std::string_view company_cui);
std::string smartbill_invoice_status_path(std::string_view company_cui, std::string_view series,
                                          std::string_view number);

// The next number of `series` in SmartBill's answer to the series look-up
// ({"list": [{"name", "nextNumber", "type"}, ...]}), as SmartBill wrote it;
// none when the answer does not name the series.
std::optional<std::string> smartbill_series_next(const Json& answer, std::string_view series);

// Two numbers as SmartBill writes them ("0012", "12") are the same number.
bool same_smartbill_number(std::string_view a, std::string_view b);

// The invoice's total in the answer of the payment-state look-up
// ("invoiceTotalAmount", a number or a text), read exactly as its shortest
// decimal text; none when it is missing or unreadable.
std::optional<std::string> smartbill_invoice_total(const Json& answer);

// The value of the Authorization header for the user and token.
std::string basic_authorization(std::string_view user, std::string_view token);

}  // namespace tavorin::integrations
