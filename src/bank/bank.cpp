/*
 * Carries out the work on bank statements on top of the store's queries: accounts, the import of a
 * file, its lines with suggestions, and the changes of a line's state. An import passes three
 * duplicate tests in turn, by file hash, by account with period and balances, and by single lines,
 * before anything is written. A match books a payment and marks the line; unmatching deletes that
 * payment and frees the line. Import, match and unmatch open their transaction themselves and
 * commit as the last database step, so a throw on the way keeps nothing.
 */
#include "bank/bank.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "bank/bank_store.h"
#include "bank/matching.h"
#include "bank/siphash.h"
#include "bank/statement_records.h"
#include "error/app_error.h"
#include "payments/payments.h"
#include "support/iban.h"
#include "support/decimal.h"
#include "support/ids.h"
#include "support/ro_forms.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::bank {

namespace {

using support::Decimal;

// Json is an ordered type, so the keys come out in the order they are set here.
Json account_json(const AccountRow& a) {
  Json j = Json::object();
  j["id"] = a.id;
  j["companyId"] = a.company_id;
  j["iban"] = a.iban;
  j["bankName"] = a.bank_name;
  j["currency"] = a.currency;
  j["glAccount"] = a.gl_account;
  j["createdAt"] = a.created_at;
  return j;
}

// The account key used for the duplicate tests is not given out. A statement without a chosen
// account has a null bankAccountId.
Json statement_json(const StatementRow& s) {
  Json j = Json::object();
  j["id"] = s.id;
  j["companyId"] = s.company_id;
  j["bankAccountId"] = s.bank_account_id ? Json(*s.bank_account_id) : Json(nullptr);
  j["sourceFormat"] = s.source_format;
  j["statementRef"] = s.statement_ref;
  j["openingBalance"] = s.opening_balance;
  j["closingBalance"] = s.closing_balance;
  j["statementDate"] = s.statement_date;
  // The days the statement's lines were booked: its opening balance's day (MT940 :60F:) is
  // the day before them, which is no date of the statement.
  j["periodFrom"] = s.period_from;
  j["periodTo"] = s.period_to;
  j["contentHash"] = s.content_hash;
  j["createdAt"] = s.created_at;
  j["currency"] = s.currency;
  return j;
}

Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// Has the same five keys as the reply of a completed import, so a caller reads both alike. The
// statement is the one stored earlier, and integrityOk is null because this reply reports no check
// of the new file.
Json duplicate_reply(const StatementRow& s, const char* warning) {
  Json j = Json::object();
  j["statement"] = statement_json(s);
  j["importedTxns"] = 0;
  j["duplicate"] = true;
  j["warnings"] = Json::array({warning});
  j["integrityOk"] = nullptr;
  return j;
}

// The line's currency as stored: its own, else the account's, else RON.
std::string line_currency(const std::string& own, const std::optional<std::string>& account) {
  std::string c = text::trim(own);
  if (c.empty() && account) c = text::trim(*account);
  return c.empty() ? std::string("RON") : c;
}

// What tells one line from another across two files of the same account.
using LineKey = std::tuple<std::string, std::string, std::string, std::string>;
// Currency is trimmed and put in upper case, so "ron " and "RON" give one key, and a missing
// reference equals an empty one. Date and amount are compared as the texts they are stored as.
LineKey key_of(std::string_view date, std::string_view amount, std::string_view currency,
               const std::optional<std::string>& reference) {
  return {std::string(date), std::string(amount), text::upper(text::trim(currency)), reference.value_or("")};
}

// An earlier statement of the company that holds lines of this file: every
// line (with its repeats) is a duplicate of the file; some of them refuse it.
void check_lines_not_imported(db::Connection& c, std::string_view company_id, std::string_view account_key,
                              const std::vector<TxnRow>& lines, std::optional<StatementRow>& same) {
  if (lines.empty()) return;
  // Counts the repeats: two equal lines in the file need two equal lines in the earlier statement
  // to be covered.
  std::map<LineKey, int> wanted;
  // The span of booking dates limits what is read from the store. Comparing them as text is right
  // for dates written year first with padded parts.
  std::string from = lines.front().booking_date, to = from;
  for (const auto& l : lines) {
    ++wanted[key_of(l.booking_date, l.amount, l.currency, l.reference)];
    from = std::min(from, l.booking_date);
    to = std::max(to, l.booking_date);
  }
  // Counted per statement, since the file must be covered by one earlier statement and not by
  // several together. Keys the file does not have are left out, so the lookup in wanted below
  // never adds an entry.
  std::unordered_map<std::string, std::map<LineKey, int>> stored;
  for (const auto& s : lines_booked_between(c, company_id, account_key, from, to)) {
    auto k = key_of(s.booking_date, s.amount, s.currency, s.reference);
    if (wanted.count(k)) ++stored[s.statement_id][k];
  }
  const int total = static_cast<int>(lines.size());
  std::string best;
  int best_overlap = 0;
  for (const auto& [statement_id, counts] : stored) {
    int overlap = 0;
    // A key counts at most as often as the file has it. With A twice and B once in the file, and A
    // three times in the stored statement, the overlap is min(3, 2) = 2 of 3 lines, and the file
    // is refused as partly imported.
    for (const auto& [k, n] : counts) overlap += std::min(n, wanted[k]);
    // The map has no fixed order, so a tie goes to the smaller id to name the same statement on
    // each run.
    if (overlap > best_overlap || (overlap == best_overlap && statement_id < best)) {
      best_overlap = overlap;
      best = statement_id;
    }
  }
  if (best_overlap == 0) return;
  auto earlier = find_statement(c, best);
  if (!earlier) return;
  // Full cover is no error: the caller answers with the earlier statement. Anything less is
  // refused below, because storing the file would book the shared lines twice.
  if (best_overlap == total) {
    same = earlier;
    return;
  }
  std::string name = earlier->statement_ref.empty() ? std::string("fără referință") : earlier->statement_ref;
  if (!earlier->statement_date.empty()) name += " din " + earlier->statement_date;
  refuse_statement(std::to_string(best_overlap) + " din cele " + std::to_string(total) +
                   " tranzacții există deja în extrasul " + name);
}

// The statement stored before of the same account, days and balances: the
// same statement, whatever file format each came in. Only a statement that
// names its account by IBAN and carries balances can be told this way.
std::optional<StatementRow> same_statement(db::Connection& c, std::string_view company_id, const StatementRow& st,
                                           bool has_balances) {
  // A key that starts with "bank:" is the one import_statement makes from the issuer alone. It
  // cannot tell two accounts at the same bank apart, so it proves nothing here.
  if (!has_balances || st.account_key.empty() || st.account_key.rfind("bank:", 0) == 0) return std::nullopt;
  const Decimal open = Decimal::parse_or_zero(st.opening_balance), close = Decimal::parse_or_zero(st.closing_balance);
  for (auto& earlier : statements_of_period(c, company_id, st.account_key, st.period_from, st.period_to)) {
    const auto eo = Decimal::parse(text::trim(earlier.opening_balance));
    const auto ec = Decimal::parse(text::trim(earlier.closing_balance));
    // The balances are compared as numbers and not as texts. An earlier statement with a balance
    // that cannot be read is passed over.
    if (eo && ec && *eo == open && *ec == close) return std::move(earlier);
  }
  return std::nullopt;
}

}  // namespace

