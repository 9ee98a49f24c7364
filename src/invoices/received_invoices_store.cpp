/*
 * Keeps a company's received invoices, with their VAT lines and item lines, in SQLite and reads
 * them back for lists, books, exports and notices. Whole-row reads share one column list and one
 * row decoder. Several writes exist twice: the Connection form expects a transaction already open,
 * and the Pool form opens one around it. A new invoice goes in through insert_received_invoice,
 * and its lines follow under the id that call returns. For older rows, the listing functions give
 * id and XML path, and the storing functions write back what was read, which takes the row off its
 * list.
 */
#include "invoices/received_invoices.h"

#include <cmath>

#include "db/period_locks.h"
#include "invoices/reverse_charge.h"
#include "system/notifications.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/decimal.h"
#include "support/ids.h"
#include "support/dates.h"
#include "support/fiscal_code.h"
#include "support/text.h"

namespace tavorin::db {

// The column list of every whole-row read; queries append their own clauses.
constexpr std::string_view kReceivedInvoiceSelect =
    "SELECT id, company_id, anaf_download_id, anaf_index, issuer_cui, issuer_name, series, number, document_number, "
    "total_amount, net_amount, vat_amount, currency, exchange_rate, issue_date, due_date, xml_path, pdf_path, status, intra_eu_kind, "
    "COALESCE(is_advance, 0) AS is_advance, downloaded_at, created_at, COALESCE(booked_on, issue_date) AS booked_on "
    "FROM received_invoices";

namespace {

constexpr std::string_view kLogTarget = "rovendra_desktop_lib::db::received_invoices";

// Being noreturn, this lets the two readers below use the optional right after their null check
// without a second branch.
[[noreturn]] void bad_column(std::string_view col, std::string_view why) {
  throw Error("error decoding column \"" + std::string(col) + "\": " + std::string(why));
}

// A NULL here is an error, not an empty string. The exception leaves the whole read, so one such
// row makes a list call fail instead of returning a shorter list.
std::string required_text(const NamedRow& r, std::string_view col) {
  auto v = r.opt_text(col);
  if (!v) bad_column(col, "unexpected null value");
  return std::move(*v);
}

std::int64_t required_integer(const NamedRow& r, std::string_view col) {
  auto v = r.opt_integer(col);
  if (!v) bad_column(col, "unexpected null value");
  return *v;
}


}  // namespace

Json ReceivedInvoice::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["anafDownloadId"] = anaf_download_id;
  j["anafIndex"] = json_or_null(anaf_index);
  j["issuerCui"] = issuer_cui;
  j["issuerName"] = issuer_name;
  j["series"] = json_or_null(series);
  j["number"] = json_or_null(number);
  // An empty document number goes out as null, the same as an absent one:
  // store_received_document_number writes the empty string for an invoice whose file gave no
  // number.
  j["documentNumber"] = document_number && !document_number->empty() ? Json(*document_number) : Json(nullptr);
  j["totalAmount"] = total_amount;
  j["netAmount"] = json_or_null(net_amount);
  j["vatAmount"] = json_or_null(vat_amount);
  j["currency"] = currency;
  // JSON has no form for NaN or infinity, so a rate that is not finite is given as null.
  j["exchangeRate"] = exchange_rate && std::isfinite(*exchange_rate) ? Json(*exchange_rate) : Json(nullptr);
  j["issueDate"] = issue_date;
  j["dueDate"] = json_or_null(due_date);
  j["xmlPath"] = xml_path;
  j["pdfPath"] = json_or_null(pdf_path);
  j["status"] = status;
  j["intraEuKind"] = intra_eu_kind;
  j["isAdvance"] = is_advance;
  j["downloadedAt"] = downloaded_at;
  j["createdAt"] = created_at;
  j["bookedOn"] = booked_on.empty() ? issue_date : booked_on;
  return j;
}

// Columns are looked up by name, so their order in the SELECT is free, but the statement must
// yield every name used here, including the computed is_advance and booked_on. Queries therefore
// start from kReceivedInvoiceSelect.
ReceivedInvoice read_received_invoice_row(const Statement& st) {
  const NamedRow r(st);
  ReceivedInvoice x;
  x.id = required_text(r, "id");
  x.company_id = required_text(r, "company_id");
  x.anaf_download_id = required_text(r, "anaf_download_id");
  x.anaf_index = r.opt_text("anaf_index");
  x.issuer_cui = required_text(r, "issuer_cui");
  x.issuer_name = required_text(r, "issuer_name");
  x.series = r.opt_text("series");
  x.number = r.opt_text("number");
  x.document_number = r.opt_text("document_number");
  x.total_amount = required_text(r, "total_amount");
  x.net_amount = r.opt_text("net_amount");
  x.vat_amount = r.opt_text("vat_amount");
  x.currency = required_text(r, "currency");
  x.exchange_rate = r.opt_real("exchange_rate");
  x.issue_date = required_text(r, "issue_date");
  x.due_date = r.opt_text("due_date");
  x.xml_path = required_text(r, "xml_path");
  x.pdf_path = r.opt_text("pdf_path");
  x.status = required_text(r, "status");
  x.intra_eu_kind = required_text(r, "intra_eu_kind");
  // The SELECT turns a NULL flag into 0, so rows without one read as not an advance instead of
  // failing as a null integer.
  x.is_advance = required_integer(r, "is_advance") != 0;
  x.downloaded_at = required_integer(r, "downloaded_at");
  x.created_at = required_integer(r, "created_at");
  // Must come after issue_date has been read, because that is the fallback.
  x.booked_on = r.opt_text("booked_on").value_or(x.issue_date);
  return x;
}

Json write_received_invoice_json(const std::vector<ReceivedInvoice>& list) {
  Json out = Json::array();
  for (const auto& x : list) out.push_back(x.to_json());
  return out;
}

