#pragma once
// Stock-taking: sessions with their counted lines, the inventory register
// written when a session is finalised, and the posting of its differences.
//
// Every write runs in one BEGIN IMMEDIATE transaction that reads the
// session's status inside it, so a finalisation and a change of a line (or a
// second finalisation) cannot interleave: whichever commits first decides, and
// a line never changes after its session's register was written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"

namespace tavorin::inventory {

using Json = nlohmann::ordered_json;
using OptText = std::optional<std::string>;

inline constexpr std::string_view kFinalized = "FINALIZED";

struct InventorySession {
  std::string id, company_id, reference_date;
  std::int64_t fiscal_year = 0;
  std::string type;
  OptText gestiune;
  std::string status, comisie_members;
  OptText notes;
  std::int64_t created_at = 0, updated_at = 0;
  // The number it takes when its differences go into stock ("INV-0001").
  OptText series;
  std::int64_t number = 0;
  std::string full_number() const;
  bool finalized() const { return status == kFinalized; }
  Json to_json() const;
};

struct InventoryLine {
  std::string id, session_id, account_code, item_name, um, qty_scriptic, qty_faptic, unit_price, value_contabila,
      value_inventar, diff_value;
  OptText diff_cause;
  std::int64_t imputable = 0;
  OptText product_id;
  std::int64_t created_at = 0, updated_at = 0;
  Json to_json() const;
};

struct RegistruInventarEntry {
  std::string id, company_id;
  std::int64_t fiscal_year = 0, seq_no = 0;
  std::string recap_text, value_contabila, value_inventar, diff_value, diff_cause;
  OptText source_session_id;
  std::int64_t created_at = 0;
  Json to_json() const;
};

// The session of that company; NotFound when there is none (another
// company's session included).
InventorySession load_inventory_session(db::Connection& c, std::string_view id, std::string_view company_id);
InventorySession load_inventory_session(db::Pool& pool, std::string_view id, std::string_view company_id);

// The session's lines by account code, then item name (bytewise); NotFound
// for a session that is not the company's.
std::vector<InventoryLine> list_session_lines(db::Connection& c, std::string_view session_id,
                                              std::string_view company_id);
std::vector<InventoryLine> list_session_lines(db::Pool& pool, std::string_view session_id,
                                              std::string_view company_id);

}  // namespace tavorin::inventory

namespace tavorin::inventory {

struct CreateSessionInput {
  std::string company_id, reference_date;
  std::int64_t fiscal_year = 0;
  OptText type, gestiune, comisie_members, notes;
  static CreateSessionInput decode(const Json& v);
};

struct UpdateLineFapticInput {
  std::string line_id, session_id, company_id, qty_faptic;
  OptText diff_cause;
  std::optional<bool> imputable;
  static UpdateLineFapticInput decode(const Json& v);
};

// The stock location a session counts: none for all locations (no text or an
// empty one), else the company's location of that id or code.
std::optional<std::string> session_gestiune_id(db::Connection& c, const InventorySession& s);

InventorySession create_session(db::Pool& pool, const CreateSessionInput& in);
void delete_session(db::Pool& pool, std::string_view id, std::string_view company_id);
// Replaces the lines with one per active product whose book quantity at the
// reference date, in the counted location (or over all), is not zero.
std::vector<InventoryLine> prefill_session(db::Pool& pool, std::string_view session_id, std::string_view company_id);
InventoryLine update_line_faptic(db::Pool& pool, const UpdateLineFapticInput& in);
// Freezes the session and writes its register rows, numbered on from the
// company's last row of the fiscal year, in the same transaction.
InventorySession finalize_session(db::Pool& pool, std::string_view session_id, std::string_view company_id);
std::vector<RegistruInventarEntry> list_register(db::Pool& pool, std::string_view company_id,
                                                 std::int64_t fiscal_year);
std::vector<InventorySession> list_sessions(db::Pool& pool, std::string_view company_id,
                                            std::optional<std::int64_t> fiscal_year);

}  // namespace tavorin::inventory
