// The rules of the posting services; their statements are in ledger_store.cpp.
#include "ledger/posting.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "support/log.h"
#include "db/period_locks.h"
#include "error/app_error.h"
#include "ledger/partner_ids.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::ledger {

using support::Rounding;

// Turns posting requests into stored journals and holds the checks that guard them.
// post_gl_journal and post_stock_movement build a header and its entries, then hand both to
// replace_gl_journal, which checks the date, the period locks and the balance before it deletes or
// inserts anything. The Pool forms only open a transaction around the Connection forms. The amount
// helpers share one cut to two decimals, so the balance check, the zero test and the stored text
// agree.
std::string gl_amount_text(const Decimal& amount) { return support::two_decimals(amount, Rounding::TowardZero); }

// Must cut exactly as gl_amount_text does: a journal could otherwise pass the balance check on
// sums that differ from the texts stored for it.
Decimal gl_stored_amount(const Decimal& amount) { return amount.truncate_dp(2); }

Decimal parse_gl_amount(std::string_view text) {
  const std::string trimmed = text::trim(text);
  if (auto d = Decimal::parse(trimmed)) return *d;
  // Blank text is an ordinary zero and stays silent. Other unreadable text also gives zero, but
  // the log entry carries it as received, before trimming.
  if (!trimmed.empty())
    log::warn("rovendra_desktop_lib::db::gl", "GL: valoare monetară invalidă — se folosește 0",
              {{"value", std::string(text)}});
  return Decimal{};
}

Decimal gl_amount_column(const db::Statement& st, int col) {
  // The type is tested before the value is read, so a numeric column gives zero instead of being
  // converted to text and parsed.
  if (st.column_type(col) != SQLITE_TEXT) return Decimal{};
  const auto v = st.opt_text_view(col);
  return v ? parse_gl_amount(*v) : Decimal{};
}

void ensure_journal_balanced(const std::vector<GlEntry>& entries, std::string_view label) {
  Decimal debit, credit;
  for (const auto& e : entries) {
    // Each amount is cut before it is added, not the sum afterwards. Two debits of 10.005 against
    // one credit of 20.01 add up exactly, yet they count as 10.00 + 10.00 = 20.00 and are refused
    // with a difference of 0.01.
    debit += gl_stored_amount(e.debit);
    credit += gl_stored_amount(e.credit);
  }
  if (debit == credit) return;
  throw AppError::other("GL dezechilibrat pentru " + std::string(label) + ": Σdebit=" + gl_amount_text(debit) +
                        " Σcredit=" + gl_amount_text(credit) + " diferenta=" + gl_amount_text((debit - credit).abs()));
}

namespace {

// Compares exactly the first three characters, so every prefix passed in must be three characters
// long; a longer or shorter one would never match. "4011" matches "401", while "40" matches
// nothing.
bool begins_with_any(std::string_view code, std::initializer_list<std::string_view> prefixes) {
  if (code.size() < 3) return false;
  const std::string_view head = code.substr(0, 3);
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return head == p; });
}

}  // namespace

bool is_partner_account(std::string_view code) {
  return begins_with_any(code, {"401", "403", "404", "408", "409", "411", "413", "419", "461", "462"});
}

std::pair<std::optional<std::string>, std::optional<std::string>> partner_side_ids(
    std::string_view code, const std::optional<std::string>& partner_cui) {
  if (!partner_cui || text::trim(*partner_cui).empty()) return {std::nullopt, std::nullopt};
  std::string id = saft_partner_id(*partner_cui, "");
  if (begins_with_any(code, {"401", "403", "404", "408", "409", "462"})) return {std::nullopt, std::move(id)};
  // The fallback also takes codes that are not partner accounts: "607" with a partner code would
  // get a customer id. post_gl_journal avoids this by setting the partner code only on lines that
  // pass is_partner_account.
  return {std::move(id), std::nullopt};
}

GlEntry plain_gl_entry(std::int64_t record_id, std::string_view account_code, const Decimal& debit,
                       const Decimal& credit) {
  GlEntry e;
  e.id = new_id();
  e.record_id = record_id;
  e.account_code = std::string(account_code);
  e.debit = debit;
  e.credit = credit;
  return e;
}

std::string invalid_date_text(std::string_view label, std::string_view value) {
  return std::string(label) + " invalidă: '" + std::string(value) +
         "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).";
}

std::string validate_iso_date(std::string_view label, std::string_view value) {
  std::string trimmed = text::trim(value);
  // The message quotes the untrimmed value, so the user sees what was actually sent.
  if (!dates::parse_date(trimmed)) throw AppError::validation(invalid_date_text(label, value));
  return trimmed;
}

std::string locked_period_lead(std::string_view period, std::string_view source) {
  std::string out = "Perioada " + dates::month_in_words(period) + " este blocată";
  constexpr std::string_view kDeclaration = "declaration:";
  if (source == "manual") out += " manual";
  else if (source.starts_with(kDeclaration) && source.size() > kDeclaration.size())
    out += " de declarația " + std::string(source.substr(kDeclaration.size())) + " depusă";
  return out;
}

