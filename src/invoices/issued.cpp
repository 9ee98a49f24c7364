#include "invoices/issued.h"

#include "db/audit.h"
#include "db/period_locks.h"
#include "db/sqlite.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/test_hooks.h"
#include "support/json_args.h"

namespace tavorin::invoicing {

namespace {

constexpr const char* kPaymentMeans[] = {"10", "20", "30", "42", "48", "49", "57", "58", "59"};

std::string lock_message(std::string_view period) {
  return "Factura are data într-o perioadă blocată (" + std::string(period) +
         ") — modificarea necesită declarație rectificativă. Deblocați perioada pentru a continua.";
}

std::string changed_meanwhile(std::string_view expected, std::string_view found) {
  return "Statusul facturii s-a schimbat între timp (" + std::string(expected) + " → " + std::string(found) +
         "). Reîncărcați factura și reîncercați.";
}

void check_period_lock(db::Pool& pool, std::string_view company_id, std::string_view issue_date) {
  if (auto period = dates::month_of(issue_date); period && db::period_lock_exists(pool, company_id, *period))
    throw AppError::validation(lock_message(*period));
}

std::string checked_payment_means(const std::optional<std::string>& given) {
  const std::string code = given.value_or("30");
  for (auto c : kPaymentMeans)
    if (code == c) return code;
  throw AppError::validation("Cod mod de plată invalid: " + code);
}

// Raises the company's one invoice counter and answers the new value; inside
// the caller's transaction, so a rollback gives the number back. A counter at
// the largest integer has no next number: SQLite would turn the sum into a
// floating-point value, so the counter is not raised and the issue refused.
std::int64_t take_invoice_number(db::Connection& c, std::string_view company_id) {
  const int raised = c.cached("UPDATE companies SET last_invoice_number = last_invoice_number + 1 "
                              "WHERE id = ?1 AND last_invoice_number < 9223372036854775807")
                         .bind(1, company_id)
                         .run();
  auto st = c.cached("SELECT last_invoice_number FROM companies WHERE id = ?1");
  st.bind(1, company_id);
  if (!st.step()) throw db::Error("the company of the invoice does not exist");
  if (raised == 0)
    throw AppError::validation(kInvoiceNumbersExhausted);
  return st.get_int(0);
}

void insert_event(db::Connection& c, std::string_view invoice_id, std::string_view type, std::string_view message,
                  std::int64_t at) {
  c.cached("INSERT INTO invoice_events (id, invoice_id, event_type, message, created_at) VALUES (?1, ?2, ?3, ?4, ?5)")
      .bind(1, new_id())
      .bind(2, invoice_id)
      .bind(3, type)
      .bind(4, message)
      .bind(5, at)
      .run();
}

constexpr const char* kInsertLine =
    "INSERT INTO invoice_line_items (id, invoice_id, position, name, description, quantity, unit, unit_price, "
    "vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, revenue_kind) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)";

void insert_line(db::Connection& c, const db::InvoiceLineItem& l) {
  c.cached(kInsertLine)
      .bind(1, l.id)
      .bind(2, l.invoice_id)
      .bind(3, l.position)
      .bind(4, l.name)
      .bind(5, l.description)
      .bind(6, l.quantity)
      .bind(7, l.unit)
      .bind(8, l.unit_price)
      .bind(9, l.vat_rate)
      .bind(10, l.vat_category)
      .bind(11, l.subtotal_amount)
      .bind(12, l.vat_amount)
      .bind(13, l.total_amount)
      .bind(14, l.cpv_code)
      .bind(15, l.art331_code)
      .bind(16, l.revenue_kind)
      .run();
}

// The stored rows of input lines paired with their computed amounts.
std::vector<db::InvoiceLineItem> line_rows(const std::vector<CreateLineInput>& in, const DocumentTotals& totals,
                                           std::string_view invoice_id) {
  std::vector<db::InvoiceLineItem> out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto& l = in[i];
    db::InvoiceLineItem r;
    r.id = totals.lines[i].id;
    r.invoice_id = std::string(invoice_id);
    r.position = static_cast<std::int64_t>(i + 1);
    r.name = l.name;
    r.description = l.description;
    r.quantity = stored_quantity(l.quantity);
    r.unit = l.unit;
    r.unit_price = stored_unit_price(l.unit_price);
    r.vat_rate = stored_vat_rate(l.vat_rate, l.vat_category);
    r.vat_category = l.vat_category;
    r.subtotal_amount = totals.lines[i].subtotal;
    r.vat_amount = totals.lines[i].vat;
    r.total_amount = totals.lines[i].total;
    r.cpv_code = l.cpv_code;
    r.art331_code = l.art331_code;
    r.revenue_kind = l.revenue_kind.value_or("goods");
    out.push_back(std::move(r));
  }
  return out;
}

// The status of the row now, inside the caller's transaction.
std::optional<std::string> current_status(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT status FROM invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

// After a conditional update changed nothing: the "changed meanwhile" answer
// when the row is there with another status, NotFound otherwise.
[[noreturn]] void refuse_changed(db::Connection& c, std::string_view id, std::string_view company_id,
                                 std::string_view expected) {
  auto now = current_status(c, id, company_id);
  if (now && *now != expected) throw AppError::validation(changed_meanwhile(expected, *now));
  throw AppError::not_found();
}

}  // namespace

CreateInvoiceInput CreateInvoiceInput::decode(const Json& v) {
  args::expect_object(v, "CreateInvoiceInput");
  CreateInvoiceInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.contact_id = args::field<std::string>(v, "contactId");
  in.series = args::field<std::string>(v, "series");
  in.issue_date = args::field<std::string>(v, "issueDate");
  in.due_date = args::field<std::string>(v, "dueDate");
  in.currency = args::field<std::optional<std::string>>(v, "currency");
  in.exchange_rate = args::field<std::optional<double>>(v, "exchangeRate");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  in.payment_means_code = args::field<std::optional<std::string>>(v, "paymentMeansCode");
  in.invoice_kind = args::field<std::optional<std::string>>(v, "invoiceKind");
  in.lines = args::field<std::vector<CreateLineInput>>(v, "lines");
  return in;
}

db::Invoice insert_invoice_draft(db::Pool& pool, const CreateInvoiceInput& in, bool record_audit) {
  const DocumentTotals totals = compute_document_totals(in.lines, in.issue_date);
  const std::string payment_means = checked_payment_means(in.payment_means_code);
  const std::string kind = in.invoice_kind.value_or("standard");
  if (kind != "standard" && kind != "advance")
    throw AppError::validation("Tip factură invalid: '" + kind + "'. Valori permise: standard, advance.");
  const std::string id = new_id();
  const std::int64_t now = now_unix();
  const auto rows = line_rows(in.lines, totals, id);

  auto c = pool.acquire();
  // The lock is read before the transaction, on the connection that then writes.
  if (auto period = dates::month_of(in.issue_date); period && db::period_lock_exists(*c, in.company_id, *period))
    throw AppError::validation(lock_message(*period));
  db::Transaction tx(*c);
  const std::int64_t number = take_invoice_number(*c, in.company_id);
  // Crash tests stop here: the counter is raised and no row holds the number yet.
  test_hooks::pause_point("invoice.create.after_number");
  c->cached(
       "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
       "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, notes, payment_means_code, "
       "invoice_kind, storno_of_invoice_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
       "?10, ?11, ?12, ?13, 'DRAFT', ?14, ?15, ?16, NULL, ?17, ?17)")
      .bind(1, id)
      .bind(2, in.company_id)
      .bind(3, in.contact_id)
      .bind(4, in.series)
      .bind(5, number)
      .bind(6, db::invoice_full_number(in.series, number))
      .bind(7, in.issue_date)
      .bind(8, in.due_date)
      .bind(9, in.currency.value_or("RON"))
      .bind(10, in.exchange_rate)
      .bind(11, totals.subtotal)
      .bind(12, totals.vat)
      .bind(13, totals.total)
      .bind(14, in.notes)
      .bind(15, payment_means)
      .bind(16, kind)
      .bind(17, now)
      .run();
  for (const auto& r : rows) insert_line(*c, r);
  insert_event(*c, id, "CREATED", "Factură creată ca ciornă", now);
  if (record_audit) {
    // Under a savepoint: a refused audit row leaves the draft's rows alone.
    c->exec("SAVEPOINT invoice_audit");
    db::insert_audit_log(*c, "invoice_created", "invoice", id, in.company_id, std::nullopt);
    c->exec("RELEASE invoice_audit");
  }
  tx.commit();
  return db::load_invoice_by_id(*c, id);
}

db::Invoice update_invoice_draft(db::Pool& pool, std::string_view id, std::string_view company_id,
                                 const CreateInvoiceInput& in) {
  const db::Invoice stored = db::load_invoice_by_id(pool, id);
  if (stored.company_id != company_id) throw AppError::not_found();
  if (stored.status != "DRAFT")
    throw AppError::validation(std::string(kNotDraftEdit) + stored.status + "). Doar ciornele pot fi modificate.");
  check_period_lock(pool, company_id, in.issue_date);
  check_document_lines(in.lines, in.issue_date);
  const std::string payment_means = checked_payment_means(in.payment_means_code);
  const DocumentTotals totals = compute_document_totals(in.lines, in.issue_date);
  const std::string full_number = db::invoice_full_number(stored.series, stored.number);
  const auto rows = line_rows(in.lines, totals, id);

  auto c = pool.acquire();
  db::Transaction tx(*c);
  // Only a row that is still a draft is rewritten: one taken by the ANAF
  // submission in the meantime keeps the content that was sent.
  const int changed =
      c->cached(
           "UPDATE invoices SET contact_id = ?2, series = ?3, number = ?4, full_number = ?5, issue_date = ?6, "
           "due_date = ?7, currency = ?8, notes = ?9, subtotal_amount = ?10, vat_amount = ?11, total_amount = ?12, "
           "payment_means_code = ?13, exchange_rate = ?15, updated_at = unixepoch() "
           "WHERE id = ?1 AND company_id = ?14 AND status = 'DRAFT'")
          .bind(1, id)
          .bind(2, in.contact_id)
          .bind(3, stored.series)
          .bind(4, stored.number)
          .bind(5, full_number)
          .bind(6, in.issue_date)
          .bind(7, in.due_date)
          .bind(8, in.currency.value_or("RON"))
          .bind(9, in.notes)
          .bind(10, totals.subtotal)
          .bind(11, totals.vat)
          .bind(12, totals.total)
          .bind(13, payment_means)
          .bind(14, company_id)
          .bind(15, in.exchange_rate)
          .run();
  if (changed == 0) refuse_changed(*c, id, company_id, "DRAFT");
  c->cached(
       "DELETE FROM invoice_line_items WHERE invoice_id = ?1 AND invoice_id IN (SELECT id FROM invoices WHERE id = "
       "?1 AND company_id = ?2 AND status = 'DRAFT')")
      .bind(1, id)
      .bind(2, company_id)
      .run();
  for (const auto& r : rows) insert_line(*c, r);
  tx.commit();
  db::Invoice after = db::load_invoice_by_id(*c, id);
  if (after.company_id != company_id) throw AppError::not_found();
  return after;
}

bool can_transition(std::string_view from, std::string_view to) {
  if (from == to) return true;
  if (from == "DRAFT") return to == "QUEUED";
  if (from == "QUEUED") return to == "SUBMITTED" || to == "VALIDATED" || to == "REJECTED";
  if (from == "SUBMITTED") return to == "VALIDATED" || to == "REJECTED";
  if (from == "VALIDATED") return to == "STORNED";
  return false;
}

void set_invoice_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status,
                        const std::optional<std::string>& message) {
  const db::Invoice stored = db::load_invoice_by_id(pool, id);
  if (stored.company_id != company_id) throw AppError::not_found();
  if (!can_transition(stored.status, status))
    throw AppError::validation("Tranziție de status nepermisă: " + stored.status + " → " + std::string(status) + ".");
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  db::Transaction tx(*c);
  const int changed =
      c->cached("UPDATE invoices SET status = ?2, updated_at = ?3 WHERE id = ?1 AND company_id = ?4 AND status = ?5")
          .bind(1, id)
          .bind(2, status)
          .bind(3, now)
          .bind(4, company_id)
          .bind(5, stored.status)
          .run();
  if (changed == 0) refuse_changed(*c, id, company_id, stored.status);
  insert_event(*c, id, "STATUS_" + std::string(status),
               message ? *message : "Status schimbat în " + std::string(status), now);
  tx.commit();
}

