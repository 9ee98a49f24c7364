#pragma once
// The dividend register: a distribution to one beneficiary, its withholding
// tax by the rate of its distribution date, and its journal (D 117 gross /
// C 457 net / C 446 tax, journal DIVERSE, source DIVIDEND), written in one
// BEGIN IMMEDIATE transaction with the lock check of its month; the
// beneficiary data completed later; a distribution deleted with its journal.
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "dividends/dividend_reads.h"
#include "support/decimal.h"

namespace tavorin::dividends {

struct DividendInput {
  std::string company_id;
  std::string distribution_date;
  std::optional<std::string> payment_date;
  std::string gross_amount;
  bool interim_2025 = false;
  std::optional<std::string> shareholder;
  std::optional<std::string> beneficiary_cnp;
  bool beneficiary_resident = true;
  std::optional<std::string> beneficiary_type;
  std::optional<std::string> beneficiary_country;
  std::optional<std::string> beneficiary_foreign_tax_id;
  bool exempt_art43_4 = false;
  std::optional<std::string> note;
  static DividendInput decode(const Json& v);
};

// A field of an update: absent keeps what is stored, null clears it, a value
// replaces it.
template <class T>
struct Patch {
  bool present = false;
  std::optional<T> value;
};

struct DividendBeneficiaryUpdate {
  std::string id;
  std::string company_id;
  Patch<std::string> payment_date, shareholder, beneficiary_cnp, beneficiary_type, beneficiary_country,
      beneficiary_foreign_tax_id, note;
  // Null, like absence, keeps the stored residence: it has no empty state.
  Patch<bool> beneficiary_resident;
  static DividendBeneficiaryUpdate decode(const Json& v);
};

// Tax and net of a gross amount (already rounded to the ban) at `rate` percent:
// tax = gross × rate / 100 to two decimals, half away from zero; net = gross − tax.
struct DividendAmounts {
  std::string gross, tax, net;
};
DividendAmounts dividend_amounts(const support::Decimal& gross, int rate);

// The journal's description: "Repartizare dividende 2025-03-10 (impozit 10%)",
// or "... (scutit art. 43 alin. (4) C.fisc.)" when exempt.
std::string dividend_journal_description(std::string_view date, int rate, bool exempt);

Dividend create_dividend(db::Pool& pool, const DividendInput& in);
Dividend update_dividend_beneficiary(db::Pool& pool, const DividendBeneficiaryUpdate& up);
void delete_dividend(db::Pool& pool, std::string_view id, std::string_view company_id);

inline constexpr const char* kDistributionDateInvalid =
    "Data distribuirii trebuie să fie o dată calendaristică validă (AAAA-LL-ZZ).";
inline constexpr const char* kPaymentDateInvalid =
    "Data plății trebuie să fie o dată calendaristică validă (AAAA-LL-ZZ).";
inline constexpr const char* kGrossInvalid = "Sumă brută dividende invalidă.";
inline constexpr const char* kGrossNotPositive = "Suma brută a dividendelor trebuie să fie > 0.";
inline constexpr const char* kCnpInvalid = "CNP beneficiar invalid — 13 cifre cu cifra de control corectă.";
inline constexpr const char* kExemptOnlyResidentPj =
    "Scutirea art. 43 alin. (4) se aplică doar dividendelor către o persoană juridică rezidentă (participație ≥10% "
    "deținută ≥1 an).";

}  // namespace tavorin::dividends
