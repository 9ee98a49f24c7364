#include "archive/archive_store.h"

#include "archive/backup_store.h"
#include "archive/restore_plan.h"

#include "db/row.h"
#include "ledger/balances.h"
#include "db/sqlite.h"

namespace tavorin::archive {

namespace {

// The fixed tables and columns that hold document paths; never input.
struct PathColumn {
  const char* table;
  const char* column;
};
constexpr PathColumn kPathColumns[] = {
    {"invoices", "xml_path"},
    {"invoices", "pdf_path"},
    {"received_invoices", "xml_path"},
    {"received_invoices", "pdf_path"},
};

// The place of `v` in the text, added at its end.
std::size_t append(std::string& text, std::string_view v) {
  const std::size_t at = text.size();
  text.append(v);
  return at;
}

void add_file(DocumentFiles& out, std::uint8_t table, std::int64_t rowid, std::uint8_t column,
              std::optional<std::string_view> path, std::optional<std::string_view> sha256,
              std::optional<std::int64_t> size, std::size_t date, std::uint32_t date_len) {
  if (!path || path->empty()) return;
  DocumentFiles::File f;
  f.table = table;
  f.column = column;
  f.rowid = rowid;
  f.path = append(out.text, *path);
  f.path_len = static_cast<std::uint32_t>(path->size());
  if (sha256) {
    f.has_sha256 = true;
    f.sha256 = append(out.text, *sha256);
    f.sha256_len = static_cast<std::uint32_t>(sha256->size());
  }
  if (size) {
    f.has_size = true;
    f.size = *size;
  }
  f.issue_date = date;
  f.issue_date_len = date_len;
  out.files.push_back(f);
}

// The rows' files in the order the statement steps them, handed over in
// stretches: columns rowid, issue date, then path, digest and size of the XML
// and of the PDF.
void add_rows(DocumentFiles& out, db::Statement& st, std::uint8_t table, std::size_t stretch,
              const std::function<void(DocumentFiles&&)>& take) {
  while (st.step()) {
    const std::int64_t rowid = st.get_int(0);
    const auto xml = st.opt_text_view(2), pdf = st.opt_text_view(5);
    if ((!xml || xml->empty()) && (!pdf || pdf->empty())) continue;
    const std::string_view date = st.opt_text_view(1).value_or("");
    const std::size_t at = append(out.text, date);
    const auto len = static_cast<std::uint32_t>(date.size());
    add_file(out, table, rowid, 0, xml, st.opt_text_view(3), st.opt_int(4), at, len);
    add_file(out, table, rowid, 1, pdf, st.opt_text_view(6), st.opt_int(7), at, len);
    if (out.files.size() >= stretch) {
      take(std::move(out));
      out = DocumentFiles{};
    }
  }
}

}  // namespace

void read_company_documents(db::Pool& pool, std::string_view company_id, std::size_t stretch,
                            const std::function<void(DocumentFiles&&)>& take) {
  auto c = pool.acquire();
  db::Transaction snapshot(*c, db::Transaction::Mode::Deferred);
  DocumentFiles out;
  {
    // Answered by idx_invoices_document_files alone.
    auto st = c->prepare(
        "SELECT rowid, issue_date, xml_path, xml_sha256, xml_size, pdf_path, pdf_sha256, pdf_size FROM invoices "
        "WHERE company_id = ?1 AND (xml_path IS NOT NULL OR pdf_path IS NOT NULL)");
    st.bind(1, company_id);
    add_rows(out, st, 0, stretch, take);
  }
  {
    // No order asked: the check orders the few names it shows itself (a
    // sort of every row by rowid cost more than reading them).
    auto st = c->prepare(
        "SELECT rowid, issue_date, xml_path, xml_sha256, xml_size, pdf_path, NULL, NULL FROM received_invoices "
        "WHERE company_id = ?1");
    st.bind(1, company_id);
    add_rows(out, st, 1, stretch, take);
  }
  snapshot.commit();
  if (!out.files.empty()) take(std::move(out));
}

std::vector<std::string> list_all_document_paths(db::Connection& c) {
  std::vector<std::string> out;
  for (const auto& pc : kPathColumns) {
    auto st = c.prepare(std::string("SELECT \"") + pc.column + "\" FROM \"" + pc.table + "\" WHERE \"" + pc.column +
                        "\" IS NOT NULL AND \"" + pc.column + "\" <> ''");
    while (st.step()) out.push_back(st.get_text(0));
  }
  return out;
}

namespace {

// The filed declarations' files, kept in the archive as well.
constexpr PathColumn kFiledFileColumn = {"declaration_filings", "file_path"};

}  // namespace

std::int64_t repoint_paths_under(db::Connection& c, const std::string& old_root, const std::string& new_root) {
  std::int64_t changed = 0;
  std::vector<PathColumn> columns(std::begin(kPathColumns), std::end(kPathColumns));
  columns.push_back(kFiledFileColumn);
  for (const auto& pc : columns) {
    const std::string col = std::string("\"") + pc.column + "\"";
    const std::string norm = "replace(" + col + ", '\\', '/')";
    auto st = c.prepare(std::string("UPDATE \"") + pc.table + "\" SET " + col + " = ?2 || substr(" + norm +
                        ", length(?1) + 1) WHERE " + col + " IS NOT NULL AND substr(" + norm +
                        ", 1, length(?1) + 1) = ?1 || '/'");
    st.bind(1, old_root).bind(2, new_root);
    changed += st.run();
  }
  return changed;
}

std::int64_t rewrite_restored_paths(db::Connection& c, const std::string& archive_root, const std::string& data_root) {
  // Markers in the order they are tried; the first one a path holds decides,
  // so each path is re-pointed once (".../sent/x/invoices/y" stays in the
  // archive).
  struct Marker {
    const char* text;
    int root;  // parameter number
  };
  constexpr Marker kMarkers[] = {{"/sent/", 1}, {"/received/", 1}, {"/invoices/", 2}, {"/receipts/", 2}};
  std::int64_t changed = 0;
  for (const auto& pc : kPathColumns) {
    const std::string col = std::string("\"") + pc.column + "\"";
    const std::string norm = "replace(" + col + ", '\\', '/')";
    std::string cases, any;
    for (const auto& m : kMarkers) {
      const std::string at = "instr(" + norm + ", '" + m.text + "')";
      cases += " WHEN " + at + " > 0 THEN ?" + std::to_string(m.root) + " || substr(" + norm + ", " + at + ")";
      any += std::string(any.empty() ? "" : " OR ") + at + " > 0";
    }
    auto st = c.prepare(std::string("UPDATE \"") + pc.table + "\" SET " + col + " = CASE" + cases + " ELSE " + col +
                        " END WHERE " + col + " IS NOT NULL AND (" + any + ")");
    st.bind(1, archive_root).bind(2, data_root);
    changed += st.run();
  }
  // A filed declaration's file is the archive's when its path ends as the
  // program names one ("declarations/<fiscal code>/<period>/<file>.xml"):
  // a place the user chose outside the archive keeps its path.
  std::vector<std::pair<std::int64_t, std::string>> moved;
  {
    auto st = c.prepare("SELECT rowid, file_path FROM declaration_filings WHERE file_path IS NOT NULL");
    while (st.step()) {
      std::string path = st.get_text(1);
      for (auto& ch : path)
        if (ch == '\\') ch = '/';
      std::size_t at = path.size();
      for (int slashes = 0; slashes < 4 && at != std::string::npos && at > 0; ++slashes) at = path.rfind('/', at - 1);
      if (at == std::string::npos) continue;
      const std::string tail = path.substr(at + 1);
      if (tail.rfind("declarations/", 0) != 0 || !program_entry_name("archive/" + tail, false)) continue;
      moved.emplace_back(st.get_int(0), archive_root + "/" + tail);
    }
  }
  for (const auto& [rowid, path] : moved)
    changed += c.cached("UPDATE declaration_filings SET file_path = ?2 WHERE rowid = ?1").bind(1, rowid).bind(2, path).run();
  return changed;
}

std::vector<InvoiceFiles> list_company_invoice_files(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT full_number, xml_path, pdf_path FROM invoices WHERE company_id = ?1 "
      "ORDER BY issue_date DESC, number DESC");
  st.bind(1, company_id);
  const db::NamedRow r(st);
  std::vector<InvoiceFiles> out;
  while (st.step()) out.push_back({r.text("full_number"), r.opt_text("xml_path"), r.opt_text("pdf_path")});
  return out;
}