void delete_invoice_draft(db::Pool& pool, std::string_view id, std::string_view company_id) {
  const db::Invoice stored = db::load_invoice_by_id(pool, id);
  if (stored.company_id != company_id) throw AppError::not_found();
  if (stored.status != "DRAFT")
    throw AppError::validation("Se pot șterge doar ciornele. Pentru facturile trimise folosiți Storno.");
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  db::Transaction tx(*c);
  const int deleted = c->cached("DELETE FROM invoices WHERE id = ?1 AND company_id = ?2 AND status = 'DRAFT'")
                          .bind(1, id)
                          .bind(2, company_id)
                          .run();
  if (deleted == 0) refuse_changed(*c, id, company_id, "DRAFT");
  // A credit note that never left the draft cancelled nothing: the invoice it
  // was made for is valid again and can be credited anew.
  if (stored.storno_of_invoice_id) {
    const int restored = c->cached(
                              "UPDATE invoices SET status = 'VALIDATED', updated_at = ?3 WHERE id = ?1 AND "
                              "company_id = ?2 AND status = 'STORNED'")
                             .bind(1, *stored.storno_of_invoice_id)
                             .bind(2, company_id)
                             .bind(3, now)
                             .run();
    if (restored == 1)
      insert_event(*c, *stored.storno_of_invoice_id, "STATUS_VALIDATED",
                   "Storno " + stored.full_number + " șters — factura revine la starea VALIDATED.", now);
  }
  tx.commit();
}

