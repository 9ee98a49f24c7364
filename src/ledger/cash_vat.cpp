/*
 * Divides an invoice's VAT among its payments, and a credit note's VAT between what was already
 * exigible and what was still deferred. Stored lines are grouped and turned into lei, then reduced
 * to a CashVatBasis in bani; each payment takes the slice between the sum paid before it and the
 * sum paid with it. The arithmetic stands apart from the database functions, which fetch lines and
 * earlier payments and pass them in. Apart from invoice_vat_by_rate, the pool functions only
 * acquire a connection and forward to the connection form. The regime tests at the top also decide
 * whether a credit note is split at all.
 */
#include "ledger/cash_vat.h"

#include <algorithm>
#include <limits>

#include "companies/cash_vat_regime.h"
#include "invoices/vat_reads.h"
#include "fx/rate_reads.h"
#include "payments/payment_reads.h"
#include "support/text.h"

namespace tavorin::ledger {


// ---- settings ---------------------------------------------------------------------

CashVatSettings cash_vat_settings(db::Connection& conn, std::string_view company_id) {
  // An empty end left in place would shut out every dated invoice, because any non-empty text
  // sorts after an empty one.
  CashVatSettings s = companies::cash_vat_regime(conn, company_id);
  // An empty bound is an open one here.
  for (auto* bound : {&s.cash_vat_start, &s.cash_vat_end})
    if (*bound && (*bound)->empty()) bound->reset();
  return s;
}

bool in_cash_vat_window(const CashVatSettings& s, std::string_view issue_date) {
  if (s.cash_vat_start && issue_date < std::string_view(*s.cash_vat_start)) return false;
  // The comparison is of whole texts, so the date must carry no time: "2024-03-31T10:00" sorts
  // after an end of "2024-03-31" and would fall outside.
  if (s.cash_vat_end && issue_date > std::string_view(*s.cash_vat_end)) return false;
  return true;
}

bool cash_vat_applies_to_sale(const CashVatSettings& s, std::string_view issue_date, bool credit_note,
                              std::string_view status) {
  return s.cash_vat && !credit_note && status != "STORNED" && in_cash_vat_window(s, issue_date);
}

std::string sale_status_at_month_end(db::Connection& conn, std::string_view invoice_id, std::string_view status) {
  if (status != "STORNED") return std::string(status);
  // When no record of the cancelled invoice is found, the status stays STORNED, and
  // cash_vat_applies_to_sale then answers false.
  const auto inv = invoicing::cancelled_invoice(conn, invoice_id);
  return inv && !inv->cancelled_in_its_month ? std::string("VALIDATED") : std::string(status);
}

bool cash_vat_applies_to_purchase(const CashVatSettings& s, std::string_view issue_date, bool advance,
                                  bool supplier_applies_cash_vat) {
  // The advance test comes first because it overrides even a supplier that applies the regime.
  // Past it, an invoice outside the company's own window can still be deferred through the
  // supplier's flag.
  if (advance) return false;
  if (s.cash_vat && in_cash_vat_window(s, issue_date)) return true;
  return supplier_applies_cash_vat;
}

std::string cash_vat_cui_key(std::string_view cui) {
  std::string up = text::trim(cui);
  for (auto& ch : up)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  std::string out;
  out.reserve(up.size());
  for (std::size_t i = 0; i < up.size(); ++i) {
    // This step and the loop's own increment together pass over both letters. At the last
    // character compare sees a single letter, so it cannot match and the letter is kept.
    if (up.compare(i, 2, "RO") == 0) {
      ++i;
      continue;
    }
    out += up[i];
  }
  return out;
}

std::string cash_vat_category(const std::optional<std::string>& stored) {
  // Only an absent value becomes "S". A stored blank trims to an empty category, which is not "S"
  // and so carries no deferred VAT.
  return stored ? text::trim(*stored) : std::string("S");
}

// ---- pro rata -----------------------------------------------------------------------

namespace {

using i128 = __int128;

// n / total rounded half away from zero, in integers.
i128 share(i128 n, i128 total) {
  // Integer division cuts toward zero, so half the total is added to the magnitude first and
  // negatives are handled apart: 5 / 2 gives (5 + 1) / 2 = 3, and -5 / 2 gives -3. The total must
  // be at least 1; prorate_by_payments ensures that before calling.
  const i128 half = total / 2;
  if (n >= 0) return (n + half) / total;
  return -((half - n) / total);
}

std::int64_t clamp_to_int64(i128 v) {
  // Narrowing a 128-bit value that does not fit would give an unrelated number, so it stops at the
  // nearest 64-bit limit instead.
  constexpr i128 hi = std::numeric_limits<std::int64_t>::max();
  constexpr i128 lo = std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

std::int64_t part(i128 lo, i128 hi, std::int64_t x, i128 total) {
  // Subtracting two rounded running shares, rather than rounding each payment alone, keeps the sum
  // exact. A line of 1 in a total of 3, paid 1 at a time, has running shares 0, 0, 1, 1, so the
  // parts are 0, 1, 0. A negative line always gets 0.
  const i128 p = share(hi * x, total) - share(lo * x, total);
  return p > 0 ? clamp_to_int64(p) : 0;
}

// The match is exact and keeps case, so a category "ae" is treated as an ordinary one and its VAT
// joins the gross total.
bool reverse_charge(std::string_view category) { return category == "K" || category == "AE"; }

}  // namespace

std::vector<ProrateLine> prorate_by_payments(std::int64_t total, const std::vector<ProrateLine>& lines,
                                             std::int64_t paid_before, std::int64_t payment) {
  std::vector<ProrateLine> out;
  out.reserve(lines.size());
  // Besides avoiding a division by zero, this keeps one output per line, which payment_vat_shares
  // needs when it pairs parts with rates by index.
  if (total < 1 || payment < 1) {
    for (const auto& l : lines) out.push_back(ProrateLine{l.rate_key, 0, 0});
    return out;
  }
  const i128 t = total;
  const i128 lo = std::clamp<i128>(paid_before, 0, t);
  // The sum is widened before adding so it cannot overflow. With a total of 10000, 9000 paid
  // before and a payment of 2000, the slice is 9000 to 10000; a VAT line of 1597 then gets 1597 -
  // 1437 = 160, and the excess 1000 pays nothing.
  const i128 hi = std::clamp<i128>(static_cast<i128>(paid_before) + payment, 0, t);
  for (const auto& l : lines) out.push_back(ProrateLine{l.rate_key, part(lo, hi, l.base, t), part(lo, hi, l.vat, t)});
  return out;
}

// ---- one invoice ---------------------------------------------------------------------

namespace {

VatGroups cash_vat_groups(const std::vector<CashVatLine>& lines, std::string_view currency,
                          const std::optional<Decimal>& rate) {
  std::vector<VatGroupLine> g;
  g.reserve(lines.size());
  // Categories are normalised before grouping, so " S" and "S" enter as the same category. The
  // basis and the per-rate VAT both go through here, which keeps their conversion into lei the
  // same.
  for (const auto& l : lines) g.push_back(VatGroupLine{cash_vat_category(l.category), l.rate, l.base, l.vat});
  return vat_groups_in_ron(g, currency, rate);
}

}  // namespace

std::vector<ProrateLine> CashVatBasis::prorate_lines() const {
  std::vector<ProrateLine> out;
  out.reserve(rates.size());
  for (const auto& r : rates) out.push_back(ProrateLine{r.key, r.base, r.vat});
  return out;
}

CashVatBasis cash_vat_basis(const std::vector<CashVatLine>& lines, std::string_view currency,
                            const std::optional<Decimal>& rate) {
  CashVatBasis b;
  i128 gross = 0;
  for (const auto& [key, g] : cash_vat_groups(lines, currency, rate)) {
    const std::int64_t base = to_bani(g.base);
    const std::int64_t vat = to_bani(g.vat);
    // Every category counts toward the gross, since a payment covers the whole invoice, not just
    // its standard-rated part. With an "S" group of 10000 plus 1900 VAT and an "E" group of 5000
    // without VAT, the gross is 16900, and a payment of 8450 releases 950.
    gross += base;
    if (!reverse_charge(key.category)) gross += vat;
    if (key.category == "S") b.rates.push_back(CashVatRate{key.rate_key, g.rate, base, vat});
  }
  b.gross_total = clamp_to_int64(gross);
  return b;
}

std::map<std::int64_t, Decimal> standard_vat_by_rate(const std::vector<CashVatLine>& lines, std::string_view currency,
                                                     const std::optional<Decimal>& rate) {
  // A rate whose VAT sums to zero still gets an entry here; split_credit_note_vat skips such
  // entries on both sides.
  std::map<std::int64_t, Decimal> out;
  for (const auto& [key, g] : cash_vat_groups(lines, currency, rate))
    if (key.category == "S") out[key.rate_key] += g.vat;
  return out;
}

std::vector<PaymentVatShare> payment_vat_shares(const CashVatBasis& basis, std::int64_t paid_before,
                                                std::int64_t payment) {
  std::vector<PaymentVatShare> out;
  if (basis.empty()) return out;
  // The parts come back in the order of basis.rates, so index i names the same rate in both.
  const auto parts = prorate_by_payments(basis.gross_total, basis.prorate_lines(), paid_before, payment);
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].vat != 0) out.push_back(PaymentVatShare{basis.rates[i].rate, from_bani(parts[i].vat)});
  return out;
}