// A missing glAccount stays unset here; create_account puts the default in.
CreateBankAccountArgs CreateBankAccountArgs::decode(const Json& v) {
  args::expect_object(v, "CreateBankAccountArgs");
  CreateBankAccountArgs a;
  a.company_id = args::field<std::string>(v, "companyId");
  a.iban = args::field<std::string>(v, "iban");
  a.bank_name = args::field<std::string>(v, "bankName");
  a.currency = args::field<std::string>(v, "currency");
  a.gl_account = args::field<std::optional<std::string>>(v, "glAccount");
  return a;
}

MatchBankTxnArgs MatchBankTxnArgs::decode(const Json& v) {
  args::expect_object(v, "MatchBankTxnArgs");
  MatchBankTxnArgs a;
  a.txn_id = args::field<std::string>(v, "txnId");
  a.company_id = args::field<std::string>(v, "companyId");
  a.invoice_id = args::field<std::string>(v, "invoiceId");
  a.direction = args::field<std::string>(v, "direction");
  a.paid_at = args::field<std::optional<std::string>>(v, "paidAt");
  // Without an explicit true the overpayment counts as unconfirmed, so match_txn keeps its limits.
  a.confirm_overpayment = args::field<std::optional<bool>>(v, "confirmOverpayment").value_or(false);
  return a;
}