std::vector<db::InvoiceLineItem> build_storno_lines(const std::vector<db::InvoiceLineItem>& credited,
                                                    Decimal& running_subtotal, Decimal& running_vat) {
  std::vector<db::InvoiceLineItem> out;
  std::vector<VatShareInput> shares;
  out.reserve(credited.size());
  for (std::size_t i = 0; i < credited.size(); ++i) {
    const auto& src = credited[i];
    const Decimal q = -Decimal::parse_or_zero(src.quantity).round_dp(kStoredDecimals);
    const Decimal price = Decimal::parse_or_zero(src.unit_price).round_dp(kStoredDecimals);
    const Decimal rate = Decimal::parse_or_zero(src.vat_rate);
    const Decimal subtotal = (q * price).round_dp(2);
    db::InvoiceLineItem l;
    l.id = new_id();
    l.position = static_cast<std::int64_t>(i + 1);
    l.name = src.name;
    l.description = "Storno: " + src.name;
    l.quantity = q.to_string();
    l.unit = src.unit;
    l.unit_price = price.to_string();
    l.vat_rate = rate.round_dp(2).to_string();
    l.vat_category = src.vat_category;
    l.subtotal_amount = subtotal.to_string();
    l.cpv_code = src.cpv_code;
    l.art331_code = src.art331_code;
    l.revenue_kind = src.revenue_kind;
    shares.push_back({subtotal, rate, src.vat_category + "|" + rate.normalized().to_string()});
    out.push_back(std::move(l));
  }
  // The same group rule as the invoice's own amounts, so the credit note's
  // VAT is exactly the negated VAT of the invoice it reverses.
  const auto vats = spread_group_vat(shares);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].vat_amount = vats[i].to_string();
    out[i].total_amount = (shares[i].subtotal + vats[i]).to_string();
    running_subtotal += shares[i].subtotal;
    running_vat += vats[i];
  }
  return out;
}

