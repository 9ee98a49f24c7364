#pragma once
// Settling an upload whose outcome is unknown (a QUEUED invoice with the
// "upload started" mark and no upload index).
//
// The company's sent invoices are listed from the mark on (paged list,
// filtru=T); every message whose upload index no invoice of the company
// holds yet is downloaded and its invoice matched on cbc:ID, cbc:IssueDate
// and the seller's fiscal code. A match stores the index and moves the
// invoice to SUBMITTED (the status poll takes it further). Only a complete
// listing of the whole window (every page without error) that finds no match
// 72 hours or more after the mark returns the invoice to DRAFT, with a history
// row, an audit row and a notification. Nothing here uploads.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin {
class App;
}

namespace tavorin::anaf {

// How long an unconfirmed upload is given to appear in the SPV before a
// complete listing without it releases the invoice.
inline constexpr std::int64_t kUnconfirmedReleaseSecs = 72 * 3600;

enum class ReconcileOutcome {
  Matched,   // found in the SPV: index stored, SUBMITTED
  Pending,   // not found yet, younger than 72 hours (or the listing failed): stays QUEUED
  Released,  // complete listing, no match, 72 hours or more: DRAFT again
  Skipped,   // not (or no longer) an unconfirmed upload
};

struct ReconcileResult {
  std::string invoice_id;
  std::string full_number;
  ReconcileOutcome outcome = ReconcileOutcome::Pending;
  std::optional<std::string> upload_id;  // Matched: the index found
  std::optional<std::string> error;      // the listing/download failure that kept it Pending
  // Pending although 72 hours have passed (the listing could not be completed):
  // the caller tells the user to check the SPV before anything is sent again.
  bool overdue = false;
};

// Whether an SPV archive holds the invoice of this number and issue date
// issued under this fiscal code (compared by its digits).
bool archive_holds_invoice(const std::string& zip_bytes, std::string_view number, std::string_view issue_date,
                           std::string_view seller_cui);

// One invoice (any company's; its own company's tokens are used). Each
// upload is settled in the environment it went to; `test_mode` only for one
// sent before the environment was kept.
ReconcileResult reconcile_unconfirmed_upload(App& app, db::Pool& pool, std::mutex& token_lock,
                                             const std::string& invoice_id, bool test_mode);

// Every unconfirmed upload of the company, with one listing of the window
// since the oldest mark. A company without tokens: every invoice Pending with
// the token error. Never throws.
std::vector<ReconcileResult> reconcile_company(App& app, db::Pool& pool, std::mutex& token_lock,
                                               const std::string& company_id, bool test_mode);

}  // namespace tavorin::anaf
