#pragma once
// The pure rules of the exchanges with other programs: fiscal-code keys and
// checks of imported rows, decimal texts as other programs write them, and
// the records of the SAGA and WinMentor files.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contacts.h"
#include "invoices/invoices.h"
#include "support/decimal.h"

namespace tavorin::exchange {

using support::Decimal;

// The key an import compares fiscal codes by: trimmed, upper-cased, every
// leading "RO" removed (so «RORO1» gives "1"), trimmed again. Unlike
// fiscal::cui_match_key, which removes one.
std::string cui_import_key(std::string_view cui);

// Whether an imported customer code is refused: never an empty text; never a
// text whose first two characters are ASCII letters other than "RO" (a
// foreign VAT number); otherwise exactly when fiscal::is_valid_cif refuses it.
bool is_invalid_customer_cui(std::string_view cui);

// A decimal as other programs write it: Unicode white space trimmed, an
// optional sign ("+" or "-"), digits with at most one ".", and an optional
// exponent (1e3, 1.5E-2). None for anything else or a value that does not fit.
std::optional<Decimal> read_decimal(std::string_view text);

// ---- the SAGA and WinMentor files ------------------------------------------

// One exported invoice with its partner and its lines.
struct ExportedInvoice {
  const db::Invoice* invoice = nullptr;
  const db::Contact* partner = nullptr;
  const std::vector<db::InvoiceLineItem>* lines = nullptr;
};

// The byte-order mark and the header record.
std::string saga_header();
std::string winmentor_header();
// The invoice's record (SAGA) or records (WinMentor, one per whole VAT rate,
// in ascending rate), each preceded by CR LF. The SAGA record's TARA is the
// partner's country ("RO" when it has none) and its TVA the invoice's VAT
// treatment (saga_vat_treatment), so the receiving program does not book an
// intra-community supply or an export as a domestic sale with VAT.
// "1": a sale with VAT (a line of category S, or no lines); otherwise the
// category its lines share: K intra-community supply, G export, AE reverse
// charge, E exempt, Z zero rate, O outside the scope (the first line's when
// they differ).
std::string saga_vat_treatment(const std::vector<db::InvoiceLineItem>* lines);
void append_saga_record(std::string& out, const ExportedInvoice& e);
// Answers the number of VAT-rate groups (0 when the invoice had no lines and
// its stored totals were used).
std::size_t append_winmentor_records(std::string& out, const ExportedInvoice& e);

// Amount forms of the two files: SAGA cuts to two decimals (12.345 gives
// 12.34), WinMentor rounds half away from zero (2.345 gives 2.35); both write
// exactly two decimals. An unreadable SAGA text is 0.00.
std::string saga_amount(std::string_view stored);
std::string winmentor_amount(const Decimal& sum);
// The exchange rate in its shortest form, never with an exponent; 1 when absent.
std::string export_rate(const std::optional<double>& rate);

}  // namespace tavorin::exchange