db::Invoice storno_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id,
                           std::string_view reason, const std::optional<std::string>& due_date) {
  if (due_date) dates::read_date_short_parts(*due_date, "Data scadență invalidă: " + *due_date);
  const db::InvoiceWithLines credited = db::load_invoice_with_lines_by_id(pool, invoice_id);
  const db::Invoice& orig = credited.invoice;
  if (orig.company_id != company_id) throw AppError::not_found();
  if (orig.storno_of_invoice_id)
    throw AppError::validation("Nu se poate storna o factură care este deja un storno.");

  const std::string series = !orig.series.empty() && orig.series[0] == 'S' ? orig.series : "S" + orig.series;
  Decimal sub, vat;
  std::vector<db::InvoiceLineItem> lines;
  try {
    lines = build_storno_lines(credited.lines, sub, vat);
  } catch (const support::DecimalOverflow&) {
    throw AppError::validation("Sumele facturii depășesc domeniul permis — stornarea nu poate fi calculată.");
  }
  const std::string issue = dates::local_today_text();
  const std::string due = due_date.value_or(issue);
  const std::string id = new_id();
  const std::int64_t now = now_unix();
  const std::string notes = "STORNO_OF:" + orig.full_number + "|Storno pentru factura " + orig.full_number +
                            ". Motiv: " + std::string(reason);

  auto c = pool.acquire();
  db::Transaction tx(*c);
  const int marked = c->cached(
                          "UPDATE invoices SET status = 'STORNED', updated_at = ?2 WHERE id = ?1 AND status = "
                          "'VALIDATED' AND company_id = ?3")
                         .bind(1, invoice_id)
                         .bind(2, now)
                         .bind(3, orig.company_id)
                         .run();
  if (marked != 1)
    throw AppError::validation(
        "Factura originală nu mai este în stare VALIDATED (este posibil să fi fost deja stornată).");
  const std::int64_t number = take_invoice_number(*c, orig.company_id);
  const std::string full_number = db::invoice_full_number(series, number);
  c->cached(
       "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
       "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, notes, payment_means_code, "
       "invoice_kind, storno_of_invoice_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
       "?10, ?11, ?12, ?13, 'DRAFT', ?14, ?15, ?16, ?17, ?18, ?18)")
      .bind(1, id)
      .bind(2, orig.company_id)
      .bind(3, orig.contact_id)
      .bind(4, series)
      .bind(5, number)
      .bind(6, full_number)
      .bind(7, issue)
      .bind(8, due)
      .bind(9, orig.currency)
      .bind(10, orig.exchange_rate)
      .bind(11, sub.round_dp(2).to_string())
      .bind(12, vat.round_dp(2).to_string())
      .bind(13, (sub + vat).round_dp(2).to_string())
      .bind(14, notes)
      .bind(15, orig.payment_means_code)
      .bind(16, orig.invoice_kind)
      .bind(17, orig.id)
      .bind(18, now)
      .run();
  for (auto& l : lines) {
    l.invoice_id = id;
    insert_line(*c, l);
  }
  insert_event(*c, orig.id, "STATUS_STORNED", "Stornată prin " + full_number + ". Motiv: " + std::string(reason),
               now);
  insert_event(*c, id, "STORNO_CREATED",
               "Factură storno pentru " + orig.full_number + ". Motiv: " + std::string(reason), now);
  tx.commit();
  db::Invoice note = db::load_invoice_by_id(*c, id);
  if (note.company_id != company_id) throw AppError::not_found();
  return note;
}

