/*
 * Checks one invoice against the e-Factura rules and answers with two lists of Romanian messages,
 * errors and warnings. validate_cius_ro hands the same read-only input to one rule group after
 * another, and each group appends to the list it is given, so a group neither sees nor depends on
 * what an earlier one found. Amounts arrive as text and are judged twice in the totals: first with
 * a tolerance of 0.01, then by exact comparison of the two-decimal figures the document carries.
 * Text is judged as written too, through blank, written_length and the county, city and VAT
 * identifier helpers that give the document's form of a stored value.
 */
#include "ubl/cius_ro.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "support/code_lists.h"
#include "support/dates.h"
#include "support/fiscal_constants.h"
#include "support/ro_forms.h"
#include "support/text.h"
#include "support/xml_pull.h"

namespace tavorin::ubl {

namespace {

using support::Decimal;
using Lines = std::vector<Line>;

// Blank: nothing but white space, or nothing left once the characters the
// document cannot carry are removed (the official rules see the written text).
bool blank(std::string_view s) { return text::trim(s).empty() || written_length(s) == 0; }

// An amount as the document carries it: trimmed, read as a decimal (0 when
// unreadable), rounded to two decimals. The official totals rules compare
// these written figures exactly.
Decimal written_amount(std::string_view stored) {
  // Each amount is rounded on its own, before it enters a sum. Three lines of 0.334 count as 0.33
  // each and add up to 0.99, while adding first and rounding last gives 1.002 and then 1.00; the
  // exact checks in totals_rules exist to catch that gap.
  return Decimal::parse(text::trim(stored)).value_or(Decimal()).round_dp(2);
}

// A date the document's schema takes: YYYY-MM-DD, a real day, year from 1.
bool iso_date(std::string_view s) {
  // The optional is tested before it is read, so text that is no date ends here with false.
  auto d = dates::parse_date(s);
  return d && static_cast<int>(d->year()) >= 1;
}

// Arithmetic beyond the range of the decimal type counts as 0.
Decimal mul(const Decimal& a, const Decimal& b) {
  // An overflow must not end the whole check. The caller compares the 0 with the stored figure, so
  // a stored amount that is not close to 0 is reported as a mismatch and the remaining rules still
  // run.
  try {
    return a * b;
  } catch (const support::DecimalOverflow&) {
    return Decimal();
  }
}
// In a running sum an overflow puts the total back to 0, and the terms that follow are added from
// there.
Decimal add(const Decimal& a, const Decimal& b) {
  try {
    return a + b;
  } catch (const support::DecimalOverflow&) {
    return Decimal();
  }
}
// Built on add so that a difference out of range becomes 0 in the same way.
Decimal sub(const Decimal& a, const Decimal& b) { return add(a, -b); }


// The tolerance itself still passes, since the comparison is strict: 100.00 against 100.01 is
// accepted, 100.00 against 100.02 is not. Rules that allow no difference at all compare with !=
// instead of calling this.
bool differ(const Decimal& a, const Decimal& b) {
  static const Decimal kTolerance = *Decimal::parse("0.01");
  return sub(a, b).abs() > kTolerance;
}

using text::join;

// Gives "1, 3, 7" for the numbers 1, 3 and 7. The numbers are printed as they come, so callers
// pass positions counted from 1, and they test for an empty list first because that would leave a
// gap in the message.
std::string line_list(const std::vector<std::size_t>& nums) {
  std::string out;
  for (std::size_t i = 0; i < nums.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(nums[i]);
  }
  return out;
}

// Both letters must have the same case: "RO12" and "ro12" count, "Ro12" does not. The size test
// also makes a text of one character or none answer false.
bool starts_with_ro(std::string_view s) {
  return s.size() >= 2 && (s.substr(0, 2) == "RO" || s.substr(0, 2) == "ro");
}

// More lenient than starts_with_ro: surrounding space and any mix of case are accepted, so " Ro "
// is Romania.
bool is_romania(std::string_view country) { return text::iequals_ascii(text::trim(country), "ro"); }

// Tests only the shape of the code that county_code makes of the stored text: "RO-" and one or two
// capital letters, as in "RO-B" or "RO-CJ". A well-shaped code that is no real county, such as
// "RO-ZZ", passes here and is left to code_list_rules.
bool passes_county_test(std::string_view county) {
  if (blank(county)) return false;
  const std::string code = county_code(county);
  if ((code.size() != 4 && code.size() != 5) || code.compare(0, 3, "RO-") != 0) return false;
  for (std::size_t i = 3; i < code.size(); ++i)
    if (code[i] < 'A' || code[i] > 'Z') return false;
  return true;
}

// Letters and digits in the Unicode sense, '-' and '_'.
bool series_chars_ok(std::string_view s) {
  // Walks by decoded characters, not bytes, so that letters with diacritics are judged whole. A
  // length of 0 from the decoder means the bytes are no character; returning at once also keeps
  // the loop from standing still. An empty text passes, which is why header_rules tests for it
  // beforehand.
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    const std::size_t n = text::decode_one(s, i, cp);
    if (n == 0) return false;
    i += n;
    if (cp != '-' && cp != '_' && !text::is_alnum(cp)) return false;
  }
  return true;
}

// One field naming a sector is enough, whichever of the three it is; an absent field is read as
// empty text.
bool has_sector(const std::optional<std::string>& a, const std::optional<std::string>& b,
                const std::optional<std::string>& c) {
  for (const auto* t : {&a, &b, &c})
    if (sector_number(t->value_or(""))) return true;
  return false;
}

// Exact comparison, without trimming or change of case, so "s" or "S " is invalid. A code added
// here also needs its place in the rate rule of category_rules, in the tables of
// zero_category_vat_rule and vat_combination_rules, and in the messages that list the codes.
bool valid_category(std::string_view c) {
  return c == "S" || c == "Z" || c == "E" || c == "AE" || c == "K" || c == "G" || c == "O";
}

// A rate as the document writes it, with the decimal comma: two lines whose
// rates are written differently ("19" and "19.00") stay two groups, and the
// message keeps them apart ("19%" and "19,00%").
std::string rate_words(std::string rate) {
  // The parameter is a copy, so the group's own rate text, which serves as its key, keeps the
  // decimal point.
  std::replace(rate.begin(), rate.end(), '.', ',');
  return rate;
}

// The rates of category S as the checker lists them: "5%, 9%, 11%, 19% sau 21%".
std::string standard_category_rates() {
  // The rates come from the fiscal constants, so the message follows that list when it changes.
  // The last separator is " sau ", the ones before it are commas, and a list of one rate gets
  // none.
  const std::vector<int> rates = fiscal::known_vat_rates();
  std::string out;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    if (i) out += i + 1 == rates.size() ? " sau " : ", ";
    out += std::to_string(rates[i]) + "%";
  }
  return out;
}