// ---- accounts and statements ------------------------------------------------

Json create_account(db::Pool& pool, const CreateBankAccountArgs& a) {
  auto c = pool.acquire_for_write();
  AccountRow row;
  row.id = new_id();
  row.company_id = a.company_id;
  // Stored compact once its check digits hold; an account may be kept without one.
  row.iban = support::checked_iban(a.iban).value_or("");
  row.bank_name = a.bank_name;
  row.currency = a.currency;
  row.gl_account = a.gl_account.value_or("5121");
  db::with_transaction(*c, [&](db::Connection& conn) { insert_account(conn, row); });
  // The row is read back because createdAt is not set above; the reply shows what the table holds.
  auto stored = find_account(*c, row.id);
  if (!stored) throw db::Error("the stored bank account " + row.id + " cannot be read back");
  return account_json(*stored);
}

Json list_accounts(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  Json out = Json::array();
  // This is the overload that takes a connection, which runs the query; the function around it
  // takes the pool.
  for (const auto& a : bank::list_accounts(*c, company_id)) out.push_back(account_json(a));
  return out;
}

void delete_account(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire_for_write();
  const bool deleted =
      db::with_transaction(*c, [&](db::Connection& conn) { return bank::delete_account(conn, id, company_id); });
  // The store's false becomes a NotFound error, so a delete that removed nothing is not reported
  // as done.
  if (!deleted) throw AppError::not_found();
}

Json list_statements(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  Json out = Json::array();
  for (const auto& s : bank::list_statements(*c, company_id)) out.push_back(statement_json(s));
  return out;
}

// ---- import -----------------------------------------------------------------------

