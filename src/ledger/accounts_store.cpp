/*
 * Keeps a company's chart of accounts in chart_of_accounts: reading, inserting, changing,
 * deleting, seeding and looking up accounts by code. The writing functions that take a connection
 * insist on an open transaction, and their pool overloads open one and call them. Rename and
 * delete first search the books for the code, because those tables refer to an account by its code
 * and not by its id. AccountBatch stages many accounts in a temporary table, refusing bad ones one
 * by one, and then copies the rest into the chart with a single statement.
 */
#include "ledger/accounts.h"

#include <algorithm>

#include "ledger/account_batch.h"

#include "support/text.h"
#include "ledger/chart_reads.h"

#include "ledger/chart_reads.h"
#include "db/row.h"
#include "ledger/posting.h"
#include "ledger/standard_accounts.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/test_hooks.h"

namespace tavorin::ledger {

namespace {

// The common head of the single and list reads, to which each adds its own WHERE. decode_account
// picks these columns by name, so a column dropped here must be dropped there too.
constexpr std::string_view kAccountSelect =
    "SELECT id, company_id, account_code, account_name, account_class, parent_code, active, created_at, updated_at "
    "FROM chart_of_accounts";

// Only the class and the parent code are read as optional; the other columns are taken as present
// in the row.
Account decode_account(const db::NamedRow& r) {
  Account a;
  a.id = r.text("id");
  a.company_id = r.text("company_id");
  a.account_code = r.text("account_code");
  a.account_name = r.text("account_name");
  a.account_class = r.opt_integer("account_class");
  a.parent_code = r.opt_text("parent_code");
  a.active = r.flag("active");
  a.created_at = r.integer("created_at");
  a.updated_at = r.integer("updated_at");
  return a;
}

std::string duplicate_code_text(std::string_view code) {
  return "Contul cu codul '" + std::string(code) + "' există deja pentru această companie.";
}

// Accepts either the extended result code or the word UNIQUE in the message, so an error that
// carries only a general constraint code is still recognised by SQLite's text "UNIQUE constraint
// failed".
bool unique_violation(const db::Error& e) {
  return e.code() == SQLITE_CONSTRAINT_UNIQUE || std::string_view(e.what()).find("UNIQUE") != std::string_view::npos;
}

// An account is known by its code: a chart line without one could never be
// booked on nor reported.
void require_code(std::string_view code) {
  // Trimming serves the test alone: "   " is refused, while " 401" passes and is stored with its
  // space.
  if (text::trim(code).empty()) throw AppError::validation("Codul contului este obligatoriu.");
}

// What in the company's books names the account by its code: the journals'
// lines, the product types' accounts, the partners' default accounts and the
// products' stock accounts, as the user would look for them.
std::vector<std::string> uses_of_account(db::Connection& c, std::string_view company_id, std::string_view code) {
  // Each entry is a ready Romanian phrase for the refusal message, and an empty vector means that
  // none of the four places names the code.
  std::vector<std::string> uses;
  auto count = [&](const char* sql) {
    auto st = c.cached(sql);
    st.bind(1, company_id).bind(2, code);
    st.step();
    return st.get_int(0);
  };
  // A journal line is matched to the company through its journal, hence the join. The count also
  // picks the wording: 1 gives "1 linie", 5 gives "5 linii".
  if (const auto n = count("SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
                           "WHERE j.company_id = ?1 AND e.account_code = ?2");
      n > 0)
    uses.push_back(std::to_string(n) + (n == 1 ? " linie" : " linii") + " din notele contabile");
  {
    // One entry per product type, even when the code fills two or three of its account columns.
    auto st = c.cached(
        "SELECT product_type FROM account_mapping WHERE company_id = ?1 AND "
        "?2 IN (stock_account, expense_account, income_account) ORDER BY product_type");
    st.bind(1, company_id).bind(2, code);
    while (st.step()) uses.push_back("conturile tipului de produs „" + st.get_text(0) + "”");
  }
  // Here and for the products the stored text is trimmed before the comparison, so a partner
  // holding " 628 " still counts as a use of 628. The journal lines and the mapping are compared
  // exactly.
  if (const auto n = count("SELECT COUNT(*) FROM contacts WHERE company_id = ?1 AND TRIM(default_expense_account) = ?2");
      n > 0)
    uses.push_back("contul implicit de cheltuieli a " + std::to_string(n) + (n == 1 ? " partener" : " parteneri"));
  if (const auto n = count("SELECT COUNT(*) FROM products WHERE company_id = ?1 AND TRIM(stock_account) = ?2"); n > 0)
    uses.push_back("contul de stoc a " + std::to_string(n) + (n == 1 ? " produs" : " produse"));
  return uses;
}

// `what` is the Romanian participle set into the sentence ("șters", "recodificat"). Callers run
// this before their write, in the same transaction, so the answer still holds when the row is
// changed.
void refuse_when_used(db::Connection& c, std::string_view company_id, std::string_view code, std::string_view what) {
  const auto uses = uses_of_account(c, company_id, code);
  if (uses.empty()) return;
  throw AppError::validation("Contul " + std::string(code) + " nu poate fi " + std::string(what) + ": îl folosesc " +
                             text::join(uses, ", ") + ".");
}

}  // namespace

// An absent class or parent code goes out as an explicit JSON null, so both keys are present in
// the object.
Json Account::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["accountCode"] = account_code;
  j["accountName"] = account_name;
  j["accountClass"] = db::json_or_null(account_class);
  j["parentCode"] = db::json_or_null(parent_code);
  j["active"] = active;
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  return j;
}