// Without lines the answer is false, so rules that depend on a category stay silent on an empty
// invoice.
bool any_category(const Lines& lines, std::string_view cat) {
  for (const auto& l : lines)
    if (l.vat_category == cat) return true;
  return false;
}

// ---- party rules ------------------------------------------------------------

void supplier_code_rule(const Supplier& c, std::vector<std::string>& errors) {
  // The text is kept in a local string because rest is only a view into it, and because the
  // message shows the code with its prefix. Repeated prefixes are removed one by one, so "RORO123"
  // is judged as "123".
  const std::string trimmed = text::trim(c.cui);
  std::string_view rest = trimmed;
  while (rest.substr(0, 2) == "RO") rest.remove_prefix(2);
  while (rest.substr(0, 2) == "ro") rest.remove_prefix(2);
  // Only the digits left after the prefix are counted: "RO12345678" leaves eight and passes, "RO1"
  // leaves one and fails, and an empty code fails on length. The prefix is optional at this point;
  // a VAT payer without it only gets warning W03.
  bool ok = rest.size() >= 2 && rest.size() <= 10;
  for (char ch : rest)
    if (ch < '0' || ch > '9') ok = false;
  if (!ok)
    errors.push_back("[BR-RO-010] CIF furnizor invalid: '" + trimmed +
                     "'. Formatul corect: RO urmat de 2-10 cifre (ex. RO12345678).");
}

// Every missing field adds its own message and nothing returns early, so the user can complete the
// supplier and the buyer in one go.
void party_rules(const CiusRoCheckInput& in, std::vector<std::string>& errors) {
  const Supplier& s = in.supplier;
  const Customer& b = in.customer;
  supplier_code_rule(s, errors);
  if (blank(s.legal_name)) errors.push_back("[BR-RO-011] Denumirea legală a furnizorului este obligatorie.");
  if (blank(s.address)) errors.push_back("[BR-RO-012] Adresa furnizorului este obligatorie.");
  if (blank(s.city)) errors.push_back("[BR-RO-013] Localitatea furnizorului este obligatorie.");
  if (blank(s.country)) errors.push_back("[BR-RO-014] Codul de țară al furnizorului este obligatoriu (ex. RO).");
  if (blank(b.legal_name)) errors.push_back("[BR-RO-015] Denumirea legală a cumpărătorului este obligatorie.");
  // A private individual may have no code. A company with an absent, empty or blank one is
  // reported.
  if (!b.is_individual && blank(b.cui.value_or("")))
    errors.push_back("[BR-RO-016] CIF/identificator cumpărător lipsește. Adăugați CIF-ul clientului.");
  if (is_romania(b.country) && b.vat_payer) {
    // The code as the invoice carries it: the writer adds "RO" to a bare
    // Romanian code, so the rule reads what is written, not what is stored.
    const std::string cui = text::trim(b.cui.value_or(""));
    // An empty code stays empty instead of passing through the identifier helper, so it fails the
    // size test below. A Romanian company marked as VAT payer but without a code therefore gets
    // both BR-RO-016 and BR-RO-017.
    const std::string written = cui.empty() ? cui : customer_vat_identifier(b);
    if (written.size() < 2 || !starts_with_ro(written))
      errors.push_back("[BR-RO-017] Cumpărătorul este plătitor TVA dar CIF-ul '" + cui +
                       "' nu are prefixul 'RO'. Adăugați prefixul RO.");
  }
  if (blank(b.country)) errors.push_back("[BR-RO-018] Codul de țară al cumpărătorului este obligatoriu.");
  if (blank(b.address.value_or("")))
    errors.push_back(
        "[BR-RO-080] Adresa cumpărătorului (strada) este obligatorie pentru e-Factura. Completați adresa "
        "clientului.");
  if (blank(b.city.value_or("")))
    errors.push_back(
        "[BR-RO-090] Localitatea cumpărătorului este obligatorie pentru e-Factura. Completați localitatea "
        "clientului.");
  // The county problems of both parties are collected first, so that this rule gives one message
  // with one or two parts. A party outside Romania may have any county, or none.
  std::vector<std::string> items;
  if (is_romania(s.country) && !passes_county_test(s.county))
    items.push_back("județul furnizorului ('" + text::trim(s.county) +
                    "') lipsește sau nu este un județ românesc valid");
  if (is_romania(b.country) && !passes_county_test(b.county.value_or("")))
    items.push_back("județul cumpărătorului ('" + text::trim(b.county.value_or("")) +
                    "') lipsește sau nu este un județ românesc valid");
  if (!items.empty())
    errors.push_back("[BR-RO-110] " + join(items, "; ") +
                     ". Pentru părțile din România județul este obligatoriu pentru e-Factura — folosiți numele "
                     "județului (ex. Cluj, Ilfov) sau sectorul pentru București (ex. Sector 3).");
}

