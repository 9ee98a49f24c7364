/*
 * Writes rows straight into the test app's database, building each INSERT as text, so a test can
 * store forms that a command would not. Rows hang together only by the ids the caller passes:
 * lines and payments name their invoice, a credit note names the invoice it cancels, a journal
 * names its source document. Ids of lines, journals and entries are made here from one shared
 * counter. Totals, rates and VAT are stored as given and not checked against each other, so a test
 * has to keep them consistent itself.
 */
#pragma once
// A company's books written row by row, for the VAT readers of the ledger:
// issued and received invoices with their lines and payments, contacts and
// ledger journals. Documents that commands make are made by commands in the
// command tests; the rest (payments in a foreign currency, odd stored texts,
// journals as an earlier run left them) come from here.
#include <string>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::fixture {

// An aggregate, set up as VatBooks b{t}; adding a constructor would change how tests build it. It
// holds the app by reference, so the app must be declared first and outlive it.
struct VatBooks {
  TestApp& t;
  // Shared by every kind of generated id, so numbers skip within a kind: l-1 may be followed by
  // rl-2 and j-3.
  int seq = 0;

  // Doubles a single quote, so O'Neil becomes 'O''Neil'. An empty string becomes '' and not NULL.
  static std::string q(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
      if (c == '\'') out += '\'';
      out += c;
    }
    return out + "'";
  }
  static std::string q_or_null(const std::string* s) { return s ? q(*s) : "NULL"; }
  std::string next(const char* prefix) { return std::string(prefix) + std::to_string(++seq); }

  // A null start or end is stored as NULL, while "" is stored as an empty text; the settings test
  // depends on that difference. The fiscal code is derived from the id: c1 gets RO1c1.
  void company(const std::string& id, bool cash_vat = false, const char* start = nullptr,
               const char* end = nullptr) {
    exec(t, "INSERT INTO companies (id, cui, legal_name, address, city, county, cash_vat, cash_vat_start, "
            "cash_vat_end) VALUES (" +
                q(id) + ", " + q("RO1" + id) + ", " + q("Firma " + id) + ", 'Str. Mare 1', 'Cluj-Napoca', 'Cluj', " +
                (cash_vat ? "1" : "0") + ", " + (start ? q(start) : "NULL") + ", " + (end ? q(end) : "NULL") + ")");
  }
  void contact(const std::string& id, const std::string& company_id, const std::string& cui, bool cash_vat = false) {
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui, cash_vat) VALUES (" + q(id) + ", " +
                q(company_id) + ", 'CUSTOMER', " + q("Partener " + id) + ", " + q(cui) + ", " +
                (cash_vat ? "1" : "0") + ")");
  }

  struct Invoice {
    std::string id, company_id, date, status = "VALIDATED", currency = "RON";
    // Spliced in without quotes, so "4.9763" arrives as a number and the default as a real NULL.
    std::string rate = "NULL";  // SQL literal of exchange_rate
    // Not derived from the lines. A payment's share depends on it: 645.00 is half of an invoice
    // only once its total reads 1290.00.
    std::string total = "0";
    std::string storno_of;      // empty: none
    std::string number;         // full_number, the id when empty
    std::string contact_id = "k-1";
  };
  void invoice(const Invoice& i) {
    // Static, so it runs on across tests and instances; the stored number depends on which tests
    // ran earlier.
    static int n = 0;
    ++n;
    // The header's subtotal and VAT are fixed at '0', so any VAT figure a test expects has to come
    // from the lines.
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, storno_of_invoice_id) "
            "VALUES (" +
                q(i.id) + ", " + q(i.company_id) + ", " + q(i.contact_id) + ", 'FCT', " + std::to_string(n) + ", " +
                q(i.number.empty() ? i.id : i.number) + ", " + q(i.date) + ", " + q(i.date) + ", " + q(i.currency) +
                ", " + i.rate + ", '0', '0', " + q(i.total) + ", " + q(i.status) + ", " +
                (i.storno_of.empty() ? std::string("NULL") : q(i.storno_of)) + ")");
  }
  // category and rate as stored; amounts as stored texts.
  void line(const std::string& invoice_id, const std::string& category, const std::string& rate,
            const std::string& subtotal, const std::string& vat) {
    exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
            "vat_category, subtotal_amount, vat_amount, total_amount) VALUES (" +
                q(next("l-")) + ", " + q(invoice_id) + ", " + std::to_string(seq) + ", 'Marfă', '1', 'H87', " +
                q(subtotal) + ", " + q(rate) + ", " + q(category) + ", " + q(subtotal) + ", " + q(vat) + ", '0')");
  }
  void payment(const std::string& id, const std::string& invoice_id, const std::string& company_id,
               const std::string& amount, const std::string& paid_at) {
    exec(t, "INSERT INTO payments (id, invoice_id, company_id, amount, paid_at) VALUES (" + q(id) + ", " +
                q(invoice_id) + ", " + q(company_id) + ", " + q(amount) + ", " + q(paid_at) + ")");
  }

  struct Received {
    std::string id, company_id, date, status = "NEW", currency = "RON";
    std::string rate = "NULL";
    std::string issuer_cui = "RO999";
    std::string series, number;
  };
  void received(const Received& r) {
    // The total is fixed at 0 here, unlike an issued invoice's. An empty series or number becomes
    // NULL, with no fallback to the id.
    exec(t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, total_amount, "
            "currency, exchange_rate, issue_date, xml_path, status, series, number) VALUES (" +
                q(r.id) + ", " + q(r.company_id) + ", " + q("dl-" + r.id) + ", " + q(r.issuer_cui) +
                ", 'Furnizor', 0, " + q(r.currency) + ", " + r.rate + ", " + q(r.date) + ", 'a.xml', " + q(r.status) +
                ", " + (r.series.empty() ? "NULL" : q(r.series)) + ", " + (r.number.empty() ? "NULL" : q(r.number)) +
                ")");
  }
  void received_line(const std::string& received_id, const std::string& category, const std::string& rate,
                     const std::string& base, const std::string& vat) {
    exec(t, "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, "
            "vat_amount) VALUES (" +
                q(next("rl-")) + ", " + q(received_id) + ", " + q(rate) + ", " + q(category) + ", " + q(base) + ", " +
                q(vat) + ")");
  }
  void received_payment(const std::string& id, const std::string& received_id, const std::string& company_id,
                        const std::string& amount, const std::string& paid_at) {
    exec(t, "INSERT INTO received_invoice_payments (id, received_invoice_id, company_id, amount, paid_at) VALUES (" +
                q(id) + ", " + q(received_id) + ", " + q(company_id) + ", " + q(amount) + ", " + q(paid_at) + ")");
  }

  struct Entry {
    std::string account, debit, credit;
  };
  // A journal with its entries, stored as given (no balance check).
  void journal(const std::string& company_id, const std::string& source_type, const std::string& source_id,
               const std::string& date, const std::vector<Entry>& entries) {
    // Kept in a variable because each entry below must point to this same journal.
    const std::string jid = next("j-");
    exec(t, "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
            "source_type, source_id) VALUES (" +
                q(jid) + ", " + q(company_id) + ", 'NC', 'MANUAL', " + q(source_id) + ", " + q(date) + ", " +
                q(source_type) + ", " + q(source_id) + ")");
    // Entries are numbered from 1 within their journal, while their ids come from the shared
    // counter.
    int r = 0;
    for (const auto& e : entries)
      exec(t, "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit) VALUES (" +
                  q(next("e-")) + ", " + q(jid) + ", " + std::to_string(++r) + ", " + q(e.account) + ", " +
                  q(e.debit) + ", " + q(e.credit) + ")");
  }
};

}  // namespace tavorin::fixture