// Code and name are demanded by their type, while class, parent and active may be missing; a
// missing active becomes true only at the insert. A blank code is not refused here but by the
// insert.
AccountInput AccountInput::decode(const Json& v) {
  args::expect_object(v, "AccountInput");
  AccountInput in;
  in.account_code = args::field<std::string>(v, "accountCode");
  in.account_name = args::field<std::string>(v, "accountName");
  in.account_class = args::field<std::optional<std::int64_t>>(v, "accountClass");
  in.parent_code = args::field<std::optional<std::string>>(v, "parentCode");
  in.active = args::field<std::optional<bool>>(v, "active");
  return in;
}

// Every field is optional, since update_account reads a missing one as "leave as stored".
UpdateAccountInput UpdateAccountInput::decode(const Json& v) {
  args::expect_object(v, "UpdateAccountInput");
  UpdateAccountInput in;
  in.account_code = args::field<std::optional<std::string>>(v, "accountCode");
  in.account_name = args::field<std::optional<std::string>>(v, "accountName");
  in.account_class = args::field<std::optional<std::int64_t>>(v, "accountClass");
  in.parent_code = args::field<std::optional<std::string>>(v, "parentCode");
  in.active = args::field<std::optional<bool>>(v, "active");
  return in;
}

// The row is found by id alone and its company compared afterwards. An account of another company
// gives the same not_found as an id that does not exist, so the caller cannot tell the two apart.
Account load_account(db::Connection& conn, std::string_view id, std::string_view company_id) {
  auto st = conn.prepare(std::string(kAccountSelect) + " WHERE id = ?1");
  st.bind(1, id);
  if (!st.step()) throw AppError::not_found();
  Account a = decode_account(db::NamedRow(st));
  if (a.company_id != company_id) throw AppError::not_found();
  return a;
}

Account load_account(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_account(*c, id, company_id);
}

std::vector<Account> list_company_accounts(db::Connection& conn, std::string_view company_id) {
  auto st = conn.prepare(std::string(kAccountSelect) + " WHERE company_id = ?1 ORDER BY account_code");
  st.bind(1, company_id);
  std::vector<Account> out;
  // One row reader serves the whole loop: it reads whatever row the statement stands on after each
  // step.
  db::NamedRow row(st);
  while (st.step()) out.push_back(decode_account(row));
  return out;
}

