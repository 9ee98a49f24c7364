#pragma once
// The one road of an official declaration export, for every form:
// destination check, the XML built from the books, the official validator,
// the decision, and then, in one write transaction, the XML built again (it
// must be the text that was validated), the filing and its month locks, and
// the file renamed into place, with the filing's own copy in the company's
// archive of declarations (filed_file_place), which the filing names. A
// refusal or a failure leaves no file, no filing and no lock.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "declarations/decl_forms.h"
#include "declarations/duk_runner.h"
#include "declarations/filings.h"
#include "declarations/filings_locks.h"
#include "support/pending_file.h"

namespace tavorin::decl {

struct OfficialExport {
  std::string destination;  // the path the user chose, as given
  FilingRecord filing;      // its id and file_path (the archive's copy) are set here
  // The validator's form; none for a form without one (D390).
  std::optional<DeclFormKind> form;
  // Write the file although the validator was available and did not pass.
  bool skip_duk_override = false;
  // Whether the export is filed (a row and its locks). Returns kept only as
  // files (D700, D710) record nothing and touch no table.
  bool record_filing = true;
  // The finished, indented XML from the books as `conn` sees them; it throws
  // what the command refuses with (NotFound, Validation). Called in a read
  // transaction first and again inside the write transaction.
  std::function<std::string(db::Connection& conn)> build;
  // Findings of the command's own, listed after the validator's.
  std::vector<PreflightIssue> own_issues;
  // The last day of the declared period: while it has not passed (Romania's
  // today on or before it) the export asks first, answering written false
  // with the warning kOpenPeriodCode (open_period_text), unless
  // `confirm_open_period` says the user agreed. None: the last day of the
  // last month the filing locks; a filing that locks no month asks nothing.
  std::optional<std::string> period_last_day;
  bool confirm_open_period = false;
  // The figures kept with the filing (FilingRecord::figures), read inside the
  // write transaction that records it; none keeps none.
  std::function<std::optional<std::string>(db::Connection& conn)> figures;
};

// Runs the road. The reply says written false (path "") when the validator
// refused and no override was asked. Errors: the destination's Validation,
// what `build` throws, the validator's Other, Conflict "Datele perioadei
// s-au modificat după validare — reluați exportul." when the second build
// differs, and Other for a failed write, rename or record.
DeclExportResult export_official_declaration(db::Pool& pool, const DukSetup& duk, const OfficialExport& ex);

// The same road for a file too large to hold as text (the D406 audit file):
// `write` streams it from the books as `conn` sees them (in a read
// transaction) into the temporary file beside the destination and answers,
// from the same snapshot, a fingerprint of what the file rests on; the
// validator reads that file; inside the write transaction `digest` reads the
// fingerprint again (cheaply: the write stays short), and another one than
// the written one is Conflict kChangedAfterValidation. The filing, its locks
// and the rename are one commit, as above.
// An export whose months were locked before the file was read (`held`) has
// nothing to check again: no save reaches them meanwhile, so it has no
// `digest`; its locks are kept with the filing, and released by their holder
// when the export ends without it.
struct StreamedExport {
  std::string destination;
  FilingRecord filing;
  std::optional<DeclFormKind> form;
  bool skip_duk_override = false;
  std::function<std::string(db::Connection& conn, support::PendingFile& file)> write;
  std::function<std::string(db::Connection& conn)> digest;
  HeldFilingLocks* held = nullptr;
};
DeclExportResult export_streamed_declaration(db::Pool& pool, const DukSetup& duk, const StreamedExport& ex);

// The XML from the books in one read transaction of its own, released before
// anything slow (the validator) runs.
std::string build_in_read_transaction(db::Pool& pool, const std::function<std::string(db::Connection&)>& build);

inline constexpr const char* kOpenPeriodCode = "PERIOADA_NEINCHEIATA";

// The question of an export before its period is over: the declaration
// (`kind`), the day the period ends, the months it locks (none: that of
// `last_day`) and that every document and note of them is then locked.
std::string open_period_text(std::string_view kind, std::string_view last_day, std::vector<std::string> months);

inline constexpr const char* kChangedAfterValidation =
    "Datele perioadei s-au modificat după validare — reluați exportul.";

}  // namespace tavorin::decl
