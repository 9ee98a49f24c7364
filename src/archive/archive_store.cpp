#include "archive/archive_store.h"

#include "db/row.h"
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

void add_file(std::vector<DocumentFile>& out, const std::optional<std::string>& path,
              std::optional<std::string> sha256, std::optional<std::int64_t> size, const std::string& date) {
  if (!path || path->empty()) return;
  out.push_back({*path, std::move(sha256), size, date});
}

}  // namespace

std::vector<DocumentFile> list_company_documents(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  std::vector<DocumentFile> out;
  {
    auto st = c->prepare(
        "SELECT xml_path, xml_sha256, xml_size, pdf_path, pdf_sha256, pdf_size, issue_date FROM invoices "
        "WHERE company_id = ?1 AND (xml_path IS NOT NULL OR pdf_path IS NOT NULL) ORDER BY rowid");
    st.bind(1, company_id);
    const db::NamedRow r(st);
    while (st.step()) {
      const std::string date = r.opt_text("issue_date").value_or("");
      add_file(out, r.opt_text("xml_path"), r.opt_text("xml_sha256"), r.opt_integer("xml_size"), date);
      add_file(out, r.opt_text("pdf_path"), r.opt_text("pdf_sha256"), r.opt_integer("pdf_size"), date);
    }
  }
  {
    auto st = c->prepare(
        "SELECT xml_path, xml_sha256, xml_size, pdf_path, issue_date FROM received_invoices "
        "WHERE company_id = ?1 ORDER BY rowid");
    st.bind(1, company_id);
    const db::NamedRow r(st);
    while (st.step()) {
      const std::string date = r.opt_text("issue_date").value_or("");
      add_file(out, r.opt_text("xml_path"), r.opt_text("xml_sha256"), r.opt_integer("xml_size"), date);
      add_file(out, r.opt_text("pdf_path"), std::nullopt, std::nullopt, date);
    }
  }
  return out;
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

std::int64_t repoint_paths_under(db::Connection& c, const std::string& old_root, const std::string& new_root) {
  std::int64_t changed = 0;
  for (const auto& pc : kPathColumns) {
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
  return changed;
}

}  // namespace tavorin::archive
