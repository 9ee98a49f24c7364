#pragma once
// What the registers show of a journal's document. A journal keeps its source
// as a type and an id; the domain that owns the source type says, from its own
// folder, which document an id is (its number, day and partner), with one line
// at namespace scope:
//
//   const ledger::JournalDocumentRegistrar kDocuments({"INVOICE"}, sales_documents);
//
// The ledger never reads a domain's tables: the journal register asks the
// registered lookup of each source type for the ids of its range.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::ledger {

struct JournalDocument {
  std::string number;   // the document's number as it bears it ("" when it has none)
  std::string date;     // its day, YYYY-MM-DD ("" when unknown)
  std::string partner;  // the partner's name ("" when none)
  // Replaces the journal's stored explanation when that names another record by
  // its id (a payment names the invoice it pays); "" keeps the stored one.
  std::string explanation;
  // What the document is, as the screens name it ("NIR", "Aviz", "Inventar");
  // "" when the number alone says it.
  std::string kind;
};

// The document as a screen names it: its kind and number, then " din " and its
// day written DD.MM.YYYY ("NIR 12 din 11.03.2026"); the parts it lacks are left out.
std::string document_name(const JournalDocument& d);

// The documents of these (source type, source id) pairs that a registered
// lookup names, on the caller's connection.
std::map<std::pair<std::string, std::string>, JournalDocument> named_documents(
    db::Connection& c, std::string_view company_id, const std::vector<std::pair<std::string, std::string>>& keys);

// The documents of the ids found, on the caller's connection; an id that names
// nothing is left out.
using JournalDocumentLookup = std::function<std::map<std::string, JournalDocument>(
    db::Connection& c, std::string_view company_id, const std::vector<std::string>& source_ids)>;

struct JournalDocumentRegistrar {
  JournalDocumentRegistrar(std::vector<std::string> source_types, JournalDocumentLookup lookup);
};

// The lookup registered for the source type; none when no domain registered one.
std::optional<JournalDocumentLookup> journal_document_lookup(std::string_view source_type);

// A stored text with the record ids in it taken out: a word holding an id
// (8-4-4-4-12 hex digits) goes whole, a code made of letters, a hyphen and the
// eight hex digits of an id keeps its letters ("INV-01a27e2e" is "INV"); the
// spaces left are folded. Numbers of documents (all digits) stay.
std::string without_record_ids(std::string_view text);

}  // namespace tavorin::ledger
