// The D394 commands (summary, official preview and export, informative
// extract) and the VAT journals of a period.
#include <ctime>
#include <system_error>

#include "commands/families.h"
#include "declarations/d394/d394.h"
#include "declarations/d394/journals.h"
#include "declarations/export_road.h"
#include "invoices/declaration_reads.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/dest_path.h"
#include "support/pending_file.h"
#include "support/text.h"
#include "support/dates.h"

namespace tavorin::cmd {

namespace {

namespace d394 = decl::d394;

// The D394 is only for a company registered for VAT.
void require_d394_filer(db::Connection& c, const std::string& company_id) {
  // The company row comes through the caller's connection, so inside a read transaction this check
  // and the figures loaded after it see the same books.
  const db::Company company = db::load_company(c, company_id);
  // No result is handed back, so a refusal reaches the command only as an exception.
  decl::require_vat_form_filer("D394", company.vat_payer, company.special_vat_code);
}

// The official document from the books as `c` sees them; its warnings into
// `warnings` (replaced on every build).
std::string build_official(db::Connection& c, const std::string& company_id, const std::string& period_from,
                           const std::string& period_to, const d394::Submission& sub,
                           const decl::DeclSchemaVersion& version, const dates::Date& start,
                           std::vector<decl::PreflightIssue>& warnings) {
  // The company is loaded and its VAT status checked on every build, because the export may build
  // more than once and each build must rest on the books as `c` shows them then.
  const db::Company company = db::load_company(c, company_id);
  decl::require_vat_form_filer("D394", company.vat_payer, company.special_vat_code);
  const d394::D394Data data = d394::load_d394_data(c, company_id, period_from, period_to);
  // The vector belongs to the caller and outlives this call; without the clear, a second build
  // would list the first build's warnings again.
  warnings.clear();
  const d394::Sections sections = d394::classify_d394_sections(data, sub, start, warnings);
  return d394::write_d394_official_xml(sections, sub, company, version);
}

// What the request alone settles, worked out before the books of the period are read.
struct Declared {
  dates::Date start;
  decl::DeclSchemaVersion version;
  // Never empty: declared_months throws unless the type is L, T, S or A, which give 1, 3, 6 or 12
  // months.
  std::vector<std::string> months;
};

// Matches the period to the D394 type. With "T", 2025-04-01 to 2025-06-30 gives April, May and
// June; a start of 2025-05-01 is refused because (5 - 1) % 3 is 1, and so is an end of 2025-06-29,
// which is not the last day of June.
Declared declared_period(const d394::Submission& sub, const std::string& period_from, const std::string& period_to) {
  const auto start = dates::parse_date(period_from);
  // The schema lookup below needs a real date, so a bad period_from is refused here, before
  // declared_months parses it again.
  if (!start)
    throw AppError::validation("period_from '" + period_from + "' nu este în formatul YYYY-MM-DD.");
  // The first day of the period picks the schema version, so a period of several months has one
  // version throughout.
  auto version = decl::schema_version_for(decl::DeclFormKind::D394, *start);
  auto months = d394::declared_months(sub.tip_d394, period_from, period_to);
  return Declared{*start, version, std::move(months)};
}

Json compute_d394(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  // The filer check and the load share one transaction. No submission is given here, so the period
  // is not matched to a D394 type.
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    require_d394_filer(c, company_id);
    return d394::d394_data_json(d394::load_d394_data(c, company_id, period_from, period_to));
  });
}

Json preview_d394_xml(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                      d394::Submission submission) {
  const Declared p = declared_period(submission, period_from, period_to);
  // Declared outside the transaction because the lambda returns only the XML; build_official fills
  // this list by reference.
  std::vector<decl::PreflightIssue> warnings;
  std::string xml = db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    return build_official(c, company_id, period_from, period_to, submission, p.version, p.start, warnings);
  });
  Json j = Json::object();
  j["xml"] = std::move(xml);
  j["warnings"] = decl::serialize_preflight_issues(warnings);
  return j;
}

