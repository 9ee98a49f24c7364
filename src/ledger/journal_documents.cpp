/*
 * Maps journal source types to the lookups that know their documents, and prepares the texts shown
 * for them. Registrars fill one table shared by the whole process, under its mutex;
 * named_documents groups the requested ids by type and fetches each type's lookup from it.
 * document_name and without_record_ids work on their arguments alone and need no registration.
 */
#include "ledger/journal_documents.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "support/text.h"

namespace tavorin::ledger {

namespace {

struct Registry {
  std::mutex mu;
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, JournalDocumentLookup, std::less<>> lookups;
};

// Filled by the registrars while the program's static objects are built.
Registry& registry() {
  // Built on the first call, so a registrar in any source file finds it ready, whatever order
  // static objects are initialised in.
  static Registry r;
  return r;
}

bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool hex_run(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (!hex(s[i])) return false;
  return true;
}

// An 8-4-4-4-12 id starting anywhere in the word.
bool holds_uuid(std::string_view w) {
  // The 36 characters are 32 hex digits and four hyphens. Adding to `at`, not subtracting from the
  // unsigned size, keeps a shorter word from wrapping round. Trying every start finds an id inside
  // brackets or after a prefix.
  for (std::size_t at = 0; at + 36 <= w.size(); ++at) {
    if (hex_run(w, at, 8) && w[at + 8] == '-' && hex_run(w, at + 9, 4) && w[at + 13] == '-' &&
        hex_run(w, at + 14, 4) && w[at + 18] == '-' && hex_run(w, at + 19, 4) && w[at + 23] == '-' &&
        hex_run(w, at + 24, 12))
      return true;
  }
  return false;
}

// "INV-01a27e2e": letters, a hyphen and eight lower-case hex digits with a
// letter among them (a document number is all digits); answers the letters.
std::optional<std::string_view> short_id_code(std::string_view w) {
  const auto dash = w.find('-');
  // In "INV-01a27e2e" the hyphen is at 3 and the size is 12, which is 3 + 9: the hyphen and
  // exactly eight digits.
  if (dash == std::string_view::npos || dash == 0 || w.size() != dash + 9) return std::nullopt;
  for (std::size_t i = 0; i < dash; ++i)
    if (!((w[i] >= 'A' && w[i] <= 'Z') || (w[i] >= 'a' && w[i] <= 'z'))) return std::nullopt;
  bool letter = false;
  for (std::size_t i = dash + 1; i < w.size(); ++i) {
    const char c = w[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    letter = letter || (c >= 'a' && c <= 'f');
  }
  // "INV-20260012" ends here and is kept whole as a document number.
  if (!letter) return std::nullopt;
  return w.substr(0, dash);
}

}  // namespace

JournalDocumentRegistrar::JournalDocumentRegistrar(std::vector<std::string> source_types,
                                                   JournalDocumentLookup lookup) {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  // One owner per source type: a second registration throws, which ends the program at start when
  // the registrar is a namespace-scope object.
  for (auto& type : source_types)
    if (!r.lookups.emplace(type, lookup).second)
      throw std::logic_error("journal document lookup registered twice: " + type);
}

std::optional<JournalDocumentLookup> journal_document_lookup(std::string_view source_type) {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  const auto it = r.lookups.find(source_type);
  if (it == r.lookups.end()) return std::nullopt;
  // Returns a copy, so the caller runs the lookup after the mutex is released.
  return it->second;
}

std::string document_name(const JournalDocument& d) {
  std::string out = d.kind;
  if (!d.number.empty()) {
    if (!out.empty()) out.push_back(' ');
    out += d.number;
  }
  // Only the length and the two hyphens are checked; a date of another shape is left out.
  if (d.date.size() == 10 && d.date[4] == '-' && d.date[7] == '-') {
    if (!out.empty()) out += " din ";
    out += d.date.substr(8, 2) + "." + d.date.substr(5, 2) + "." + d.date.substr(0, 4);
  }
  return out;
}

std::map<std::pair<std::string, std::string>, JournalDocument> named_documents(
    db::Connection& c, std::string_view company_id, const std::vector<std::pair<std::string, std::string>>& keys) {
  std::map<std::string, std::vector<std::string>> ids;
  for (const auto& [type, id] : keys) ids[type].push_back(id);
  std::map<std::pair<std::string, std::string>, JournalDocument> out;
  for (auto& [type, list] : ids) {
    std::sort(list.begin(), list.end());
    // Several pairs may name the same document; unique drops only neighbours, hence the sort
    // before it.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    const auto lookup = journal_document_lookup(type);
    if (!lookup) continue;
    for (auto& [id, doc] : (*lookup)(c, company_id, list)) out.emplace(std::pair{type, id}, std::move(doc));
  }
  return out;
}

std::string without_record_ids(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without a further space, find gives npos and min makes the word end with the text; `at` then
    // passes the size and the loop stops.
    const auto end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    std::string_view kept = word;
    if (holds_uuid(word)) {
      kept = {};
    } else if (const auto code = short_id_code(word)) {
      kept = *code;
    }
    if (kept.empty()) continue;
    if (!out.empty()) out.push_back(' ');
    out.append(kept);
  }
  return text::trim(out);
}

}  // namespace tavorin::ledger