CashVatSplitMap split_credit_note_vat(const std::map<std::int64_t, Decimal>& invoice_vat,
                                      const std::map<std::int64_t, Decimal>& exigible_so_far,
                                      const std::map<std::int64_t, Decimal>& credit_note_vat) {
  CashVatSplitMap out;
  for (const auto& [key, cn] : credit_note_vat) {
    if (cn.is_zero()) continue;
    const auto inv = invoice_vat.find(key);
    // A rate the invoice does not carry gets no entry at all, so a caller must not expect a key
    // for every rate of the credit note.
    if (inv == invoice_vat.end() || inv->second.is_zero()) continue;
    const auto ex = exigible_so_far.find(key);
    // For an invoice VAT of 1900 with 1200 already exigible, 700 remains; a credit note of -1900
    // then splits into 700 deferred and 1200 exigible. Without the floor at zero below, exigible
    // VAT above the invoice's would make the deferred part negative.
    Decimal remaining = inv->second - (ex == exigible_so_far.end() ? Decimal{} : ex->second);
    if (remaining.is_negative()) remaining = Decimal{};
    const Decimal whole = cn.abs();
    const Decimal deferred = std::min(whole, remaining);
    out[key] = CashVatSplit{whole - deferred, deferred};
  }
  return out;
}