Json import_statement(db::Pool& pool, std::string_view company_id, std::string_view source_format,
                      std::string_view bytes, const std::optional<std::string>& bank_account_id) {
  // The size is checked first, so a file over the limit is neither hashed nor parsed.
  check_statement_size(bytes.size());
  const std::string hash = statement_content_hash(bytes);
  {
    // A file imported before is answered before it is read.
    auto c = pool.acquire();
    if (auto earlier = find_statement_by_hash(*c, company_id, hash)) return duplicate_reply(*earlier, kDuplicateWarning);
  }
  // Without a format chosen (or "AUTO") the file's content names it; a chosen one overrides.
  std::string format = text::upper(source_format);
  if (format.empty() || format == "AUTO") format = detect_statement_format(bytes);
  // Read outside the write lock: a large file keeps no other writer waiting.
  ParsedStatement parsed = parse_statement(format, bytes);

  auto c = pool.acquire_for_write();
  // The duplicate replies and refusals from here on leave before the commit at the end, so they
  // store nothing.
  db::Transaction tx(*c);
  // Another import of the same file may have committed while this one read it.
  if (auto earlier = find_statement_by_hash(*c, company_id, hash)) return duplicate_reply(*earlier, kDuplicateWarning);
  std::optional<std::string> account_currency;
  if (bank_account_id) {
    // The lookup takes the company id too and so doubles as the ownership check: no currency found
    // means the chosen account is not this company's.
    account_currency = company_account_currency(*c, *bank_account_id, company_id);
    if (!account_currency) refuse_statement("contul bancar ales nu aparține companiei");
  }

  StatementRow st;
  st.id = new_id();
  st.company_id = std::string(company_id);
  st.bank_account_id = bank_account_id;
  st.source_format = format;
  st.statement_ref = parsed.statement_ref;
  st.opening_balance = parsed.opening_balance.to_string();
  st.closing_balance = parsed.closing_balance.to_string();
  st.statement_date = parsed.statement_date;
  st.content_hash = hash;
  st.currency = text::trim(parsed.currency);
  if (st.currency.empty() && account_currency) st.currency = text::trim(*account_currency);

  // The account: the one the file names, else the one chosen, else (a bank
  // export naming none) the bank whose layout it has.
  st.account_key = parsed.account;
  if (st.account_key.empty() && bank_account_id)
    if (auto a = find_account(*c, *bank_account_id)) st.account_key = account_key(a->iban);
  if (st.account_key.empty() && !parsed.issuer.empty()) st.account_key = "bank:" + parsed.issuer;
  // Without lines the period is the statement date alone. With lines the first one replaces that
  // date and the rest widen the span: lines of the 3rd, the 1st and the 9th give the 1st to the
  // 9th, in whatever order the file lists them.
  st.period_from = st.period_to = parsed.statement_date;
  for (std::size_t i = 0; i < parsed.transactions.size(); ++i) {
    const auto& d = parsed.transactions[i].booking_date;
    if (i == 0 || d < st.period_from) st.period_from = d;
    if (i == 0 || d > st.period_to) st.period_to = d;
  }
  // An integrity verdict, good or bad, is taken as the sign that the file carries balances. This
  // test comes before the line test because two file formats may word the references of the same
  // lines differently.
  if (auto earlier = same_statement(*c, company_id, st, parsed.integrity_ok.has_value()))
    return duplicate_reply(*earlier, kSameStatementWarning);

  std::vector<TxnRow> lines;
  lines.reserve(parsed.transactions.size());
  std::unordered_map<std::string, int> seen;
  for (auto& p : parsed.transactions) {
    TxnRow t;
    // Equal lines in one file have equal hashes, so repeats get a counter to stay apart: three
    // lines with hash h are stored as h, h-1 and h-2. The first keeps the plain hash.
    const int k = seen[p.txn_hash]++;
    t.txn_hash = k == 0 ? p.txn_hash : p.txn_hash + "-" + std::to_string(k);
    t.statement_id = st.id;
    t.company_id = st.company_id;
    // The texts are moved out, so parsed.transactions is spent after this loop; only the warnings
    // and the integrity verdict of parsed are used later.
    t.booking_date = std::move(p.booking_date);
    t.value_date = std::move(p.value_date);
    t.amount = p.amount.to_string();
    t.currency = line_currency(p.currency, account_currency);
    t.counterparty_name = std::move(p.counterparty_name);
    t.counterparty_iban = std::move(p.counterparty_iban);
    t.counterparty_cui = std::move(p.counterparty_cui);
    t.reference = std::move(p.reference);
    lines.push_back(std::move(t));
  }

  std::optional<StatementRow> same;
  // Must run before the inserts: afterwards the file's own lines would be found in the store and
  // taken for an earlier import.
  check_lines_not_imported(*c, company_id, st.account_key, lines, same);
  if (same) return duplicate_reply(*same, kSameLinesWarning);

  insert_statement(*c, st);
  std::size_t stored = 0;
  for (auto& t : lines) {
    t.id = new_id();
    insert_txn(*c, t);
    // A stop for tests, reached once, when the 500th line is in and the transaction is still open.
    if (++stored == 500) test_hooks::pause_point("bank.import.after_500_lines");
  }
  // Read back before the commit, so a statement that cannot be found again is not kept. The row
  // read also supplies createdAt, which st does not have.
  auto back = find_statement(*c, st.id);
  if (!back) throw db::Error("the stored statement " + st.id + " cannot be read back");
  tx.commit();

  Json j = Json::object();
  j["statement"] = statement_json(*back);
  j["importedTxns"] = stored;
  j["duplicate"] = false;
  j["warnings"] = parsed.warnings;
  j["integrityOk"] = parsed.integrity_ok ? Json(*parsed.integrity_ok) : Json(nullptr);
  return j;
}

// ---- lines and suggestions ------------------------------------------------------

