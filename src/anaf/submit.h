#pragma once
// Sending one issued invoice to e-Factura, at most once.
//
// The invoice is claimed (DRAFT -> QUEUED), its UBL XML built and checked,
// archived under "archive/sent/<cui>/<yyyy>/<full_number>/invoice.xml" of the
// application-data folder, and the "upload started" mark is committed just
// before the POST. From then on only an outcome that proves nothing was filed
// (no connection, TLS or pin refusal, ExecutionStatus="1", another 4xx)
// returns the invoice to DRAFT. After a time-out, a reset, a 5xx, an
// unreadable 2xx or a failed marking the outcome is unknown: the invoice
// stays QUEUED with its mark and the reconciliation (reconcile.h) settles it
// against the SPV list. Only a 429 or a refused token is sent again.
#include <mutex>
#include <string>
#include <string_view>

#include "db/pool.h"

namespace tavorin {
class App;
}

namespace tavorin::anaf {

// The answer of an upload whose outcome is not known.
inline constexpr const char* kUploadUnconfirmed =
    "Trimiterea nu a putut fi confirmată de ANAF — starea se verifică automat; nu retrimiteți factura.";
inline constexpr const char* kNotDraft =
    "Factura nu mai este în stadiu de ciornă (este posibil să fi fost deja trimisă).";

// Keeps the letters and digits (Unicode), "-", "." and "_" of `text`, at most
// 64 of them. A result that is empty, "." or ".." is not a usable folder name:
// callers refuse it.
std::string sanitize_path_component(std::string_view text);
// True when `component` is a folder name that stays where it is put.
bool usable_path_component(std::string_view component);

// The index an upload refusal names for an earlier filing of the same
// invoice ("… a mai fost transmisa anterior cu index=N"); empty when none.
std::string previously_filed_index(std::string_view error_text);

// The text shown when ANAF refuses the company's token twice in a row.
inline constexpr const char* kSignedOut =
    "ANAF nu mai acceptă autentificarea companiei (sesiune expirată sau revocată). Reconectați compania la ANAF din "
    "Setări, apoi încercați din nou.";

// Whether a submission of this process holds the invoice (claimed, not yet
// settled): the start-up recovery leaves such an invoice alone.
bool upload_in_flight(std::string_view invoice_id);

// "test" or "prod".
inline const char* environment_name(bool test_mode) { return test_mode ? "test" : "prod"; }

// The whole pipeline; answers the upload index or throws AppError. `token_lock`
// is the token_refresh_lock of AppState.
std::string submit_invoice_to_anaf(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                                   const std::string& invoice_id, bool test_mode);

}  // namespace tavorin::anaf