// ---- database operations ---------------------------------------------------------------

namespace {

// Bani of earlier payments in lei at the invoice's rate; a negative one counts 0.
std::int64_t bani_paid(const std::vector<Decimal>& amounts, std::string_view currency,
                       const std::optional<Decimal>& rate) {
  i128 sum = 0;
  // Each amount is converted to bani before the sum, as credit_note_cash_vat_split does, so both
  // reach the same paid-before figure for a payment.
  for (const auto& a : amounts) sum += std::max<std::int64_t>(to_bani(amount_in_ron(a, currency, rate)), 0);
  return clamp_to_int64(sum);
}

// Drops any time of day: "2024-05-03T14:20" becomes "2024-05-03". The result points into the
// argument, whose text must outlive it.
std::string_view day_of(std::string_view paid_at) { return paid_at.substr(0, std::min<std::size_t>(10, paid_at.size())); }

}  // namespace

std::map<std::int64_t, Decimal> invoice_vat_by_rate(db::Pool& pool, std::string_view invoice_id,
                                                    std::string_view currency, const std::optional<Decimal>& rate) {
  auto c = pool.acquire();
  return standard_vat_by_rate(invoicing::issued_vat_lines(*c, invoice_id), currency, rate);
}

std::vector<PaymentVatShare> payment_cash_vat_shares(db::Connection& c, const Decimal& amount_ron,
                                                     std::string_view invoice_id, std::string_view payment_id,
                                                     std::string_view paid_at, std::string_view currency,
                                                     const std::optional<Decimal>& rate) {
  const CashVatBasis basis = cash_vat_basis(invoicing::issued_vat_lines(c, invoice_id), currency, rate);
  if (basis.empty()) return {};
  const std::int64_t before =
      bani_paid(payments::issued_amounts_paid_before(c, invoice_id, paid_at, payment_id), currency, rate);
  // amount_ron has to be converted at the same rate as the earlier payments above. Otherwise one
  // payment's upper bound would not meet the next one's lower bound, and the shares would no
  // longer add up to the invoice's VAT.
  return payment_vat_shares(basis, before, to_bani(amount_ron));
}