// Applies to a party whose county resolves to "RO-B", and accepts the sector from the county, the
// city or the address.
void sector_rule(const CiusRoCheckInput& in, std::vector<std::string>& errors) {
  const Supplier& s = in.supplier;
  const Customer& b = in.customer;
  if (county_code(s.county) == "RO-B" && !has_sector(s.county, s.city, s.address)) {
    errors.push_back(
        "[BR-RO-100] Adresa furnizorului din București necesită sectorul (ex. «Sector 3») pentru e-Factura. "
        "Completați sectorul în câmpul județ, localitate sau adresă.");
    // At most one sector message per run: the buyer's address is looked at only once the
    // supplier's passes.
    return;
  }
  // A buyer without a county is passed over here; for a Romanian buyer party_rules has already
  // reported it.
  if (b.county && county_code(*b.county) == "RO-B" && !has_sector(b.county, b.city, b.address))
    errors.push_back(
        "[BR-RO-101] Adresa cumpărătorului din București necesită sectorul (ex. «Sector 3») pentru e-Factura. "
        "Completați sectorul în câmpul județ, localitate sau adresă.");
}

// ---- header rules -----------------------------------------------------------

void header_rules(const CiusRoCheckInput& in, std::vector<std::string>& errors) {
  // The rules below are independent, except where an else chooses between two messages on the same
  // field so that the user sees only the more basic one.
  const Document& inv = in.invoice;
  if (in.lines.empty())
    errors.push_back("[BR-RO-020] Factura nu conține nicio linie. Adăugați cel puțin un produs/serviciu.");
  // A missing number is reported as missing and not also as lacking a digit.
  if (blank(inv.full_number)) {
    errors.push_back("[BR-RO-021] Numărul facturii (full_number) lipsește.");
  } else if (std::none_of(inv.full_number.begin(), inv.full_number.end(),
                          [](char c) { return c >= '0' && c <= '9'; })) {
    errors.push_back("[BR-RO-010] Numărul facturii '" + text::trim(inv.full_number) +
                     "' trebuie să conțină cel puțin o cifră (0-9) pentru e-Factura.");
  }
  if (!iso_date(inv.issue_date))
    errors.push_back("[BR-RO-022] Data emiterii '" + inv.issue_date + "' nu este în format ISO (YYYY-MM-DD).");
  if (!iso_date(inv.due_date))
    errors.push_back("[BR-RO-023] Data scadenței '" + inv.due_date + "' nu este în format ISO (YYYY-MM-DD).");
  // The dates are compared as text, which gives calendar order because YYYY-MM-DD has fixed width
  // and starts with the largest unit: "2025-09-30" sorts before "2025-10-01". Equal dates pass, so
  // an invoice may fall due on the day it is issued.
  if (inv.due_date < inv.issue_date)
    errors.push_back("[BR-RO-024] Data scadenței (" + dates::iso_to_ro_date(inv.due_date) +
                     ") este înainte de data emiterii (" + dates::iso_to_ro_date(inv.issue_date) + "). Scadența trebuie să fie >= data emiterii.");
  // Trimmed before both tests, so space around the series is not taken for an invalid character,
  // while a space inside it is.
  const std::string series = text::trim(inv.series);
  if (series.empty())
    errors.push_back("[BR-RO-025] Seria facturii lipsește.");
  else if (!series_chars_ok(series))
    errors.push_back("[BR-RO-025] Seria '" + series +
                     "' conține caractere invalide. Folosiți doar litere, cifre, '-' sau '_'.");
  if (inv.number < 1)
    errors.push_back("[BR-RO-026] Numărul facturii (" + std::to_string(inv.number) +
                     ") trebuie să fie un întreg pozitiv.");
  // Only the shape is tested here: exactly three capital letters. Whether the code exists is asked
  // in code_list_rules, which skips misshapen codes, so one currency never gets both messages.
  const std::string cur = text::trim(inv.currency);
  bool cur_ok = cur.size() == 3;
  for (char ch : cur)
    if (ch < 'A' || ch > 'Z') cur_ok = false;
  if (!cur_ok)
    errors.push_back("[BR-RO-027] Codul monedei '" + cur +
                     "' invalid. Trebuie să fie cod ISO 4217 de 3 litere majuscule (ex. RON, EUR, USD).");
  // An invoice in lei needs no exchange rate, and one that is present is not examined.
  if (!is_ron(inv.currency)) {
    if (!inv.exchange_rate) {
      errors.push_back("[BR-RO-028] Moneda facturii este '" + inv.currency +
                       "' (diferită de RON) dar cursul de schimb lipsește. Introduceți cursul BNR valabil la data "
                       "emiterii.");
    } else if (!(*inv.exchange_rate > 0)) {
      // The negated comparison that leads here also catches a rate that is not a number, which a
      // test for "<= 0" would let through. snprintf cuts a very long figure to the size of the
      // buffer.
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.6f", *inv.exchange_rate);
      errors.push_back("[BR-RO-028] Cursul de schimb pentru '" + inv.currency + "' este invalid (" + buf +
                       "). Cursul trebuie să fie un număr pozitiv (RON per 1 unitate de monedă străină).");
    }
  }
}

void credit_note_rules(const CiusRoCheckInput& in, std::vector<std::string>& errors) {
  // The presence of a billing reference is what marks a credit note. Absent means an ordinary
  // invoice and none of these rules apply; present but empty means a credit note that does not
  // name its original.
  if (!in.billing_reference) return;
  if (in.billing_reference->empty())
    errors.push_back(
        "[BR-RO-050] Factura storno (tip 381) necesită referință la factura originală (BillingReference). "
        "Refaceți storno-ul din detaliile facturii originale.");
  // Lines that give back an advance may keep a positive quantity. A quantity of 0 is not listed
  // here, since BR-RO-031 already reports it. Positions are counted from 1.
  std::vector<std::size_t> positive;
  for (std::size_t i = 0; i < in.lines.size(); ++i)
    if (Decimal::parse_or_zero(in.lines[i].quantity) > Decimal() && !in.lines[i].advance_given_back)
      positive.push_back(i + 1);
  if (!positive.empty())
    errors.push_back("[BR-RO-051] Factura storno trebuie să aibă cantități negative pe toate liniile. Liniile " +
                     line_list(positive) + " au cantitate pozitivă.");
}