std::vector<Account> list_company_accounts(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return list_company_accounts(*c, company_id);
}

// Answers the account as read back from the table, not as assembled from the input, so the caller
// sees the stored values.
Account insert_account(db::Connection& c, std::string_view company_id, const AccountInput& in) {
  db::require_transaction(c, "insert_account");
  require_code(in.account_code);
  const std::string id = new_id();
  const std::int64_t now = now_unix();
  try {
    auto st = c.prepare(
        "INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class, parent_code, "
        "active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)");
    st.bind(1, id).bind(2, company_id).bind(3, in.account_code).bind(4, in.account_name);
    // The eighth parameter fills both created_at and updated_at, which makes them equal on a new
    // account.
    st.bind(5, in.account_class).bind(6, in.parent_code).bind(7, in.active.value_or(true) ? 1 : 0).bind(8, now);
    st.run();
  } catch (const db::Error& e) {
    // The uniqueness of a code is left to the database and its refusal turned into a conflict the
    // user can read. Any other database error goes on unchanged.
    if (unique_violation(e)) throw AppError::conflict(duplicate_code_text(in.account_code));
    throw;
  }
  return load_account(c, id, company_id);
}

// ---- many at once ---------------------------------------------------------------

AccountBatch::AccountBatch(db::Connection& c, std::string_view company_id) : company_id_(company_id) {
  // The company's codes are read once into codes_, which lets add() detect a duplicate without
  // asking the database for each account.
  auto st = c.prepare("SELECT account_code FROM chart_of_accounts WHERE company_id = ?1");
  st.bind(1, company_id);
  while (st.step()) codes_.insert(st.get_text(0));
  // WHERE 0 copies the columns but no rows, and a table made this way carries no unique
  // constraint; codes_ does that work for the staged rows. The two time columns are left out
  // because write() supplies them.
  db::fresh_temp_table(c, "new_accounts",
                       "AS SELECT id, company_id, account_code, account_name, account_class, parent_code, active "
                       "FROM main.chart_of_accounts WHERE 0");
}

