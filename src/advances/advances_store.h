#pragma once
// The statements of advance settlements: the two settlement tables and what
// they read of the issued and received invoices.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "advances/advance_reads.h"
#include "db/sqlite.h"

namespace tavorin::advances {

// Issued advances are settled against issued final invoices, received ones
// against received final invoices; each side has its own table.
enum class Side { Issued, Received };

struct SettlementRow {
  std::string id, company_id, final_id, advance_id;
  std::string advance_base, advance_vat, advance_vat_rate;
  std::int64_t created_at = 0;
  bool on_invoice = false;  // issued side: chosen on the final invoice while it was a draft
};

struct IssuedInvoiceFacts {
  std::string invoice_kind, contact_id, subtotal_amount, status;
  std::optional<std::string> currency;
};

struct ReceivedInvoiceFacts {
  std::int64_t is_advance = 0;
  std::string issuer_cui, total_amount, status;
  std::optional<std::string> net_amount, vat_amount, currency;
};

namespace store {

std::optional<IssuedInvoiceFacts> issued_invoice(db::Connection& c, std::string_view id,
                                                 std::string_view company_id);
std::optional<ReceivedInvoiceFacts> received_invoice(db::Connection& c, std::string_view id,
                                                     std::string_view company_id);
// Whether the received invoice has a VAT line of category AE or K.
bool received_has_reverse_charge(db::Connection& c, std::string_view received_id);
std::vector<std::string> received_vat_line_bases(db::Connection& c, std::string_view received_id);
// The VAT lines of an advance as stored: rate, base, VAT texts.
struct AdvanceLineTexts {
  std::string rate, base, vat;
};
std::vector<AdvanceLineTexts> issued_advance_lines(db::Connection& c, std::string_view invoice_id);
std::vector<AdvanceLineTexts> received_advance_lines(db::Connection& c, std::string_view received_id);

std::optional<std::string> find_pair(db::Connection& c, Side side, std::string_view company_id,
                                     std::string_view final_id, std::string_view advance_id);
// The stored bases of every settlement of one advance, against any final invoice.
std::vector<std::string> settled_bases(db::Connection& c, Side side, std::string_view company_id,
                                       std::string_view advance_id);
void insert_settlement(db::Connection& c, Side side, const SettlementRow& row);
std::optional<SettlementRow> load_settlement(db::Connection& c, Side side, std::string_view id,
                                             std::string_view company_id);
std::vector<SettlementRow> list_settlements(db::Connection& c, Side side, std::string_view company_id,
                                            std::string_view final_id);
// Answers the number of rows removed.
int delete_settlement(db::Connection& c, Side side, std::string_view id, std::string_view company_id);
// The ids of the settlements that name the invoice as final invoice, and with
// `or_advance` also those that name it as advance.
std::vector<std::string> settlement_ids_of_invoice(db::Connection& c, Side side, std::string_view company_id,
                                                   std::string_view invoice_id, bool or_advance);

// Whether the issued settlement is stated on its final invoice.
bool on_invoice(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace store
}  // namespace tavorin::advances