// ---- line rules -------------------------------------------------------------

template <class Pred>
std::vector<std::size_t> lines_where(const Lines& lines, Pred p) {
  // Positions in the result are counted from 1 and ascend, ready for line_list. The predicate sees
  // one line at a time and cannot relate lines to each other.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (p(lines[i])) out.push_back(i + 1);
  return out;
}

// Each rule gathers all its offending lines into one message, so a long invoice with the same
// mistake throughout gives one error and not one per line.
void basic_line_rules(const Lines& lines, std::vector<std::string>& errors) {
  if (auto n = lines_where(lines, [](const auto& l) { return blank(l.name); }); !n.empty())
    errors.push_back("[BR-RO-030] Liniile " + line_list(n) +
                     " nu au denumire. Denumirea produsului/serviciului este obligatorie.");
  if (auto n = lines_where(lines, [](const auto& l) { return Decimal::parse_or_zero(l.quantity).is_zero(); });
      !n.empty())
    errors.push_back("[BR-RO-031] Liniile " + line_list(n) +
                     " au cantitatea zero. Cantitatea trebuie să fie diferită de zero.");
  if (auto n = lines_where(lines, [](const auto& l) { return blank(l.unit); }); !n.empty())
    errors.push_back("[BR-RO-032] Liniile " + line_list(n) + " nu au unitate de măsură. Unitatea este obligatorie.");
  // The sign belongs to the quantity: -2 pieces at 50 pass, 2 pieces at -50 are reported.
  if (auto n = lines_where(lines, [](const auto& l) { return Decimal::parse_or_zero(l.unit_price).is_negative(); });
      !n.empty())
    errors.push_back("[BR-RO-033] Liniile " + line_list(n) +
                     " au prețul unitar negativ. Folosiți cantitate negativă pentru stornare, nu preț negativ.");
}

// Works in two passes, codes first and rates second. A line with an invalid code is left out of
// the second pass, because no rate can be expected of it.
void category_rules(const Lines& lines, std::vector<std::string>& errors) {
  std::vector<std::string> bad;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!valid_category(lines[i].vat_category))
      bad.push_back("linia " + std::to_string(i + 1) + " ('" + lines[i].vat_category + "')");
  if (!bad.empty())
    errors.push_back("[BR-RO-034] Cod categorie TVA invalid: " + join(bad, "; ") +
                     ". Valori permise: S, Z, E, AE, K, G, O.");
  std::vector<std::string> rates;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    const Decimal rate = Decimal::parse_or_zero(l.vat_rate);
    // Category S must carry one of the known rates; every other valid category must carry 0. A
    // line AE at 19% is reported, and so is a line S at a rate missing from the fiscal list.
    if (l.vat_category == "S") {
      if (!fiscal::known_vat_rate(rate))
        rates.push_back("linia " + std::to_string(i + 1) + ": categoria S trebuie să aibă cota TVA " +
                        standard_category_rates() + " (actual: " + support::ro_number(rate) + "%)");
    } else if (valid_category(l.vat_category)) {
      if (!rate.is_zero())
        rates.push_back("linia " + std::to_string(i + 1) + ": categoria " + l.vat_category +
                        " trebuie să aibă cota TVA 0% (actual: " + support::ro_number(rate) + "%)");
    }
  }
  if (!rates.empty()) errors.push_back("[BR-RO-035] Cote TVA incorecte pentru categorii: " + join(rates, "; ") + ".");
}

// Recalculates every line from quantity, price and rate and compares it with what is stored. Wrong
// subtotals and wrong VAT are collected apart, giving at most two messages.
void line_amount_rules(const Lines& lines, std::vector<std::string>& errors) {
  std::vector<std::string> subs, vats;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    // The price as the document carries it (six decimals), the one the
    // official rules multiply too.
    const Decimal net = mul(Decimal::parse_or_zero(l.quantity), Decimal::parse_or_zero(l.unit_price).round_dp(6)).round_dp(2);
    // For 3 pieces at 33.333333 the product 99.999999 rounds to 100.00. A stored 99.99 is within
    // the tolerance, a stored 99.98 is reported.
    const Decimal stored = Decimal::parse_or_zero(l.subtotal_amount).round_dp(2);
    if (differ(net, stored))
      subs.push_back("linia " + std::to_string(i + 1) + ": calculat " + support::ro_amount(net) + " ≠ stocat " +
                     support::ro_amount(stored));
    // The VAT is worked out from the recalculated net amount, not from the stored subtotal, so a
    // wrong subtotal does not by itself bring a VAT message: 100.00 at 19% must give 19.00
    // whatever subtotal is stored.
    const Decimal vat = mul(net, Decimal::parse_or_zero(l.vat_rate)).div100().round_dp(2);
    const Decimal stored_vat = Decimal::parse_or_zero(l.vat_amount).round_dp(2);
    if (differ(vat, stored_vat))
      vats.push_back("linia " + std::to_string(i + 1) + ": TVA calculat " + support::ro_amount(vat) + " ≠ TVA stocat " +
                     support::ro_amount(stored_vat));
  }
  if (!subs.empty())
    errors.push_back("[BR-RO-036] Subtotaluri linie incorecte (cantitate × preț ≠ subtotal): " + join(subs, "; ") +
                     ".");
  if (!vats.empty())
    errors.push_back("[BR-RO-037] Sume TVA linie incorecte (net × cotă TVA ≠ TVA stocat): " + join(vats, "; ") + ".");
}

// ---- totals -----------------------------------------------------------------