Json list_transactions(db::Pool& pool, std::string_view statement_id, std::string_view company_id) {
  auto c = pool.acquire();
  const auto lines = list_txns(*c, statement_id, company_id);
  // Each side's open documents are read once, when a line first needs them.
  std::optional<CandidateSet> issued, received;
  // Stands in for a side that has not been loaded, so suggest_matches gets two sets in either
  // case.
  const CandidateSet none;
  Json out = Json::array();
  for (const auto& t : lines) {
    Json j = Json::object();
    j["id"] = t.id;
    j["statementId"] = t.statement_id;
    j["companyId"] = t.company_id;
    j["bookingDate"] = t.booking_date;
    j["valueDate"] = opt(t.value_date);
    j["amount"] = t.amount;
    j["currency"] = t.currency;
    j["counterpartyName"] = opt(t.counterparty_name);
    j["counterpartyIban"] = opt(t.counterparty_iban);
    j["counterpartyCui"] = opt(t.counterparty_cui);
    j["reference"] = opt(t.reference);
    j["txnHash"] = t.txn_hash;
    j["status"] = t.status;
    j["matchedInvoiceId"] = opt(t.matched_invoice_id);
    j["matchedPaymentId"] = opt(t.matched_payment_id);
    Json sugg = Json::array();
    // Matched and ignored lines keep an empty suggestions array, so the key is there for every
    // line.
    if (t.status == "UNMATCHED") {
      // An amount that cannot be read counts as zero, and zero counts as money in.
      const bool money_in = !Decimal::parse(text::trim(t.amount)).value_or(Decimal{}).is_negative();
      if (money_in && !issued) issued = load_candidates(*c, true, company_id);
      if (!money_in && !received) received = load_candidates(*c, false, company_id);
      for (const auto& s : suggest_matches(t, issued ? *issued : none, received ? *received : none)) {
        Json m = Json::object();
        m["invoiceId"] = s.invoice_id;
        m["invoiceNumber"] = opt(s.invoice_number);
        m["partnerName"] = opt(s.partner_name);
        m["outstanding"] = s.outstanding;
        m["direction"] = s.direction;
        // Exact is tested first, so a suggestion with both flags set is shown as EXACT.
        m["confidence"] = s.exact ? "EXACT" : s.high ? "HIGH" : "LOW";
        sugg.push_back(std::move(m));
      }
    }
    j["suggestions"] = std::move(sugg);
    out.push_back(std::move(j));
  }
  return out;
}

// ---- matching -----------------------------------------------------------------------

void match_txn(db::Pool& pool, const MatchBankTxnArgs& a) {
  // Only the two known words are let through, so from here on "not issued" surely means received.
  const bool issued = a.direction == "issued";
  if (!issued && a.direction != "received")
    throw AppError::validation("Direcția potrivirii trebuie să fie „issued” (factură emisă) sau „received” (factură "
                               "primită), nu „" + a.direction + "”.");
  auto c = pool.acquire_for_write();
  db::Transaction tx(*c);
  // Read inside the write transaction, so the status tested here still holds when the line is
  // marked below.
  const auto line = find_line_state(*c, a.txn_id, a.company_id);
  if (!line) throw AppError::not_found();
  if (line->status == "MATCHED") throw AppError::validation(kAlreadyMatched);
  if (line->status == "IGNORED") throw AppError::validation(kIgnoredLine);
  const Decimal amount = Decimal::parse(text::trim(line->amount)).value_or(Decimal{});
  // Money in pays an issued invoice, money out a received one.
  if (!amount.is_zero() && amount.is_negative() == issued)
    throw AppError::validation(issued ? "O plată (sumă negativă) nu poate achita o factură emisă."
                                      : "O încasare (sumă pozitivă) nu poate achita o factură primită.");
  // As a payment typed by hand: nothing beyond what is left to pay unless
  // the user confirms the overpayment. A line in another currency is left
  // to the payment's own refusal.
  const auto side = issued ? payments::Side::Issued : payments::Side::Received;
  if (const auto bal = payments::invoice_balance(*c, side, a.invoice_id, a.company_id);
      bal && text::iequals_ascii(text::trim(line->currency).empty() ? "RON" : text::trim(line->currency), bal->currency)) {
    // With a total of 600 and 450 paid, 150 is open: a line of 150 passes, and one of 200 needs
    // the confirmation. With 600 paid nothing is open, and the first refusal applies whatever the
    // line's amount. A confirmation lifts both limits.
    const Decimal open = bal->open();
    // In lei and bani whatever scale the stored texts keep (an invoice's total
    // is stored as "600", its payments as "600.00").
    if (!a.confirm_overpayment && !(open > Decimal{}))
      throw AppError::validation("Factura este deja achitată integral (total " + support::ro_amount(bal->total) + ", încasat " +
                                 support::ro_amount(bal->paid) + ") — tranzacția nu poate fi potrivită cu ea fără "
                                 "confirmarea plății în plus.");
    if (!a.confirm_overpayment && amount.abs() > open)
      throw AppError::validation("Suma tranzacției (" + support::ro_amount(amount.abs()) + ") depășește restul de plată al "
                                 "facturii (" + support::ro_amount(open) + ") — confirmați plata în plus pentru a o potrivi.");
  }
  payments::AddPaymentArgs p;
  p.invoice_id = a.invoice_id;
  p.company_id = a.company_id;
  // The side already says which way the money went, so the payment is booked without the sign: a
  // line of -150 becomes a received invoice's payment of 150.
  p.amount = amount.abs().to_string();
  p.paid_at = a.paid_at.value_or(line->booking_date);
  // The payment is counted in the invoice's currency: a line in another one
  // is refused by the payment routine, never booked as if it were that one.
  std::string cur = text::trim(line->currency);
  p.currency = cur.empty() ? std::string("RON") : cur;
  p.method = "transfer";
  // Ties the payment to its line by the line's id.
  p.reference = "bank_txn:" + a.txn_id;
  payments::PaymentRow row;
  if (issued) {
    row = payments::insert_payment(*c, p);
  } else {
    payments::AddReceivedPaymentArgs r;
    // Copies the common fields into the base part of r; the fields that only received payments
    // have keep their defaults.
    static_cast<payments::AddPaymentArgs&>(r) = p;
    row = payments::insert_received_payment(*c, r);
  }
  // A line that could not be marked throws before the commit, so the payment just inserted goes
  // with it.
  if (!mark_matched(*c, a.txn_id, a.company_id, a.invoice_id, row.id)) throw AppError::validation(kAlreadyMatched);
  tx.commit();
}