Json export_d394_official(Ctx& cx, AppState& state, std::string company_id, std::string period_from,
                          std::string period_to, d394::Submission submission, std::string dest_path,
                          bool skip_duk_override, std::optional<bool> confirm_open_period) {
  const auto duk = decl::load_duk_setup(*state.pool, cx.app.app_data_dir());
  // The destination first: a refused path reads nothing.
  support::validate_dest_path(dest_path, duk.data_dir);
  const Declared p = declared_period(submission, period_from, period_to);

  decl::OfficialExport ex;
  ex.destination = dest_path;
  ex.form = decl::DeclFormKind::D394;
  ex.skip_duk_override = skip_duk_override;
  ex.filing.company_id = company_id;
  ex.filing.kind = "D394";
  // A filing is known by its first month but locks them all: for April to June, the period is
  // April and lock_months holds the three.
  ex.filing.period = p.months.front();
  ex.filing.lock_months = p.months;
  // declared_months has already matched this date to the end of the last declared month.
  ex.period_last_day = text::trim(period_to);
  // A missing answer counts as not confirmed.
  ex.confirm_open_period = confirm_open_period.value_or(false);
  // The road lists the command's own findings after its first build: the
  // build leaves the classification's warnings there.
  auto* warnings = &ex.own_issues;
  // The lambda holds references to this function's locals and a pointer into `ex`, so it may run
  // only during this call and while `ex` stays in place.
  ex.build = [&, warnings](db::Connection& c) {
    return build_official(c, company_id, period_from, period_to, submission, p.version, p.start, *warnings);
  };
  return decl::serialize_decl_export_result(decl::export_official_declaration(*state.pool, duk, ex));
}

// The file replaced whole in one step; a failed write is the system's text.
void write_whole(const std::filesystem::path& dest, const std::string& bytes, bool io_kind) {
  // The commit is reached only once write and finish have returned without throwing.
  try {
    support::PendingFile file(dest);
    file.write(bytes);
    file.finish();
    file.commit();
  } catch (const std::system_error& e) {
    // The flag picks the error kind alone, the text being the same: the journals pass true, the
    // D394 extract false. Exceptions other than system_error pass through unchanged.
    if (io_kind) throw AppError::io(e.what());
    throw AppError::other(e.what());
  }
}

Json export_d394(Ctx& cx, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                 std::string dest_path) {
  const auto dest = support::validate_dest_path(dest_path, cx.app.app_data_dir());
  // Only the loaded data leaves the transaction; the XML is built and the file written after it
  // has ended.
  const d394::D394Data d = db::with_read_transaction(
      *state.pool, [&](db::Connection& c) {
        require_d394_filer(c, company_id);
        return d394::load_d394_data(c, company_id, period_from, period_to);
      });
  const std::string xml = d394::write_d394_extract_xml(d, dates::utc_text(now_unix(), "%Y-%m-%dT%H:%M:%SZ"));
  // The destination is checked again just before the write, since the read and the XML came
  // between. The result is not used, so only an exception from it matters.
  support::validate_dest_path(dest_path, cx.app.app_data_dir());
  write_whole(dest, xml, false);
  return dest.string();
}

decl::journals::SalesJournal read_sales_journal(db::Connection& c, const std::string& company_id,
                                                const std::string& from, const std::string& to) {
  // Invoices and lines are two reads with the same bounds, so callers run this inside one read
  // transaction to keep the two in step.
  return decl::journals::sales_journal(invoicing::sales_journal_invoices(c, company_id, from, to),
                                       invoicing::sales_journal_lines(c, company_id, from, to));
}

Json export_sales_journal(Ctx& cx, AppState& state, std::string company_id, std::string date_from,
                          std::string date_to, std::string dest_path) {
  // Both dates are checked before the path and the books, and the checked values are what the read
  // uses. Unlike the D394 commands, the journals make no VAT filer check.
  const std::string from = decl::journals::checked_date(date_from, "Data de început");
  const std::string to = decl::journals::checked_date(date_to, "Data de sfârșit");
  const auto dest = support::validate_dest_path(dest_path, cx.app.app_data_dir());
  const std::string csv = db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    return decl::journals::sales_journal_csv(read_sales_journal(c, company_id, from, to));
  });
  write_whole(dest, csv, true);
  return dest.string();
}