// The categories without VAT: the tax of each of their groups in the
// document's breakdown must be exactly 0.
void zero_category_vat_rule(const Lines& lines, std::vector<std::string>& errors) {
  // One row for each valid category except S, with the rule and the wording its message uses.
  struct Row {
    std::string_view category, rule, words;
  };
  static constexpr Row kRows[] = {
      {"Z", "BR-Z-09", "cotă zero de TVA"},       {"E", "BR-E-09", "scutit de TVA"},
      {"AE", "BR-AE-09", "taxare inversă"},       {"K", "BR-IC-09", "livrare intracomunitară scutită"},
      {"G", "BR-G-09", "export în afara UE"},     {"O", "BR-O-09", "în afara sferei TVA"},
  };
  for (const auto& r : kRows) {
    // The groups as the writer makes them: (rate as written, category).
    std::vector<std::pair<std::string, Decimal>> groups;
    // The lines are walked again for each category, building its groups from nothing.
    for (const auto& l : lines) {
      if (l.vat_category != r.category) continue;
      // Two decimals make the key uniform: "0" and "0.00" both become "0.00" and fall into one
      // group. In totals_rules the same two rates stay apart.
      const std::string rate = written_amount(l.vat_rate).to_fixed(2);
      auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == rate; });
      // Growing the vector can move its elements, so the position returned by the insertion is
      // used and not an older one.
      if (it == groups.end()) it = groups.insert(groups.end(), {rate, Decimal()});
      it->second = add(it->second, written_amount(l.vat_amount));
    }
    // The sum of the group is judged, not the single line: 0.50 and -0.50 in one group cancel and
    // pass, but in groups of different rates they do not. There is no tolerance, so even 0.01 is
    // reported.
    for (const auto& [rate, vat] : groups)
      if (!vat.is_zero()) {
        errors.push_back("[" + std::string(r.rule) + "] TVA-ul liniilor cu categoria '" + std::string(r.category) +
                         "' (" + std::string(r.words) + ") trebuie să fie 0, dar suma lor este " + support::ro_amount(vat) +
                         ". Corectați TVA-ul liniilor.");
        // One message per category is enough; it shows the sum of the first group that is not 0.
        break;
      }
  }
}

// Compares line sums with the invoice's subtotal and VAT, those two with its total, and finally
// the VAT of each category and rate with its base. Each of the three totals gets at most one
// message: the exact rule is tried only when the tolerant one passes.
void totals_rules(const CiusRoCheckInput& in, std::vector<std::string>& errors) {
  const Document& inv = in.invoice;
  // Sums of the stored amounts with all their decimals, rounded only afterwards; the tolerant
  // comparisons use these.
  Decimal sum_sub, sum_vat;
  for (const auto& l : in.lines) {
    sum_sub = add(sum_sub, Decimal::parse_or_zero(l.subtotal_amount));
    sum_vat = add(sum_vat, Decimal::parse_or_zero(l.vat_amount));
  }
  const Decimal lines_sub = sum_sub.round_dp(2), inv_sub = Decimal::parse_or_zero(inv.subtotal_amount).round_dp(2);
  // The document's figures: every amount written with two decimals.
  Decimal written_sub, written_vat;
  for (const auto& l : in.lines) {
    written_sub = add(written_sub, written_amount(l.subtotal_amount));
    written_vat = add(written_vat, written_amount(l.vat_amount));
  }
  const Decimal doc_sub = written_amount(inv.subtotal_amount), doc_vat = written_amount(inv.vat_amount),
                doc_total = written_amount(inv.total_amount);
  // Three lines of 0.334 on an invoice with subtotal 1.00 show why both tests are needed. The
  // unrounded sum 1.002 rounds to 1.00 and passes here, but the written lines add up to 0.99, so
  // the exact test reports BR-CO-10.
  if (differ(lines_sub, inv_sub))
    errors.push_back("[BR-RO-040] Suma subtotaluri linii (" + support::ro_amount(lines_sub) + ") ≠ subtotal factură (" +
                     support::ro_amount(inv_sub) + "). Diferență: " + support::ro_amount(sub(lines_sub, inv_sub).abs()) + " RON.");
  else if (written_sub != doc_sub)
    errors.push_back("[BR-CO-10] Suma valorilor nete ale liniilor (" + support::ro_amount(written_sub) +
                     ") trebuie să fie egală exact cu valoarea netă a facturii (" + support::ro_amount(doc_sub) +
                     "); e-Factura nu acceptă nicio diferență. Recalculați factura.");
  // The same pair of tests for VAT, except that the exact one is skipped for an invoice without
  // lines, which has no categories to add up; BR-RO-020 reports such an invoice.
  const Decimal lines_vat = sum_vat.round_dp(2), inv_vat = Decimal::parse_or_zero(inv.vat_amount).round_dp(2);
  if (differ(lines_vat, inv_vat))
    errors.push_back("[BR-RO-041] Suma TVA linii (" + support::ro_amount(lines_vat) + ") ≠ TVA total factură (" +
                     support::ro_amount(inv_vat) + "). Diferență: " + support::ro_amount(sub(lines_vat, inv_vat).abs()) + " RON.");
  else if (!in.lines.empty() && written_vat != doc_vat)
    errors.push_back("[BR-CO-14] Suma TVA pe categorii (" + support::ro_amount(written_vat) +
                     ") trebuie să fie egală exact cu TVA-ul total al facturii (" + support::ro_amount(doc_vat) +
                     "); e-Factura nu acceptă nicio diferență. Recalculați factura.");
  const Decimal total = Decimal::parse_or_zero(inv.total_amount).round_dp(2);
  // The expected total uses the invoice's own subtotal and VAT, not the line sums, so a mismatch
  // with the lines is not repeated here. With 100.00 and 19.00, a total of 119.02 gives BR-RO-042,
  // while 119.01 passes the tolerance and gives BR-CO-15.
  const Decimal expected = add(inv_sub, inv_vat).round_dp(2);
  if (differ(total, expected))
    errors.push_back("[BR-RO-042] Total factură (" + support::ro_amount(total) + ") ≠ subtotal (" + support::ro_amount(inv_sub) +
                     ") + TVA (" + support::ro_amount(inv_vat) + ") = " + support::ro_amount(expected) + ".");
  else if (doc_total != add(doc_sub, doc_vat))
    errors.push_back("[BR-CO-15] Totalul facturii (" + support::ro_amount(doc_total) +
                     ") trebuie să fie egal exact cu valoarea netă plus TVA (" + support::ro_amount(add(doc_sub, doc_vat)) +
                     "); e-Factura nu acceptă nicio diferență. Recalculați factura.");
  zero_category_vat_rule(in.lines, errors);

  if (in.lines.empty()) return;
  // One line of the VAT breakdown. The category and the rate text form the key, while the numeric
  // rate is kept for the calculation.
  struct Group {
    std::string category, rate_text;
    Decimal rate, base, vat;
  };
  std::vector<Group> groups;  // in the order the groups first occur
  for (const auto& l : in.lines) {
    const Decimal rate = Decimal::parse_or_zero(l.vat_rate);
    const std::string rate_text = rate.to_string();
    // Looked up afresh for each line, because adding a group may move the others and leave an
    // earlier pointer dangling.
    Group* g = nullptr;
    for (auto& x : groups)
      if (x.category == l.vat_category && x.rate_text == rate_text) g = &x;
    if (!g) {
      groups.push_back({l.vat_category, rate_text, rate, {}, {}});
      // Taken after the insertion, when the new element has its place.
      g = &groups.back();
    }
    g->base = add(g->base, Decimal::parse_or_zero(l.subtotal_amount).round_dp(2));
    g->vat = add(g->vat, Decimal::parse_or_zero(l.vat_amount).round_dp(2));
  }
  std::vector<std::string> items;
  for (const auto& g : groups) {
    // The expected VAT is calculated once on the whole base, so cents lost line by line can add up
    // past the tolerance. Lines of 0.33 at 19% carry 0.06 each: three of them give 0.18 against
    // 0.19 and pass, six give 0.36 against 0.38 and are reported, although each line is right by
    // itself.
    const Decimal expected_vat = mul(g.base, g.rate).div100().round_dp(2);
    const Decimal group_vat = g.vat.round_dp(2);
    if (differ(expected_vat, group_vat))
      items.push_back("categoria " + g.category + " @ " + rate_words(g.rate_text) + "%: TVA calculat " + support::ro_amount(expected_vat) +
                      " ≠ TVA sumă linii " + support::ro_amount(group_vat));
  }
  if (!items.empty())
    errors.push_back("[BR-RO-043] Defalcare TVA pe categorii incorectă: " + join(items, "; ") + ".");
}

