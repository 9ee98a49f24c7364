// The camt.053 reader, for the versions 001.02 and 001.08 alike: where they
// differ (the entry status as a code or under Sts/Cd, party names directly
// under Dbtr/Cdtr or under their Pty, the booking date as Dt or DtTm) both
// forms are read.
#include <chrono>
#include <initializer_list>
#include <vector>

#include "bank/statement_records.h"
#include "support/dates.h"
#include "support/ro_forms.h"
#include "support/text.h"
#include "support/xml_pull.h"

namespace tavorin::bank {

using support::Decimal;
using support::XmlPull;

namespace {

using Path = std::vector<std::string_view>;

// Whether the names after position `from` of the path are exactly `names`.
bool rel_is(const Path& p, std::size_t from, std::initializer_list<std::string_view> names) {
  // The size test comes first and keeps the indexing below in range. With from = 4, {"Sts", "Cd"}
  // needs a path of exactly 6 names.
  if (p.size() != from + names.size()) return false;
  std::size_t i = from;
  for (auto n : names)
    if (p[i++] != n) return false;
  return true;
}
// Whether the path ends with `names` somewhere below position `from`.
bool rel_ends(const Path& p, std::size_t from, std::initializer_list<std::string_view> names) {
  // Demands room for all names below `from`, so a match can't reach into the enclosing elements.
  // Levels in between are allowed: with from = 4 and a path of 9 names ending in RltdPties, Dbtr,
  // Nm, the comparison starts at index 6 and skips NtryDtls and TxDtls.
  if (p.size() < from + names.size()) return false;
  std::size_t i = p.size() - names.size();
  for (auto n : names)
    if (p[i++] != n) return false;
  return true;
}

// Holds the raw texts of one Bal; they are parsed and checked only when the element ends, as its
// children are then complete.
struct Balance {
  std::string code;
  std::optional<std::string> amount_text;
  std::optional<std::string> indicator;
  std::optional<std::string> currency;
};

// Collects one Ntry as text until it ends. The optionals keep "element absent" apart from "element
// read", which the checks at the end rely on.
struct Entry {
  std::optional<std::string> amount_text, currency, indicator, status, booking, value;
  std::optional<std::string> dbtr_name, cdtr_name, dbtr_iban, cdtr_iban, addtl;
  std::vector<std::string> ustrd;
};

// One statement of the file. The balances carry their sign already, negative for DBIT, and
// not_booked counts the entries left out of `lines`.
struct Stmt {
  std::string id, date;
  std::optional<std::string> acct_ccy, acct_iban, bal_ccy;
  std::optional<Decimal> opbd, prcd, clbd;
  std::vector<ParsedTransaction> lines;
  std::size_t not_booked = 0;
};

// "YYYY-MM-DD" from a date or the date part of a date-time; none unless a
// calendar day.
std::optional<std::string> calendar_date(std::string_view t) {
  // "2024-03-15T23:30:00+02:00" gives "2024-03-15": the day is taken as written, with no time zone
  // shift. Anything but "T" after the tenth character gives none.
  if (t.size() < 10) return std::nullopt;
  if (t.size() > 10 && t[10] != 'T') return std::nullopt;
  std::string d(t.substr(0, 10));
  if (!dates::parse_date(d)) return std::nullopt;
  return d;
}

// An amount as the schema writes it: digits, an optional point and decimals,
// never signed (the indicator gives the sign).
std::optional<Decimal> xml_amount(const std::string& t) {
  // "-5.00", "+5", ".50" and "5." are turned away here, before Decimal::parse sees them.
  if (t.empty() || t[0] == '-' || t[0] == '+' || t[0] == '.' || t.back() == '.') return std::nullopt;
  return Decimal::parse(t);
}

// Every indicator other than CRDT negates, so callers first make sure it is CRDT or DBIT.
Decimal signed_by(const Decimal& a, const std::string& ind) { return ind == "CRDT" ? a : -a; }

std::string entry_name(const Entry& e) {
  return e.booking ? "din " + *e.booking : std::string("fără dată");
}

}  // namespace

ParsedStatement parse_camt053(std::string_view bytes) {
  check_statement_size(bytes.size());
  std::string_view body = bytes;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  // A UTF-16 byte order mark exempts the file from the UTF-8 test, which such bytes would fail.
  // The decoder below receives the original bytes with their mark.
  const bool utf16 = body.substr(0, 2) == "\xFF\xFE" || body.substr(0, 2) == "\xFE\xFF";
  if (!utf16 && !text::valid_utf8(body)) refuse_statement("fișierul XML nu este text UTF-8 valid");
  const std::string doc = decode_statement_text(bytes);

  XmlPull x(doc);
  // The open elements from the root down. It keeps views of names across later x.next() calls, so
  // `doc` must stay alive and unchanged during the loop.
  Path path;
  std::string cur_text;
  std::vector<Stmt> stmts;
  std::optional<Balance> bal;
  std::optional<Entry> entry;
  // In Document/BkToCstmrStmt/Stmt/Ntry the statement depth is 3 and the entry depth 4. A child is
  // recognised by the names after that depth, and the element itself ends when the path is back at
  // that size.
  std::size_t stmt_depth = 0, entry_depth = 0, bal_depth = 0;  // path size inside each, 0 outside

  for (;;) {
    const auto ev = x.next();
    if (ev == XmlPull::Event::Eof) break;
    if (ev == XmlPull::Event::Error) refuse_statement("XML-ul nu este bine format: " + x.error());
    if (ev == XmlPull::Event::Start || ev == XmlPull::Event::Empty) {
      const std::string_view local = x.local_name();
      // An empty element is not pushed, because no End follows to pop it. It therefore sets no
      // field and opens no statement, entry or balance.
      if (ev == XmlPull::Event::Start) path.push_back(local);
      cur_text.clear();
      if (ev == XmlPull::Event::Empty) continue;
      if (local == "Stmt" && path.size() >= 2 && path[path.size() - 2] == "BkToCstmrStmt" && !stmt_depth) {
        stmts.emplace_back();
        stmt_depth = path.size();
      } else if (stmt_depth && local == "Ntry" && path.size() == stmt_depth + 1) {
        // Only a direct child of Stmt opens an entry, so an element of the same name deeper down
        // doesn't replace the one in progress.
        entry.emplace();
        entry_depth = path.size();
      } else if (stmt_depth && !entry_depth && local == "Bal" && path.size() == stmt_depth + 1) {
        bal.emplace();
        bal_depth = path.size();
      }
      // The currency is an attribute and has to be picked up at the start tag. The depth test
      // limits it to the Amt directly under the entry or balance; amounts inside transaction
      // details leave it alone.
      if (local == "Amt") {
        auto ccy = x.attribute("Ccy");
        if (entry_depth && path.size() == entry_depth + 1) entry->currency = ccy;
        if (bal_depth && path.size() == bal_depth + 1) bal->currency = ccy;
      }
      continue;
    }
    if (ev == XmlPull::Event::Text || ev == XmlPull::Event::CData) {
      // CDATA is literal, so "&amp;" stays five characters there, while in plain text it becomes
      // "&". Pieces are appended because one element's text may arrive in several events.
      if (ev == XmlPull::Event::CData) {
        cur_text += x.raw_text();
      } else {
        auto r = support::resolve_references(x.raw_text());
        if (!r) refuse_statement("XML-ul nu este bine format: referință de entitate necunoscută");
        cur_text += *r;
      }
      continue;
    }
    if (ev != XmlPull::Event::End) continue;

    // The text is cleared after each end tag, so a parent doesn't inherit its child's. With
    // Sts/Cd, "BOOK" is stored at the end of Cd, and Sts then ends with empty text, which the test
    // for a non-empty Sts keeps from overwriting it.
    const std::string t(support::trim_xml_space(cur_text));
    cur_text.clear();
    if (entry_depth) {
      Entry& e = *entry;
      const std::size_t n = entry_depth;
      if (rel_is(path, n, {"Amt"})) e.amount_text = t;
      else if (rel_is(path, n, {"CdtDbtInd"})) e.indicator = t;
      else if (rel_is(path, n, {"Sts"}) && !t.empty()) e.status = t;
      else if (rel_is(path, n, {"Sts", "Cd"})) e.status = t;
      else if (rel_is(path, n, {"BookgDt", "Dt"}) || rel_is(path, n, {"BookgDt", "DtTm"})) {
        // The first booking date wins, whether it came as Dt or DtTm.
        if (!e.booking) e.booking = t;
      } else if (rel_is(path, n, {"ValDt", "Dt"}) || rel_is(path, n, {"ValDt", "DtTm"})) {
        if (!e.value) e.value = t;
      } else if (rel_ends(path, n, {"RltdPties", "Dbtr", "Nm"}) || rel_ends(path, n, {"RltdPties", "Dbtr", "Pty", "Nm"})) {
        // An entry may hold several transaction details; the first non-empty name is kept, and the
        // other name and the IBANs follow the same rule.
        if (!e.dbtr_name && !t.empty()) e.dbtr_name = t;
      } else if (rel_ends(path, n, {"RltdPties", "Cdtr", "Nm"}) || rel_ends(path, n, {"RltdPties", "Cdtr", "Pty", "Nm"})) {
        if (!e.cdtr_name && !t.empty()) e.cdtr_name = t;
      } else if (rel_ends(path, n, {"RltdPties", "DbtrAcct", "Id", "IBAN"})) {
        if (!e.dbtr_iban && !t.empty()) e.dbtr_iban = t;
      } else if (rel_ends(path, n, {"RltdPties", "CdtrAcct", "Id", "IBAN"})) {
        if (!e.cdtr_iban && !t.empty()) e.cdtr_iban = t;
      } else if (rel_ends(path, n, {"RmtInf", "Ustrd"})) {
        if (!t.empty()) e.ustrd.push_back(t);
      } else if (rel_is(path, n, {"AddtlNtryInf"})) {
        if (!t.empty()) e.addtl = t;
      } else if (path.size() == n) {
        // The entry ends.
        Stmt& s = stmts.back();
        // Leaves the entry state at once, but `e` still refers to the object in `entry`, so the
        // reset has to wait until the line is built.
        entry_depth = 0;
        // A missing status counts as booked. Entries with another status are only counted, before
        // any field is checked, so a pending one without a date doesn't refuse the file.
        if (e.status.value_or("BOOK") != "BOOK") {
          ++s.not_booked;
        } else {
          if (!e.booking) refuse_statement("o intrare înregistrată (BOOK) nu are dată de înregistrare (BookgDt)");
          auto bd = calendar_date(*e.booking);
          if (!bd) refuse_statement("data de înregistrare „" + *e.booking + "” nu este o dată calendaristică");
          if (!e.amount_text) refuse_statement("intrarea " + entry_name(e) + " nu are sumă (Amt)");
          auto amount = xml_amount(*e.amount_text);
          if (!amount) refuse_statement("suma „" + *e.amount_text + "” a intrării " + entry_name(e) + " nu poate fi citită");
          if (!e.indicator || (*e.indicator != "CRDT" && *e.indicator != "DBIT"))
            refuse_statement("intrarea " + entry_name(e) + " nu are indicatorul credit/debit (CdtDbtInd)");
          ParsedTransaction tr;
          tr.booking_date = *bd;
          if (e.value) {
            auto vd = calendar_date(*e.value);
            if (!vd) refuse_statement("data valutei „" + *e.value + "” nu este o dată calendaristică");
            tr.value_date = *vd;
          }
          // "150.00" with DBIT becomes -150.00, with CRDT it stays 150.00.
          tr.amount = signed_by(*amount, *e.indicator);
          // Empty when Amt had no Ccy; the statement's currency is not filled in here.
          tr.currency = e.currency.value_or("");
          const bool in = *e.indicator == "CRDT";
          // For incoming money the other side is the debtor, for outgoing money the creditor. When
          // that side is absent the opposite one is used, so a lone name or IBAN isn't lost.
          tr.counterparty_name = in ? (e.dbtr_name ? e.dbtr_name : e.cdtr_name) : (e.cdtr_name ? e.cdtr_name : e.dbtr_name);
          tr.counterparty_iban = in ? (e.dbtr_iban ? e.dbtr_iban : e.cdtr_iban) : (e.cdtr_iban ? e.cdtr_iban : e.dbtr_iban);
          // Several Ustrd texts are joined by a blank: "Factura 12" and "martie" give "Factura 12
          // martie". AddtlNtryInf serves only when there is no Ustrd at all.
          if (!e.ustrd.empty()) {
            std::string r;
            for (const auto& u : e.ustrd) r += (r.empty() ? "" : " ") + u;
            tr.reference = r;
          } else if (e.addtl) {
            tr.reference = e.addtl;
          }
          // Computed last, since it covers the date, the signed amount and the finished reference.
          tr.txn_hash = txn_line_hash(tr.booking_date, tr.amount, tr.reference);
          s.lines.push_back(std::move(tr));
        }
        entry.reset();
      }
    } else if (bal_depth) {
      Balance& b = *bal;
      const std::size_t n = bal_depth;
      if (rel_is(path, n, {"Tp", "CdOrPrtry", "Cd"})) b.code = t;
      else if (rel_is(path, n, {"Amt"})) b.amount_text = t;
      else if (rel_is(path, n, {"CdtDbtInd"})) b.indicator = t;
      else if (path.size() == n) {
        bal_depth = 0;
        Stmt& s = stmts.back();
        // Balances with other codes are dropped unread, so a malformed amount in one of them
        // doesn't refuse the file.
        if (b.code == "OPBD" || b.code == "PRCD" || b.code == "CLBD") {
          std::optional<Decimal> a = b.amount_text ? xml_amount(*b.amount_text) : std::nullopt;
          if (!a) refuse_statement("soldul " + b.code + " nu poate fi citit");
          if (!b.indicator || (*b.indicator != "CRDT" && *b.indicator != "DBIT"))
            refuse_statement("soldul " + b.code + " nu are indicatorul credit/debit (CdtDbtInd)");
          const Decimal v = signed_by(*a, *b.indicator);
          (b.code == "OPBD" ? s.opbd : b.code == "PRCD" ? s.prcd : s.clbd) = v;
          // The first currency given on a used balance is kept, as a substitute for a missing
          // Acct/Ccy.
          if (!s.bal_ccy && b.currency && !b.currency->empty()) s.bal_ccy = b.currency;
        }
        bal.reset();
      }
    } else if (stmt_depth) {
      Stmt& s = stmts.back();
      const std::size_t n = stmt_depth;
      // The exact path keeps the account's own Acct/Id from being taken for the statement's Id.
      if (rel_is(path, n, {"Id"})) {
        if (s.id.empty()) s.id = t;
      } else if (rel_is(path, n, {"CreDtTm"}) || rel_is(path, n, {"FrToDt", "FrDtTm"})) {
        // The first of the two dates in the file decides; later ones are neither stored nor
        // checked.
        if (s.date.empty()) {
          auto d = calendar_date(t);
          if (!d) refuse_statement("data extrasului „" + t + "” nu este o dată calendaristică");
          s.date = *d;
        }
      } else if (rel_is(path, n, {"Acct", "Ccy"})) {
        if (!t.empty()) s.acct_ccy = t;
      } else if (rel_is(path, n, {"Acct", "Id", "IBAN"})) {
        if (!t.empty()) s.acct_iban = t;
      } else if (path.size() == n) {
        stmt_depth = 0;
      }
    }
    // Every end tag must get here, after the tests above have seen the path with the closing
    // element still on it. A `continue` in those branches would leave a stale name and shift all
    // later depths.
    path.pop_back();
  }

  if (stmts.empty()) refuse_statement("documentul nu conține niciun extras de cont camt.053 (Stmt)");

  ParsedStatement st;
  std::size_t not_booked = 0;
  // The statements are checked as a chain in file order, each against the one before it, so a file
  // split into several statements can be joined into one.
  const Stmt* prev = nullptr;
  std::optional<std::string> currency;
  for (const Stmt& s : stmts) {
    const std::string name = s.id.empty() ? std::string("din fișier") : "„" + s.id + "”";
    std::optional<std::string> ccy = s.acct_ccy ? s.acct_ccy : s.bal_ccy;
    if (ccy && currency && *ccy != *currency)
      refuse_statement("fișierul conține extrase în monede diferite (" + *currency + ", " + *ccy + ")");
    if (ccy) currency = ccy;
    if (prev && s.acct_iban && prev->acct_iban && account_key(*s.acct_iban) != account_key(*prev->acct_iban))
      refuse_several_accounts(*prev->acct_iban, *s.acct_iban);
    // OPBD is preferred; PRCD serves as the opening balance when it is absent. From here on a
    // statement has both balances or neither.
    const std::optional<Decimal> open = s.opbd ? s.opbd : s.prcd;
    if (open.has_value() != s.clbd.has_value())
      refuse_statement(open ? "extrasul " + name + " nu are sold final (CLBD)" : "extrasul " + name + " nu are sold inițial (OPBD sau PRCD)");
    if (open) {
      // Opening 100.00 with lines -30.00 and 50.00 must close at 120.00. A check that yields no
      // answer counts as passed.
      if (!statement_integrity_check(*open, *s.clbd, s.lines).value_or(true)) {
        Decimal sum;
        for (const auto& l : s.lines) sum += l.amount;
        refuse_statement("soldurile extrasului " + name + " nu se verifică: sold inițial " + support::ro_amount(*open) +
                         " + rulaj " + support::ro_amount(sum) + " ≠ sold final " + support::ro_amount(*s.clbd));
      }
      if (prev) {
        const std::optional<Decimal> prev_close = prev->clbd;
        // Together with the branch for a statement without balances, this makes it all or none: a
        // file can't mix statements with and without them.
        if (!prev_close)
          refuse_statement("extrasele din fișier nu au toate solduri");
        if (*open != *prev_close)
          refuse_statement("soldul inițial al extrasului " + name + " (" + support::ro_amount(*open) +
                           ") diferă de soldul final al extrasului dinainte (" + prev_close->to_string() + ")");
      }
    } else if (prev && prev->clbd) {
      refuse_statement("extrasele din fișier nu au toate solduri");
    }
    prev = &s;
  }
  // Takes the first IBAN found, which need not be in the first statement.
  for (const Stmt& s : stmts)
    if (s.acct_iban && st.account.empty()) st.account = account_key(*s.acct_iban);
  st.statement_ref = stmts.front().id;
  st.statement_date = stmts.front().date;
  st.currency = currency.value_or("RON");
  // Opening comes from the first statement and closing from the last. Reading the last clbd
  // without a test relies on the loop above: if the first has an opening balance, all have both.
  if (stmts.front().opbd || stmts.front().prcd) {
    st.opening_balance = stmts.front().opbd ? *stmts.front().opbd : *stmts.front().prcd;
    st.closing_balance = *stmts.back().clbd;
  }
  for (const Stmt& s : stmts) {
    not_booked += s.not_booked;
    for (const auto& l : s.lines) st.transactions.push_back(l);
  }
  if (not_booked > 0)
    st.warnings.push_back("CAMT.053: " + std::to_string(not_booked) +
                          " intrare(i) neînregistrate definitiv (stare diferită de BOOK) — ignorate.");
  // Repeats the check over the joined file, from the first opening balance to the last closing
  // one, and stores the answer for the caller.
  st.integrity_ok = statement_integrity_check(st.opening_balance, st.closing_balance, st.transactions);
  return st;
}

}  // namespace tavorin::bank