void unmatch_txn(db::Pool& pool, std::string_view txn_id, std::string_view company_id) {
  auto c = pool.acquire_for_write();
  db::Transaction tx(*c);
  const auto line = find_line_state(*c, txn_id, company_id);
  if (!line) throw AppError::not_found();
  // An ignored line is restored: it is unmatched again and can be matched.
  if (line->status == "IGNORED") {
    if (!restore_ignored(*c, txn_id, company_id)) throw AppError::validation(kNotMatched);
    tx.commit();
    return;
  }
  if (line->status != "MATCHED") throw AppError::validation(kNotMatched);
  // A matched line without a payment id has nothing to delete and is only reset.
  if (line->matched_payment_id) {
    const std::string& pid = *line->matched_payment_id;
    // The line does not say which side its payment is on, so the issued side is tried first and
    // the received side when that fails.
    try {
      payments::delete_payment_with_journal(*c, pid, company_id);
    } catch (const AppError& first) {
      try {
        payments::delete_received_payment_with_journal(*c, pid, company_id);
      } catch (const AppError& second) {
        // Found on neither side, the payment was deleted already; the line is still set free. Any
        // other failure stops the unmatching.
        const bool gone = first.kind() == AppError::Kind::NotFound && second.kind() == AppError::Kind::NotFound;
        if (!gone) {
          // Picks the error that explains the refusal. For a received payment the first attempt
          // may fail with NotFound while the second is refused by a validation rule: the bare
          // throw passes on that second error. Otherwise the first one is thrown.
          if (second.kind() == AppError::Kind::Validation && first.kind() != AppError::Kind::Validation) throw;
          throw first;
        }
      }
    }
  }
  // Throwing here comes before the commit, so the payment deleted above stays.
  if (!reset_matched(*c, txn_id, company_id, line->matched_payment_id)) throw AppError::validation(kNotMatched);
  tx.commit();
}

void ignore_txn(db::Pool& pool, std::string_view txn_id, std::string_view company_id) {
  auto c = pool.acquire_for_write();
  const bool ignored =
      db::with_transaction(*c, [&](db::Connection& conn) { return mark_ignored(conn, txn_id, company_id); });
  // One text covers both a line that was not found and one that is already matched or ignored,
  // since the store's answer does not tell them apart.
  if (!ignored) throw AppError::validation(kNotUnmatched);
}

}  // namespace tavorin::bank