// ---- VAT category combinations ---------------------------------------------

void vat_combination_rules(const CiusRoCheckInput& in, std::vector<std::string>& errors) {
  // These rules depend on which categories occur together and on whether the supplier and the
  // buyer have the VAT standing they require. Several can apply to one invoice, and each adds its
  // own message.
  const Lines& lines = in.lines;
  const bool has_o = any_category(lines, "O");
  // Anything that is not exactly "O" counts as another category, an invalid code included.
  bool has_other = false;
  for (const auto& l : lines)
    if (l.vat_category != "O") has_other = true;
  if (has_o && has_other)
    errors.push_back(
        "[BR-O-11] O factură cu o linie categorie TVA 'O' (în afara sferei TVA) nu poate conține și alte categorii "
        "TVA (S/Z/E/AE/K/G). Separați liniile pe facturi distincte.");
  if (has_o && in.supplier.vat_payer)
    errors.push_back(
        "[BR-O-02] Furnizorul este plătitor de TVA dar factura conține o linie cu categoria TVA 'O' (în afara "
        "sferei TVA). Un plătitor de TVA nu poate emite linii 'O' — verificați categoria TVA a liniilor sau "
        "statutul de plătitor al furnizorului.");
  if (!in.supplier.vat_payer) {
    struct Row {
      std::string_view category, rule, description;
    };
    // The exempt and zero categories that need a supplier registered for VAT. S is missing because
    // it is handled with the taxed lines below, and O because it is the category such a supplier
    // should use.
    static constexpr Row kRows[] = {
        {"K", "BR-IC-02", "livrare intracomunitară scutită"},
        {"G", "BR-G-02", "export în afara UE"},
        {"E", "BR-E-02", "scutit de TVA"},
        {"AE", "BR-AE-02", "taxare inversă"},
        {"Z", "BR-Z-02", "cotă zero de TVA"},
    };
    std::vector<std::string> sentences;
    for (const auto& r : kRows)
      if (any_category(lines, r.category))
        sentences.push_back("[" + std::string(r.rule) + "] Factura conține linii cu categoria TVA '" +
                            std::string(r.category) + "' (" + std::string(r.description) +
                            "), dar furnizorul nu este plătitor de TVA — ANAF respinge factura pentru că lipsește "
                            "codul de TVA al furnizorului. Pentru un neplătitor folosiți categoria 'O' (în afara "
                            "sferei TVA).");
    // One error whatever the number of categories found, with each sentence keeping its own rule
    // code.
    if (!sentences.empty()) errors.push_back(join(sentences, " "));
    // Either sign of VAT is enough: category S at any rate, or a rate other than 0 in any
    // category. A rate that cannot be read is passed over. A line K at 19% therefore gives this
    // message as well as the one above.
    bool vat_line = any_category(lines, "S");
    for (const auto& l : lines) {
      auto r = Decimal::parse(text::trim(l.vat_rate));
      if (r && !r->is_zero()) vat_line = true;
    }
    if (vat_line)
      errors.push_back(
          "[BR-S-02] Furnizor neplătitor de TVA nu poate emite linii cu TVA (categoria S) — folosiți categoria O "
          "(în afara sferei TVA).");
  }
  // Asked whether or not the supplier pays VAT, since an intra-community supply needs the codes of
  // both sides.
  if (any_category(lines, "K") && blank(in.customer.cui.value_or("")))
    errors.push_back(
        "[BR-IC-02] Factura conține linii cu categoria TVA 'K' (livrare intracomunitară scutită), dar cumpărătorul "
        "nu are CIF/cod de TVA. O livrare intracomunitară scutită cere codul de TVA al cumpărătorului (BT-48) — "
        "completați codul de TVA al clientului sau folosiți categoria corectă (o vânzare B2C în UE este în mod "
        "normal taxabilă, categoria 'S').");
}