std::string duplicate_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  const db::InvoiceWithLines src = db::load_invoice_with_lines_by_id(pool, invoice_id);
  if (src.invoice.company_id != company_id) throw AppError::not_found();
  if (src.lines.empty()) throw AppError::validation("Factura sursă nu are linii — nu poate fi duplicată.");
  const std::string id = new_id();
  const std::string today = dates::local_today_text();
  const std::int64_t now = now_unix();
  const auto& s = src.invoice;

  auto c = pool.acquire();
  db::Transaction tx(*c);
  const std::int64_t number = take_invoice_number(*c, s.company_id);
  c->cached(
       "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
       "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, notes, payment_means_code, "
       "storno_of_invoice_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?9, ?10, ?11, "
       "?12, 'DRAFT', ?13, ?14, NULL, ?15, ?15)")
      .bind(1, id)
      .bind(2, s.company_id)
      .bind(3, s.contact_id)
      .bind(4, s.series)
      .bind(5, number)
      .bind(6, db::invoice_full_number(s.series, number))
      .bind(7, today)
      .bind(8, s.currency)
      .bind(9, s.exchange_rate)
      .bind(10, s.subtotal_amount)
      .bind(11, s.vat_amount)
      .bind(12, s.total_amount)
      .bind(13, "Duplicat din " + s.full_number)
      .bind(14, s.payment_means_code)
      .bind(15, now)
      .run();
  std::int64_t position = 0;
  for (auto l : src.lines) {
    l.id = new_id();
    l.invoice_id = id;
    l.position = ++position;
    insert_line(*c, l);
  }
  insert_event(*c, id, "DUPLICATED", "Duplicat din factura " + s.full_number, now);
  tx.commit();
  return id;
}