// Names must match exactly, letter case included: "APPROVED" is accepted and "approved" is
// refused. The position found in kNames is cast straight to the enumeration value, so the two must
// be kept in the same order when a status is added.
ReceivedInvoiceStatus ReceivedInvoiceStatus::decode(const Json& v) {
  if (!v.is_string()) args::wrong_type(v, "a string");
  const auto& w = v.get_ref<const std::string&>();
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (w == kNames[i]) return {static_cast<Value>(i)};
  throw args::DecodeError("unknown variant `" + w +
                          "`, expected one of `NEW`, `REVIEWED`, `APPROVED`, `REJECTED`, `ARCHIVED`");
}

Json ReceivedPagedList::to_json() const {
  Json j = Json::object();
  j["items"] = write_received_invoice_json(items);
  j["total"] = total;
  j["offset"] = offset;
  j["limit"] = limit;
  return j;
}

ReceivedPagedList query_received_invoices(Pool& pool, const std::optional<std::string>& company_id,
                                          const std::vector<ReceivedInvoiceStatus>& statuses, std::int64_t offset,
                                          std::int64_t limit, const std::optional<std::string>& issued_from,
                                          const std::optional<std::string>& issued_to) {
  // An empty date means no bound, the same as an absent one. Taken literally, issue_date <= ''
  // would leave no dated invoice in the list.
  auto given = [](const std::optional<std::string>& s) { return s && !s->empty(); };
  // Only the conditions that are switched on go into the statement, as plain
  // terms: the company's invoices are then read newest first through
  // idx_received_company_newest (a period's through its dates) and counted
  // from an index, where a catch-all "?1 IS NULL OR ..." read every received
  // invoice and sorted them. The statuses are names of the enumeration.
  std::string where = " WHERE 1";
  // The constant true term before this lets each condition be appended with its own AND, whichever
  // of them is first. Without a company the query covers the invoices of all companies.
  if (company_id) where += " AND company_id = ?1";
  // No statuses given means no filter on status. For New and Approved the text becomes status IN
  // ('NEW','APPROVED').
  if (!statuses.empty()) {
    where += " AND status IN (";
    for (std::size_t i = 0; i < statuses.size(); ++i)
      where += (i ? ",'" : "'") + std::string(statuses[i].name()) + "'";
    where += ")";
  }
  if (given(issued_from)) where += " AND issue_date >= ?10";
  if (given(issued_to)) where += " AND issue_date <= ?11";
  // Parameter numbers are fixed while the text varies, so each value is bound under the same test
  // that added its condition. With the company as the only condition, the count statement ends at
  // ?1, and SQLite would refuse a bind to 10 as out of range.
  auto bind_all = [&](Statement& st) {
    if (company_id) st.bind(1, *company_id);
    if (given(issued_from)) st.bind(10, *issued_from);
    if (given(issued_to)) st.bind(11, *issued_to);
  };
  auto c = pool.acquire();
  // The count and the page describe the same invoices.
  Transaction snapshot(*c, Transaction::Mode::Deferred);
  // Offset and limit are handed back as they were asked for; total counts every match, not just
  // the rows of this page.
  ReceivedPagedList out;
  out.offset = offset;
  out.limit = limit;
  {
    auto st = c->cached("SELECT COUNT(*) FROM received_invoices" + where);
    bind_all(st);
    if (!st.step()) throw Error("count of received invoices answered no row");
    out.total = st.get_int(0);
  }
  // Invoices of one day come in the order they were written, as the sort of
  // the whole table always gave them; the index holds them so.
  auto st = c->cached(std::string(kReceivedInvoiceSelect) + where +
                      " ORDER BY issue_date DESC, rowid LIMIT ?8 OFFSET ?9");
  bind_all(st);
  // Only the page statement has ?8 and ?9, which is why they are bound here and not in bind_all,
  // which also serves the count.
  st.bind(8, limit).bind(9, offset);
  while (st.step()) out.items.push_back(read_received_invoice_row(st));
  st.reset();
  snapshot.commit();
  return out;
}