std::string locked_period_lead(db::Connection& conn, std::string_view company_id, std::string_view period) {
  return locked_period_lead(period, db::period_lock_source(conn, company_id, period).value_or(""));
}

std::string locked_period_text(db::Connection& conn, std::string_view company_id, std::string_view period,
                               std::string_view what) {
  return locked_period_lead(conn, company_id, period) + " — " + std::string(what) +
         ". Deblocați perioada pentru a înregistra o corecție.";
}

std::string replace_gl_journal(db::Connection& conn, GlJournal journal, std::vector<GlEntry> entries,
                               std::string_view what) {
  db::require_transaction(conn, "replace_gl_journal");
  // Must come before the lock checks, which take the month from the first seven characters: "
  // 2026-03-05" untrimmed would give " 2026-0" instead of "2026-03".
  journal.transaction_date = validate_iso_date("Data documentului", journal.transaction_date);
  ensure_period_unlocked(conn, journal.company_id, journal.transaction_date, what);
  // Replacing a journal changes the month it stood in as much as the new one.
  if (auto old = source_journal_date(conn, journal.company_id, journal.source_type, journal.source_id))
    ensure_period_unlocked(conn, journal.company_id, *old, what);
  // Last of the checks made here before the first write, so an unbalanced replacement leaves the
  // source's previous journal in place.
  ensure_journal_balanced(entries, journal.source_id);
  delete_source_journal(conn, journal.company_id, journal.source_type, journal.source_id);
  // An id given by the caller is kept. It has to be settled before the inserts, because every
  // entry is linked to the journal through it.
  if (journal.id.empty()) journal.id = new_id();
  insert_gl_journal(conn, journal);
  for (const auto& e : entries) insert_gl_entry(conn, journal.id, e);
  return journal.id;
}

std::string post_gl_journal(db::Connection& conn, const GlPosting& h, const std::vector<GlPostingLine>& lines) {
  std::vector<GlEntry> entries;
  entries.reserve(lines.size());
  std::int64_t n = 0;
  for (const auto& l : lines) {
    GlEntry e = plain_gl_entry(++n, l.account_code, l.debit, l.credit);
    if (h.partner_cui && is_partner_account(l.account_code)) e.partner_cui = h.partner_cui;
    // Works from the entry's own partner code, not the header's, so a line that was given none
    // gets neither id. With a partner set, a 401 line gets the supplier id and a 411 line the
    // customer id.
    std::tie(e.customer_id, e.supplier_id) = partner_side_ids(l.account_code, e.partner_cui);
    entries.push_back(std::move(e));
  }
  GlJournal j;
  j.company_id = h.company_id;
  j.journal_id = h.journal_id;
  j.journal_type = h.journal_type;
  j.transaction_id = h.source_id;
  j.transaction_date = h.transaction_date;
  j.description = h.description;
  j.source_type = h.source_type;
  j.source_id = h.source_id;
  return replace_gl_journal(conn, std::move(j), std::move(entries), "nota contabilă nu poate fi postată");
}

std::string post_gl_journal(db::Pool& pool, const GlPosting& h, const std::vector<GlPostingLine>& lines) {
  // `c` is a Connection, so this call picks the other overload and does not recurse.
  return db::with_transaction(pool, [&](db::Connection& c) { return post_gl_journal(c, h, lines); });
}

// Sub-accounts follow their three-character root: "3028" gives "602". "371", like a code too short
// to have a root, gives "607".
std::string stock_expense_account(std::string_view a) {
  if (a.size() < 3) return "607";
  const std::string_view p = a.substr(0, 3);
  if (p == "301") return "601";
  if (p == "302") return "602";
  if (p == "303") return "603";
  if (p == "345" || p == "348") return "711";
  if (p == "381") return "608";
  return "607";
}

namespace {
// Shared by the removal and the posting path, so a locked month is refused in the same words on
// both.
constexpr std::string_view kStockWhat = "mișcarea de stoc nu poate fi postată";
}

void post_stock_movement(db::Connection& conn, std::string_view company_id, std::string_view document_ref,
                         std::string_view date, std::string_view stock_account, const Decimal& amount,
                         bool receipt, bool delete_only) {
  post_stock_movement(conn, company_id, document_ref, date, stock_account, stock_expense_account(stock_account),
                      amount, receipt, delete_only);
}

