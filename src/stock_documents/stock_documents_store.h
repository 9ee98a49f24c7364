#pragma once
// The SQL of the stock documents' own tables: dezmembrari, dezmembrare_lines,
// avize, aviz_lines. Writes run on the caller's transaction.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "stock_documents/stock_documents.h"

namespace tavorin::stock_documents::store {

std::optional<Dezmembrare> find_dezmembrare(db::Connection& c, std::string_view company_id, std::string_view id);
std::vector<DezmembrareLine> dezmembrare_lines(db::Connection& c, std::string_view id);  // by position
// Newest date first, then newest created.
std::vector<Dezmembrare> list_dezmembrari(db::Connection& c, std::string_view company_id);
void insert_dezmembrare(db::Connection& c, const Dezmembrare& d);
void insert_dezmembrare_line(db::Connection& c, const DezmembrareLine& l);
// DRAFT → POSTED; answers whether this call moved it (one of parallel callers does).
bool claim_dezmembrare(db::Connection& c, std::string_view company_id, std::string_view id, std::int64_t now);
// The number a disassembly takes when it is posted.
void set_dezmembrare_number(db::Connection& c, std::string_view company_id, std::string_view id, std::string_view series,
                            std::int64_t number);
void set_carrying_cost(db::Connection& c, std::string_view company_id, std::string_view id, std::string_view cost);

std::optional<Aviz> find_aviz(db::Connection& c, std::string_view company_id, std::string_view id);
std::vector<AvizLine> aviz_lines(db::Connection& c, std::string_view id);  // by position
// By date descending, then number descending.
std::vector<Aviz> list_avize(db::Connection& c, std::string_view company_id);
// The highest number of the series in the company, 0 for none.
std::int64_t max_aviz_number(db::Connection& c, std::string_view company_id, std::string_view series);
void insert_aviz(db::Connection& c, const Aviz& a);
void insert_aviz_line(db::Connection& c, const AvizLine& l);
// DRAFT → ISSUED; answers whether this call moved it.
bool claim_aviz(db::Connection& c, std::string_view company_id, std::string_view id, std::int64_t now);
// ISSUED without invoice → INVOICED with it; answers whether it moved.
bool mark_aviz_invoiced(db::Connection& c, std::string_view company_id, std::string_view id,
                        std::string_view invoice_id, std::int64_t now);

// The INVOICED notes of the company linked to the invoice.
// (note, invoice) of every invoiced note of the company.
std::vector<std::pair<std::string, std::string>> invoiced_avize(db::Connection& c, std::string_view company_id);
std::vector<std::string> avize_invoiced_by(db::Connection& c, std::string_view company_id,
                                           std::string_view invoice_id);
// INVOICED → ISSUED without invoice; answers whether it moved.
bool unmark_aviz_invoiced(db::Connection& c, std::string_view company_id, std::string_view id, std::int64_t now);

}  // namespace tavorin::stock_documents::store