std::vector<PaymentVatShare> payment_cash_vat_shares(db::Pool& pool, const Decimal& amount_ron,
                                                     std::string_view invoice_id, std::string_view payment_id,
                                                     std::string_view paid_at, std::string_view currency,
                                                     const std::optional<Decimal>& rate) {
  auto c = pool.acquire();
  return payment_cash_vat_shares(*c, amount_ron, invoice_id, payment_id, paid_at, currency, rate);
}

std::vector<PaymentVatShare> cash_vat_deductible_on_payment(db::Connection& c, const Decimal& amount_ron,
                                                            std::string_view received_invoice_id,
                                                            std::string_view payment_id, std::string_view paid_at,
                                                            std::string_view currency,
                                                            const std::optional<Decimal>& rate) {
  // Reverse-charge lines of a purchase give no share, but their base is in the gross, so they
  // absorb their portion of each payment.
  const CashVatBasis basis = cash_vat_basis(invoicing::received_vat_lines(c, received_invoice_id), currency, rate);
  if (basis.empty()) return {};
  const std::int64_t before = bani_paid(
      payments::received_amounts_paid_before(c, received_invoice_id, paid_at, payment_id), currency, rate);
  return payment_vat_shares(basis, before, to_bani(amount_ron));
}

std::vector<PaymentVatShare> cash_vat_deductible_on_payment(db::Pool& pool, const Decimal& amount_ron,
                                                            std::string_view received_invoice_id,
                                                            std::string_view payment_id, std::string_view paid_at,
                                                            std::string_view currency,
                                                            const std::optional<Decimal>& rate) {
  auto c = pool.acquire();
  return cash_vat_deductible_on_payment(*c, amount_ron, received_invoice_id, payment_id, paid_at, currency, rate);
}