// ---- code lists and lengths of the written document --------------------------

// "57 de caractere", "115 caractere": Romanian puts "de" before a count whose
// last two digits are 0 or from 20 up.
std::string characters(std::size_t n) {
  // Only the last two digits decide: 200 has 0 and becomes "200 de caractere", 101 has 1 and
  // becomes "101 caractere".
  const std::size_t tail = n % 100;
  return std::to_string(n) + (tail == 0 || tail >= 20 ? " de caractere" : " caractere");
}

// "[rule] <what> are N caractere; e-Factura acceptă cel mult M de caractere."
void length_rule(std::string_view rule, std::string_view what, std::string_view written, std::size_t max,
                 std::vector<std::string>& errors) {
  // The limit applies to the text as the document carries it, not to the stored bytes. Exactly the
  // maximum is accepted: with a limit of 200, a length of 200 passes and 201 is reported.
  const std::size_t n = written_length(written);
  if (n > max)
    errors.push_back("[" + std::string(rule) + "] " + std::string(what) + " are " + characters(n) +
                     "; e-Factura acceptă cel mult " + characters(max) + ".");
}

// Checks values against the official lists. Values that are blank or misshapen are left to
// party_rules and header_rules, so that one mistake does not bring two messages.
void code_list_rules(const CiusRoCheckInput& in, std::vector<std::string>& errors) {
  const Supplier& s = in.supplier;
  const Customer& b = in.customer;

  std::vector<std::string> countries;
  for (const auto& [who, country] : {std::pair<const char*, std::string_view>{"furnizor", s.country},
                                     std::pair<const char*, std::string_view>{"cumpărător", b.country}}) {
    // Only XML white space is cut before the lookup, and the code is shown in the message as it
    // was looked up.
    const std::string_view code = trim_xml_space(country);
    if (!blank(country) && !codes::is_country(code))
      countries.push_back(std::string(who) + " ('" + std::string(code) + "')");
  }
  if (!countries.empty())
    errors.push_back("[BR-CL-14] Cod de țară invalid: " + join(countries, "; ") +
                     ". Folosiți codul ISO 3166-1 alpha-2 al țării, cu majuscule (ex. RO, DE, FR).");

  // A county that has the form of a code but is not one of the list.
  auto unknown_code = [](std::string_view country, std::string_view county) {
    // The shape test comes first on purpose: a county that fails it already has its message from
    // party_rules. Only a code such as "RO-ZZ", well formed but not on the list, is reported from
    // here.
    return is_romania(country) && passes_county_test(county) && !codes::is_ro_county(county_code(county));
  };
  static constexpr std::string_view kCountyHint =
      "' nu există în lista ISO 3166-2:RO. Folosiți numele județului (ex. Cluj, Ilfov) sau sectorul pentru "
      "București (ex. Sector 3).";
  if (unknown_code(s.country, s.county))
    errors.push_back("[BR-RO-110] Codul de județ al furnizorului '" + county_code(s.county) + std::string(kCountyHint));
  if (b.county && unknown_code(b.country, *b.county))
    errors.push_back("[BR-RO-111] Codul de județ al cumpărătorului '" + county_code(*b.county) +
                     std::string(kCountyHint));

  const std::string cur = text::trim(in.invoice.currency);
  // The same shape test as in header_rules, needed here to tell an unknown code from a malformed
  // one.
  bool shaped = cur.size() == 3;
  for (char ch : cur)
    if (ch < 'A' || ch > 'Z') shaped = false;
  if (shaped && !codes::is_currency(cur))
    errors.push_back("[BR-CL-04] Codul monedei '" + cur +
                     "' nu există în lista ISO 4217. Folosiți codul oficial al monedei (ex. RON, EUR, USD).");

  // An absent IBAN and an empty one are treated alike. Payment codes other than these two ask for
  // no account.
  const std::string_view means = trim_xml_space(in.invoice.payment_means_code);
  if ((means == "30" || means == "58") && !(s.iban && !s.iban->empty()))
    errors.push_back("[BR-61] Modul de plată " + std::string(means) +
                     " (transfer bancar) cere contul IBAN al furnizorului pe factură. Completați IBAN-ul companiei "
                     "sau alegeți alt mod de plată.");

  // The buyer's VAT identifier, where the document carries one.
  if (!any_category(in.lines, "O") && b.cui && (any_category(in.lines, "K") || b.vat_payer)) {
    // A K line calls for the identifier even when the buyer is not marked as a VAT payer, and an O
    // line anywhere on the invoice rules it out. The first two characters are then looked up as
    // the country prefix, "DE" for "DE123"; an identifier too short to have one is skipped.
    const std::string id = customer_vat_identifier(b);
    if (id.size() >= 2 && !codes::is_vat_prefix(std::string_view(id).substr(0, 2)))
      errors.push_back("[BR-CO-09] Codul de TVA al cumpărătorului ('" + id +
                       "') nu începe cu prefixul de țară ISO 3166-1 (ex. RO, DE, FR). Corectați CIF-ul clientului.");
  }
}