db::Invoice devalidate_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  const db::Invoice inv = db::load_invoice(pool, invoice_id, company_id);
  if (inv.status != "VALIDATED")
    throw AppError::validation("Devalidarea este permisă doar pentru facturi VALIDATE (status curent: " + inv.status +
                               ").");
  if (inv.anaf_upload_id)
    throw AppError::validation(
        "Factura a fost deja transmisă la ANAF/SPV — nu poate fi devalidată. Corectați prin storno (notă de credit) "
        "sau rectificativă.");
  if (auto period = dates::month_of(inv.issue_date); period && db::period_lock_exists(pool, company_id, *period))
    throw AppError::validation("Perioada " + *period +
                               " este blocată (declarație depusă) — devalidarea este interzisă. Corectați prin "
                               "storno/rectificativă sau deblocați perioada mai întâi.");
  {
    auto c = pool.acquire();
    auto st = c->cached("SELECT COUNT(*) FROM payments WHERE invoice_id = ?1 AND company_id = ?2");
    st.bind(1, invoice_id).bind(2, company_id);
    st.step();
    const std::int64_t n = st.get_int(0);
    if (n > 0)
      throw AppError::validation("Factura are " + std::to_string(n) +
                                 " plată/plăți înregistrată/înregistrate — ștergeți plățile înainte de devalidare.");
  }
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  db::Transaction tx(*c);
  const int changed = c->cached(
                           "UPDATE invoices SET status = 'DRAFT', updated_at = ?2 WHERE id = ?1 AND company_id = ?3 "
                           "AND status = 'VALIDATED'")
                          .bind(1, invoice_id)
                          .bind(2, now)
                          .bind(3, company_id)
                          .run();
  if (changed != 1)
    throw AppError::validation("Factura nu mai este în stare VALIDATED (posibil modificată concurent).");
  c->cached("DELETE FROM gl_journal WHERE company_id = ?1 AND source_type = 'INVOICE' AND source_id = ?2")
      .bind(1, company_id)
      .bind(2, invoice_id)
      .run();
  insert_event(*c, invoice_id, "STATUS_DEVALIDATED",
               "Devalidată: GL anulat, factură redeschisă pentru corectare. Număr fiscal păstrat: " + inv.full_number +
                   ".",
               now);
  tx.commit();
  return db::load_invoice(*c, invoice_id, company_id);
}

}  // namespace tavorin::invoicing
