// The inbox of received invoices (list, one invoice, advance candidates, the
// three review marks, the VAT re-reading and the CSV export of a selection),
// and the check of an issued invoice's generated files against the
// fingerprints recorded when they were written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "support/log.h"
#include "commands/families.h"
#include "fx/document_rate.h"
#include "invoices/invoices.h"
#include "invoices/invoice_files.h"
#include "invoices/invoices_store.h"
#include "invoices/purchase_accounts.h"
#include "invoices/received_invoices.h"
#include "db/sqlite.h"
#include "invoices/received_csv.h"
#include "invoices/received_posting.h"
#include "invoices/received_vat_reader.h"
#include "ledger/posting.h"
#include "state/hooks.h"
#include "stock/nir.h"
#include "support/dates.h"
#include "support/file_hash.h"
#include "support/text.h"
#include "ubl/reader.h"

namespace tavorin::cmd {

namespace {

constexpr const char* kSelectCompany = "Selectați o companie activă.";
constexpr std::string_view kLogTarget = "rovendra_desktop_lib::commands::received_invoices";

struct ReceivedPage {
  std::int64_t offset = 0;
  std::int64_t limit = 0;
  static ReceivedPage decode(const Json& v) {
    args::expect_object(v, "Page");
    return {args::field<std::int64_t>(v, "offset"), args::field<std::int64_t>(v, "limit")};
  }
};

struct ReceivedFilter {
  std::optional<std::string> company_id;
  std::optional<std::vector<db::ReceivedInvoiceStatus>> statuses;
  std::optional<std::string> date_from, date_to;  // issue date, both included
  std::optional<ReceivedPage> page;
  static ReceivedFilter decode(const Json& v) {
    args::expect_object(v, "ReceivedFilter");
    ReceivedFilter f;
    f.company_id = args::field<std::optional<std::string>>(v, "companyId");
    f.statuses = args::field<std::optional<std::vector<db::ReceivedInvoiceStatus>>>(v, "statuses");
    f.date_from = args::field<std::optional<std::string>>(v, "dateFrom");
    f.date_to = args::field<std::optional<std::string>>(v, "dateTo");
    f.page = args::field<std::optional<ReceivedPage>>(v, "page");
    return f;
  }
};

// A day of the filter is a calendar day written AAAA-LL-ZZ, or none; the
// issue dates are compared as that text.
void check_filter_day(const std::optional<std::string>& value, const char* label) {
  if (!value || value->empty() || dates::parse_date(*value)) return;
  throw AppError::validation(std::string(label) + " invalidă: '" + *value +
                             "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
}

constexpr std::int64_t kDefaultLimit = 500;

Json list_received_invoices(Ctx&, AppState& state, ReceivedFilter filter) {
  if (!filter.company_id || filter.company_id->empty()) throw AppError::validation(kSelectCompany);
  check_filter_day(filter.date_from, "Data de început");
  check_filter_day(filter.date_to, "Data de sfârșit");
  const std::int64_t offset = filter.page ? filter.page->offset : 0;
  const std::int64_t limit = filter.page ? filter.page->limit : kDefaultLimit;
  return db::query_received_invoices(*state.pool, filter.company_id,
                                     filter.statuses.value_or(std::vector<db::ReceivedInvoiceStatus>{}), offset,
                                     limit, filter.date_from, filter.date_to)
      .to_json();
}

Json get_received_invoice(Ctx&, AppState& state, std::string id, std::string company_id) {
  return db::load_received_invoice(*state.pool, id, company_id).to_json();
}

// The lines with the account each is booked on and where that account comes
// from ("product", "supplier", "chosen", "default"), and the product it is.
Json list_received_invoice_lines(Ctx&, AppState& state, std::string id, std::string company_id) {
  const auto inv = db::load_received_invoice(*state.pool, id, company_id);
  auto c = state.pool->acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  invoicing::PurchaseAccounts accounts(*c, company_id);
  Json out = Json::array();
  for (const auto& l : accounts.lines(id, inv.issuer_cui)) {
    Json j = l.line.to_json();
    j["matchedProductId"] = db::json_or_null(l.product_id);
    j["account"] = l.account;
    j["accountSource"] = invoicing::account_source_name(l.source);
    j["prefillAccount"] = l.prefill_account;
    j["prefillSource"] = invoicing::account_source_name(l.prefill_source);
    out.push_back(std::move(j));
  }
  tx.commit();
  return out;
}

Json set_received_line_account(Ctx&, AppState& state, std::string company_id, std::string id, std::int64_t position,
                               std::optional<std::string> account) {
  invoicing::choose_received_line_account(*state.pool, company_id, id, position, account);
  return nullptr;
}

Json set_received_line_product(Ctx&, AppState& state, std::string company_id, std::string id, std::int64_t position,
                               std::optional<std::string> product_id) {
  invoicing::choose_received_line_product(*state.pool, company_id, id, position, product_id);
  return nullptr;
}

Json list_received_advance_candidates(Ctx&, AppState& state, std::string company_id, std::string issuer_cui,
                                      std::string exclude_id) {
  if (company_id.empty()) throw AppError::validation(kSelectCompany);
  return db::write_received_invoice_json(
      db::list_received_advance_candidates(*state.pool, company_id, issuer_cui, exclude_id));
}

Json update_received_status(Ctx&, AppState& state, std::string id, std::string company_id,
                            db::ReceivedInvoiceStatus status) {
  if (db::set_received_status(*state.pool, id, company_id, status) == 0) throw AppError::not_found();
  return nullptr;
}

Json set_received_intra_eu_kind(Ctx&, AppState& state, std::string id, std::string company_id, std::string kind) {
  if (kind != db::kIntraEuGoods && kind != db::kIntraEuServices)
    throw AppError::validation("intra_eu_kind trebuie să fie 'goods' sau 'services', primit: '" + kind + "'");
  if (db::set_received_intra_eu_kind(*state.pool, id, company_id, kind) == 0) throw AppError::not_found();
  return nullptr;
}

Json vat_lines_json(AppState& state, const std::string& id, const std::string& company_id) {
  Json out = Json::array();
  for (const auto& l : db::list_received_vat_lines(*state.pool, id, company_id)) out.push_back(l.to_json());
  return out;
}

Json list_received_vat_lines(Ctx&, AppState& state, std::string id, std::string company_id) {
  return vat_lines_json(state, id, company_id);
}

// A change that moves the invoice's books: checked against the lock of its
// month, written, and its journal built again, all in one write transaction.
template <class F>
void change_booked_received(AppState& state, const std::string& company_id, const std::string& id,
                            std::string_view what, F&& change) {
  auto c = state.pool->acquire_for_write();
  db::Transaction tx(*c);
  const std::string issue_date = db::received_issue_date(*c, company_id, id);
  ledger::ensure_period_unlocked(*c, company_id, issue_date, what);
  change(*c);
  invoices::repost_received_invoice(*c, company_id, id);
  tx.commit();
}

// An advance is booked on 409 instead of its expenses: the flag moves the
// invoice's books, so it is checked against its month's lock and rebooked.
Json set_received_advance_flag(Ctx&, AppState& state, std::string id, std::string company_id, bool is_advance) {
  change_booked_received(state, company_id, id, "factura nu poate fi marcată sau demarcată ca avans",
                         [&](db::Connection& c) {
                           if (db::set_received_advance_flag(c, id, company_id, is_advance) == 0)
                             throw AppError::not_found();
                         });
  return nullptr;
}

Json set_received_reverse_charge_rate(Ctx&, AppState& state, std::string id, std::string company_id,
                                      std::string line_id, std::int64_t rate) {
  if (rate < 0 || rate > 100) throw AppError::validation("Cota de TVA trebuie să fie între 0 și 100.");
  change_booked_received(state, company_id, id, "cota TVA a facturii nu poate fi schimbată", [&](db::Connection& c) {
    db::set_received_reverse_charge_rate(c, company_id, id, line_id, static_cast<int>(rate));
  });
  return vat_lines_json(state, id, company_id);
}

Json set_received_exchange_rate(Ctx&, AppState& state, std::string id, std::string company_id, double rate,
                                std::optional<bool> confirm_rate) {
  {
    const auto ri = db::load_received_invoice(*state.pool, id, company_id);
    fx::check_typed_rate(*state.pool, "Cursul de schimb", ri.currency, text::trim(ri.issue_date).substr(0, 10), rate,
                         fx::TypedRate::Document, confirm_rate.value_or(false));
  }
  change_booked_received(state, company_id, id, "cursul facturii nu poate fi schimbat", [&](db::Connection& c) {
    db::set_received_exchange_rate(c, company_id, id, rate);
    // The reception notes of the invoice hold its lei values: they move with the rate.
    stock::nir::revalue_notes_of_received_invoice(c, company_id, id);
  });
  return db::load_received_invoice(*state.pool, id, company_id).to_json();
}

// The whole file, or the reason it could not be read. A folder is no file. A
// file larger than the reader accepts is refused from its size alone, before
// any of it is read, and `oversize` says how large it was; a file that grows
// while it is read (or that has no size, such as a pipe) is refused once the
// limit is passed.
std::optional<std::string> read_whole_file(const std::string& path, std::string& error,
                                           std::optional<std::int64_t>& oversize) {
  if (path.empty()) {
    error = "empty path";
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  auto too_large = [&](std::int64_t size) {
    oversize = size;
    error = "fișierul are " + std::to_string(size) + " octeți, peste limita de " +
            std::to_string(ubl::kMaxReceivedXmlBytes) + " octeți";
    ::close(fd);
    return std::nullopt;
  };
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > static_cast<off_t>(ubl::kMaxReceivedXmlBytes))
    return too_large(static_cast<std::int64_t>(st.st_size));
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > ubl::kMaxReceivedXmlBytes)
      return too_large(static_cast<std::int64_t>(bytes.size()) + n);
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

Json reparse_received_vat(Ctx&, AppState& state, std::optional<std::string> company_id) {
  // Fetched whole before the first file is read; a failure here fails the command.
  const auto targets = db::list_received_without_net(*state.pool, company_id);
  std::int64_t updated = 0;
  for (const auto& t : targets) {
    std::string error;
    std::optional<std::int64_t> oversize;
    const auto bytes = read_whole_file(t.xml_path, error, oversize);
    if (!bytes) {
      log::warn(kLogTarget, "reparse_received_vat: nu s-a putut citi fișierul XML — se omite",
                {{"id", t.id}, {"path", t.xml_path}, {"error", error}});
      // Marked so that later runs leave it alone instead of warning again.
      if (oversize) {
        try {
          db::mark_received_xml_oversize(*state.pool, t.id, *oversize);
        } catch (const db::Error& e) {
          log::warn(kLogTarget, "reparse_received_vat: marcarea fișierului prea mare a eșuat",
                    {{"id", t.id}, {"error", e.what()}});
        }
      }
      continue;
    }
    if (db::store_received_vat_breakdown(*state.pool, t.id, invoicing::read_received_vat_breakdown(*bytes)))
      ++updated;
  }
  return updated;
}

// Rows stored before the intake read the supplier's series, number, due date
// and lines get them from their archived XML, before the first page asks for
// them. A file that cannot be read now is tried again at the next start; one
// too large is marked and left alone.
std::int64_t read_missing_received_details(App&, db::Pool& pool, const std::string& company_id) {
  std::int64_t done = 0;
  for (const auto& t : db::list_received_details_unread(pool, company_id)) {
    std::string error;
    std::optional<std::int64_t> oversize;
    const auto bytes = read_whole_file(t.xml_path, error, oversize);
    if (!bytes) {
      log::warn(kLogTarget, "Received invoice XML unreadable — its details stay as stored",
                {{"id", t.id}, {"path", t.xml_path}, {"error", error}});
      if (oversize) db::mark_received_xml_oversize(pool, t.id, *oversize);
      continue;
    }
    db::store_received_details(pool, t.id, ubl::parse_received_invoice_xml(*bytes));
    ++done;
  }
  return done;
}

// Rows taken in before the supplier's own number was kept get it from their
// archived XML once; a file that cannot be read now is tried at the next start.
std::int64_t read_missing_document_numbers(App&, db::Pool& pool, const std::string& company_id) {
  std::int64_t done = 0;
  for (const auto& t : db::list_received_without_document_number(pool, company_id)) {
    std::string error;
    std::optional<std::int64_t> oversize;
    const auto bytes = read_whole_file(t.xml_path, error, oversize);
    if (!bytes) {
      if (oversize) db::mark_received_xml_oversize(pool, t.id, *oversize);
      continue;
    }
    db::store_received_document_number(pool, t.id, ubl::parse_received_invoice_xml(*bytes).invoice_id);
    ++done;
  }
  return done;
}

const hooks::RecoveryRegistrar kDocumentNumberRecovery({.name = "received_document_numbers",
                                                        .order = 0,
                                                        .phase = hooks::RecoveryPhase::Blocking,
                                                        .run = read_missing_document_numbers});

const hooks::RecoveryRegistrar kDetailsRecovery({.name = "received_invoice_details",
                                                 .order = 0,
                                                 .phase = hooks::RecoveryPhase::Blocking,
                                                 .run = read_missing_received_details});

Json export_received_csv(Ctx&, AppState& state, std::string company_id, std::vector<std::string> ids) {
  if (ids.empty()) throw AppError::validation("Selectați cel puțin o factură pentru export.");
  const std::unordered_set<std::string> wanted(ids.begin(), ids.end());
  return invoicing::build_received_csv(db::list_received_for_export(*state.pool, company_id, wanted));
}

Json verify_invoice_files(Ctx&, AppState& state, std::string id, std::string company_id) {
  db::load_invoice(*state.pool, id, company_id);
  const db::InvoiceFiles files = db::load_invoice_files(*state.pool, id, company_id);
  // The files are read after the connection has gone back to the pool.
  Json out = Json::object();
  out["xml"] = invoicing::check_invoice_file(files.xml.path, files.xml.sha256, files.xml.size);
  out["pdf"] = invoicing::check_invoice_file(files.pdf.path, files.pdf.sha256, files.pdf.size);
  return out;
}

}  // namespace

static void register_received_invoice_commands(CommandTable& t) {
  t.add("list_received_invoices", Mode::Async, list_received_invoices, {"state", "filter"});
  t.add("get_received_invoice", Mode::Async, get_received_invoice, {"state", "id", "companyId"});
  t.add("list_received_invoice_lines", Mode::Async, list_received_invoice_lines, {"state", "id", "companyId"});
  t.add("set_received_line_account", Mode::Async, set_received_line_account,
        {"state", "companyId", "id", "position", "account"});
  t.add("set_received_line_product", Mode::Async, set_received_line_product,
        {"state", "companyId", "id", "position", "productId"});
  t.add("list_received_advance_candidates", Mode::Async, list_received_advance_candidates,
        {"state", "companyId", "issuerCui", "excludeId"});
  t.add("update_received_status", Mode::Async, update_received_status, {"state", "id", "companyId", "status"});
  t.add("set_received_advance_flag", Mode::Async, set_received_advance_flag,
        {"state", "receivedInvoiceId", "companyId", "isAdvance"});
  t.add("set_received_intra_eu_kind", Mode::Async, set_received_intra_eu_kind,
        {"state", "receivedInvoiceId", "companyId", "kind"});
  t.add("list_received_vat_lines", Mode::Async, list_received_vat_lines, {"state", "id", "companyId"});
  t.add("set_received_reverse_charge_rate", Mode::Async, set_received_reverse_charge_rate,
        {"state", "receivedInvoiceId", "companyId", "lineId", "rate"});
  t.add("set_received_exchange_rate", Mode::Async, set_received_exchange_rate,
        {"state", "receivedInvoiceId", "companyId", "exchangeRate", "confirmRate"});
  t.add("reparse_received_vat", Mode::Async, reparse_received_vat, {"state", "companyId"});
  t.add("export_received_csv", Mode::Async, export_received_csv, {"state", "companyId", "ids"});
  t.add("verify_invoice_files", Mode::Async, verify_invoice_files, {"state", "id", "companyId"});
}

const FamilyRegistrar kFamily("received_invoices", register_received_invoice_commands);

}  // namespace tavorin::cmd