// Optional fields are measured only when present; whether they may be missing is decided by the
// other groups.
void length_rules(const CiusRoCheckInput& in, std::vector<std::string>& errors) {
  const Supplier& s = in.supplier;
  const Customer& b = in.customer;
  length_rule("BR-RO-L155", "Numărul facturii", in.invoice.full_number, 200, errors);
  if (in.billing_reference)
    length_rule("BR-RO-L156", "Referința la factura stornată", *in.billing_reference, 200, errors);
  length_rule("BR-RO-L201", "Denumirea furnizorului", s.legal_name, 200, errors);
  length_rule("BR-RO-L151", "Adresa furnizorului", s.address, 150, errors);
  // What is measured is the city as city_name_with_sector composes it from county, city and
  // address, since that is the text held to the limit of 50.
  length_rule("BR-RO-L0501", "Localitatea furnizorului",
              city_name_with_sector(s.county, s.city, s.address, county_code(s.county)), 50, errors);
  length_rule("BR-RO-L203", "Denumirea cumpărătorului", b.legal_name, 200, errors);
  if (b.address) length_rule("BR-RO-L152", "Adresa cumpărătorului", *b.address, 150, errors);
  // Without a county there is no code from which to compose the name, so the stored city is
  // measured as it stands.
  if (b.city)
    length_rule("BR-RO-L0502", "Localitatea cumpărătorului",
                b.county ? city_name_with_sector(*b.county, *b.city, b.address.value_or(""), county_code(*b.county))
                         : *b.city,
                50, errors);
  if (auto n = lines_where(in.lines, [](const auto& l) { return written_length(l.name) > 100; }); !n.empty())
    errors.push_back("[BR-RO-L1024] Liniile " + line_list(n) +
                     " au denumirea mai lungă de 100 de caractere, cât acceptă e-Factura. Scurtați denumirea "
                     "produsului/serviciului.");
  // A line without a description is measured by its name instead. A name of 250 characters with no
  // description thus breaks both this rule and the one above.
  if (auto n = lines_where(in.lines,
                           [](const auto& l) { return written_length(l.description ? *l.description : l.name) > 200; });
      !n.empty())
    errors.push_back("[BR-RO-L212] Liniile " + line_list(n) +
                     " au descrierea mai lungă de 200 de caractere, cât acceptă e-Factura. Scurtați descrierea.");
}

// ---- warnings ---------------------------------------------------------------

void warnings(const CiusRoCheckInput& in, std::vector<std::string>& out) {
  // Findings here go to a list of their own and add nothing to the errors.
  const Document& inv = in.invoice;
  auto issue = dates::parse_date(inv.issue_date), due = dates::parse_date(inv.due_date);
  // The due-date warning needs two valid dates; a wrong one already has its error from
  // header_rules.
  if (issue && due && iso_date(inv.issue_date) && iso_date(inv.due_date)) {
    // Counted in whole calendar days. From 2025-01-01 to 2026-01-01 there are 365 days and no
    // warning; one day later makes 366 and brings it.
    const auto days = (std::chrono::sys_days(*due) - std::chrono::sys_days(*issue)).count();
    if (days >= 366)
      out.push_back("[W01] Scadența este la " + std::to_string(days) +
                    " zile de la emitere. Verificați dacă este corect.");
  }
  if (auto n = lines_where(in.lines,
                           [](const auto& l) {
                             // Both the subtotal and the price must be 0. A line that has a price
                             // but no quantity is an error under BR-RO-031 and is not listed here.
                             return Decimal::parse_or_zero(l.subtotal_amount).is_zero() &&
                                    Decimal::parse_or_zero(l.unit_price).is_zero();
                           });
      !n.empty())
    out.push_back("[W02] Liniile " + line_list(n) + " au valoare zero. Verificați dacă este intenționat.");
  if (in.supplier.vat_payer) {
    // Reads the code as stored. For the buyer, BR-RO-017 reads the identifier as it will be
    // written.
    const std::string cui = text::trim(in.supplier.cui);
    if (cui.size() < 2 || !starts_with_ro(cui))
      out.push_back("[W03] Furnizorul este plătitor TVA dar CIF-ul '" + cui +
                    "' nu are prefixul 'RO'. ANAF poate respinge factura.");
  }
  {
    // Flags are collected over all the lines, so each of the two warnings appears at most once
    // however many lines use the rate.
    bool historical = false, transitional = false;
    for (const auto& l : in.lines) {
      if (l.vat_category != "S") continue;
      // A rate outside the known list is skipped, since BR-RO-035 reports it as an error.
      const auto r = fiscal::known_vat_rate(Decimal::parse_or_zero(l.vat_rate));
      if (!r) continue;
      // Both questions depend on the issue date of the invoice as well as on the rate, so the same
      // rate can be ordinary on one invoice and bring a warning on another.
      if (fiscal::vat_rate_withdrawn(inv.issue_date, *r)) historical = true;
      if (fiscal::vat_rate_transitional_by(inv.issue_date, *r)) transitional = true;
    }
    if (historical)
      out.push_back(
          "[W04] Cotă TVA istorică (19%/5%/9%) pe o factură din perioada curentă — validă doar pentru regularizări, "
          "storno de avans sau corecții ale operațiunilor cu fapt generator înainte de 01.08.2025.");
    if (transitional)
      out.push_back(
          "[W05] Cota 9% (tranzitorie, locuințe) cere TOATE condițiile art. 126 Legea 141/2025: locuință ≤ 120 mp "
          "utili, valoare ≤ 600.000 lei fără TVA, către persoane fizice, cu antecontract anterior datei de "
          "01.08.2025. Confirmați înainte de emitere.");
  }
}

}  // namespace

// Runs every rule group, even after errors, and returns the messages in the order of the calls;
// moving a call changes the order the user sees but not what is found. A new rule group takes
// effect only once it is called here. Two empty lists mean that no rule had anything to report.
CiusRoFindings validate_cius_ro(const CiusRoCheckInput& in) {
  CiusRoFindings f;
  party_rules(in, f.errors);
  header_rules(in, f.errors);
  basic_line_rules(in.lines, f.errors);
  category_rules(in.lines, f.errors);
  line_amount_rules(in.lines, f.errors);
  totals_rules(in, f.errors);
  credit_note_rules(in, f.errors);
  vat_combination_rules(in, f.errors);
  sector_rule(in, f.errors);
  code_list_rules(in, f.errors);
  length_rules(in, f.errors);
  warnings(in, f.warnings);
  return f;
}

}  // namespace tavorin::ubl