// A refusal is returned as text with no id instead of being thrown, so one bad account does not
// stop the others. Accepted codes join codes_ at once: a second "4011" in the same batch is
// refused like one already in the chart.
AccountBatch::Added AccountBatch::add(db::Connection& c, const AccountInput& in) {
  if (text::trim(in.account_code).empty()) return {std::nullopt, AppError::validation("Codul contului este obligatoriu.").display()};
  // The chart's unique code, as the single insert meets it.
  if (!codes_.insert(in.account_code).second)
    return {std::nullopt, AppError::conflict(duplicate_code_text(in.account_code)).display()};
  // The id is settled at staging, so the caller can hold it before the account reaches the chart;
  // write() names its refusals by that same id.
  const std::string id = new_id();
  auto st = c.cached(
      "INSERT INTO temp.new_accounts (id, company_id, account_code, account_name, account_class, parent_code, "
      "active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.bind(1, id).bind(2, company_id_).bind(3, in.account_code).bind(4, in.account_name);
  st.bind(5, in.account_class).bind(6, in.parent_code).bind(7, in.active.value_or(true) ? 1 : 0);
  st.run();
  ++kept_;
  return {id, {}};
}

// Answers the id and message of each staged account that could not be written. An empty answer
// means that all of them went in, or that nothing was staged.
std::vector<std::pair<std::string, std::string>> AccountBatch::write(db::Connection& c) {
  db::require_transaction(c, "AccountBatch::write");
  std::vector<std::pair<std::string, std::string>> refused;
  if (kept_ == 0) return refused;
  {
    // An account of the same code made since the batch was prepared.
    auto st = c.prepare(
        "SELECT n.id, n.account_code FROM temp.new_accounts n JOIN main.chart_of_accounts a ON "
        "a.company_id = n.company_id AND a.account_code = n.account_code");
    while (st.step()) refused.emplace_back(st.get_text(0), AppError::conflict(duplicate_code_text(st.get_text(1))).display());
  }
  // The refused rows leave the staging table before the copy, because one duplicate would make the
  // whole INSERT ... SELECT fail.
  for (const auto& [id, text] : refused) c.cached("DELETE FROM temp.new_accounts WHERE id = ?1").bind(1, id).run();
  // Ordering by rowid keeps the order in which the accounts were added, and all of them get the
  // same timestamp.
  c.prepare(
       "INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class, parent_code, "
       "active, created_at, updated_at) SELECT id, company_id, account_code, account_name, account_class, "
       "parent_code, active, ?1, ?1 FROM temp.new_accounts ORDER BY rowid")
      .bind(1, now_unix())
      .run();
  return refused;
}

void AccountBatch::discard(db::Connection& c) { db::empty_temp_table(c, "new_accounts"); }

Account insert_account(db::Pool& pool, std::string_view company_id, const AccountInput& in) {
  return db::with_transaction(pool, [&](db::Connection& c) { return insert_account(c, company_id, in); });
}

// Loads the stored account, lays the given fields over it and writes the whole row back, so a
// field that was not given is rewritten with its old value.
Account update_account(db::Connection& c, std::string_view id, std::string_view company_id,
                       const UpdateAccountInput& in) {
  db::require_transaction(c, "update_account");
  Account a = load_account(c, id, company_id);
  if (in.account_code) {
    // The search for uses is made with the old code, the one the books hold. Renaming 401 to 4011
    // is refused if a journal line names 401, while sending 401 again for 401 skips the search.
    require_code(*in.account_code);
    // The books name the account by its code: a used one keeps it.
    if (*in.account_code != a.account_code) refuse_when_used(c, company_id, a.account_code, "recodificat");
    a.account_code = *in.account_code;
  }
  if (in.account_name) a.account_name = *in.account_name;
  if (in.account_class) a.account_class = in.account_class;
  if (in.parent_code) a.parent_code = in.parent_code;
  if (in.active) a.active = *in.active;
  try {
    auto st = c.prepare(
        "UPDATE chart_of_accounts SET account_code = ?1, account_name = ?2, account_class = ?3, parent_code = ?4, "
        "active = ?5, updated_at = ?6 WHERE id = ?7 AND company_id = ?8");
    st.bind(1, a.account_code).bind(2, a.account_name).bind(3, a.account_class).bind(4, a.parent_code);
    st.bind(5, a.active ? 1 : 0).bind(6, now_unix()).bind(7, id).bind(8, company_id);
    st.run();
  } catch (const db::Error& e) {
    if (unique_violation(e)) throw AppError::conflict(duplicate_code_text(a.account_code));
    throw;
  }
  return load_account(c, id, company_id);
}

Account update_account(db::Pool& pool, std::string_view id, std::string_view company_id,
                       const UpdateAccountInput& in) {
  return db::with_transaction(pool, [&](db::Connection& c) { return update_account(c, id, company_id, in); });
}

void delete_account(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_account");
  // Loading first confirms that the account belongs to the company and gives the code by which its
  // uses are sought.
  const Account a = load_account(c, id, company_id);
  refuse_when_used(c, company_id, a.account_code, "șters");
  auto st = c.prepare("DELETE FROM chart_of_accounts WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (st.run() == 0) throw AppError::not_found();
}

void delete_account(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { delete_account(c, id, company_id); });
}

// Fills only an empty chart: a company with even one account is left alone and the answer is 0.
// Otherwise the answer is the number of standard accounts gone through, without the program
// accounts added after them.
std::int64_t seed_standard_accounts(db::Connection& c, std::string_view company_id) {
  db::require_transaction(c, "seed_standard_accounts");
  {
    auto n = c.prepare("SELECT COUNT(*) FROM chart_of_accounts WHERE company_id = ?1");
    n.bind(1, company_id);
    n.step();
    if (n.get_int(0) > 0) return 0;
  }
  const std::int64_t now = now_unix();
  auto insert = [&](const StandardAccount& a) {
    // OR IGNORE lets a code found in both lists be inserted once: the standard account comes first
    // and stays, and the program account of that code is skipped.
    auto st = c.cached(
        "INSERT OR IGNORE INTO chart_of_accounts (id, company_id, account_code, account_name, account_class, "
        "parent_code, active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?7)");
    st.bind(1, new_id()).bind(2, company_id).bind(3, a.code).bind(4, a.name);
    // The class is the code's first digit: for "401", '4' - '0' gives 4. It relies on every listed
    // code beginning with a digit.
    st.bind(5, static_cast<std::int64_t>(a.code[0] - '0'));
    if (a.parent)
      st.bind(6, a.parent);
    else
      st.bind_null(6);
    st.bind(7, now);
    st.run();
  };
  std::int64_t count = 0;
  for (const auto& a : standard_accounts()) {
    insert(a);
    ++count;
    // Reached once, after the fiftieth standard account, while the transaction is still open and
    // the chart half filled.
    if (count == 50) test_hooks::pause_point("ledger.seed.mid");
  }
  for (const auto& a : program_accounts()) insert(a);
  return count;
}

// Looks in the company's chart, then among the program accounts, and at the standard list only for
// a company with no chart yet. The active flag is not consulted, so an inactive account counts as
// present.
bool account_in_chart(db::Connection& c, std::string_view company_id, std::string_view code) {
  if (code.empty()) return false;
  {
    auto st = c.cached("SELECT 1 FROM chart_of_accounts WHERE company_id = ?1 AND account_code = ?2");
    st.bind(1, company_id).bind(2, code);
    if (st.step()) return true;
  }
  if (is_program_account(code)) return true;
  auto n = c.cached("SELECT COUNT(*) FROM chart_of_accounts WHERE company_id = ?1");
  n.bind(1, company_id);
  n.step();
  // A chart with rows in it has the last word: if it holds 401 but not 628, then 628 is absent
  // even though the standard list may have it.
  if (n.get_int(0) > 0) return false;
  for (const auto& a : standard_accounts())
    if (code == a.code) return true;
  return false;
}

// Answers the trimmed code, or nothing when none was typed or only blanks were. `field` opens the
// error message so the user knows which entry is meant.
std::optional<std::string> checked_purchase_account(db::Connection& c, std::string_view company_id,
                                                    const std::optional<std::string>& typed, std::string_view field) {
  if (!typed) return std::nullopt;
  const std::string code = text::trim(*typed);
  if (code.empty()) return std::nullopt;
  // The form is tested before the chart is read: "628" passes, "62" is too short, "628.1" has a
  // dot, and "401" fails on its first digit.
  const bool digits = code.size() >= 3 && code.size() <= 8 &&
                      std::all_of(code.begin(), code.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  if (!digits || (code[0] != '6' && code[0] != '3' && code[0] != '2'))
    throw AppError::validation(std::string(field) + ": contul '" + code +
                               "' nu se poate folosi pentru o achiziție — alegeți un cont de cheltuieli (clasa 6), "
                               "de stocuri (clasa 3) sau de imobilizări (clasa 2).");
  if (!account_in_chart(c, company_id, code))
    throw AppError::validation(std::string(field) + ": contul '" + code +
                               "' nu există în planul de conturi al companiei.");
  return code;
}

std::int64_t seed_standard_accounts(db::Pool& pool, std::string_view company_id) {
  return db::with_transaction(pool, [&](db::Connection& c) { return seed_standard_accounts(c, company_id); });
}


}  // namespace tavorin::ledger
