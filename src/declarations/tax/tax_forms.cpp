/*
 * Turns JSON input into typed tax declarations and writes each as an XML document held in a
 * string; one part also computes a profit tax sheet. The decode functions read nested records
 * through args::field, which brings them back to the decode of the inner type, so a bad value
 * stops the whole read with a DecodeError. The build functions take the decoded structs, check
 * them, and put the data into XML attributes, refusing with AppError::validation what the form
 * can't carry. D100 and D101 append text by hand and escape it themselves, while D700 and D710
 * collect attribute lists for the shared XML writer. No state is kept between calls.
 */
#include "declarations/tax/tax_forms.h"

#include "declarations/decl_forms.h"
#include "declarations/tax/d700_d710.h"
#include "declarations/decl_forms.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "support/json_args.h"
#include "support/fiscal_constants.h"
#include "support/text.h"
#include "support/xml_writer.h"

namespace tavorin::decl {

namespace {

using support::escape_xml_text;

// A record read from an object by key, or from an array of its values in
// field order (each value then stands under its key).
Json record_object(const Json& v, std::initializer_list<const char*> keys, const char* type_name) {
  // An object passes through unchanged, so its keys may come in any order. An array depends on
  // position: the key list each caller passes is the wire order, and moving a name in it silently
  // moves values between fields.
  if (!v.is_array()) {
    args::expect_object(v, type_name);
    return v;
  }
  // Too many values are refused, but too few are accepted. With keys {a, b, c} and the array [1,
  // 2] the result holds a and b, and c is absent, so it is up to the later field read to refuse or
  // default it.
  if (v.size() > keys.size())
    throw args::DecodeError("invalid length " + std::to_string(v.size()) + ", expected struct " + type_name +
                            " with " + std::to_string(keys.size()) + " elements");
  Json obj = Json::object();
  std::size_t i = 0;
  for (const char* k : keys) {
    if (i >= v.size()) break;
    obj[k] = v[i++];
  }
  return obj;
}

// An absent key and an explicit null both give an empty optional, which the builders treat as
// "leave the attribute out". That differs from a zero, which is a value and gets written.
std::optional<Decimal> amount_field(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  try {
    // decode_optional_amount doesn't know which key it is reading, so the error is caught here and
    // thrown again with the field's name added.
    return decode_optional_amount(*it);
  } catch (const args::DecodeError& e) {
    throw args::DecodeError(std::string(e.what()) + " for field `" + key + "`");
  }
}

// The value goes in as it stands, with no escaping. Use this for numbers and fixed strings; text
// that came from the input has to go through text_attr, or a quote or ampersand in a name would
// break the document.
void attr(std::string& out, const char* name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}
void text_attr(std::string& out, const char* name, std::string_view value) { attr(out, name, escape_xml_text(value)); }

// Absent and empty count alike, so an optional contact left blank yields no attribute instead of
// an empty one.
bool present(const std::optional<std::string>& s) { return s && !s->empty(); }

// The person who signs a form: name, first name and role, as every header
// carries them.
template <class Header>
void read_declarant(const Json& o, Header& h) {
  h.nume_declar = args::field<std::string>(o, "numeDeclar");
  h.prenume_declar = args::field<std::string>(o, "prenumeDeclar");
  h.functie_declar = args::field<std::string>(o, "functieDeclar");
}

// The payer's address and contacts, then the declarant, in the order the
// headers that carry all of them read them.
template <class Header>
void read_contact_and_declarant(const Json& o, Header& h) {
  // The reads run one after another and the first failure throws, so this order also decides which
  // field is reported when several are bad.
  h.adresa = args::field<std::string>(o, "adresa");
  h.telefon = args::field<std::optional<std::string>>(o, "telefon");
  h.fax = args::field<std::optional<std::string>>(o, "fax");
  h.email = args::field<std::optional<std::string>>(o, "email");
  read_declarant(o, h);
}

// Digits only, an optional leading "+", into a u32.
std::optional<std::uint32_t> read_u32(std::string_view s) {
  // One plus sign is dropped. A lone "+" is then empty and refused, as is a second sign, since the
  // loop accepts digits and nothing else.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps the accumulator itself from wrapping: v is at most
    // 4294967295 before the next multiplication by ten, far inside 64 bits. "4294967295" is
    // accepted and "4294967296" is refused at its last digit.
    if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}



Decimal max0(const Decimal& d) { return d.is_negative() ? Decimal() : d; }

// The record number of an obligation: the one typed, padded to 23 digits, or
// one built from the period and the due date's month and year (the month
// after the period's and its year when the date is not three dotted pieces).
std::string obligation_nr_evid(std::uint32_t luna, std::int32_t an, std::uint32_t code, std::string_view scadenta,
                               std::uint64_t typed) {
  // Zero stands for "no number typed". Any other value is used as given, without checking it
  // against the period, the code or the date: 12345 becomes eighteen zeros followed by 12345.
  if (typed != 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%023llu", static_cast<unsigned long long>(typed));
    return buf;
  }
  // The remainder makes the month wrap: period month 3 gives 4 and 12 gives 1.
  std::uint32_t month = luna % 12 + 1;
  // The double remainder keeps the result within 0 to 99 even for a negative year, where a single
  // % would give a negative number and a huge unsigned one after the cast.
  std::uint32_t year = static_cast<std::uint32_t>(((an % 100) + 100) % 100);
  const std::string s = text::trim(scadenta);
  // The pieces are views into s, so s has to stay alive and unchanged until both numbers have been
  // read.
  std::vector<std::string_view> parts;
  std::string_view rest = s;
  for (;;) {
    const auto dot = rest.find('.');
    // When no dot is left, dot is npos and substr takes the whole remainder, so the last piece is
    // stored before the loop ends. "25.04.2025" gives three pieces, an empty text gives one empty
    // piece, and a trailing dot adds an empty fourth.
    parts.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (parts.size() == 3) {
    const auto m = read_u32(parts[1]), y = read_u32(parts[2]);
    // Month and year are replaced together or not at all, so a date with one unreadable piece
    // can't mix its month with the fallback year. "25.04.2025" gives month 4 and year 25. The day
    // isn't looked at.
    if (m && y) month = *m, year = *y % 100;
  }
  return build_nr_evid(luna, an, code, month, year);
}

// A due date as the forms write it, "ZZ.LL.AAAA": the day and month typed
// between slashes are written between dots, so that the form's pattern and
// the obligation's number (built from the date's month) read the same date.
std::string dotted_due_date(const std::string& typed) {
  // "25/04/2025" becomes "25.04.2025". obligation_nr_evid splits on dots, so a date left with
  // slashes would be a single piece and the number would be built from the fallback month. The
  // D100 and D710 obligations pass through here when decoded.
  std::string s = text::trim(typed);
  std::replace(s.begin(), s.end(), '/', '.');
  return s;
}

}  // namespace

// Lays out 21 digits and appends a two-digit check, 23 in all for a code of up to three digits and
// two-digit months. The check is the sum of the digits before it, modulo 100. Code 121 for March
// 2025, due in April 2025, gives 101210103252504250000; its digits add up to 34, so the result is
// 10121010325250425000034.
std::string build_nr_evid(std::uint32_t period_month, std::int32_t period_year, std::uint32_t code,
                          std::uint32_t deadline_month, std::uint32_t deadline_year) {
  // Widened before the sign is changed, because negating the smallest 32-bit value would overflow
  // in 32 bits.
  const long long year = period_year < 0 ? -static_cast<long long>(period_year) : period_year;
  char buf[96];
  std::snprintf(buf, sizeof buf, "10%03u01%02u%02lld25%02u%02u0000", code, period_month, year % 100, deadline_month,
                deadline_year % 100);
  int sum = 0;
  // The check covers the fixed digits too, so it has to be computed after the whole body is laid
  // out, and any change to the layout changes it.
  for (const char* p = buf; *p; ++p)
    if (*p >= '0' && *p <= '9') sum += *p - '0';
  char tail[8];
  // The remainder and the zero padding together keep the check at two characters: a sum of 7 is
  // written 07 and a sum of 105 is written 05.
  std::snprintf(tail, sizeof tail, "%02d", sum % 100);
  return std::string(buf) + tail;
}

// Accepts JSON numbers and numeric strings. Null means "no amount"; a boolean, an array, an object
// or a text that doesn't parse reaches the throw at the end. Each branch that fails to convert
// falls through to that same error, so a bad amount can't pass for a missing one.
std::optional<Decimal> decode_optional_amount(const Json& v) {
  if (v.is_null()) return std::nullopt;
  // The JSON library reports unsigned integers as integers too, hence the second test. This branch
  // takes the signed ones, which fit a 64-bit signed integer directly.
  if (v.is_number_integer() && !v.is_number_unsigned()) return Decimal::from_int(v.get<std::int64_t>());
  if (v.is_number_unsigned()) {
    // Goes through text because an unsigned value can exceed the signed 64-bit range that from_int
    // is given above.
    if (auto d = Decimal::parse(std::to_string(v.get<std::uint64_t>()))) return d;
  } else if (v.is_number_float()) {
    if (auto d = Decimal::from_double_text(v.get<double>(), Decimal::kMaxScale)) return d;
  } else if (v.is_string()) {
    std::string_view s = v.get_ref<const std::string&>();
    // Drops a leading plus, but not from "+-5", which would otherwise turn into a valid -5. A lone
    // "+" is also left as it is, so that the parser is handed the text typed and not an empty one.
    if (!s.empty() && s.front() == '+' && s.size() > 1 && s[1] != '-') s.remove_prefix(1);
    if (auto d = Decimal::parse(s)) return d;
  }
  throw args::DecodeError("invalid value: " + args::describe(v) + ", expected a decimal number");
}

// ---- D100 ----------------------------------------------------------------------

D100Obligatie D100Obligatie::decode(const Json& v) {
  // These names are the positions used when an obligation arrives as an array, so a new field
  // belongs at the end if existing arrays are to keep their meaning.
  const Json o = record_object(v,
                               {"codOblig", "codBugetar", "scadenta", "nrEvid", "sumaDat", "sumaDed", "sumaPlata",
                                "sumaRest", "cota", "sumaRedu"},
                               "D100Obligatie");
  D100Obligatie r;
  r.cod_oblig = args::field<std::uint32_t>(o, "codOblig");
  r.cod_bugetar = args::field<std::string>(o, "codBugetar");
  r.scadenta = dotted_due_date(args::field<std::string>(o, "scadenta"));
  r.nr_evid = args::field<std::uint64_t>(o, "nrEvid");
  // The amounts stay optional all the way to the builder, which writes an attribute for those
  // present and skips the rest.
  r.suma_dat = amount_field(o, "sumaDat");
  r.suma_ded = amount_field(o, "sumaDed");
  r.suma_plata = amount_field(o, "sumaPlata");
  r.suma_rest = amount_field(o, "sumaRest");
  r.cota = args::field<std::optional<std::uint8_t>>(o, "cota");
  r.suma_redu = amount_field(o, "sumaRedu");
  return r;
}

D100Header D100Header::decode(const Json& v) {
  const Json o = record_object(v,
                               {"luna", "an", "dAnulare", "cui", "den", "adresa", "telefon", "fax", "email",
                                "numeDeclar", "prenumeDeclar", "functieDeclar", "obligatii"},
                               "D100Header");
  D100Header h;
  h.luna = args::field<std::uint32_t>(o, "luna");
  h.an = args::field<std::int32_t>(o, "an");
  h.d_anulare = args::field<std::uint8_t>(o, "dAnulare");
  h.cui = args::field<std::string>(o, "cui");
  h.den = args::field<std::string>(o, "den");
  read_contact_and_declarant(o, h);
  // Each element goes through D100Obligatie::decode, so the list may mix obligations given as
  // objects with ones given as arrays.
  h.obligatii = args::field<std::vector<D100Obligatie>>(o, "obligatii");
  return h;
}

// Works in two passes over the obligations, because the control total is an attribute of the root
// element and must be known before the first child is written. Both passes convert amounts with
// field_whole_lei_positive, so the total is the sum of the figures that actually appear. An empty
// list gives a total of 0 and a root without children.
std::string build_d100_xml(const D100Header& h) {
  // Each figure and the control total fit their fields or the declaration is refused.
  std::int64_t total = 0;
  for (const auto& o : h.obligatii) {
    // Four amounts enter the control total; suma_redu doesn't, though it is written below.
    // Obligations with suma_dat 1000 and suma_plata 800 contribute 1800. The name travels with
    // each amount so that a refusal can say which field it was.
    const std::pair<const char*, const std::optional<Decimal>*> sums[] = {
        {"suma_dat", &o.suma_dat}, {"suma_ded", &o.suma_ded}, {"suma_plata", &o.suma_plata}, {"suma_rest", &o.suma_rest}};
    for (const auto& [name, a] : sums)
      if (*a) total = field_sum(total, field_whole_lei_positive(**a, name), "totalPlata_A");
  }
  if (total < 1) total = 0;

  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<declaratie100";
  attr(x, "xmlns", "mfp:anaf:dgti:d100:declaratie:v2");
  // std::to_string is needed for the 8-bit fields in particular: appended directly to a string
  // they would be taken as characters, not digits.
  attr(x, "luna", std::to_string(h.luna));
  attr(x, "an", std::to_string(h.an));
  attr(x, "d_anulare", std::to_string(h.d_anulare));
  text_attr(x, "cui", h.cui);
  text_attr(x, "den", h.den);
  text_attr(x, "adresa", h.adresa);
  attr(x, "totalPlata_A", std::to_string(total));
  text_attr(x, "nume_declar", h.nume_declar);
  text_attr(x, "prenume_declar", h.prenume_declar);
  text_attr(x, "functie_declar", h.functie_declar);
  if (present(h.telefon)) text_attr(x, "telefon", *h.telefon);
  if (present(h.fax)) text_attr(x, "fax", *h.fax);
  x += ">\n";
  for (const auto& o : h.obligatii) {
    // Built from the date as stored in the obligation. decode has already put it in dotted form; a
    // struct filled in by other means must do the same, or the number falls back to the month
    // after the period's.
    const std::string nr = obligation_nr_evid(h.luna, h.an, o.cod_oblig, o.scadenta, o.nr_evid);
    x += "  <obligatie";
    attr(x, "cod_oblig", std::to_string(o.cod_oblig));
    text_attr(x, "cod_bugetar", o.cod_bugetar);
    text_attr(x, "scadenta", o.scadenta);
    attr(x, "nr_evid", nr);
    if (o.suma_dat) attr(x, "suma_dat", std::to_string(field_whole_lei_positive(*o.suma_dat, "suma_dat")));
    if (o.suma_ded) attr(x, "suma_ded", std::to_string(field_whole_lei_positive(*o.suma_ded, "suma_ded")));
    if (o.suma_plata) attr(x, "suma_plata", std::to_string(field_whole_lei_positive(*o.suma_plata, "suma_plata")));
    if (o.suma_rest) attr(x, "suma_rest", std::to_string(field_whole_lei_positive(*o.suma_rest, "suma_rest")));
    // The micro-enterprise tax's rate, as the form lists them.
    if (o.cota && *o.cota != 1 && *o.cota != 3)
      throw AppError::validation("Cota " + std::to_string(*o.cota) + " nu este una a formularului D100: 1 sau 3.");
    // Code 121 gets a rate even when none was given, namely 1. Other codes carry the attribute
    // when it was given and lack it otherwise.
    if (o.cota || o.cod_oblig == 121) attr(x, "cota", std::to_string(o.cota ? *o.cota : 1));
    if (o.suma_redu) attr(x, "suma_redu", std::to_string(field_whole_lei_positive(*o.suma_redu, "suma_redu")));
    x += "/>\n";
  }
  x += "</declaratie100>\n";
  return x;
}

// ---- D101 ----------------------------------------------------------------------

D101Header D101Header::decode(const Json& v) {
  const Json o = record_object(
      v, {"lunaI", "luna", "an", "anI", "dRec", "dAnulare", "dSucc", "dAlte", "dReglem", "dataI", "dataS",
          "codObligatie", "scadenta", "codBug", "nrEvid", "totalPlataA", "cif", "caen", "denumire", "adresa",
          "telefon", "fax", "email", "numeDeclar", "prenumeDeclar", "functieDeclar", "p1", "p2", "p3", "p4", "p5",
          "p6", "p7", "p8", "p9", "p10", "p11", "p12", "p13", "p14", "p15"},
      "D101Header");
  D101Header h;
  h.luna_i = args::field<std::uint32_t>(o, "lunaI");
  h.luna = args::field<std::uint32_t>(o, "luna");
  h.an = args::field<std::int32_t>(o, "an");
  h.an_i = args::field<std::int32_t>(o, "anI");
  h.d_rec = args::field<std::uint8_t>(o, "dRec");
  h.d_anulare = args::field<std::uint8_t>(o, "dAnulare");
  h.d_succ = args::field<std::uint8_t>(o, "dSucc");
  h.d_alte = args::field<std::uint8_t>(o, "dAlte");
  h.d_reglem = args::field<std::uint8_t>(o, "dReglem");
  h.data_i = args::field<std::string>(o, "dataI");
  h.data_s = args::field<std::string>(o, "dataS");
  h.cod_obligatie = args::field<std::string>(o, "codObligatie");
  h.scadenta = args::field<std::string>(o, "scadenta");
  h.cod_bug = args::field<std::string>(o, "codBug");
  h.nr_evid = args::field<std::string>(o, "nrEvid");
  h.total_plata_a = args::field<std::int64_t>(o, "totalPlataA");
  h.cif = args::field<std::string>(o, "cif");
  h.caen = args::field<std::string>(o, "caen");
  h.denumire = args::field<std::string>(o, "denumire");
  read_contact_and_declarant(o, h);
  for (int i = 0; i < 15; ++i) {
    // The keys count from 1 and the array from 0, so p1 lands in p[0] and p15 in p[14]. The array
    // size, the key list above, this loop and the one in build_d101_xml have to change together.
    const std::string key = "p" + std::to_string(i + 1);
    h.p[i] = args::field<std::optional<std::int64_t>>(o, key.c_str());
  }
  return h;
}

// Everything is an attribute of a single closed element. The income year selects the layout: 2021
// gives v9 without d_grup, 2023 gives v9 with it, and 2024 gives v10 with it.
std::string build_d101_xml(const D101Header& h) {
  const bool v10 = h.an >= 2024;
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<declaratie101";
  attr(x, "xmlns", v10 ? "mfp:anaf:dgti:d101:declaratie:v10" : "mfp:anaf:dgti:d101:declaratie:v9");
  attr(x, "d_recN", "1");
  attr(x, "d_prof", "0");
  attr(x, "d_reg", "0");
  attr(x, "temei", "1");
  if (h.an >= 2022) attr(x, "d_grup", "1");
  attr(x, "luna_i", std::to_string(h.luna_i));
  attr(x, "luna", std::to_string(h.luna));
  attr(x, "an", std::to_string(h.an));
  attr(x, "an_i", std::to_string(h.an_i));
  // Under v10 the caller's d_rec is ignored and 2 is written in its place; under v9 the input
  // value goes through.
  attr(x, "d_rec", v10 ? "2" : std::to_string(h.d_rec));
  attr(x, "d_anulare", std::to_string(h.d_anulare));
  attr(x, "d_succ", std::to_string(h.d_succ));
  attr(x, "d_alte", std::to_string(h.d_alte));
  attr(x, "d_reglem", std::to_string(h.d_reglem));
  text_attr(x, "Data_I", h.data_i);
  text_attr(x, "Data_S", h.data_s);
  text_attr(x, "cod_obligatie", h.cod_obligatie);
  // A blank due date is the income year's (25 June of the next year through
  // 2025, 25 March after).
  const std::string due = text::trim(h.scadenta).empty() ? fiscal::annual_profit_tax_due(h.an).value_or("") : h.scadenta;
  text_attr(x, "scadenta", due);
  text_attr(x, "cod_bug", h.cod_bug);
  text_attr(x, "nr_evid", h.nr_evid);
  // The total comes from the header and isn't checked against the P figures; field_value is
  // applied to it as to each of them.
  attr(x, "totalPlata_A", std::to_string(field_value(h.total_plata_a, "totalPlata_A")));
  text_attr(x, "cif", h.cif);
  text_attr(x, "caen", h.caen);
  text_attr(x, "denumire", h.denumire);
  text_attr(x, "adresa", h.adresa);
  text_attr(x, "nume_declar", h.nume_declar);
  text_attr(x, "prenume_declar", h.prenume_declar);
  text_attr(x, "functie_declar", h.functie_declar);
  if (present(h.telefon)) text_attr(x, "telefon", *h.telefon);
  if (present(h.fax)) text_attr(x, "fax", *h.fax);
  if (present(h.email)) text_attr(x, "email", *h.email);
  for (int i = 0; i < 15; ++i)
    if (h.p[i]) {
      const std::string name = "P" + std::to_string(i + 1);
      attr(x, name.c_str(), std::to_string(field_value(*h.p[i], name)));
    }
  x += "/>\n";
  return x;
}

D101Input D101Input::decode(const Json& v) {
  const Json o = record_object(v,
                               {"accountingResult", "nonTaxableRevenue", "fiscalDeductions", "nonDeductibleExpenses",
                                "priorLoss", "sponsorship", "turnover", "anticipatedPayments"},
                               "D101Input");
  D101Input in;
  auto get = [&](const char* key) {
    auto it = o.find(key);
    // Absent, null and zero are the same here, unlike the optional amounts of the forms: the sheet
    // needs a number in each place, and a missing entry must not stop the calculation.
    if (it == o.end() || it->is_null()) return Decimal();
    try {
      auto d = decode_optional_amount(*it);
      return d.value_or(Decimal());
    } catch (const args::DecodeError& e) {
      throw args::DecodeError(std::string(e.what()) + " for field `" + key + "`");
    }
  };
  in.accounting_result = get("accountingResult");
  in.non_taxable_revenue = get("nonTaxableRevenue");
  in.fiscal_deductions = get("fiscalDeductions");
  in.non_deductible_expenses = get("nonDeductibleExpenses");
  in.prior_loss = get("priorLoss");
  in.sponsorship = get("sponsorship");
  in.turnover = get("turnover");
  in.anticipated_payments = get("anticipatedPayments");
  return in;
}

// Computes the sheet top down, each step using the ones before it, with the rates supplied by
// caps. As an example, a result of 100000, non-taxable revenue 10000, deductions 5000 and
// non-deductible expenses 15000 give a fiscal result of 100000, carried through the comments
// below.
Json compute_d101_sheet(const D101Input& in, const D101Caps& caps) {
  try {
    const Decimal fiscal = in.accounting_result - in.non_taxable_revenue - in.fiscal_deductions + in.non_deductible_expenses;
    // The cap rests on the profit of the year, so a fiscal loss gives a cap of zero and leaves the
    // prior loss untouched. With a loss_offset of 0.70 the cap is 70000.
    const Decimal loss_cap = (max0(fiscal) * caps.loss_offset).round_dp(2);
    const Decimal prior = max0(in.prior_loss);
    // A prior loss of 80000 is used up to the cap, 70000, and 10000 remains. A negative prior loss
    // counts as zero here, although the sheet still shows the figure as entered.
    const Decimal loss_used = std::min(prior, loss_cap);
    const Decimal loss_remaining = prior - loss_used;
    const Decimal taxable = max0(fiscal - loss_used);
    // Rounded to two decimals before the credit is taken, so later lines subtract the same tax the
    // sheet shows. A taxable profit of 30000 at a rate of 0.16 gives 4800.
    const Decimal tax = (taxable * caps.tax_rate).round_dp(2);
    // The lower of two limits applies, one on turnover and one on the tax. With 0.0075 of a
    // turnover of 1000000 and 0.20 of the tax, they are 7500 and 960, so the cap is 960.
    const Decimal cap = std::min((in.turnover * caps.sponsorship_turnover).round_dp(2),
                                 (tax * caps.sponsorship_tax).round_dp(2));
    // Of a sponsorship of 2000, 960 is credited. A negative sponsorship or a negative turnover
    // yields no credit, so the credit can't raise the tax.
    const Decimal credit = max0(std::min(in.sponsorship, cap));
    const Decimal after = tax - credit;
    // One signed difference feeds both balance lines, so at most one of them is above zero. Tax
    // after credit 3840 less 5000 paid in advance is -1160: balanceDue is 0 and balanceRecoverable
    // is 1160.
    const Decimal difference = after - in.anticipated_payments;
    Json j = Json::object();
    j["accountingResult"] = support::two_decimals(in.accounting_result);
    j["nonTaxableRevenue"] = support::two_decimals(in.non_taxable_revenue);
    j["fiscalDeductions"] = support::two_decimals(in.fiscal_deductions);
    j["nonDeductibleExpenses"] = support::two_decimals(in.non_deductible_expenses);
    j["fiscalResult"] = support::two_decimals(fiscal);
    j["priorLoss"] = support::two_decimals(in.prior_loss);
    j["lossUsed"] = support::two_decimals(loss_used);
    j["lossRemaining"] = support::two_decimals(loss_remaining);
    j["taxableProfit"] = support::two_decimals(taxable);
    j["tax16"] = support::two_decimals(tax);
    j["sponsorshipCap"] = support::two_decimals(cap);
    j["sponsorshipCredit"] = support::two_decimals(credit);
    j["taxAfterCredits"] = support::two_decimals(after);
    j["anticipatedPayments"] = support::two_decimals(in.anticipated_payments);
    j["balanceDue"] = support::two_decimals(max0(difference));
    j["balanceRecoverable"] = support::two_decimals(max0(-difference));
    return j;
  } catch (const support::DecimalOverflow&) {
    throw AppError::validation(kD101TooLarge);
  }
}


// ---- D700 ----------------------------------------------------------------------

namespace {

// A key that may be left out: its default then; present, decoded strictly
// (null refused unless the type is optional).
template <class T>
T field_or(const Json& o, const char* key, T fallback) {
  // Absence is tested on the key itself, so a null isn't replaced by the fallback; it goes to the
  // strict decode.
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  return args::decode<T>(*it);
}

// An empty optional passes through, since leaving the mention out is allowed. Given text must
// match a listed variant exactly, including case, and the error lists the accepted ones.
std::optional<std::string> one_of(const Json& o, const char* key, std::initializer_list<const char*> texts) {
  auto v = args::field<std::optional<std::string>>(o, key);
  if (!v) return v;
  for (const char* t : texts)
    if (*v == t) return v;
  std::string list;
  for (const char* t : texts) list += std::string(list.empty() ? "" : ", ") + "`" + t + "`";
  throw args::DecodeError("unknown variant `" + *v + "`, expected one of " + list);
}

}  // namespace

D700SectA D700SectA::decode(const Json& v) {
  // The D700 records take objects and not arrays, as they call expect_object directly instead of
  // record_object.
  args::expect_object(v, "D700SectA");
  D700SectA a;
  a.cui = args::field<std::string>(v, "cui");
  a.den = args::field<std::string>(v, "den");
  a.adresa = args::field<std::string>(v, "adresa");
  a.judet_cod = args::field<std::string>(v, "judetCod");
  a.forma_juridica = args::field<std::string>(v, "formaJuridica");
  a.repr_nume = args::field<std::string>(v, "reprNume");
  a.repr_prenume = args::field<std::string>(v, "reprPrenume");
  // The fields read with field_or may be missing and are then empty strings; the others in this
  // section go through args::field with a plain string type.
  a.repr_cnp = field_or<std::string>(v, "reprCnp", "");
  a.repr_functie = args::field<std::string>(v, "reprFunctie");
  a.email = field_or<std::string>(v, "email", "");
  a.telefon = field_or<std::string>(v, "telefon", "");
  return a;
}

D700SectB D700SectB::decode(const Json& v) {
  args::expect_object(v, "D700SectB");
  D700SectB b;
  b.tva_mentiune = one_of(v, "tvaMentiune",
                          {"inregistrare", "anulare", "trecerea_la_lunar", "trecerea_la_trimestrial",
                           "tva_la_incasare_inregistrare", "tva_la_incasare_anulare"});
  b.tva_data = args::field<std::optional<std::string>>(v, "tvaData");
  b.regim_fiscal = one_of(v, "regimFiscal",
                          {"trecerea_la_micro", "trecerea_la_profit", "modificare_frecventa_profit_lunar",
                           "modificare_frecventa_profit_trimestrial"});
  b.regim_fiscal_data = args::field<std::optional<std::string>>(v, "regimFiscalData");
  b.alte_mentiuni = field_or<std::vector<std::string>>(v, "alteMentiuni", {});
  return b;
}

SediuSecundar SediuSecundar::decode(const Json& v) {
  args::expect_object(v, "SediuSecundar");
  // The values are matched to the members by position, so this order has to follow the declaration
  // order of the struct. All three are strings, and a swap would compile unnoticed.
  return {args::field<std::string>(v, "judetCod"), args::field<std::string>(v, "adresa"), args::field<std::string>(v, "tip")};
}

D700SectC D700SectC::decode(const Json& v) {
  args::expect_object(v, "D700SectC");
  D700SectC c;
  c.sedii_secundare = field_or<std::vector<SediuSecundar>>(v, "sediiSecundare", {});
  c.domiciliu_fiscal_nou = args::field<std::optional<std::string>>(v, "domiciliuFiscalNou");
  return c;
}

D700SectD D700SectD::decode(const Json& v) {
  args::expect_object(v, "D700SectD");
  return {args::field<std::optional<std::string>>(v, "motiv"), args::field<std::optional<std::string>>(v, "dataRadiere")};
}

D700Input D700Input::decode(const Json& v) {
  args::expect_object(v, "D700Input");
  D700Input in;
  in.luna = args::field<std::optional<std::uint32_t>>(v, "luna");
  in.an = args::field<std::optional<std::int32_t>>(v, "an");
  in.fel_d = args::field<std::optional<std::uint8_t>>(v, "felD");
  in.dec_inreg = args::field<std::optional<std::string>>(v, "decInreg");
  in.total_plata_a = field_or<std::int64_t>(v, "totalPlataA", 0);
  in.cif = field_or<std::string>(v, "cif", "");
  in.den = field_or<std::string>(v, "den", "");
  in.nume_decl = args::field<std::optional<std::string>>(v, "numeDecl");
  in.pren_decl = args::field<std::optional<std::string>>(v, "prenDecl");
  in.func_decl = args::field<std::optional<std::string>>(v, "funcDecl");
  // Pairs each JSON key with the address of its flag in the local result, so all the ticks share
  // one rule: missing means false, null is refused. A new tick needs a row here and a flag call in
  // build_d700_xml.
  struct {
    const char* key;
    bool* flag;
  } flags[] = {{"bifaA", &in.bifa_a},     {"bifaB", &in.bifa_b},     {"bifaC", &in.bifa_c},
               {"bifaD", &in.bifa_d},     {"bifaF", &in.bifa_f},     {"bifaG", &in.bifa_g},
               {"bifa3b", &in.bifa_3b},   {"bifaB3", &in.bifa_b3},   {"bifaB11", &in.bifa_b11},
               {"bifa113b", &in.bifa_113b}, {"bifaB8", &in.bifa_b8}};
  for (auto& f : flags) *f.flag = field_or<bool>(v, f.key, false);
  in.data_3b = args::field<std::optional<std::string>>(v, "data3b");
  in.bifa_8b = args::field<std::optional<std::uint8_t>>(v, "bifa8b");
  // A section that is present is decoded in full by its own type, so an error inside it fails the
  // whole input. An absent optional section matters later, because the builder derives ticks from
  // presence.
  in.sect_a = args::field<std::optional<D700SectA>>(v, "sectA");
  in.sect_b = args::field<std::optional<D700SectB>>(v, "sectB");
  in.sect_c = args::field<std::optional<D700SectC>>(v, "sectC");
  in.sect_d = args::field<std::optional<D700SectD>>(v, "sectD");
  return in;
}

// Works out which sections are active, refuses what it can't write, then fills one attribute list.
// The order of the refusals matters to the user: no active section first, then mentions that have
// no attributes, then the missing sub-tick of section B.
std::string build_d700_xml(const D700Input& in) {
  // A section counts as active when ticked or when it has content. For A the mere presence of the
  // record is enough, while B, C and D need something filled in. A date alone in section B doesn't
  // activate it.
  const bool a = in.bifa_a || in.sect_a.has_value();
  const bool b = in.bifa_b || (in.sect_b && (in.sect_b->tva_mentiune || in.sect_b->regim_fiscal ||
                                            !in.sect_b->alte_mentiuni.empty()));
  const bool c = in.bifa_c || (in.sect_c && (in.sect_c->domiciliu_fiscal_nou || !in.sect_c->sedii_secundare.empty()));
  const bool d = in.bifa_d || (in.sect_d && (in.sect_d->motiv || in.sect_d->data_radiere));
  if (!(a || b || c || d || in.bifa_f || in.bifa_g))
    throw AppError::validation("D700: nicio bifă activă (A, B, C, D, F, G). Selectați cel puțin o secțiune.");
  // The v4 attributes of the mentions of sections B to D are not known yet:
  // a file written without them would file the declaration emptied.
  std::vector<std::string> unwritten;
  // Wider than the test for b: the two dates count as well, so a date entered beside a ticked box
  // isn't dropped silently.
  if (in.sect_b && (in.sect_b->tva_mentiune || in.sect_b->tva_data || in.sect_b->regim_fiscal ||
                    in.sect_b->regim_fiscal_data || !in.sect_b->alte_mentiuni.empty()))
    unwritten.push_back("B");
  if (in.sect_c && (in.sect_c->domiciliu_fiscal_nou || !in.sect_c->sedii_secundare.empty())) unwritten.push_back("C");
  if (in.sect_d && (in.sect_d->motiv || in.sect_d->data_radiere)) unwritten.push_back("D");
  // Past this check sections B, C and D hold no mentions, so b, c and d equal the ticks given in
  // the input. A can still be active through its record alone.
  if (!unwritten.empty()) {
    std::string names;
    for (const auto& n : unwritten) names += (names.empty() ? "" : ", ") + n;
    throw AppError::validation("D700: mențiunile din secțiunea " + names +
                               " nu sunt încă scrise în XML — depuneți-le prin formularul oficial ANAF.");
  }
  if (b && !in.bifa_b3 && !in.bifa_b11 && !in.bifa_b8)
    throw AppError::validation(
        "D700 R51: Bifa_B=1 necesită cel puțin o sub-bifă activă (Bifa_B3=TVA la încasare, Bifa_B11=anulare TVA la "
        "încasare, sau Bifa_B8=altă obligație din secțiunea B). Selectați sub-bifa corespunzătoare mențiunii.");

  // The top-level value wins and section A fills in when it is empty; with neither, the attribute
  // is written empty.
  const std::string cif = !in.cif.empty() ? text::trim(in.cif) : in.sect_a ? text::trim(in.sect_a->cui) : "";
  const std::string den = support::truncate_xml_text(
      !in.den.empty() ? text::trim(in.den) : in.sect_a ? text::trim(in.sect_a->den) : "", 200);
  auto named = [](const std::optional<std::string>& s, std::size_t limit) {
    // Trimmed before truncating, so surrounding spaces don't use up the limit.
    return support::truncate_xml_text(text::trim(s.value_or("")), limit);
  };
  const std::string nume = named(in.nume_decl, 75), pren = named(in.pren_decl, 75), func = named(in.func_decl, 50);
  // Counts the six main ticks and not the sub-ticks. It serves as the control total when the input
  // gives none or 0: sections A and F active give 2.
  const int marked = int(a) + int(b) + int(c) + int(d) + int(in.bifa_f) + int(in.bifa_g);

  support::XmlAttrs at;
  at.emplace_back("xmlns", "mfp:anaf:dgti:d700:declaratie:v4");
  if (in.an) at.emplace_back("an", std::to_string(*in.an));
  if (in.luna) at.emplace_back("luna", std::to_string(*in.luna));
  at.emplace_back("felD", std::to_string(in.fel_d ? *in.fel_d : 2));
  if (in.dec_inreg) at.emplace_back("dec_inreg", text::trim(*in.dec_inreg));
  at.emplace_back("totalPlata_A",
                  std::to_string(field_value(in.total_plata_a != 0 ? in.total_plata_a : marked, "totalPlata_A")));
  at.emplace_back("cif", cif);
  at.emplace_back("den", den);
  if (!nume.empty()) at.emplace_back("nume_decl", nume);
  if (!pren.empty()) at.emplace_back("pren_decl", pren);
  if (!func.empty()) at.emplace_back("func_decl", func);
  auto flag = [&](bool on, const char* name) {
    if (on) at.emplace_back(name, "1");
  };
  flag(a, "Bifa_A");
  flag(b, "Bifa_B");
  flag(c, "Bifa_C");
  flag(d, "Bifa_D");
  flag(in.bifa_f, "Bifa_F");
  flag(in.bifa_g, "Bifa_G");
  flag(in.bifa_3b, "Bifa_3b");
  flag(in.bifa_b3, "Bifa_B3");
  flag(in.bifa_b11, "Bifa_B11");
  flag(in.bifa_113b, "Bifa11_3b");
  // The date depends on its tick: without bifa_113b it is left out even if it was given. The same
  // holds for Bifa_8b and bifa_b8.
  if (in.bifa_113b && in.data_3b) at.emplace_back("Data_3b", text::trim(*in.data_3b));
  flag(in.bifa_b8, "Bifa_B8");
  if (in.bifa_b8 && in.bifa_8b) at.emplace_back("Bifa_8b", std::to_string(*in.bifa_8b));

  auto w = support::start_xml_document();
  support::write_xml_start(w, "D700", at);
  support::write_xml_end(w, "D700");
  // finish_xml_document takes the writer by move, so w must not be used after this.
  return support::indent_xml(support::finish_xml_document(std::move(w)));
}

// ---- D710 ----------------------------------------------------------------------

D710Header D710Header::decode(const Json& v) {
  // As with the other records that accept arrays, this list sets the positions. It differs from
  // the D100 header: rectificativa and temei stand before the contacts, so arrays for the two
  // forms aren't interchangeable.
  const Json o = record_object(
      v, {"cui", "den", "adresa", "luna", "an", "dAnulare", "rectificativa", "temei", "telefon", "fax", "mail", "cifR",
          "denR", "adrR", "telR", "faxR", "emailR", "cifS", "dSucc", "dDizolv", "dEnergie", "dModif", "numeDeclar",
          "prenumeDeclar", "functieDeclar"},
      "D710Header");
  D710Header h;
  h.cui = args::field<std::string>(o, "cui");
  h.den = args::field<std::string>(o, "den");
  h.adresa = args::field<std::string>(o, "adresa");
  h.luna = args::field<std::uint32_t>(o, "luna");
  h.an = args::field<std::int32_t>(o, "an");
  h.d_anulare = args::field<std::uint8_t>(o, "dAnulare");
  h.rectificativa = field_or<bool>(o, "rectificativa", false);
  h.temei = args::field<std::optional<std::uint8_t>>(o, "temei");
  // The two arrays are parallel, and the loop bound repeats their length. Adding an optional text
  // means extending both at the same index and raising the bound, otherwise a value ends up in the
  // wrong field.
  std::optional<std::string>* texts[] = {&h.telefon, &h.fax, &h.mail, &h.cif_r, &h.den_r, &h.adr_r, &h.tel_r, &h.fax_r, &h.email_r, &h.cif_s};
  const char* keys[] = {"telefon", "fax", "mail", "cifR", "denR", "adrR", "telR", "faxR", "emailR", "cifS"};
  for (int i = 0; i < 10; ++i) *texts[i] = args::field<std::optional<std::string>>(o, keys[i]);
  h.d_succ = args::field<std::optional<std::uint8_t>>(o, "dSucc");
  h.d_dizolv = args::field<std::optional<std::uint8_t>>(o, "dDizolv");
  h.d_energie = args::field<std::optional<std::uint8_t>>(o, "dEnergie");
  h.d_modif = args::field<std::optional<std::uint8_t>>(o, "dModif");
  read_declarant(o, h);
  return h;
}

D710Obligation D710Obligation::decode(const Json& v) {
  const Json o = record_object(v,
                               {"codOblig", "codBugetar", "scadenta", "nrEvid", "sumaDatI", "sumaDatC", "sumaDedI",
                                "sumaDedC", "sumaPlataI", "sumaPlataC", "sumaRestI", "sumaRestC", "cota", "denOblig"},
                               "D710Obligation");
  D710Obligation r;
  r.cod_oblig = args::field<std::uint32_t>(o, "codOblig");
  r.cod_bugetar = args::field<std::string>(o, "codBugetar");
  r.scadenta = dotted_due_date(args::field<std::string>(o, "scadenta"));
  r.nr_evid = args::field<std::uint64_t>(o, "nrEvid");
  r.suma_dat_i = amount_field(o, "sumaDatI");
  r.suma_dat_c = amount_field(o, "sumaDatC");
  r.suma_ded_i = amount_field(o, "sumaDedI");
  r.suma_ded_c = amount_field(o, "sumaDedC");
  r.suma_plata_i = amount_field(o, "sumaPlataI");
  r.suma_plata_c = amount_field(o, "sumaPlataC");
  r.suma_rest_i = amount_field(o, "sumaRestI");
  r.suma_rest_c = amount_field(o, "sumaRestC");
  r.cota = args::field<std::optional<std::uint8_t>>(o, "cota");
  r.den_oblig = field_or<std::string>(o, "denOblig", "");
  return r;
}

D710Input D710Input::decode(const Json& v) {
  const Json o = record_object(v, {"header", "obligations"}, "D710Input");
  // Braced values are evaluated left to right, so the header is decoded first and its error is
  // reported before one in the obligations.
  return {args::field<D710Header>(o, "header"), args::field<std::vector<D710Obligation>>(o, "obligations")};
}

// Runs its checks on the list, the month and the C amounts before anything is written, then totals
// the amounts, then writes the header and one empty element per obligation. Only the rate is
// checked during writing; since the document is returned at the end, a refusal there leaves no
// partial result.
std::string build_d710_xml(const D710Input& in) {
  const auto& h = in.header;
  if (in.obligations.empty())
    throw AppError::validation(
        "D710: lista de obligații rectificate este goală. Adăugați cel puțin o obligație (cod_oblig + cod_bugetar + "
        "scadenta).");
  if (h.luna < 1 || h.luna > 12)
    throw AppError::validation("D710: luna " + std::to_string(h.luna) + " este invalidă — trebuie să fie 1-12.");
  for (std::size_t i = 0; i < in.obligations.size(); ++i) {
    const auto& o = in.obligations[i];
    // Tests whether an amount was given, not its size, so a C amount of 0 is enough. The message
    // counts obligations from 1.
    if (!o.suma_dat_c && !o.suma_ded_c && !o.suma_plata_c && !o.suma_rest_c)
      throw AppError::validation("D710: obligația " + std::to_string(i + 1) + " (cod_oblig=" + std::to_string(o.cod_oblig) +
                                 ") nu are nicio sumă corectă (C) completată. Introduceți cel puțin suma datorată corectă "
                                 "(suma_dat_C) — aceasta reprezintă totalul corect, NU diferența față de suma inițial "
                                 "declarată.");
  }
  // Each figure and the control total fit their fields or the declaration is refused.
  std::int64_t total = 0;
  for (const auto& o : in.obligations) {
    const std::pair<const char*, const std::optional<Decimal>*> sums[] = {
        {"suma_dat_I", &o.suma_dat_i},     {"suma_dat_C", &o.suma_dat_c},   {"suma_ded_I", &o.suma_ded_i},
        {"suma_ded_C", &o.suma_ded_c},     {"suma_plata_I", &o.suma_plata_i}, {"suma_plata_C", &o.suma_plata_c},
        {"suma_rest_I", &o.suma_rest_i},   {"suma_rest_C", &o.suma_rest_c}};
    for (const auto& [name, a] : sums)
      if (*a) total = field_sum(total, field_whole_lei_positive(**a, name), "totalPlata_A");
  }
  if (total < 1) total = 0;

  auto text = [](std::string_view s, std::size_t limit) { return support::truncate_xml_text(text::trim(s), limit); };
  support::XmlAttrs at;
  at.emplace_back("xmlns", "mfp:anaf:dgti:d710:declaratie:v2");
  at.emplace_back("luna", std::to_string(h.luna));
  at.emplace_back("an", std::to_string(h.an));
  auto small = [&](const char* name, const std::optional<std::uint8_t>& v) {
    if (v) at.emplace_back(name, std::to_string(*v));
  };
  small("d_succ", h.d_succ);
  small("d_dizolv", h.d_dizolv);
  small("d_energie", h.d_energie);
  small("d_modif", h.d_modif);
  at.emplace_back("d_anulare", std::to_string(h.d_anulare));
  small("temei", h.temei);
  if (h.rectificativa) at.emplace_back("d_recN", "1");
  at.emplace_back("nume_declar", text(h.nume_declar, 75));
  at.emplace_back("prenume_declar", text(h.prenume_declar, 75));
  at.emplace_back("functie_declar", text(h.functie_declar, 50));
  at.emplace_back("cui", text::trim(h.cui));
  if (h.cif_s) at.emplace_back("cifS", text::trim(*h.cif_s));
  at.emplace_back("den", text(h.den, 200));
  at.emplace_back("adresa", text(h.adresa, 1000));
  // A limit of 0 means "trim but don't cut", used for cifR, where a shortened identifier would be
  // a different one. The test is whether a value was given, so one that trims to nothing still
  // yields an empty attribute.
  auto opt = [&](const char* name, const std::optional<std::string>& v, std::size_t limit) {
    if (v) at.emplace_back(name, limit ? text(*v, limit) : text::trim(*v));
  };
  opt("telefon", h.telefon, 15);
  opt("fax", h.fax, 15);
  opt("mail", h.mail, 200);
  opt("cifR", h.cif_r, 0);
  opt("denR", h.den_r, 200);
  opt("adrR", h.adr_r, 1000);
  opt("telR", h.tel_r, 15);
  opt("faxR", h.fax_r, 15);
  opt("emailR", h.email_r, 200);
  at.emplace_back("totalPlata_A", std::to_string(total));

  auto w = support::start_xml_document();
  support::write_xml_start(w, "declaratie710", at);
  for (const auto& o : in.obligations) {
    support::XmlAttrs oa;
    oa.emplace_back("cod_oblig", std::to_string(o.cod_oblig));
    oa.emplace_back("cod_bugetar", text(o.cod_bugetar, 10));
    oa.emplace_back("scadenta", text::trim(o.scadenta));
    // Follows the same rule as D100: a typed number is padded, otherwise it is built from the
    // period and the due date. The month check above keeps the period month within the two digits
    // it has there.
    oa.emplace_back("nr_evid", obligation_nr_evid(h.luna, h.an, o.cod_oblig, o.scadenta, o.nr_evid));
    auto amt = [&](const char* name, const std::optional<Decimal>& v) {
      // Converts exactly as the totalling loop did, so the written figures add up to totalPlata_A.
      if (v) oa.emplace_back(name, std::to_string(field_whole_lei_positive(*v, name)));
    };
    amt("suma_dat_I", o.suma_dat_i);
    amt("suma_dat_C", o.suma_dat_c);
    amt("suma_ded_I", o.suma_ded_i);
    amt("suma_ded_C", o.suma_ded_c);
    amt("suma_plata_I", o.suma_plata_i);
    amt("suma_plata_C", o.suma_plata_c);
    amt("suma_rest_I", o.suma_rest_i);
    amt("suma_rest_C", o.suma_rest_c);
    // The range differs from D100, which refuses 2, and no default is filled in: without a rate
    // the attribute is left out whatever the code.
    if (o.cota && (*o.cota < 1 || *o.cota > 3))
      throw AppError::validation("Cota " + std::to_string(*o.cota) + " nu este una a formularului D710: 1, 2 sau 3.");
    if (o.cota) oa.emplace_back("cota", std::to_string(*o.cota));
    support::write_xml_empty(w, "obligatie", oa);
  }
  support::write_xml_end(w, "declaratie710");
  return support::indent_xml(support::finish_xml_document(std::move(w)));
}

}  // namespace tavorin::decl