CashVatSplitMap credit_note_cash_vat_split(db::Connection& c, std::string_view company_id,
                                           std::string_view credit_note_id, std::string_view credit_note_date,
                                           std::string_view credit_note_currency, std::string_view invoice_id,
                                           const std::optional<Decimal>& credit_note_rate) {
  // The invoice may be STORNED by now, which would fail the regime test below. That test is given
  // "VALIDATED" because a cancellation within the invoice's own month has already been ruled out
  // just before it.
  const auto inv = invoicing::cancelled_invoice(c, invoice_id);
  if (!inv) return {};
  // Only an invoice whose month deferred its VAT has any left on 4428: the
  // same rule its own sales journal follows, read from the invoice, never from
  // which journals happen to be stored, so the order the months are generated
  // in changes nothing.
  if (inv->cancelled_in_its_month || inv->credit_note || !inv->positive ||
      !cash_vat_applies_to_sale(cash_vat_settings(c, company_id), inv->issue_date, false, "VALIDATED"))
    return {};

  // The invoice's lines and payments are converted at its own rate, while the credit note's lines
  // further down use the note's currency and rate; the split then compares amounts in lei.
  const auto inv_rate = usable_rate(inv->exchange_rate);
  const auto inv_lines = invoicing::issued_vat_lines(c, invoice_id);
  const auto invoice_vat = standard_vat_by_rate(inv_lines, inv->currency, inv_rate);
  const CashVatBasis basis = cash_vat_basis(inv_lines, inv->currency, inv_rate);

  // What the invoice's payments up to the credit note's day made exigible, each
  // computed as its own payment journal computes it.
  std::map<std::int64_t, Decimal> exigible;
  const auto payments = tavorin::payments::issued_payments_up_to(c, invoice_id, credit_note_date);
  std::vector<std::int64_t> bani;
  bani.reserve(payments.size());
  // Converted once and kept parallel to payments, since the loops below read each amount many
  // times.
  for (const auto& p : payments) bani.push_back(to_bani(amount_in_ron(p.amount, inv->currency, inv_rate)));
  for (std::size_t i = 0; i < payments.size(); ++i) {
    if (!(bani[i] > 0) || basis.empty()) continue;
    i128 before = 0;
    for (std::size_t j = 0; j < payments.size(); ++j) {
      // Comparing every pair makes the outcome independent of the order the rows arrive in. Two
      // payments on one day with ids "a" of 500 and "b" of 300 give "a" nothing paid before and
      // "b" 500; without the id tie-break both would start from the same point and release the
      // same slice.
      const auto dj = day_of(payments[j].paid_at), di = day_of(payments[i].paid_at);
      if (dj < di || (dj == di && payments[j].id < payments[i].id)) before += std::max<std::int64_t>(bani[j], 0);
    }
    // Shares carry the rate itself, so it is turned back into its key to match the keys of
    // invoice_vat.
    for (const auto& s : payment_vat_shares(basis, clamp_to_int64(before), bani[i]))
      exigible[vat_rate_key(s.rate)] += s.vat;
  }

  const auto credit_note_vat =
      standard_vat_by_rate(invoicing::issued_vat_lines(c, credit_note_id), credit_note_currency, credit_note_rate);
  if (credit_note_vat.empty()) return {};
  return split_credit_note_vat(invoice_vat, exigible, credit_note_vat);
}

CashVatSplitMap credit_note_cash_vat_split(db::Pool& pool, std::string_view company_id,
                                           std::string_view credit_note_id, std::string_view credit_note_date,
                                           std::string_view credit_note_currency, std::string_view invoice_id,
                                           const std::optional<Decimal>& credit_note_rate) {
  auto c = pool.acquire();
  return credit_note_cash_vat_split(*c, company_id, credit_note_id, credit_note_date, credit_note_currency, invoice_id,
                                    credit_note_rate);
}

Decimal last_month_end_rate(db::Connection& c, std::string_view company_id, std::string_view invoice_id,
                            FxInvoiceKind kind, std::string_view period, const Decimal& fallback) {
  try {
    // The try covers the read and the parsing alike, so a database error here does not stop the
    // caller.
    const auto t = fx::month_end_rate_text(c, company_id, invoice_id,
                                              kind == FxInvoiceKind::Issued ? "ISSUED" : "RECEIVED", period);
    if (!t) return fallback;
    if (auto d = Decimal::parse(text::trim(*t))) return *d;
    return fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

Decimal last_month_end_rate(db::Pool& pool, std::string_view company_id, std::string_view invoice_id,
                            FxInvoiceKind kind, std::string_view period, const Decimal& fallback) {
  // The connection form catches only its own failures; this outer handler is needed because
  // acquiring the connection can throw before that form is entered.
  try {
    auto c = pool.acquire();
    return last_month_end_rate(*c, company_id, invoice_id, kind, period, fallback);
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace tavorin::ledger