// The same journal for the screen: what the file holds, with the period's totals.
Json compute_sales_journal(Ctx&, AppState& state, std::string company_id, std::string date_from,
                           std::string date_to) {
  const std::string from = decl::journals::checked_date(date_from, "Data de început");
  const std::string to = decl::journals::checked_date(date_to, "Data de sfârșit");
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    // Screen and file share read_sales_journal, so a change to the selection there reaches both.
    return decl::journals::sales_journal_json(read_sales_journal(c, company_id, from, to));
  });
}

decl::journals::PurchaseJournal read_purchase_journal(db::Connection& c, const std::string& company_id,
                                                      const std::string& from, const std::string& to) {
  auto invoices = invoicing::purchase_journal_invoices(c, company_id, from, to);
  std::vector<invoicing::JournalVatLine> lines;
  // The invoices are read first because they decide whether the VAT lines are needed; an empty
  // period skips the second read and builds the journal from two empty lists.
  if (!invoices.empty()) lines = invoicing::purchase_journal_vat_lines(c, company_id, from, to);
  return decl::journals::purchase_journal(invoices, lines);
}

Json export_purchase_journal(Ctx& cx, AppState& state, std::string company_id, std::string date_from,
                             std::string date_to, std::string dest_path) {
  const std::string from = decl::journals::checked_date(date_from, "Data de început");
  const std::string to = decl::journals::checked_date(date_to, "Data de sfârșit");
  const auto dest = support::validate_dest_path(dest_path, cx.app.app_data_dir());
  const std::string csv = db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    return decl::journals::purchase_journal_csv(read_purchase_journal(c, company_id, from, to));
  });
  write_whole(dest, csv, true);
  return dest.string();
}

// The same journal for the screen, with the period's totals in lei.
Json compute_purchase_journal(Ctx&, AppState& state, std::string company_id, std::string date_from,
                              std::string date_to) {
  const std::string from = decl::journals::checked_date(date_from, "Data de început");
  const std::string to = decl::journals::checked_date(date_to, "Data de sfârșit");
  return db::with_read_transaction(*state.pool, [&](db::Connection& c) {
    return decl::journals::purchase_journal_json(read_purchase_journal(c, company_id, from, to));
  });
}

// Each name list follows the handler's parameters after Ctx&, in order: export_d394_official takes
// nine parameters and lists eight names. Neighbouring text arguments have the same type, so the
// compiler would not notice two swapped names.
void register_d394_commands(CommandTable& t) {
  t.add("compute_d394", Mode::Async, compute_d394, {"state", "companyId", "periodFrom", "periodTo"});
  t.add("preview_d394_xml", Mode::Async, preview_d394_xml, {"state", "companyId", "periodFrom", "periodTo", "submission"});
  t.add("export_d394_official", Mode::Async, export_d394_official,
        {"state", "companyId", "periodFrom", "periodTo", "submission", "destPath", "skipDukOverride",
         "confirmOpenPeriod"});
  t.add("export_d394", Mode::Async, export_d394, {"state", "companyId", "periodFrom", "periodTo", "destPath"});
  t.add("export_sales_journal", Mode::Async, export_sales_journal,
        {"state", "companyId", "dateFrom", "dateTo", "destPath"});
  t.add("compute_sales_journal", Mode::Async, compute_sales_journal, {"state", "companyId", "dateFrom", "dateTo"});
  t.add("compute_purchase_journal", Mode::Async, compute_purchase_journal,
        {"state", "companyId", "dateFrom", "dateTo"});
  t.add("export_purchase_journal", Mode::Async, export_purchase_journal,
        {"state", "companyId", "dateFrom", "dateTo", "destPath"});
}

// Constructed during static initialisation; nothing else here refers to register_d394_commands, so
// without this object the commands would not be registered from here.
const FamilyRegistrar kFamily("declarations_d394", register_d394_commands);

}  // namespace

}  // namespace tavorin::cmd
