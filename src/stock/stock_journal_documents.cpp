// The journals the stock engine books for a row of its own (a production's
// issues and receipt, a receipt or issue by hand) keep the row as their
// source. The registers name such a journal by the row's document, as the
// stock card does: the document's own lookup where its domain registered one
// ("Producție PRD-0001 din 20.03.2026"), else the reference it was written with,
// each with its kind where the number alone does not say it ("NIR 1 din
// 05.03.2026", "Bon de consum 7", "Stoc inițial Vopsea"). Journals written
// long ago are named the same way: nothing here depends on their stored text.
#include <map>
#include <string>
#include <vector>

#include "ledger/journal_documents.h"
#include "products/products.h"
#include "stock/opening_stock.h"
#include "stock/stock_reads.h"
#include "stock/stock_store.h"
#include "support/text.h"

namespace tavorin::stock {

namespace {

std::map<std::string, ledger::JournalDocument> row_documents(db::Connection& c, std::string_view company_id,
                                                             const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto r = store::row_by_id(c, company_id, id);
    if (!r) continue;
    std::vector<std::pair<std::string, std::string>> keys;
    if (r->doc_type && r->doc_ref && *r->doc_type != "STOCK") keys.emplace_back(*r->doc_type, *r->doc_ref);
    if (r->source_type && r->source_id && *r->source_type != "STOCK") keys.emplace_back(*r->source_type, *r->source_id);
    const auto named = ledger::named_documents(c, company_id, keys);
    ledger::JournalDocument d;
    for (const auto& k : keys)
      if (auto it = named.find(k); it != named.end()) {
        d = it->second;
        break;
      }
    const std::string type = r->doc_type.value_or("");
    // A row whose document no lookup names: the reference typed with it,
    // never an id of the program's; an opening stock is its product's.
    if (d.number.empty() && type == kOpeningDocType) {
      if (const auto p = db::product_match_row(c, company_id, r->product_id)) d.number = text::trim(p->name);
    } else if (d.number.empty() && r->doc_ref) {
      d.number = ledger::without_record_ids(text::trim(*r->doc_ref));
    }
    if (d.number.empty()) continue;
    if (d.date.empty()) d.date = r->entry_date;
    // Beside the journal's code the registers show the number alone: one
    // that does not say what it is ("1" of a reception note) carries its
    // kind ("NIR 1"), one typed with its kind ("BC 7") stays as typed.
    if (d.kind.empty() && type != "STOCK") {
      const std::string kind = document_kind(type);
      const std::string number = text::ascii_upper(d.number);
      auto begins = [&](const std::string& prefix) {
        return !prefix.empty() && number.rfind(text::ascii_upper(prefix), 0) == 0;
      };
      if (!kind.empty() && !begins(kind) && !begins(type)) d.number = kind + " " + d.number;
    }
    const std::string what = r->direction == "IN" ? "Recepție stoc" : "Descărcare gestiune";
    d.explanation = what + " — " + ledger::document_name(d);
    out.emplace(id, std::move(d));
  }
  return out;
}

const ledger::JournalDocumentRegistrar kDocuments({"STOCK"}, row_documents);

}  // namespace

}  // namespace tavorin::stock
