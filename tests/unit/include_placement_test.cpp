// Each folder of src/ stands on one floor, and a file includes only from its
// own floor and the floors below it: the ground never learns of the books, the
// bridge never of a domain, a domain never of the program that wires it up.
// Domains share one floor and may use each other's read functions, but a
// domain's tables are its own: another domain includes only the headers the
// owner declares (`read` in src/<domain>/OWNS), never its *_store.h.
//
// The floors and the few arrows still allowed to run the wrong way are data
// below. A new folder gets its floor here; a new exception needs its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/domain_owns.h"

namespace fs = std::filesystem;

namespace {

struct Floor {
  std::string_view name;
  std::vector<std::string_view> folders;
};

// From the ground up.
const std::vector<Floor>& floors() {
  static const std::vector<Floor> f = {
      {"ground: errors, decimals, dates, texts, logging, entry limits", {"error", "support"}},
      {"document formats: UBL and PDF pages", {"ubl", "pdf"}},
      {"database", {"db"}},
      {"operating system: autostart, credentials, events, folders, opener, notifier, shell, assets", {"platform"}},
      {"commands and shared state", {"commands", "state"}},
      {"bridge: HTTP bridge, plugins, HTML documents, test routes", {"bridge"}},
      {"domains",
       {"accruals", "advances", "anaf", "assets", "background", "bank", "capital_goods", "companies", "contacts",
        "contracts", "inventory", "invoices", "ledger", "orders", "payments", "payroll", "production", "products",
        "provisions", "receipts", "receipts_fiscal", "stock", "system", "users", "vat_rates", "fx", "stock_documents",
         "expenses", "integrations", "exchange", "declarations", "etransport", "dividends",
         "financial_statements", "reports", "import", "archive"}},
      {"composition root: start-up, serving, tray, desktop window", {"app", "desktop"}},
  };
  return f;
}

constexpr std::string_view kDomains = "domains";

struct Exception {
  std::string_view file;    // from the source root
  std::string_view header;  // as included
  std::string_view reason;
};

const std::vector<Exception>& exceptions() {
  static const std::vector<Exception> e = {
      {"src/background/recurring.cpp", "invoices/invoices_store.h",
       "the recurring run writes its numbered draft's rows itself, under its own crash pause point and event text"},
  };
  return e;
}

// The floor of each folder, counted from the ground (0).
const std::map<std::string, std::size_t, std::less<>>& floor_of() {
  static const auto m = [] {
    std::map<std::string, std::size_t, std::less<>> out;
    for (std::size_t i = 0; i < floors().size(); ++i)
      for (auto f : floors()[i].folders) out.emplace(std::string(f), i);
    return out;
  }();
  return m;
}

std::optional<std::size_t> floor_index(std::string_view folder) {
  auto it = floor_of().find(folder);
  if (it == floor_of().end()) return std::nullopt;
  return it->second;
}

std::string_view first_folder(std::string_view path) {
  const auto slash = path.find('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The headers each domain lets others include, from its folder, by domain.
using Reads = std::map<std::string, std::set<std::string>, std::less<>>;

// What is wrong with `folder`'s file including `header` (as written between
// the quotes), or nothing. Headers outside the map's folders are not ours.
std::optional<std::string> offence(std::string_view folder, std::string_view header, const Reads& reads) {
  const std::string_view to = first_folder(header);
  const auto from_floor = floor_index(folder);
  const auto to_floor = floor_index(to);
  if (!from_floor || !to_floor) return std::nullopt;
  if (*to_floor > *from_floor)
    return "includes upward (" + std::string(floors()[*from_floor].name) + " -> " +
           std::string(floors()[*to_floor].name) + ")";
  const fs::path name(header);
  if (floors()[*from_floor].name == kDomains && *to_floor == *from_floor && to != folder &&
      name.stem().string().ends_with("_store") && name.extension() == ".h")
    return "includes another domain's store";
  if (floors()[*from_floor].name == kDomains && *to_floor == *from_floor && to != folder) {
    const auto r = reads.find(to);
    const std::string rest(header.substr(to.size() + 1));
    if (r == reads.end() || !r->second.count(rest))
      return "includes a header " + std::string(to) + " does not declare (read " + rest + " in src/" +
             std::string(to) + "/OWNS)";
  }
  return std::nullopt;
}

Reads declared_reads(const fs::path& src, std::vector<std::string>& errors) {
  Reads out;
  for (const auto& [folder, d] : tavorin::owns::read_all_owns(src, errors)) out.emplace(folder, d.reads);
  return out;
}

// The headers a source includes between quotes, one directive a line.
std::vector<std::string> quoted_includes(const std::string& source) {
  std::vector<std::string> out;
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    std::string_view l(line);
    auto skip_blanks = [&l] {
      while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    };
    skip_blanks();
    if (!l.starts_with('#')) continue;
    l.remove_prefix(1);
    skip_blanks();
    if (!l.starts_with("include")) continue;
    l.remove_prefix(7);
    skip_blanks();
    if (!l.starts_with('"')) continue;
    l.remove_prefix(1);
    const auto end = l.find('"');
    if (end != std::string_view::npos) out.emplace_back(l.substr(0, end));
  }
  return out;
}

TEST(IncludePlacement, RuleTellsDownwardFromUpwardAndOwnStoresFromOthers) {
  struct Case {
    const char* folder;
    const char* header;
    bool refused;
  };
  const Case cases[] = {
      {"support", "error/app_error.h", false},       // one floor
      {"support", "db/pool.h", true},                // the ground under the database
      {"db", "support/log.h", false},
      {"db", "state/app.h", true},
      {"platform", "commands/registry.h", true},     // the OS under the commands
      {"state", "platform/shell.h", false},
      {"bridge", "commands/registry.h", false},
      {"bridge", "anaf/test_routes.h", true},        // the bridge under the domains
      {"ubl", "invoices/invoices.h", true},          // a format knows no books
      {"ubl", "support/decimal.h", false},
      {"invoices", "ubl/writer.h", false},
      {"invoices", "companies/companies.h", false},  // a read function of another domain
      {"invoices", "invoices/invoices_store.h", false},
      {"ledger", "invoices/invoices_store.h", true},  // another domain's tables
      {"background", "anaf/token_store.h", true},
      {"app", "ledger/ledger_store.h", false},       // the root wires the stores up
      {"invoices", "app/startup.h", true},
      {"desktop", "app/serve.h", false},
      {"invoices", "httplib.h", false},              // not ours
      {"invoices", "companies/turnover.h", true},    // a header companies does not declare
      {"app", "companies/turnover.h", false},        // the root is no domain
  };
  const Reads reads = {{"companies", {"companies.h"}}};
  for (const auto& c : cases)
    EXPECT_EQ(offence(c.folder, c.header, reads).has_value(), c.refused) << c.folder << " -> " << c.header;

  const std::string text =
      "#include \"a/b.h\"\n  #  include \"c/d.h\"\n// #include \"e/f.h\"\n#include <g/h.h>\n#include \"i.h\"\n";
  EXPECT_EQ(quoted_includes(text), (std::vector<std::string>{"a/b.h", "c/d.h", "i.h"}));
}

TEST(IncludePlacement, EveryFolderStandsOnOneFloor) {
  std::set<std::string> seen;
  for (const auto& fl : floors())
    for (auto f : fl.folders) EXPECT_TRUE(seen.insert(std::string(f)).second) << f << " is on two floors";
  const fs::path root(TAVORIN_SOURCE_DIR);
  for (const auto& e : fs::directory_iterator(root / "src")) {
    if (!e.is_directory()) continue;
    EXPECT_TRUE(floor_index(e.path().filename().string()).has_value())
        << "src/" << e.path().filename().string() << " has no floor: add it to floors() in " << __FILE__;
  }
  for (const auto& x : exceptions()) EXPECT_FALSE(x.reason.empty()) << x.file << " -> " << x.header;

  // Each domain declares what it owns; a folder off the domains' floor owns nothing.
  for (const auto& fl : floors())
    for (auto f : fl.folders)
      EXPECT_EQ(fs::exists(root / "src" / f / "OWNS"), fl.name == kDomains)
          << "src/" << f << (fl.name == kDomains ? " has no OWNS" : " is no domain but has an OWNS");
  std::vector<std::string> errors;
  for (const auto& [folder, headers] : declared_reads(root / "src", errors))
    for (const auto& h : headers)
      EXPECT_TRUE(fs::exists(root / "src" / folder / h)) << "src/" << folder << "/OWNS: read " << h << " is no file";
  for (const auto& e : errors) ADD_FAILURE() << e;
}

TEST(IncludePlacement, NoIncludeRunsUpOrIntoAnotherDomainsStore) {
  const fs::path root(TAVORIN_SOURCE_DIR);
  std::vector<std::string> offenders;
  std::set<std::pair<std::string, std::string>> used;
  std::size_t scanned = 0;
  std::vector<std::string> errors;
  const Reads reads = declared_reads(root / "src", errors);
  for (const auto& e : fs::recursive_directory_iterator(root / "src")) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string rel = fs::relative(e.path(), root).generic_string();
    const std::string folder(first_folder(std::string_view(rel).substr(4)));
    ++scanned;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    for (const auto& header : quoted_includes(buf.str())) {
      const auto why = offence(folder, header, reads);
      if (!why) continue;
      const auto listed = std::find_if(exceptions().begin(), exceptions().end(),
                                       [&](const Exception& x) { return x.file == rel && x.header == header; });
      if (listed != exceptions().end()) {
        used.emplace(rel, header);
        continue;
      }
      offenders.push_back(rel + " -> " + header + ": " + *why);
    }
  }
  EXPECT_GT(scanned, 300u) << "the scan found too few files: wrong source directory?";
  std::string list;
  for (const auto& o : offenders) list += "\n  " + o;
  EXPECT_TRUE(offenders.empty()) << "includes against the floors (move the code, or list an exception with its "
                                    "reason in "
                                 << __FILE__ << "):" << list;

  std::string stale;
  for (const auto& x : exceptions())
    if (!used.count({std::string(x.file), std::string(x.header)}))
      stale += "\n  " + std::string(x.file) + " -> " + std::string(x.header);
  EXPECT_TRUE(stale.empty()) << "exceptions no longer needed:" << stale;
}

}  // namespace