namespace {

// The book tables and the column that dates each row; fixed identifiers.
constexpr PathColumn kBookDates[] = {
    {"invoices", "issue_date"},          {"received_invoices", "issue_date"}, {"receipts", "issue_date"},
    {"gl_journal", "transaction_date"},  {"payment_instruments", "issue_date"}, {"bank_statements", "statement_date"},
    {"bank_transactions", "booking_date"}, {"fiscal_receipts", "report_date"}, {"nir_documents", "nir_date"},
    {"avize", "aviz_date"},              {"stock_movements", "movement_date"}, {"stock_transfers", "transfer_date"},
    {"stock_ledger", "entry_date"},      {"dezmembrari", "dezmembrare_date"}, {"productie_orders", "production_date"},
    {"asset_transactions", "transaction_date"}, {"asset_revaluations", "revaluation_date"},
    {"asset_depreciation", "period"},    {"expense_reports", "report_date"}, {"treasury_advances", "granted_date"},
    {"dividends", "distribution_date"},  {"declaration_filings", "period"}, {"pontaje", "period"},
    {"fx_revaluation", "period"},        {"inventory_sessions", "reference_date"},
};

bool has_column(db::Connection& c, const char* table, const char* column) {
  auto st = c.prepare("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
  st.bind(1, table).bind(2, column);
  return st.step() && st.get_int(0) > 0;
}

}  // namespace

std::int64_t count_retained_documents(db::Connection& c, const std::string& first_kept_day) {
  std::int64_t n = 0;
  for (const auto& b : kBookDates) {
    if (!has_column(c, b.table, b.column)) continue;
    auto st = c.prepare(std::string("SELECT COUNT(*) FROM \"") + b.table + "\" WHERE \"" + b.column +
                        "\" >= substr(?1, 1, length(\"" + b.column + "\"))");
    st.bind(1, first_kept_day);
    if (st.step()) n += st.get_int(0);
  }
  return n;
}

std::vector<std::string> list_company_ids(db::Connection& c) {
  std::vector<std::string> out;
  auto st = c.prepare("SELECT id FROM companies");
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

namespace {

// The full-text tables, each name quoted for a statement.
std::vector<std::string> fts5_tables(db::Connection& c) {
  std::vector<std::string> out;
  auto st = c.prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%USING fts5%'");
  while (st.step()) {
    std::string quoted = "\"";
    for (char ch : st.get_text(0)) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    out.push_back(quoted + "\"");
  }
  return out;
}

}  // namespace

std::vector<std::string> empty_every_table(db::Connection& c) {
  std::vector<std::string> tables;
  {
    auto st = c.prepare(
        // A full-text table is emptied through itself: the tables it keeps
        // its index in (its shadow tables) are its own and stay as it left them.
        "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'virtual') "
        "AND name <> '_schema_migrations' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (st.step()) tables.push_back(st.get_text(0));
  }
  c.exec("PRAGMA foreign_keys = OFF");
  try {
    db::Transaction tx(c);
    // The ledger's stored sums go with the lines: their triggers stand aside.
    ledger::suspend_gl_balance_triggers(c);
    for (const auto& t : tables) {
      if (t == ledger::kGlBalanceMarkTable) continue;
      std::string quoted = "\"";
      for (char ch : t) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      c.exec("DELETE FROM " + quoted + "\"");
    }
    // A full-text table keeps what it forgot in its index until it merges:
    // made again from its emptied rows, not a word of the books stays there.
    for (const auto& t : fts5_tables(c)) c.exec("INSERT INTO " + t + "(" + t + ") VALUES ('rebuild')");
    ledger::resume_gl_balance_triggers(c);
    tx.commit();
  } catch (...) {
    c.exec("PRAGMA foreign_keys = ON");
    throw;
  }
  c.exec("PRAGMA foreign_keys = ON");
  return tables;
}

void compact_database(db::Connection& c) {
  c.exec("VACUUM");
  checkpoint_truncate(c);
}

}  // namespace tavorin::archive
