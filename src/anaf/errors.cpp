/*
 * Turns error codes found in ANAF replies into Romanian sentences for the user. A lookup table,
 * built on first use and only read after that, maps upper-case codes to full texts, with several
 * codes sharing one text. A reply body first has its code cut out from between a marker and the
 * next quote, while a bare message is looked up as it stands. Whatever the table does not know
 * ends in the same fallback, a fixed prefix plus a bounded piece of the input, so a single message
 * never yields an empty explanation.
 */
#include "anaf/errors.h"

#include <string>
#include <unordered_map>

#include "support/text.h"
#include "ubl/primitives.h"

namespace tavorin::anaf {

namespace {

// The map is handed out by const reference and nothing changes it after it is built, so pointers
// into its values stay good for as long as the program's static objects live.
const std::unordered_map<std::string_view, std::string>& table() {
  // A function-local static is initialised once, on the first call, and the language makes other
  // threads wait until that is finished. No lock is needed for the reads that follow.
  static const std::unordered_map<std::string_view, std::string> t = [] {
    std::unordered_map<std::string_view, std::string> m;
    // Keys must be written in upper case here, because lookup upper-cases what it searches for; a
    // lower-case key could never match. They must also be string literals or other static text,
    // since the map stores only views of them.
    auto add = [&](std::initializer_list<std::string_view> keys, std::string text) {
      // Each key gets its own copy of the text, so CIFV and CIF_INVALID lead to equal but separate
      // strings. emplace leaves an existing entry alone: if a key were listed twice, the earlier
      // text would win without any notice.
      for (auto k : keys) m.emplace(k, text);
    };
    add({"CIFV", "CIF_INVALID"}, "CIF-ul furnizorului nu este valid. Verificați formatul (RO + cifre, max 10 cifre).");
    add({"CIFS", "CIF_NOT_REGISTERED"}, "CIF-ul nu este înregistrat în sistemul RO e-Factura. Verificați dacă firma a aderat la sistem.");
    add({"CIFC", "CIF_CUSTOMER_INVALID"}, "CIF-ul cumpărătorului nu este valid. Verificați formatul.");
    add({"CIFCS", "CIF_CUSTOMER_NOT_REGISTERED"}, "CIF-ul cumpărătorului nu este înregistrat în RO e-Factura. Cumpărătorul poate să nu fie obligat să utilizeze sistemul.");
    add({"SUMA_TVA", "VAT_MISMATCH"}, "Suma TVA calculată nu corespunde cu sumele pe linii. Verificați cotele TVA.");
    add({"ENCODING", "BOM_MISSING"}, "XML-ul trebuie să fie UTF-8 cu BOM (0xEF 0xBB 0xBF). Regenerați factura.");
    add({"NO_LINES", "LINII_LIPSA"}, "Factura nu conține nicio linie de produse/servicii. Adăugați cel puțin o linie.");
    add({"SUMA_NETA", "NET_MISMATCH"}, "Suma netă (fără TVA) nu corespunde cu suma liniilor. Recalculați.");
    add({"SUMA_LINIE", "LINE_TOTAL_MISMATCH"}, "Totalul unei linii (qty × preț) nu corespunde. Verificați calculele pe fiecare linie.");
    // The required value is taken from the UBL constant instead of being typed again, so a change
    // of that constant also changes this message. Converting it to std::string lets + join it to
    // the literal.
    add({"PROFILE_ID"}, "ProfileID incorect. Valoarea cerută: " + std::string(ubl::kProfileId));
    add({"DATA_VECHE", "DATE_TOO_OLD"}, "Data facturii este prea veche. În mediul de test, facturile trebuie să fie din ultimele 30 zile.");
    add({"COD_POSTAL", "POSTAL_CODE_INVALID"}, "Codul poștal este în format incorect.");
    add({"SUMA_TOTALA", "TOTAL_MISMATCH"}, "Suma totală a facturii nu corespunde cu suma liniilor + TVA. Recalculați totalul.");
    add({"XSD_INVALID", "SCHEMA_XSD_INVALID"}, "Factura nu respectă structura XML UBL 2.1 cerută de ANAF. Verificați generatorul.");
    add({"FUTURE_DATE", "DATA_VIITOARE"}, "Data facturii este în viitor. ANAF nu acceptă facturi cu dată viitoare.");
    add({"SCUTIRE_TVA", "VAT_EXEMPTION_REASON"}, "Motivul scutirii de TVA lipsește. Adăugați TaxExemptionReasonCode și TaxExemptionReason.");
    add({"CIUS_INVALID", "CUSTOMIZATION_ID"}, "CustomizationID incorect. Valoarea cerută: " + std::string(ubl::kCustomizationId));
    add({"DATA_EMITERE", "ISSUE_DATE_INVALID"}, "Data emiterii este invalidă sau în format greșit. Folosiți formatul ISO 8601 (YYYY-MM-DD).");
    add({"ADRESA_LIPSA", "ADDRESS_MISSING"}, "Adresa furnizorului sau cumpărătorului lipsește. Completați câmpurile obligatorii.");
    add({"IBAN_INVALID"}, "IBAN-ul furnizorului este invalid. Verificați formatul (RO + 22 caractere alfanumerice).");
    add({"UNIT_INVALID", "UNITATE_MASURA"}, "Unitatea de măsură nu este un cod UN/ECE valid. Folosiți: BUC, KGM, HUR, MON, MTR etc.");
    add({"PRET_NEGATIV", "PRICE_NEGATIVE"}, "Prețul unitar negativ nu este permis. Folosiți factura de storno pentru reduceri.");
    add({"MIJLOC_PLATA", "PAYMENT_MEANS_MISSING"}, "Mijlocul de plată (PaymentMeans) lipsește. Adăugați codul: 30 (transfer), 10 (numerar), 48 (card).");
    add({"CERT_INVALID", "CERTIFICAT_INVALID"}, "Certificatul digital este invalid sau expirat. Obțineți un certificat nou de pe portalul ANAF.");
    add({"CERT_EXPIRED", "CERTIFICAT_EXPIRAT"}, "Certificatul digital a expirat. Reînnoire necesară prin portalul ANAF SPV.");
    add({"SUMA_NEGATIVA", "NEGATIVE_AMOUNT"}, "Sumele negative nu sunt permise pe facturile standard. Folosiți factura de storno.");
    add({"DATA_SCADENTA", "DUE_DATE_INVALID"}, "Data scadenței este invalidă sau anterioară datei emiterii.");
    add({"NUMAR_INVALID", "NUMBER_INVALID"}, "Numărul facturii este invalid sau lipsește.");
    add({"TOKEN_EXPIRAT", "TOKEN_EXPIRED"}, "Token-ul de autentificare a expirat. Reautentificați-vă din Setări → Certificate.");
    add({"TARA_INVALIDA", "COUNTRY_INVALID"}, "Codul de țară este invalid. Folosiți codul ISO 3166-1 alpha-2 (RO, DE, FR etc.).");
    add({"EMAIL_INVALID"}, "Adresa de email este invalidă.");
    add({"TVA_INEXISTENT", "VAT_RATE_MISSING"}, "Lipsește cota TVA pe o linie. Completați vat_rate pentru fiecare produs/serviciu.");
    add({"NUMAR_DUPLICAT", "DUPLICATE_INVOICE"}, "Numărul facturii a mai fost transmis. Verificați seria și numărul — nu se poate trimite aceeași factură de două ori.");
    add({"SERIE_INVALIDA", "SERIES_INVALID"}, "Seria facturii conține caractere nevalide. Folosiți doar litere și cifre.");
    add({"FURNIZOR_LIPSA", "SUPPLIER_MISSING"}, "Informațiile furnizorului (AccountingSupplierParty) lipsesc sau sunt incomplete.");
    add({"FILE_TOO_LARGE", "DIMENSIUNE_DEPASITA"}, "Fișierul XML depășește dimensiunea maximă permisă de ANAF (10 MB). Reduceți numărul de linii.");
    add({"FORMAT_INVALID", "INVALID_FORMAT"}, "Formatul fișierului este invalid. ANAF acceptă doar XML UBL 2.1.");
    add({"STORNO_INVALID", "FACTURA_STORNO_INVALIDA"}, "Factura de storno referă o factură inexistentă sau deja stornată.");
    add({"COD_TVA_INVALID", "VAT_CODE_INVALID"}, "Codul de categorie TVA este invalid. Valorile acceptate: S (standard), Z (zero), E (scutit), AE (taxare inversă).");
    add({"DESCRIERE_LIPSA", "DESCRIPTION_MISSING"}, "Descrierea produsului/serviciului lipsește de pe o linie.");
    add({"CHARSET_INVALID", "ENCODING_INVALID"}, "Codificarea caracterelor este incorectă. Fișierul trebuie să fie UTF-8 cu BOM.");
    add({"CURRENCY_INVALID"}, "Codul de monedă este invalid. Folosiți RON pentru tranzacții interne sau codul ISO 4217.");
    add({"VAT_RATE_INVALID", "COTA_TVA_INVALIDA"}, "Cota TVA este invalidă pentru categoria selectată. Cotele acceptate în RO: 19%, 9%, 5%, 0%.");
    add({"CUMPARATOR_LIPSA", "CUSTOMER_MISSING"}, "Informațiile cumpărătorului (AccountingCustomerParty) lipsesc sau sunt incomplete.");
    add({"REFERINTA_STORNO", "STORNO_REF_MISSING"}, "Factura de storno trebuie să conțină referința la factura originală (BillingReference).");
    add({"PROCENT_DISCOUNT", "DISCOUNT_PERCENT"}, "Procentul de discount depășește 100% sau este negativ.");
    add({"NAMESPACE_INVALID"}, "Namespace-urile XML sunt incorecte. Verificați prefixele cbc: și cac:.");
    add({"INVOICE_TYPE_CODE"}, "InvoiceTypeCode trebuie să fie 380 pentru facturi normale sau 381 pentru note de credit.");
    add({"QUANTITY_NEGATIVE", "CANTITATE_NEGATIVA"}, "Cantitățile negative nu sunt permise pe facturile normale.");
    add({"COD_PLATA_INVALID", "PAYMENT_CODE_INVALID"}, "Codul mijlocului de plată este invalid. Valorile acceptate: 10 (numerar), 30 (transfer bancar), 48 (card).");
    add({"CURRENCY_MISMATCH", "MONEDA_NECONCORDANTA"}, "Moneda nu este consistentă în toată factura. Folosiți același cod de monedă pretutindeni.");
    add({"REFERINTA_COMANDA", "ORDER_REF_INVALID"}, "Referința la comandă (OrderReference) este invalidă sau lipsește identificatorul.");
    add({"SYSTEM_UNAVAILABLE", "SISTEM_INDISPONIBIL"}, "Sistemul ANAF este temporar indisponibil. Reîncercați în 30 de minute.");
    add({"FIRMA_NECERTIFICATA", "COMPANY_NOT_CERTIFIED"}, "Firma nu este înregistrată pentru e-Factura cu acest certificat. Verificați portalul ANAF.");
    return m;
  }();
  return t;
}

// The first `n` characters (whole UTF-8 sequences) of `s`.
std::string_view first_chars(std::string_view s, std::size_t n) {
  // Counts the characters begun so far. A character is cut off only when the next one starts, so
  // its trailing bytes stay with it.
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them
    // and something else for a byte that begins a character. For "ță" (C8 9B C4 83) and n = 1, the
    // byte at index 0 is counted, index 1 is skipped, and index 2 finds count equal to n: the
    // first two bytes are returned.
    if ((b & 0xC0) != 0x80) {
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  // Reached when the text has at most `n` characters; it is then returned whole. The result is a
  // view into the caller's text in either case.
  return s;
}

// The limit of 200 counts characters of the message, not bytes and not the prefix, so Romanian
// letters of two bytes are neither split nor counted twice.
std::string fallback(std::string_view text) { return "Eroare ANAF: " + std::string(first_chars(text, 200)); }

// Gives a pointer into the table, or null for an unknown code, so the callers can tell a miss from
// a text without copying. The whole string must match a key: "CIFV" is found, "CIFV: detalii" is
// not.
const std::string* lookup(std::string_view code) {
  // The upper-cased copy needs a name because the search uses a view of it, which must stay valid
  // until find returns.
  const std::string up = text::upper(code);
  auto it = table().find(up);
  return it == table().end() ? nullptr : &it->second;
}

// The text between `marker` and the next double quote, when both are there.
bool between(std::string_view text, std::string_view marker, std::string_view& code) {
  // On failure `code` is left untouched, which lets the caller try another marker with the same
  // variable.
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return false;
  // With `errorMessage="CIFV"` the marker is found at 0 and has 14 characters, so start is 14, the
  // closing quote is at 18 and the code is the 4 characters from 14. An empty value gives an empty
  // code and still counts as found.
  const auto start = at + marker.size();
  const auto end = text.find('"', start);
  if (end == std::string_view::npos) return false;
  code = text.substr(start, end - start);
  return true;
}

}  // namespace

std::string parse_anaf_error(std::string_view text) {
  std::string_view code;
  // The second marker is tried only if the first gives no quoted value. Once the first one does,
  // its code decides the result, even if it turns out to be unknown.
  if (between(text, "errorMessage=\"", code) || between(text, "\"eroare\":\"", code)) {
    if (const auto* e = lookup(code)) return *e;
  }
  // Uses the whole reply instead of the extracted code, so the user also sees the text around an
  // unknown code.
  return fallback(text);
}

std::string explain_anaf_message(std::string_view message) {
  if (const auto* e = lookup(message)) return *e;
  return fallback(message);
}

// Keeps the order of the input and any repeated messages; an empty list gives an empty string.
std::string explain_anaf_messages(const std::vector<std::string>& messages) {
  std::string out;
  for (const auto& m : messages) {
    // An empty `out` can only mean the first message, since every explanation has at least the
    // fallback's prefix. Two messages therefore get one separator and a single message gets none.
    if (!out.empty()) out += "; ";
    out += explain_anaf_message(m);
  }
  return out;
}

}  // namespace tavorin::anaf