// An id that exists under another company gives the same not-found error as an id that does not
// exist.
ReceivedInvoice load_received_invoice(Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->cached(std::string(kReceivedInvoiceSelect) + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_received_invoice_row(st);
}

// Both ends are included, and the dates are compared as text, which sorts correctly for the
// year-month-day form: 2024-03-01 to 2024-03-31 takes the whole of March. Rejected invoices are
// left out, and those of one day come in rowid order. It works on the caller's connection, so it
// can be part of a larger transaction.
std::vector<ReceivedInvoice> received_invoices_in_books_between(Connection& c, std::string_view company_id,
                                                                std::string_view from, std::string_view to) {
  auto st = c.cached(std::string(kReceivedInvoiceSelect) +
                     " WHERE company_id = ?1 AND issue_date >= ?2 AND issue_date <= ?3 AND status != 'REJECTED' "
                     "ORDER BY issue_date, rowid");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<ReceivedInvoice> out;
  while (st.step()) out.push_back(read_received_invoice_row(st));
  return out;
}

// Finds the base without VAT from the first source that gives a positive figure: the stored net,
// then the sum of the VAT line bases, then the total less VAT. With no net and lines of 600 and
// 400 the base is 1000. With no lines either, a total of 1190 and VAT of 190 also give 1000.
std::string received_advance_base(const std::optional<std::string>& net_amount,
                                  const std::vector<std::string>& line_bases, const std::string& total_amount,
                                  const std::optional<std::string>& vat_amount) {
  const support::Decimal zero;
  const support::Decimal net = support::parse_money_or_zero("received.net_amount", net_amount.value_or("0"));
  // Zero and negative values do not count as an answer here, so a stored net of 0 still falls
  // through to the lines.
  if (net > zero) return net.to_string();
  support::Decimal lines;
  for (const auto& b : line_bases) lines += support::parse_money_or_zero("received.line_base", b);
  if (lines > zero) return lines.to_string();
  const support::Decimal total = support::parse_money_or_zero("received.total_amount", total_amount);
  const support::Decimal vat = support::parse_money_or_zero("received.vat_amount", vat_amount.value_or("0"));
  // VAT is taken off only when it is positive; otherwise the total itself is the base.
  if (vat > zero) return (total - vat).to_string();
  return total.to_string();
}

// The comparison is strict. For a base of 1000, settlements of 600 and 300 leave the advance open,
// while 600 and 400 close it. A base of zero is never open without a negative settlement, since 0
// is not less than 0.
bool received_advance_still_open(const std::vector<std::string>& settled_bases, const std::string& advance_base) {
  support::Decimal settled;
  for (const auto& b : settled_bases) settled += support::parse_money_or_zero("received.settled_base", b);
  return settled < support::parse_money_or_zero("received.advance_base", advance_base);
}

// Offers the approved advance invoices of one supplier that still have something left to settle,
// newest first. An invoice with even one VAT line in category AE or K is left out whole, whatever
// its other lines are.
std::vector<ReceivedInvoice> list_received_advance_candidates(Pool& pool, std::string_view company_id,
                                                              std::string_view issuer_cui,
                                                              std::string_view exclude_id) {
  auto c = pool.acquire();
  // The row conditions in SQL; the settled-versus-base comparison in exact
  // decimals below, since summing REAL values can put 600 + 400 a hair under
  // or over 1000.
  auto st = c->prepare(std::string(kReceivedInvoiceSelect) +
                       " WHERE company_id = ?1 AND COALESCE(is_advance, 0) = 1 AND issuer_cui = ?2 AND id <> ?3 "
                       "AND status = 'APPROVED' AND NOT EXISTS (SELECT 1 FROM received_invoice_vat_lines l "
                       "WHERE l.received_invoice_id = received_invoices.id AND l.vat_category IN ('AE', 'K')) "
                       "ORDER BY issue_date DESC");
  st.bind(1, company_id).bind(2, issuer_cui).bind(3, exclude_id);
  std::vector<ReceivedInvoice> rows;
  while (st.step()) rows.push_back(read_received_invoice_row(st));

  // Both lists are read as texts; a value that is not text counts as zero.
  auto texts = [](Statement& q) {
    std::vector<std::string> out;
    while (q.step()) out.push_back(q.column_type(0) == SQLITE_TEXT ? q.get_text(0) : std::string());
    return out;
  };
  std::vector<ReceivedInvoice> out;
  for (auto& r : rows) {
    // Both lists are fetched for each candidate and run to their end by texts, so the cached
    // statements are free again for the next round.
    auto lq = c->cached("SELECT base_amount FROM received_invoice_vat_lines WHERE received_invoice_id = ?1");
    lq.bind(1, r.id);
    const auto bases = texts(lq);
    auto sq = c->cached(
        "SELECT advance_base FROM advance_received_settlements WHERE company_id = ?1 AND advance_received_id = ?2");
    sq.bind(1, company_id).bind(2, r.id);
    const auto settled = texts(sq);
    const std::string base = received_advance_base(r.net_amount, bases, r.total_amount, r.vat_amount);
    // The row is moved out only after its amounts and id have been used above; entries of rows
    // must not be read again after this.
    if (received_advance_still_open(settled, base)) out.push_back(std::move(r));
  }
  return out;
}

// Returns the number of rows matched: 0 when the invoice is not in this company, and then no
// notification is touched. SQLite counts a matched row even if the status was the same already, so
// repeating a status gives 1 and marks the message read again. The current status is not looked
// at, so any status can follow any other.
int set_received_status(Connection& c, std::string_view id, std::string_view company_id, ReceivedInvoiceStatus s) {
  require_transaction(c, "set_received_status");
  const int changed = c.prepare("UPDATE received_invoices SET status = ?2 WHERE id = ?1 AND company_id = ?3")
                          .bind(1, id)
                          .bind(2, s.name())
                          .bind(3, company_id)
                          .run();
  // An invoice reviewed, approved, rejected or archived is processed: the SPV
  // message that brought it is no longer one to act on, so it stops counting
  // among the unread ones.
  if (changed > 0 && s.value != ReceivedInvoiceStatus::New) {
    auto st = c.prepare("SELECT anaf_download_id FROM received_invoices WHERE id = ?1 AND company_id = ?2");
    st.bind(1, id).bind(2, company_id);
    if (st.step() && !st.is_null(0))
      notifications::mark_notifications_read_with_data(c, notifications::kSpvMessageType,
                                                       notifications::spv_message_key(st.get_text(0)), now_unix());
  }
  return changed;
}

int set_received_status(Pool& pool, std::string_view id, std::string_view company_id, ReceivedInvoiceStatus s) {
  return with_transaction(pool, [&](Connection& c) { return set_received_status(c, id, company_id, s); });
}

// Setting the flag is free, but taking it off is refused while a settlement still refers to this
// advance, as the settlement would then point to an ordinary invoice. The count and the update
// share the caller's transaction, so no settlement can come in between them. Returns 0 when the
// company has no such invoice.
int set_received_advance_flag(Connection& c, std::string_view id, std::string_view company_id, bool is_advance) {
  require_transaction(c, "set_received_advance_flag");
  if (!is_advance) {
    auto st = c.prepare(
        "SELECT COUNT(*) FROM advance_received_settlements WHERE company_id = ?1 AND advance_received_id = ?2");
    st.bind(1, company_id).bind(2, id);
    if (!st.step()) throw Error("count of settlements answered no row");
    if (st.get_int(0) > 0) throw AppError::validation(kAdvanceInSettlement);
  }
  return c.prepare("UPDATE received_invoices SET is_advance = ?1 WHERE id = ?2 AND company_id = ?3")
      .bind(1, static_cast<std::int64_t>(is_advance ? 1 : 0))
      .bind(2, id)
      .bind(3, company_id)
      .run();
}

int set_received_advance_flag(Pool& pool, std::string_view id, std::string_view company_id, bool is_advance) {
  return with_transaction(pool, [&](Connection& c) { return set_received_advance_flag(c, id, company_id, is_advance); });
}

// The kind is written as given, so the caller has to choose a valid one. The result is 0 when the
// id is not one of this company's.
int set_received_intra_eu_kind(Connection& c, std::string_view id, std::string_view company_id,
                               std::string_view kind) {
  require_transaction(c, "set_received_intra_eu_kind");
  return c.prepare("UPDATE received_invoices SET intra_eu_kind = ?1 WHERE id = ?2 AND company_id = ?3")
      .bind(1, kind)
      .bind(2, id)
      .bind(3, company_id)
      .run();
}

int set_received_intra_eu_kind(Pool& pool, std::string_view id, std::string_view company_id,
                               std::string_view kind) {
  return with_transaction(pool, [&](Connection& c) { return set_received_intra_eu_kind(c, id, company_id, kind); });
}

namespace {

// The invoices (of the company, or of all companies) whose XML is to be read
// again for what `missing` names, except those whose file was found too large.
std::vector<ReceivedToReparse> xml_to_read(Pool& pool, std::string_view missing,
                                           const std::optional<std::string>& company_id) {
  // The text in `missing` becomes part of the SQL, so it must be a fixed condition written in the
  // code, never a value from outside. It is joined with AND, so a condition containing OR would
  // need its own parentheses. An absent company binds NULL, which makes the last term true for
  // every row.
  auto c = pool.acquire();
  auto st = c->prepare("SELECT id, xml_path FROM received_invoices WHERE " + std::string(missing) +
                       " AND xml_oversize_bytes IS NULL AND (?1 IS NULL OR company_id = ?1)");
  st.bind(1, company_id);
  std::vector<ReceivedToReparse> out;
  auto text_or_empty = [&](int col) { return st.column_type(col) == SQLITE_TEXT ? st.get_text(col) : std::string(); };
  while (st.step()) out.push_back({text_or_empty(0), text_or_empty(1)});
  return out;
}

}  // namespace

// Once store_received_vat_breakdown has written a net amount, the invoice no longer appears here,
// so a later run goes on with what is left.
std::vector<ReceivedToReparse> list_received_without_net(Pool& pool, const std::optional<std::string>& company_id) {
  return xml_to_read(pool, "net_amount IS NULL", company_id);
}

// The recorded size serves as a mark: xml_to_read skips rows that have one, so a single oversize
// finding takes the invoice off all the lists built on it, whichever of them led to the file.
void mark_received_xml_oversize(Connection& c, const std::string& id, std::int64_t size) {
  require_transaction(c, "mark_received_xml_oversize");
  c.prepare("UPDATE received_invoices SET xml_oversize_bytes = ?2 WHERE id = ?1").bind(1, id).bind(2, size).run();
}

void mark_received_xml_oversize(Pool& pool, const std::string& id, std::int64_t size) {
  with_transaction(pool, [&](Connection& c) { mark_received_xml_oversize(c, id, size); });
}

namespace {

// Gives an empty string for an unknown invoice or a NULL date and does not check the company.
// received_issue_date is the one to use where a foreign id must be refused.
std::string received_issue_date_of(Connection& c, std::string_view id) {
  auto st = c.cached("SELECT issue_date FROM received_invoices WHERE id = ?1");
  st.bind(1, id);
  return st.step() && !st.is_null(0) ? st.get_text(0) : std::string();
}

// One VAT line as the supplier stated it, with the buyer's own VAT on a
// reverse-charge line that states none.
void insert_vat_line(Connection& c, std::string_view received_id, std::string_view issue_date, const std::string& rate,
                     const std::string& category, const std::string& base, const std::string& vat) {
  const auto own = invoicing::self_assessed_vat(category, rate, base, vat, issue_date);
  auto st = c.cached(
      "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, "
      "vat_amount, self_assessed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  // Rate and VAT are taken from the same source, either both worked out for the buyer or both from
  // the supplier, so a line never mixes the two. Category and base stay the supplier's, and
  // self_assessed records which case applied.
  st.bind(1, new_id()).bind(2, received_id).bind(3, own ? own->rate : rate).bind(4, category);
  st.bind(5, base).bind(6, own ? own->vat : vat).bind(7, static_cast<std::int64_t>(own ? 1 : 0));
  st.run();
}

}  // namespace

// Replaces the totals and the VAT lines of an invoice already stored. Running it again with the
// same data gives the same amounts, but the lines get new ids, so a line id held from before is no
// longer valid.
void store_received_vat_breakdown(Connection& c, const std::string& id, const ReceivedVatBreakdown& b) {
  require_transaction(c, "store_received_vat_breakdown");
  c.prepare("UPDATE received_invoices SET net_amount = ?2, vat_amount = ?3 WHERE id = ?1")
      .bind(1, id)
      .bind(2, b.net_amount)
      .bind(3, b.vat_amount)
      .run();
  try {
    c.prepare("DELETE FROM received_invoice_vat_lines WHERE received_invoice_id = ?1").bind(1, id).run();
  } catch (const Error&) {
    // The old lines stay; the new ones are still written.
  }
  const std::string issue_date = received_issue_date_of(c, id);
  for (const auto& l : b.lines) {
    // Each line has its own try, so one that cannot be written is logged and the others still go
    // in. insert_received_vat_lines, used for new invoices, lets the error out instead.
    try {
      insert_vat_line(c, id, issue_date, l.vat_rate, l.vat_category, l.base_amount, l.vat_amount);
    } catch (const Error& e) {
      log::warn(kLogTarget, "reparse_received_vat: inserare linie TVA eșuată — se continuă",
                {{"id", id}, {"error", e.what()}});
    }
  }
}

// False means the transaction failed and the invoice is as it was before. A single line that
// failed was already handled inside, so the result can be true with a line missing; the log tells
// which invoice it was.
bool store_received_vat_breakdown(Pool& pool, const std::string& id, const ReceivedVatBreakdown& b) {
  try {
    // One write transaction per invoice: a second run that read the same file
    // waits for this one and then replaces its lines instead of adding to them.
    with_transaction(pool, [&](Connection& c) { store_received_vat_breakdown(c, id, b); });
  } catch (const Error& e) {
    log::warn(kLogTarget, "reparse_received_vat: UPDATE eșuat — se omite", {{"id", id}, {"error", e.what()}});
    return false;
  }
  return true;
}

// Reads all the company's invoices by issue date and keeps those whose id was asked for. The
// result therefore follows the dates and not the request, and an id that is unknown or belongs to
// another company is passed over without an error.
std::vector<ReceivedCsvRow> list_received_for_export(Pool& pool, std::string_view company_id,
                                                     const std::unordered_set<std::string>& ids) {
  auto c = pool.acquire();
  // When document_number is filled, it goes out as the number and the series is left empty. For
  // example, series AB, number 12 and document number AB-12 are exported as an empty series and
  // AB-12, so the series is not shown twice.
  auto st = c->prepare(
      // The supplier's own number whole where it is kept (as the number, no series).
      "SELECT issuer_name, issuer_cui, CASE WHEN COALESCE(document_number, '') != '' THEN '' ELSE "
      "COALESCE(series, '') END AS series, CASE WHEN COALESCE(document_number, '') != '' THEN document_number ELSE "
      "COALESCE(number, '') END AS number, issue_date, "
      "COALESCE(net_amount, '') AS net_amount, COALESCE(vat_amount, '') AS vat_amount, total_amount, "
      "COALESCE(currency, 'RON') AS currency, status, id FROM received_invoices WHERE company_id = ?1 "
      "ORDER BY issue_date ASC");
  st.bind(1, company_id);
  auto text = [&](int col) { return st.column_type(col) == SQLITE_TEXT ? st.get_text(col) : std::string(); };
  std::vector<ReceivedCsvRow> out;
  while (st.step()) {
    // The id is the last column, index 10, and is read first so that rows not asked for are
    // skipped before the rest is copied. The indexes below follow the order of the SELECT, so a
    // column added there must go at the end or shift them.
    std::string id = text(10);
    if (!ids.count(id)) continue;
    ReceivedCsvRow r;
    r.id = std::move(id);
    r.issuer_name = text(0);
    r.issuer_cui = text(1);
    r.series = text(2);
    r.number = text(3);
    r.issue_date = text(4);
    r.net_amount = text(5);
    r.vat_amount = text(6);
    r.total_amount = text(7);
    r.currency = text(8);
    r.status = text(9);
    out.push_back(std::move(r));
  }
  return out;
}

// Looks across all companies; received_download_id_in_company below answers the same question for
// one company.
bool received_invoice_exists(Pool& pool, const std::string& anaf_download_id) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT 1 FROM received_invoices WHERE anaf_download_id = ?1");
  st.bind(1, anaf_download_id);
  return st.step();
}

bool received_download_id_in_company(Connection& c, std::string_view company_id, std::string_view anaf_download_id) {
  auto st = c.cached("SELECT 1 FROM received_invoices WHERE anaf_download_id = ?1 AND company_id = ?2 LIMIT 1");
  st.bind(1, anaf_download_id).bind(2, company_id);
  return st.step();
}

// Gives the stored invoice's own id, so that a download met again can be linked to the row it
// produced. An id not stored for this company gives no value.
std::optional<std::string> received_id_by_download_id(Connection& c, std::string_view company_id,
                                                      std::string_view anaf_download_id) {
  auto st = c.cached("SELECT id FROM received_invoices WHERE anaf_download_id = ?1 AND company_id = ?2 LIMIT 1");
  st.bind(1, anaf_download_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return text_or_none(st, 0);
}

// Recognises an invoice by its content and not by its download id: same company, date, series,
// number and supplier. An absent series or number equals an empty one, on both the stored and the
// given side.
std::optional<std::string> find_same_received_invoice(Connection& c, std::string_view company_id,
                                                      std::string_view issuer_cui,
                                                      const std::optional<std::string>& series,
                                                      const std::optional<std::string>& number,
                                                      std::string_view issue_date) {
  auto st = c.cached(
      "SELECT id, issuer_cui FROM received_invoices WHERE company_id = ?1 AND issue_date = ?2 "
      "AND COALESCE(series, '') = ?3 AND COALESCE(number, '') = ?4");
  st.bind(1, company_id).bind(2, issue_date).bind(3, series.value_or("")).bind(4, number.value_or(""));
  // The supplier is compared through a key computed in C++, so SQL narrows the rows by the other
  // fields and the loop decides. Both sides must go through cui_match_key, or two spellings that
  // share a key would be taken for different suppliers.
  const std::string key = fiscal::cui_match_key(issuer_cui);
  while (st.step()) {
    const std::string cui = st.is_null(1) ? std::string() : st.get_text(1);
    if (fiscal::cui_match_key(cui) == key) return st.get_text(0);
  }
  return std::nullopt;
}

// An invoice keeps its own date unless its month is locked; then it is booked on the first day of
// the next month that is not. Issued on 2024-03-15 with March and April locked, it is booked on
// 2024-05-01; with March open it stays on 2024-03-15. A date whose month cannot be read is
// returned unchanged.
std::string received_booking_date(Connection& c, std::string_view company_id, std::string_view issue_date) {
  auto month = dates::month_of(issue_date);
  if (!month) return std::string(issue_date);
  auto m = dates::parse_month(*month);
  if (!m) return std::string(issue_date);
  // Tells a shifted month from the original one, so the exact day is kept when nothing moved. The
  // loop below takes at most 1200 steps, a hundred years of months, so it ends whatever locks are
  // stored.
  bool moved = false;
  // A month already declared cannot take the invoice: the first open one does.
  for (int guard = 0; guard < 1200 && period_lock_exists(c, company_id, dates::to_text(*m)); ++guard) {
    *m += std::chrono::months(1);
    moved = true;
  }
  return moved ? dates::to_text(*m) + "-01" : std::string(issue_date);
}

// Builds the notice text only when the booking falls in another month than the issue date. The
// first seven characters are year and month, so 2024-03-15 booked on 2024-03-20 gives nothing,
// while 2024-05-01 does. The company comes from the row, as the caller has only the id.
std::optional<ReceivedBookedLater> received_booked_later(Pool& pool, std::string_view id) {
  auto c = pool.acquire();
  auto st = c->cached(
      "SELECT COALESCE(series,'') || COALESCE(number,''), issuer_name, issue_date, booked_on, company_id "
      "FROM received_invoices "
      "WHERE id = ?1 AND booked_on IS NOT NULL AND substr(booked_on, 1, 7) != substr(issue_date, 1, 7)");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  auto text = [&](int col) { return st.column_type(col) == SQLITE_TEXT ? st.get_text(col) : std::string(); };
  ReceivedBookedLater r;
  r.company_id = text(4);
  const std::string ref = text(0);
  const std::string issue = text(2), booked = text(3);
  // Turns 2024-05-01 into 05.2024; a text too short to hold a year and month is shown as it is.
  auto month = [](const std::string& d) { return d.size() >= 7 ? d.substr(5, 2) + "." + d.substr(0, 4) : d; };
  // The invoice is named by series and number run together, or by its id when both are empty, so
  // the sentence always points to something.
  r.title = "Factură primită într-o lună declarată";
  r.body = "Factura " + (ref.empty() ? std::string(id) : ref) + " de la " + text(1) + " din " +
           dates::iso_to_ro_date(issue) + " aparține lunii " + month(issue) +
           ", al cărei decont a fost deja depus. A fost înregistrată și va fi declarată în luna " +
           month(booked) +
           " (dreptul de deducere se exercită în decontul unei perioade ulterioare, art. 301 alin. (2) Cod fiscal).";
  return r;
}

// A failure is only logged, because the invoice itself does not depend on the notice. The row is
// read through the pool, on a connection of its own, so call this after the transaction that
// inserted the invoice has committed; until then the row is not visible there.
void notify_received_booked_later(Pool& pool, std::string_view id) {
  try {
    if (auto n = received_booked_later(pool, id))
      notifications::insert_notification(pool, "received_booked_later", n->title, n->body,
                                         "received_booked_later:" + std::string(id), n->company_id);
  } catch (const std::exception& e) {
    log::warn(kLogTarget, "Notice of a received invoice booked in a later month failed",
              {{"id", std::string(id)}, {"error", e.what()}});
  }
}

// OR IGNORE skips a row that breaks a uniqueness or NOT NULL rule without an error. The empty
// result tells the caller that nothing was stored, and no lines may then be inserted for this
// invoice. The summary pointer in the intake must be set, as it is used without a test.
std::optional<std::string> insert_received_invoice(Connection& c, const ReceivedIntake& r) {
  require_transaction(c, "insert_received_invoice");
  const auto& s = *r.summary;
  const auto id = r.id.empty() ? new_id() : r.id;
  auto st = c.prepare(
      "INSERT OR IGNORE INTO received_invoices (id, company_id, anaf_download_id, anaf_index, issuer_cui, "
      "issuer_name, series, number, total_amount, currency, issue_date, xml_path, status, net_amount, vat_amount, "
      "exchange_rate, downloaded_at, created_at, due_date, details_read, xml_sha256, xml_size, document_number, "
      "booked_on) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?15, ?16, ?7, ?8, ?9, ?10, 'NEW', ?11, ?12, ?13, ?14, ?14, ?17, 1, ?18, ?19, "
      "?20, ?21)");
  // The parameter numbers do not follow the column order: series and number are ?15 and ?16, and
  // ?14 fills both downloaded_at and created_at. The row is written with details_read = 1, so
  // list_received_details_unread will not bring it up, and its item lines have to be inserted
  // along with it.
  st.bind(1, id).bind(2, r.company_id).bind(3, r.anaf_download_id).bind(4, r.anaf_index);
  st.bind(5, s.issuer_cui).bind(6, s.issuer_name).bind(7, s.total_amount).bind(8, s.currency);
  st.bind(9, s.issue_date).bind(10, r.xml_path).bind(11, s.net_amount).bind(12, s.vat_amount);
  st.bind(13, s.exchange_rate).bind(14, r.now).bind(15, s.series).bind(16, s.number).bind(17, s.due_date);
  st.bind(18, r.xml_sha256).bind(19, r.xml_size);
  // A missing number stays NULL, which means not read yet; an empty string would mean read and
  // found to have none, and would keep the row off list_received_without_document_number.
  st.bind(20, s.invoice_id ? std::optional<std::string>(text::trim(*s.invoice_id)) : std::nullopt);
  // Worked out here, in the same transaction as the insert, so the locks it looks at are those in
  // force when the row is written.
  st.bind(21, received_booking_date(c, r.company_id, s.issue_date));
  if (st.run() == 0) return std::nullopt;
  return id;
}

// Adds to what is there and deletes nothing, so it suits an invoice just inserted. That insert
// must come first, because the issue date that self_assessed_vat works with is read from the row.
void insert_received_vat_lines(Connection& c, const std::string& received_id,
                               const std::vector<ubl::ReceivedUblVatLine>& lines) {
  require_transaction(c, "insert_received_vat_lines");
  const std::string issue_date = received_issue_date_of(c, received_id);
  for (const auto& l : lines) insert_vat_line(c, received_id, issue_date, l.vat_rate, l.vat_category, l.base_amount, l.vat_amount);
}

void insert_received_lines(Connection& c, const std::string& received_id,
                           const std::vector<ubl::ReceivedUblLine>& lines) {
  require_transaction(c, "insert_received_lines");
  std::int64_t position = 0;
  for (const auto& l : lines) {
    auto st = c.cached(
        "INSERT INTO received_invoice_lines (id, received_invoice_id, position, name, seller_code, quantity, "
        "unit_code, unit_price, line_amount, vat_rate, vat_category) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    // Positions start at 1 and follow the order of the vector. They are also how
    // set_received_line_choice finds a line, so the order passed in matters beyond display.
    st.bind(1, new_id()).bind(2, received_id).bind(3, ++position).bind(4, l.name).bind(5, l.seller_code);
    st.bind(6, l.quantity).bind(7, l.unit_code).bind(8, l.unit_price).bind(9, l.line_amount);
    st.bind(10, l.vat_rate).bind(11, l.vat_category);
    st.run();
  }
}

Json ReceivedLine::to_json() const {
  Json j = Json::object();
  j["position"] = position;
  j["name"] = name;
  j["sellerCode"] = json_or_null(seller_code);
  j["quantity"] = quantity;
  j["unitCode"] = json_or_null(unit_code);
  j["unitPrice"] = json_or_null(unit_price);
  j["lineAmount"] = line_amount;
  j["vatRate"] = json_or_null(vat_rate);
  j["vatCategory"] = json_or_null(vat_category);
  j["productId"] = json_or_null(product_id);
  j["expenseAccount"] = json_or_null(expense_account);
  return j;
}

std::vector<ReceivedLine> list_received_lines(Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  {
    // The check is made here because the overload called below knows nothing of the company. It
    // also separates an invoice without lines, which gives an empty list, from one that is not
    // there, which is an error.
    auto st = c->cached("SELECT 1 FROM received_invoices WHERE id = ?1 AND company_id = ?2");
    st.bind(1, id).bind(2, company_id);
    if (!st.step()) throw AppError::not_found();
  }
  return list_received_lines(*c, id);
}

bool received_invoice_of_company(Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT 1 FROM received_invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  return st.step();
}

// Both choices are written together, so an absent one clears what was stored; to change just one,
// pass the other's current value too. The line is addressed through its invoice, and the EXISTS
// term ties that invoice to the company. False means no such line.
bool set_received_line_choice(Connection& c, std::string_view id, std::string_view company_id, std::int64_t position,
                              const std::optional<std::string>& product_id,
                              const std::optional<std::string>& expense_account) {
  require_transaction(c, "set_received_line_choice");
  return c.prepare(
              "UPDATE received_invoice_lines SET product_id = ?4, expense_account = ?5 WHERE received_invoice_id = ?1 "
              "AND position = ?3 AND EXISTS (SELECT 1 FROM received_invoices r WHERE r.id = ?1 AND r.company_id = ?2)")
             .bind(1, id)
             .bind(2, company_id)
             .bind(3, position)
             .bind(4, product_id)
             .bind(5, expense_account)
             .run() > 0;
}

// Does not check the company, so callers holding an id from outside must do that first, as the
// Pool overload does or through received_invoice_of_company.
std::vector<ReceivedLine> list_received_lines(Connection& c, std::string_view id) {
  auto st = c.cached(
      "SELECT position, name, seller_code, quantity, unit_code, unit_price, line_amount, vat_rate, vat_category, "
      "product_id, expense_account FROM received_invoice_lines WHERE received_invoice_id = ?1 ORDER BY position");
  st.bind(1, id);
  std::vector<ReceivedLine> out;
  while (st.step()) {
    const NamedRow r(st);
    ReceivedLine l;
    l.position = required_integer(r, "position");
    l.name = required_text(r, "name");
    l.seller_code = r.opt_text("seller_code");
    l.quantity = required_text(r, "quantity");
    l.unit_code = r.opt_text("unit_code");
    l.unit_price = r.opt_text("unit_price");
    l.line_amount = required_text(r, "line_amount");
    l.vat_rate = r.opt_text("vat_rate");
    l.vat_category = r.opt_text("vat_category");
    l.product_id = r.opt_text("product_id");
    l.expense_account = r.opt_text("expense_account");
    out.push_back(std::move(l));
  }
  return out;
}

// Rows whose path starts with import: are left out, so they keep a NULL document number without
// being listed on every run.
std::vector<ReceivedToReparse> list_received_without_document_number(Pool& pool, const std::string& company_id) {
  return xml_to_read(pool, "document_number IS NULL AND xml_path NOT LIKE 'import:%'", company_id);
}

// An absent number is stored as an empty string, not NULL, so the invoice leaves the list above
// and its file is not read over and over. The IS NULL condition protects a number that was stored
// in the meantime.
void store_received_document_number(Pool& pool, const std::string& id, const std::optional<std::string>& number) {
  with_transaction(pool, [&](Connection& c) {
    c.prepare("UPDATE received_invoices SET document_number = ?2 WHERE id = ?1 AND document_number IS NULL")
        .bind(1, id)
        .bind(2, number ? text::trim(*number) : std::string())
        .run();
  });
}

// SQL for the number to show: the document number if it is not empty, otherwise series and number
// joined, so AB and 12 give AB12. The alias is pasted in before each column, r giving
// r.document_number, so it must be a fixed name from the code. An empty alias leaves the columns
// bare.
std::string received_number_sql(std::string_view alias) {
  const std::string a = alias.empty() ? std::string() : std::string(alias) + ".";
  return "COALESCE(NULLIF(" + a + "document_number, ''), COALESCE(" + a + "series, '') || COALESCE(" + a +
         "number, ''))";
}

std::vector<ReceivedToReparse> list_received_details_unread(Pool& pool, const std::string& company_id) {
  return xml_to_read(pool, "details_read = 0", company_id);
}

// Fills in what an earlier read left out and marks the row as read, all in one transaction, so a
// failure leaves it on list_received_details_unread for another try. A due date already stored is
// kept. SQLite evaluates every SET expression on the old row, so the series test still sees the
// number as it was, although the same statement sets it.
void store_received_details(Pool& pool, const std::string& id, const ubl::ReceivedUblSummary& s) {
  with_transaction(pool, [&](Connection& c) {
    // The number and series go in as a pair, and only where the row has no
    // number: one recorded by hand is the user's and stays.
    c.prepare(
         "UPDATE received_invoices SET series = CASE WHEN number IS NULL THEN ?2 ELSE series END, "
         "number = COALESCE(number, ?3), due_date = COALESCE(due_date, ?4), details_read = 1 WHERE id = ?1")
        .bind(1, id)
        .bind(2, s.series)
        .bind(3, s.number)
        .bind(4, s.due_date)
        .run();
    // Old lines go first, so reading a file twice does not double them. Product and expense
    // account chosen on those lines go with them, since the new lines are inserted without either.
    c.prepare("DELETE FROM received_invoice_lines WHERE received_invoice_id = ?1").bind(1, id).run();
    insert_received_lines(c, id, s.lines);
  });
}

Json ReceivedVatLineRow::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["vatCategory"] = vat_category;
  j["vatRate"] = vat_rate;
  j["baseAmount"] = base_amount;
  j["vatAmount"] = vat_amount;
  j["selfAssessed"] = self_assessed;
  return j;
}

std::vector<ReceivedVatLineRow> list_received_vat_lines(Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  // Called for its check alone: it throws not-found when the invoice is not this company's, and
  // the date is dropped. The transaction around it makes the check and the line list see the same
  // state of the database.
  received_issue_date(*c, company_id, id);
  auto st = c->cached(
      "SELECT id, vat_category, vat_rate, base_amount, vat_amount, self_assessed FROM received_invoice_vat_lines "
      "WHERE received_invoice_id = ?1 ORDER BY rowid");
  st.bind(1, id);
  std::vector<ReceivedVatLineRow> out;
  auto text = [&](int col) { return st.column_type(col) == SQLITE_TEXT ? st.get_text(col) : std::string(); };
  while (st.step())
    out.push_back({text(0), text(1), text(2), text(3), text(4), st.column_type(5) == SQLITE_INTEGER && st.get_int(5) != 0});
  tx.commit();
  return out;
}

// Unlike received_issue_date_of, this one ties the id to the company and throws when there is no
// match, so it doubles as an ownership check. A NULL date still comes back as an empty string.
std::string received_issue_date(Connection& c, std::string_view company_id, std::string_view id) {
  auto st = c.cached("SELECT issue_date FROM received_invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return st.is_null(0) ? std::string() : st.get_text(0);
}

// Sets the buyer's VAT rate on one reverse-charge line. Ownership is proved in two steps: the
// invoice belongs to the company, then the line belongs to the invoice. That is why the final
// update can go by the line id alone.
void set_received_reverse_charge_rate(Connection& c, std::string_view company_id, std::string_view received_id,
                                      std::string_view line_id, int percent) {
  require_transaction(c, "set_received_reverse_charge_rate");
  const std::string issue_date = received_issue_date(c, company_id, received_id);
  auto st = c.cached(
      "SELECT vat_category, base_amount FROM received_invoice_vat_lines WHERE id = ?1 AND received_invoice_id = ?2");
  st.bind(1, line_id).bind(2, received_id);
  if (!st.step()) throw AppError::not_found();
  const std::string category = st.column_type(0) == SQLITE_TEXT ? st.get_text(0) : std::string();
  const std::string base = st.column_type(1) == SQLITE_TEXT ? st.get_text(1) : std::string();
  // Category and base are copied out before this, as the row cannot be read after the reset, and
  // the read on this table is closed before the update below writes to it.
  st.reset();
  if (!invoicing::is_reverse_charge_category(category)) throw AppError::validation(kNotReverseCharge);
  // Zero percent is accepted for any date; other rates must be allowed on the issue date, not on
  // the day of the change.
  if (percent != 0 && !invoicing::reverse_charge_rate_allowed(issue_date, percent))
    throw AppError::validation("Cota de " + std::to_string(percent) + "% nu este în vigoare la data facturii (" +
                               dates::iso_to_ro_date(issue_date) + ").");
  // Stated rate and VAT go in as zero, as on a line where the supplier gave none, so the old
  // figures do not affect the result and the rate can be changed repeatedly. The amount follows
  // from the base and the chosen percent.
  const auto own = invoicing::self_assessed_vat(category, "0", base, "0", issue_date, percent);
  c.prepare("UPDATE received_invoice_vat_lines SET vat_rate = ?2, vat_amount = ?3, self_assessed = 1 WHERE id = ?1")
      .bind(1, line_id)
      .bind(2, own->rate)
      .bind(3, own->vat)
      .run();
}

// The rate can be set only on an invoice in a foreign currency, and the checks run in that order:
// first that the invoice exists for the company, then its currency, then the rate itself.
void set_received_exchange_rate(Connection& c, std::string_view company_id, std::string_view id, double rate) {
  require_transaction(c, "set_received_exchange_rate");
  auto st = c.cached("SELECT COALESCE(currency, 'RON') FROM received_invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  const std::string currency = st.column_type(0) == SQLITE_TEXT ? st.get_text(0) : std::string("RON");
  st.reset();
  // Normalised before the comparison, so a stored " ron " is recognised as lei too. A missing or
  // blank currency is treated the same way and gets no rate.
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON") throw AppError::validation(kRateOfLeiInvoice);
  // Zero, negative, infinite and NaN rates are all refused. NaN matters in particular, as SQLite
  // would store it as NULL and the invoice would silently end up without a rate.
  if (!std::isfinite(rate) || !(rate > 0)) throw AppError::validation(kRateNotPositive);
  c.prepare("UPDATE received_invoices SET exchange_rate = ?2 WHERE id = ?1 AND company_id = ?3")
      .bind(1, id)
      .bind(2, rate)
      .bind(3, company_id)
      .run();
}

}  // namespace tavorin::db
