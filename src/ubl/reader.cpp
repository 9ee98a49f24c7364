/*
 * Turns the bytes of a received UBL Invoice or CreditNote into a ReceivedUblSummary in one pass
 * over pull-parser events. Start and end tags raise and lower the nesting counters of a Reader,
 * and each text is filed by its element name together with the counters that are raised at that
 * moment. What depends on the whole document waits until the loop is over: fallbacks, a derived
 * exchange rate, the signs of a credit note, placeholders and the split of the identifier. A read
 * error does not discard what was found before it; it is reported in read_error beside those
 * values.
 */
#include "ubl/reader.h"

#include <charconv>
#include <cmath>

#include "support/dates.h"
#include "support/decimal.h"
#include "support/text.h"
#include "ubl/primitives.h"
#include "support/xml_pull.h"

namespace tavorin::ubl {

namespace {

using support::Decimal;

std::string amount_text(const Decimal& d) { return d.round_dp(2).to_string(); }

std::optional<double> read_real(std::string_view t) {
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be one finite number: "4.97 RON" is refused for its tail, and "inf" or
  // "nan", which from_chars accepts, by the last test.
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The opposite of a decimal text as it is written ("12.50" -> "-12.50",
// "-3" -> "3", "0" stays); a text that is no number stays as it is.
std::string negated(const std::string& t) {
  const auto d = Decimal::parse(t);
  if (!d || d->is_zero()) return t;
  // Works on the text rather than the Decimal so that the written decimals survive.
  return t.front() == '-' ? t.substr(1) : "-" + t;
}

// A CreditNote's figures with the sign of what they do to the buyer's books.
void as_credit(ReceivedUblSummary& s) {
  s.credit_note = true;
  // Once a PayableAmount has failed to parse, the total keeps the value it has.
  if (s.total_amount_valid) s.total_amount = negated(s.total_amount);
  for (auto* v : {&s.net_amount, &s.vat_amount, &s.vat_amount_ron})
    if (*v) **v = negated(**v);
  for (auto& l : s.vat_lines) {
    l.base_amount = negated(l.base_amount);
    l.vat_amount = negated(l.vat_amount);
  }
  // The unit price keeps its sign so that quantity times price still gives the line amount: 2 x
  // 50.00 = 100.00 becomes -2 x 50.00 = -100.00.
  for (auto& l : s.lines) {
    l.quantity = negated(l.quantity);
    l.line_amount = negated(l.line_amount);
  }
}

bool is_separator(char c) { return c == ' ' || c == '-' || c == '/' || c == '_' || c == '.' || c == '#'; }

// The TaxSubtotal being read. Each part is optional so that the end tag can tell a missing value
// from one that was given, and fill in a default.
struct Subtotal {
  std::optional<std::string> rate, category, base, tax;
};

// The reading state: nesting counters and what was found so far.
struct Reader {
  ReceivedUblSummary out;
  // A counter above zero means the parser is inside that element. Counting, unlike a flag, stays
  // right when an element is nested in another of the same name.
  int customer = 0, customer_tax_scheme = 0;
  int tax_total = 0, tax_subtotal = 0, tax_category = 0, supplier = 0, party_tax_scheme = 0,
      party_legal_entity = 0, tax_exchange_rate = 0, pricing_exchange_rate = 0, monetary_total = 0;
  // Inside a document line: the line itself, its Item, the Item's seller
  // identification and tax category, its Price; sub_line counts nested
  // SubInvoiceLines, whose figures are the parent's detail and not taken.
  int line = 0, item = 0, sellers_id = 0, classified_tax = 0, price = 0, payment_means = 0, sub_line = 0;
  // Filled while line is above zero: reset when the outermost line opens and moved into out.lines
  // when it closes.
  ReceivedUblLine cur_line;
  std::optional<std::string> root_due_date, means_due_date;
  // Never lowered, unlike the counters: it gives the position of the current TaxTotal in the
  // document.
  int tax_totals_seen = 0;
  Subtotal sub;
  // Kept as decimals beside the texts in out, because their quotient can supply a missing exchange
  // rate.
  std::optional<Decimal> doc_tax_total, ron_tax_total;
  bool rate_taken = false;
  // Used only when the supplier has no CompanyID under PartyTaxScheme.
  std::optional<std::string> legal_entity_cui;
  std::optional<std::string> root_issue_date;
  // The currencyID of the TaxAmount being read.
  std::optional<std::string> amount_currency;
  bool credit_note = false;  // the root is a CreditNote

  // Every counter raised here must be lowered in end() under a matching parent test. Otherwise it
  // stays raised, and later values are filed under an element that has already closed.
  void start(std::string_view local) {
    if (local == "TaxTotal") {
      ++tax_total;
      ++tax_totals_seen;
    } else if (local == "TaxSubtotal") {
      if (tax_total > 0) {
        sub = {};
        ++tax_subtotal;
      }
    } else if (local == "TaxCategory") {
      if (tax_subtotal > 0) ++tax_category;
    } else if (local == "AccountingSupplierParty") {
      ++supplier;
    } else if (local == "TaxExchangeRate") {
      ++tax_exchange_rate;
    } else if (local == "PricingExchangeRate") {
      ++pricing_exchange_rate;
    } else if (local == "LegalMonetaryTotal") {
      ++monetary_total;
    } else if (local == "PartyTaxScheme") {
      // The same element name serves several parties, so the enclosing one decides. A
      // PartyTaxScheme outside both supplier and customer is not counted, and its CompanyID is
      // ignored.
      if (supplier > 0) {
        ++party_tax_scheme;
      } else if (customer > 0) {
        ++customer_tax_scheme;
      }
    } else if (local == "AccountingCustomerParty") {
      ++customer;
    } else if (local == "PartyLegalEntity") {
      if (supplier > 0) ++party_legal_entity;
    } else if (local == "InvoiceLine" || local == "CreditNoteLine") {
      if (line == 0) cur_line = {};
      ++line;
    } else if (local == "SubInvoiceLine") {
      if (line > 0) ++sub_line;
    } else if (local == "Item") {
      if (line > 0) ++item;
    } else if (local == "SellersItemIdentification") {
      if (item > 0) ++sellers_id;
    } else if (local == "ClassifiedTaxCategory") {
      if (item > 0) ++classified_tax;
    } else if (local == "Price") {
      if (line > 0) ++price;
    } else if (local == "PaymentMeans") {
      ++payment_means;
    }
  }

  void end(std::string_view local) {
    // Stops at zero, so an end tag without a counted start cannot push a counter negative and hide
    // the next element.
    auto down = [](int& c) {
      if (c > 0) --c;
    };
    if (local == "TaxTotal") {
      down(tax_total);
    } else if (local == "TaxSubtotal") {
      if (tax_total > 0 && tax_subtotal > 0) {
        // The taxable base decides whether there is a VAT line at all. A subtotal with only a base
        // of 100.00 becomes rate "0", category "S", base "100.00", tax "0.00". One inside a
        // document line adds nothing, since text() sends that line's values to line_text and no
        // base is set.
        if (sub.base)
          out.vat_lines.push_back({sub.rate.value_or("0"), sub.category.value_or("S"), *sub.base,
                                   sub.tax.value_or("0.00")});
        down(tax_subtotal);
        sub = {};
      }
    } else if (local == "TaxCategory") {
      if (tax_subtotal > 0) down(tax_category);
    } else if (local == "PartyTaxScheme") {
      if (supplier > 0) {
        down(party_tax_scheme);
      } else if (customer > 0) {
        down(customer_tax_scheme);
      }
    } else if (local == "AccountingCustomerParty") {
      down(customer);
    } else if (local == "PartyLegalEntity") {
      if (supplier > 0) down(party_legal_entity);
    } else if (local == "AccountingSupplierParty") {
      down(supplier);
    } else if (local == "TaxExchangeRate") {
      down(tax_exchange_rate);
    } else if (local == "PricingExchangeRate") {
      down(pricing_exchange_rate);
    } else if (local == "LegalMonetaryTotal") {
      down(monetary_total);
    } else if (local == "InvoiceLine" || local == "CreditNoteLine") {
      // Only the outermost line is stored. The move leaves cur_line unspecified, which is harmless
      // because the next line start resets it.
      if (line == 1) out.lines.push_back(std::move(cur_line));
      down(line);
    } else if (local == "SubInvoiceLine") {
      if (line > 0) down(sub_line);
    } else if (local == "Item") {
      if (line > 0) down(item);
    } else if (local == "SellersItemIdentification") {
      if (item > 0) down(sellers_id);
    } else if (local == "ClassifiedTaxCategory") {
      if (item > 0) down(classified_tax);
    } else if (local == "Price") {
      if (line > 0) down(price);
    } else if (local == "PaymentMeans") {
      down(payment_means);
    }
  }

  // A value inside the document line being read (one level deep: a
  // SubInvoiceLine's values belong to its parent's detail).
  void line_text(std::string_view local, std::string_view t) {
    if (sub_line > 0) return;
    if (local == "Name") {
      if (item > 0 && cur_line.name.empty()) cur_line.name = std::string(t);
    } else if (local == "ID") {
      if (sellers_id > 0 && !cur_line.seller_code) cur_line.seller_code = std::string(t);
      // The first ID wins on purpose of order: the category's own ID precedes the one of its
      // nested TaxScheme, so "S" is not replaced by "VAT".
      if (classified_tax > 0 && !cur_line.vat_category) cur_line.vat_category = std::string(t);
    } else if (local == "Percent") {
      if (classified_tax > 0 && !cur_line.vat_rate)
        if (auto d = Decimal::parse(t)) cur_line.vat_rate = d->round_dp(0).to_string();
    } else if (local == "InvoicedQuantity" || local == "CreditedQuantity") {
      if (item == 0 && price == 0)
        if (auto d = Decimal::parse(t)) cur_line.quantity = d->to_string();
    } else if (local == "LineExtensionAmount") {
      if (item == 0 && price == 0)
        if (auto d = Decimal::parse(t)) cur_line.line_amount = amount_text(*d);
    } else if (local == "PriceAmount") {
      // Kept unrounded, since a unit price may carry more than two decimals.
      if (price > 0 && !cur_line.unit_price)
        if (auto d = Decimal::parse(t)) cur_line.unit_price = d->to_string();
    }
  }

  // A TaxAmount of a TaxTotal itself. It is the document-currency total when
  // its currencyID is the document currency, the RON total of a foreign
  // invoice when it is RON and the document currency is not; without a
  // currencyID the first TaxTotal is taken as the document one, the second as RON.
  void tax_total_amount(const Decimal& v) {
    bool is_doc;
    if (amount_currency && !amount_currency->empty()) {
      // Compares with out.currency, so DocumentCurrencyCode must have been read by now; UBL places
      // it ahead of the tax totals. In a EUR invoice, a TaxAmount of 19.00 marked EUR becomes the
      // document total and one of 95.00 marked RON the RON total. An amount in a third currency is
      // dropped.
      const std::string cur = text::upper(trim_xml_space(*amount_currency));
      if (cur == out.currency) {
        is_doc = true;
      } else if (cur == "RON") {
        is_doc = false;
      } else {
        return;
      }
    } else if (tax_totals_seen == 1) {
      is_doc = true;
    } else if (tax_totals_seen == 2) {
      is_doc = false;
    } else {
      return;
    }
    if (is_doc) {
      // The first amount of each kind stays; later ones do not overwrite it.
      if (!doc_tax_total) {
        doc_tax_total = v;
        out.vat_amount = amount_text(v);
      }
    } else if (!ron_tax_total && out.currency != "RON") {
      ron_tax_total = v;
      out.vat_amount_ron = amount_text(v);
    }
  }

  void text(std::string_view local, std::size_t depth, std::string_view t) {
    // Nothing inside a line may reach the document fields, or a line's ID or TaxAmount would pass
    // for the invoice's own.
    if (line > 0) {
      line_text(local, t);
      return;
    }
    if (local == "DueDate") {
      // Depth 2 is a direct child of the root. The test keeps out elements of the same name deeper
      // down, such as the ID of a referenced document.
      if (depth == 2 && !root_due_date) root_due_date = std::string(t);
    } else if (local == "PaymentDueDate") {
      if (payment_means > 0 && !means_due_date) means_due_date = std::string(t);
    }
    if (local == "ID") {
      if (tax_category > 0 && !sub.category) sub.category = std::string(t);
      if (depth == 2 && !out.invoice_id) out.invoice_id = std::string(t);
    } else if (local == "Percent") {
      if (tax_category > 0)
        if (auto d = Decimal::parse(t)) sub.rate = d->round_dp(0).to_string();
    } else if (local == "CompanyID") {
      if (party_tax_scheme > 0 && out.issuer_cui.empty()) out.issuer_cui = std::string(t);
      if (customer_tax_scheme > 0 && !out.customer_cui) out.customer_cui = std::string(t);
      if (party_legal_entity > 0 && !legal_entity_cui) legal_entity_cui = std::string(t);
    } else if (local == "RegistrationName") {
      if (party_legal_entity > 0 && out.issuer_name.empty()) out.issuer_name = std::string(t);
    } else if (local == "IssueDate") {
      if (depth == 2 && !root_issue_date) root_issue_date = std::string(t);
    } else if (local == "TaxAmount") {
      // Outside a subtotal the amount belongs to the TaxTotal itself; inside one it is the tax of
      // that single rate.
      if (tax_total > 0 && tax_subtotal == 0) {
        if (auto d = Decimal::parse(t)) tax_total_amount(*d);
      } else if (tax_subtotal > 0) {
        if (auto d = Decimal::parse(t)) sub.tax = amount_text(*d);
      }
    } else if (local == "TaxableAmount") {
      if (tax_subtotal > 0)
        if (auto d = Decimal::parse(t)) sub.base = amount_text(*d);
    } else if (local == "PayableAmount") {
      if (auto d = Decimal::parse(t)) {
        out.total_amount = amount_text(*d);
      } else {
        // The flag is not set back by a later readable amount, and the first unreadable text is
        // the one kept.
        out.total_amount_valid = false;
        if (!out.invalid_total_text) out.invalid_total_text = std::string(t);
      }
    } else if (local == "TaxExclusiveAmount") {
      if (monetary_total > 0 && !out.net_amount)
        if (auto d = Decimal::parse(t)) out.net_amount = amount_text(*d);
    } else if (local == "CalculationRate") {
      // TaxExchangeRate wins in either order: it overwrites a rate already taken, while
      // PricingExchangeRate fills in only when there is none. With 4.97 for pricing and 4.98 for
      // tax, the result is 4.98.
      if (tax_exchange_rate > 0) {
        if (auto r = read_real(t)) {
          out.exchange_rate = *r;
          rate_taken = true;
        }
      } else if (pricing_exchange_rate > 0 && !rate_taken) {
        if (auto r = read_real(t)) {
          out.exchange_rate = *r;
          rate_taken = true;
        }
      }
    } else if (local == "DocumentCurrencyCode") {
      out.currency = text::upper(t);
    }
  }
};

// Splits the identifier at its trailing digits: "ABC-00123" gives number "00123", zeros kept, and
// series "ABC" without the separator. "2024" is all number and gets no series; "INV" has no
// trailing digits and becomes the number as a whole.
void split_id(ReceivedUblSummary& s) {
  if (!s.invoice_id) return;
  const std::string& id = *s.invoice_id;
  std::size_t end = id.size();
  std::size_t d = end;
  while (d > 0 && id[d - 1] >= '0' && id[d - 1] <= '9') --d;
  if (d == end) {  // no trailing digits
    s.number = id;
    return;
  }
  s.number = id.substr(d);
  std::size_t e = d;
  while (e > 0 && is_separator(id[e - 1])) --e;
  if (e > 0) s.series = id.substr(0, e);
}

}  // namespace

ReceivedUblSummary parse_received_invoice_xml(std::string_view bytes, std::string_view today) {
  Reader r;
  r.out.issuer_cui.clear();
  r.out.issuer_name.clear();
  // The given day stands in until the document supplies its own IssueDate.
  r.out.issue_date = std::string(today);

  // Checked before the bytes are copied or decoded, so an oversized document costs neither.
  if (bytes.size() > kMaxReceivedXmlBytes) {
    r.out.read_error = "document too large (" + std::to_string(bytes.size()) + " bytes; at most " +
                       std::to_string(kMaxReceivedXmlBytes) + ")";
  } else {
    // Bytes that are not valid UTF-8 are converted rather than refused. The parser reads through a
    // view of doc, so doc must outlive the loop.
    const std::string doc = text::valid_utf8(bytes) ? std::string(bytes) : text::utf8_lossy_per_byte(bytes);
    std::string_view view = doc;
    // Leading U+FEFF characters, however many.
    while (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    XmlPull x(view);
    bool root_seen = false;
    std::string current;  // local name of the last start tag, cleared by any end tag
    // False after any end tag, so text that follows a child element is not credited to that child
    // or to its parent.
    bool has_current = false;
    std::size_t current_depth = 0;
    for (bool go = true; go;) {
      switch (x.next()) {
        case XmlPull::Event::Start:
          current = std::string(x.local_name());
          if (!root_seen) {
            root_seen = true;
            r.credit_note = current == "CreditNote";
          }
          has_current = true;
          current_depth = x.depth();
          // Assigned for each TaxAmount, even without the attribute, so a currency never carries
          // over from the previous one.
          if (current == "TaxAmount") r.amount_currency = x.attribute("currencyID");
          // The unit is an attribute and has to be taken at the start tag. The conditions match
          // those for the quantity in line_text, so both come from the same element.
          if (r.line > 0 && r.sub_line == 0 && r.item == 0 && r.price == 0 &&
              (current == "InvoicedQuantity" || current == "CreditedQuantity"))
            if (auto unit = x.attribute("unitCode")) r.cur_line.unit_code = std::string(trim_xml_space(*unit));
          r.start(current);
          break;
        case XmlPull::Event::End:
          r.end(x.local_name());
          has_current = false;
          break;
        case XmlPull::Event::Text:
          if (has_current) {
            auto resolved = resolve_references(x.raw_text());
            // Text with a reference that cannot be resolved is skipped, and reading goes on; this
            // break leaves only the switch.
            if (!resolved) break;
            std::string_view t = trim_xml_space(*resolved);
            if (!t.empty()) r.text(current, current_depth, t);
          }
          break;
        case XmlPull::Event::Eof:
          go = false;
          break;
        case XmlPull::Event::Error:
          r.out.read_error = x.error();
          go = false;
          break;
        default:
          break;
      }
    }
  }

  ReceivedUblSummary& s = r.out;
  if (r.root_issue_date) s.issue_date = *r.root_issue_date;
  s.due_date = r.root_due_date ? r.root_due_date : r.means_due_date;
  if (s.issuer_cui.empty() && r.legal_entity_cui) s.issuer_cui = *r.legal_entity_cui;
  // Derives the rate only when none was stated: RON tax of 95.00 over document tax of 19.00 gives
  // 5. The zero test guards the division.
  if (!r.rate_taken && !s.exchange_rate && s.currency != "RON" && r.doc_tax_total && r.ron_tax_total &&
      !r.doc_tax_total->is_zero()) {
    s.exchange_rate = r.ron_tax_total->to_double() / r.doc_tax_total->to_double();
  }
  // Runs after all figures are in place, so each is negated exactly once.
  if (r.credit_note) as_credit(s);
  // The placeholders come last, after the legal entity fallback, which looks for an empty
  // issuer_cui.
  if (s.issuer_cui.empty()) s.issuer_cui = "NECUNOSCUT";
  if (s.issuer_name.empty()) s.issuer_name = "Necunoscut";
  split_id(s);
  return s;
}

ReceivedUblSummary parse_received_invoice_xml(std::string_view bytes) {
  return parse_received_invoice_xml(bytes, dates::local_today_text());
}

}  // namespace tavorin::ubl