void post_stock_movement(db::Connection& conn, std::string_view company_id, std::string_view document_ref,
                         std::string_view date, std::string_view stock_account, std::string_view counter_account,
                         const Decimal& amount, bool receipt, bool delete_only) {
  db::require_transaction(conn, "post_stock_movement");
  // Tests the amount as it would be stored: 0.004 cuts to 0.00, so the old journal is removed and
  // no two-line note of zeros is written. The `date` argument is not read on this path.
  if (delete_only || gl_stored_amount(amount).is_zero()) {
    // Only the removal: the month of the journal that goes is the one to check.
    if (auto old = source_journal_date(conn, company_id, "STOCK", document_ref))
      ensure_period_unlocked(conn, company_id, *old, kStockWhat);
    // Runs even when no journal was found above, since journal_changes also counts removals that
    // found nothing.
    delete_source_journal(conn, company_id, "STOCK", document_ref);
    return;
  }
  // An empty counter account falls back to the one derived from the stock account.
  const std::string counter = counter_account.empty() ? stock_expense_account(stock_account)
                                                     : std::string(counter_account);
  const Decimal zero;
  std::vector<GlEntry> entries;
  // A receipt of 50 on 301 debits 301 and credits 601 with 50; an issue swaps the sides. Both
  // lines carry the same amount, so their cut values are equal and the note balances.
  if (receipt) {
    entries.push_back(plain_gl_entry(1, stock_account, amount, zero));
    entries.push_back(plain_gl_entry(2, counter, zero, amount));
  } else {
    entries.push_back(plain_gl_entry(1, counter, amount, zero));
    entries.push_back(plain_gl_entry(2, stock_account, zero, amount));
  }
  GlJournal j;
  j.company_id = std::string(company_id);
  j.journal_id = "STOCURI";
  j.journal_type = "STOCK";
  j.transaction_id = "STK-" + std::string(document_ref);
  j.transaction_date = std::string(date);
  j.description = receipt ? "Recepție stoc" : "Descărcare gestiune";
  j.source_type = "STOCK";
  // The bare reference, without the "STK-" prefix. It must match the key used by the removal
  // branch above, together with the "STOCK" source type, or a later removal would miss this
  // journal.
  j.source_id = std::string(document_ref);
  replace_gl_journal(conn, std::move(j), std::move(entries), kStockWhat);
}

void post_stock_movement(db::Pool& pool, std::string_view company_id, std::string_view document_ref,
                         std::string_view date, std::string_view stock_account, const Decimal& amount,
                         bool receipt, bool delete_only) {
  // Only the form with a derived counter account can be reached through a pool; a caller with its
  // own counter account needs an open transaction.
  db::with_transaction(pool, [&](db::Connection& c) {
    post_stock_movement(c, company_id, document_ref, date, stock_account, amount, receipt, delete_only);
  });
}

const std::vector<StandardAccount>& program_accounts() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::vector<StandardAccount> list = {
      {"4091", "Furnizori - debitori pentru cumpărări de bunuri de natura stocurilor", "409"},
      {"711", "Venituri aferente costurilor stocurilor de produse", nullptr},
      {"608", "Cheltuieli privind ambalajele", nullptr},
      {"603", "Cheltuieli privind materialele de natura obiectelor de inventar", nullptr},
      {"427", "Rețineri din remunerații datorate terților", "42"},
      {"471", "Cheltuieli înregistrate în avans", nullptr},
      {"472", "Venituri înregistrate în avans", nullptr},
      {"1511", "Provizioane pentru litigii", nullptr},
      {"1512", "Provizioane pentru garanții acordate clienților", nullptr},
      {"1513", "Provizioane pentru dezafectare imobilizări", nullptr},
      {"1514", "Provizioane pentru restructurare", nullptr},
      {"1515", "Provizioane pentru pensii și obligații similare", nullptr},
      {"1516", "Provizioane pentru impozite", nullptr},
      {"1517", "Provizioane pentru terminarea contractului de muncă", nullptr},
      {"1518", "Alte provizioane", nullptr},
      {"4282", "Alte creanțe în legătură cu personalul", "428"},
      {"6812", "Cheltuieli de exploatare privind provizioanele", nullptr},
      {"7812", "Venituri din provizioane", nullptr},
      {"2803", "Amortizarea cheltuielilor de dezvoltare", nullptr},
      {"2811", "Amortizarea amenajărilor de terenuri", "281"},
      {"457", "Dividende de plată", nullptr},
      {"446", "Alte impozite, taxe și vărsăminte asimilate", nullptr},
      {"408", "Furnizori - facturi nesosite", nullptr},
      {"418", "Clienți - facturi de întocmit", nullptr},
      {"303", "Materiale de natura obiectelor de inventar", nullptr},
      {"345", "Produse finite", nullptr},
      {"348", "Diferențe de preț la produse", nullptr},
      {"378", "Diferențe de preț la mărfuri", nullptr},
      {"381", "Ambalaje", nullptr},
      {"5125", "Sume în curs de decontare", "512"},
      {"5328", "Alte valori", "532"},
      {"7588", "Alte venituri din exploatare", "758"},
  };
  return list;
}

bool is_program_account(std::string_view code) {
  const auto& l = program_accounts();
  // Compares whole codes, unlike the prefix tests above: "4091" is found, but "409" and "40911"
  // are not.
  return std::any_of(l.begin(), l.end(), [&](const StandardAccount& a) { return code == a.code; });
}

}  // namespace tavorin::ledger
