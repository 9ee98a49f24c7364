/*
 * Suggests the open invoices that a bank statement line may settle. load_candidates gathers a
 * company's open invoices of one direction with their paid sums, and suggest_matches compares a
 * line with those sets without touching the database, so one pair of sets can serve many lines.
 * Currency and outstanding amount decide whether an invoice is suggested at all; the invoice
 * number and the fiscal code only raise its rank.
 */
#include "bank/matching.h"

#include <algorithm>
#include <cstdio>

#include "contacts/partner_reads.h"
#include "invoices/document_reads.h"
#include "payments/payment_reads.h"
#include "support/fiscal_code.h"
#include "support/text.h"

namespace tavorin::bank {

namespace {

using support::Decimal;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The runs are views into `s`, so the text must outlive them.
std::vector<std::string_view> digit_runs(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!is_digit(s[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && is_digit(s[j])) ++j;
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Text made only of zeros gives an empty view, which callers have to rule out before comparing.
std::string_view without_leading_zeros(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == '0') ++i;
  return s.substr(i);
}

// Blank or unreadable text counts as zero instead of failing; an invoice with such a total and no
// payments has nothing open and is not suggested.
Decimal parse_trimmed_or_zero(std::string_view s) { return Decimal::parse(text::trim(s)).value_or(Decimal{}); }

const Decimal& tolerance() {
  static const Decimal t = Decimal::parse("0.01").value();
  return t;
}

}  // namespace

// Only the last digit run of the invoice number is compared, and only with whole runs of the
// reference. For "TAV-2024-0145" that run is "0145", so "plata fact 145" matches once leading
// zeros are dropped, while "1450" does not.
bool reference_mentions_number(std::string_view reference, std::string_view number) {
  const auto runs = digit_runs(number);
  // A number ending in a single digit is never confirmed, as one digit turns up in too many
  // references by chance.
  if (runs.empty() || runs.back().size() < 2) return false;
  if (reference.empty()) return false;
  const std::string_view d = runs.back();
  const std::string_view d0 = without_leading_zeros(d);
  for (const auto r : digit_runs(reference)) {
    if (r == d) return true;
    // The test of `d0` stops two all-zero runs of different length from being equal. A lone digit
    // in the reference is not enough either: for "0007", "07" matches and "7" does not.
    if (!d0.empty() && r.size() >= 2 && without_leading_zeros(r) == d0) return true;
  }
  return false;
}

CandidateSet load_candidates(db::Connection& c, bool issued, std::string_view company_id) {
  CandidateSet set;
  try {
    // The open invoices come from their owner, each issued one's partner from
    // the partners (once a partner), and the paid sums from the payments.
    std::unordered_map<std::string, contacts::PartnerNameCode> partners;
    for (auto& k : issued ? invoicing::open_issued_invoices(c, company_id)
                          : invoicing::open_received_invoices(c, company_id)) {
      Candidate row{std::move(k.id), std::move(k.full_number), std::move(k.total_amount), std::move(k.currency),
                    std::move(k.issuer_name), std::move(k.issuer_cui)};
      if (issued && k.contact_id) {
        auto it = partners.find(*k.contact_id);
        if (it == partners.end())
          it = partners.emplace(*k.contact_id, contacts::partner_name_code(c, *k.contact_id)).first;
        row.partner_name = it->second.legal_name;
        row.partner_cui = it->second.cui;
      }
      set.rows.push_back(std::move(row));
    }
    for (const auto& k : set.rows) {
      const auto paid = issued ? payments::issued_paid_sum(c, k.id) : payments::received_paid_sum(c, k.id);
      // An invoice without a paid sum gets no entry, and suggest_matches then takes its whole
      // total as open.
      if (!paid) continue;
      // The sum is a REAL of SQLite; its two-decimal text is the paid amount.
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2f", *paid);
      set.paid[k.id] = Decimal::parse(buf).value_or(Decimal{});
    }
    // Set only after every read has succeeded, so a set is either complete or empty with `ok`
    // false, for which suggest_matches returns nothing.
    set.ok = true;
  } catch (const std::exception&) {
    // A failure leaves the lines without suggestions; the listing goes on.
    set = CandidateSet{};
  }
  return set;
}

std::vector<MatchSuggestion> suggest_matches(const TxnRow& line, const CandidateSet& issued_set,
                                             const CandidateSet& received_set) {
  const Decimal amount = parse_trimmed_or_zero(line.amount);
  const Decimal wanted = amount.abs();
  std::string cur = text::trim(line.currency);
  if (cur.empty()) cur = "RON";
  cur = text::upper(cur);
  // The sign picks the set: money in is compared with issued invoices, money out with received
  // ones. Zero falls on the issued side.
  const bool issued = !amount.is_negative();
  const CandidateSet& set = issued ? issued_set : received_set;
  std::vector<MatchSuggestion> out;
  if (!set.ok) return out;
  // One taxpayer's code in either spelling: the partner's as stored ("RO18547290"
  // for a VAT payer), the statement's as the bank wrote it ("0018547290").
  const auto code_key = [](std::string_view cui) {
    return std::string(without_leading_zeros(fiscal::cui_match_key(cui)));
  };
  const std::string line_cui = line.counterparty_cui ? code_key(*line.counterparty_cui) : std::string();
  for (const auto& k : set.rows) {
    if (text::upper(text::trim(k.currency)) != cur) continue;
    const Decimal total = parse_trimmed_or_zero(k.total_amount);
    auto it = set.paid.find(k.id);
    // An invoice of 100.00 with 40.00 paid has 60.00 open and fits a line of 60.00. A remainder of
    // at most 0.01 counts as settled, and a difference of 0.01 from the line is still accepted
    // where 0.02 is not.
    const Decimal open = it == set.paid.end() ? total : total - it->second;
    if (!(open > tolerance())) continue;
    if ((open - wanted).abs() > tolerance()) continue;
    bool confirmed = false;
    if (line.reference && k.full_number) confirmed = reference_mentions_number(*line.reference, *k.full_number);
    // Must be computed before the fiscal code is looked at: `exact` requires the number in the
    // reference and an amount equal to the cent, and a matching code alone must not grant it.
    const bool exact = confirmed && open == wanted;
    if (line.counterparty_cui && !line_cui.empty() && !k.partner_cui.empty() && code_key(k.partner_cui) == line_cui)
      confirmed = true;
    MatchSuggestion s;
    s.invoice_id = k.id;
    s.invoice_number = k.full_number;
    if (!k.partner_name.empty()) s.partner_name = k.partner_name;
    s.outstanding = open.round_dp(2, support::Rounding::HalfEven).to_string();
    s.direction = issued ? "issued" : "received";
    s.high = confirmed;
    s.exact = exact;
    out.push_back(std::move(s));
  }
  // The strongest first: number and amount exact, then a number or fiscal code with the amount, then the amount alone.
  const auto rank = [](const MatchSuggestion& s) { return s.exact ? 2 : s.high ? 1 : 0; };
  // The sort is stable, so suggestions of equal rank keep the order in which the invoices were
  // loaded.
  std::stable_sort(out.begin(), out.end(),
                   [&](const MatchSuggestion& a, const MatchSuggestion& b) { return rank(a) > rank(b); });
  return out;
}

}  // namespace tavorin::bank
