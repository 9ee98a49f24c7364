#pragma once
// The books of a busy month over a history, made only through the program's
// writers: a catalogue and a partner list written as an import writes them
// (every tenth partner made on the partners' page), issued invoices of three
// lines made on the invoice form and marked validated, received invoices of
// three lines from the suppliers through the fake ANAF's SPV inbox and the
// program's intake, payments of both entered as the payments' form enters
// them, and the history's ledger generated. The busy month is March 2026:
// 10,000 issued invoices, 5,000 received and 8,000 payments (23,000
// documents); the history is the months before it, each with its issued and
// received invoices, most of them paid. The ledger of the history is made up
// to the month before the last of it, so that month (an ordinary one) and the
// busy month are left for a bench to generate first.
//
// Building such books takes minutes (the ten-year ones much longer), so the
// folder they are made in is kept under build/bench-books/, named by the
// shape and its version, and every later run works on a copy of it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/startup.h"
#include "bench_books.h"
#include "bench_received.h"
#include "commands/registry.h"
#include "contacts/partner_batch.h"
#include "db/settings.h"
#include "db/sqlite.h"
#include "products/product_batch.h"
#include "state/app.h"
#include "state/session.h"
#include "support/allocator.h"
#include "support/clock.h"
#include "support/fiscal_codes.h"
#include "support/ids.h"
#include "support/text.h"
#include <benchmark/benchmark.h>

namespace tavorin::bench {

// What the books hold. Changing how they are made means raising kVersion, so
// the books kept from before are not taken for these.
struct BookShape {
  static constexpr int kVersion = 2;
  int products = 20000;
  int customers = 1250, suppliers = 1250;
  int history_months = 12;  // the months before March 2026
  int issued_per_month = 750, received_per_month = 375;
  int busy_months = 1;  // March 2026, or March and April
  int busy_issued = 10000, busy_received = 5000, busy_payments = 8000;
  // Entries and exits of the catalogue's first product over the history (its
  // stock card), entered on the stock page.
  int stock_card_movements = 0;
  // Received invoices of the month after the busy months (a purchase journal
  // of a month far busier than the others), none of them paid.
  int after_received = 0;

  std::string key() const {
    char b[160];
    std::snprintf(b, sizeof b, "v%d-p%d-c%d-s%d-h%dx%d+%d-b%dx%d+%d+%d-m%d", kVersion, products, customers,
                  suppliers, history_months, issued_per_month, received_per_month, busy_months, busy_issued,
                  busy_received, busy_payments, stock_card_movements);
    return after_received > 0 ? std::string(b) + "-a" + std::to_string(after_received) : std::string(b);
  }
  // The first month of the history, as months since year 0 (January 0).
  int first_month() const { return 2026 * 12 + 2 - history_months; }
};

// The books the benches compare: 20,000 products, 2,500 partners, a year of
// history and the busy month; the same with ten times the catalogue; and the
// ten-year books (ten times the history, 100,000 issued and 50,000 received
// invoices, a stock card of 5,000 movements).
inline BookShape base_shape() {
  BookShape s;
  s.after_received = 40000;  // April's purchase journal
  return s;
}
inline BookShape catalogue_x10_shape() {
  BookShape s;
  s.products = 200000;
  return s;
}
inline BookShape ten_year_shape() {
  BookShape s;
  s.history_months = 120;
  s.stock_card_movements = 5000;
  return s;
}

inline std::filesystem::path bench_program_dir() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::filesystem::path(std::string(buf, static_cast<std::size_t>(n))).parent_path()
               : std::filesystem::current_path();
}

inline std::string month_day(int month, int day) {
  char b[11];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", month / 12, 1 + month % 12, day);
  return b;
}

inline std::string month_end(int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int y = month / 12, m = month % 12;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return month_day(month, kDays[m] + (m == 1 && leap ? 1 : 0));
}

// The standard and reduced VAT rates of a day (the invoice form offers 19 %
// as the standard rate before August 2025, 2016's 20 % among no others).
inline const char* standard_rate(const std::string& date) { return date >= "2025-08-01" ? "21" : "19"; }
inline const char* reduced_rate(const std::string& date) { return date >= "2025-08-01" ? "11" : "9"; }

inline std::string six(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%06d", i);
  return b;
}

// What a month's generation cannot do without reading of its purchases, in
// plain SQL: each received invoice of the days with its VAT lines and lines,
// each line's candidate products through the products' keys (its code, its
// name) and each supplier's default account through its code's key. Answers
// the rows read, for the floors of the benches that time the generation.
inline long long purchases_floor_rows(db::Connection& c, const std::string& co, const std::string& from,
                                      const std::string& to) {
  long long rows = 0;
  auto invoices = c.prepare(
      "SELECT id, issuer_cui FROM received_invoices WHERE company_id = ?1 AND issue_date BETWEEN ?2 AND ?3");
  auto vat = c.prepare(
      "SELECT vat_category, vat_rate, base_amount, vat_amount FROM received_invoice_vat_lines WHERE "
      "received_invoice_id = ?1");
  auto lines = c.prepare(
      "SELECT name, seller_code, line_amount, vat_rate, vat_category, product_id, expense_account FROM "
      "received_invoice_lines WHERE received_invoice_id = ?1 ORDER BY position");
  auto by_code = c.prepare(
      "SELECT id FROM products WHERE company_id = ?1 AND match_code = ?2 AND active = 1 UNION ALL "
      "SELECT id FROM products WHERE company_id = ?1 AND match_barcode = ?2 AND active = 1 LIMIT 1");
  auto by_name = c.prepare("SELECT id FROM products WHERE company_id = ?1 AND match_name = ?2 AND active = 1 LIMIT 2");
  auto supplier = c.prepare("SELECT default_expense_account FROM contacts WHERE company_id = ?1 AND cui_key = ?2");
  invoices.bind(1, co).bind(2, from).bind(3, to);
  while (invoices.step()) {
    const std::string id = invoices.get_text(0), cui = invoices.get_text(1);
    vat.bind(1, id);
    while (vat.step()) ++rows;
    vat.reset();
    supplier.bind(1, co).bind(2, cui.substr(0, 2) == "RO" ? cui.substr(2) : cui);
    while (supplier.step()) ++rows;
    supplier.reset();
    lines.bind(1, id);
    while (lines.step()) {
      const std::string name = text::name_match_key(lines.get_text(0));
      const auto code = lines.opt_text(1);
      bool found = false;
      if (code) {
        by_code.bind(1, co).bind(2, text::code_match_key(*code));
        found = by_code.step();
        by_code.reset();
      }
      if (!found) {
        by_name.bind(1, co).bind(2, name);
        while (by_name.step()) ++rows;
        by_name.reset();
      }
      ++rows;
    }
    lines.reset();
  }
  return rows;
}

struct BusyMonthBooks {
  BookShape shape;
  std::filesystem::path dir;
  std::unique_ptr<App> app;
  std::string co;
  bool built_now = false;
  double build_seconds = 0;

  explicit BusyMonthBooks(const BookShape& s) : shape(s) {
    namespace fs = std::filesystem;
    support::tune_allocator();
    const fs::path kept = bench_program_dir() / "bench-books" / shape.key();
    dir = fs::temp_directory_path() / ("tavorin-busy-month-bench-" + new_id());
    // Another bench making the same books is waited for, not raced.
    fs::create_directories(kept.parent_path());
    const int lock = ::open((kept.string() + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    struct Unlock {
      int fd;
      ~Unlock() {
        if (fd >= 0) ::close(fd);
      }
    } unlock{lock};
    // Books that could not be made or copied (a full disk) leave nothing behind.
    try {
      make_or_copy(kept);
    } catch (...) {
      app.reset();
      std::error_code ec;
      fs::remove_all(dir, ec);
      fs::remove_all(kept.string() + ".part", ec);
      throw;
    }
  }

 private:
  void make_or_copy(const std::filesystem::path& kept) {
    namespace fs = std::filesystem;
    if (fs::exists(kept / "bench-company")) {
      const auto t0 = std::chrono::steady_clock::now();
      fs::copy(kept, dir, fs::copy_options::recursive);
      // The copy written out before anything is timed, so the first call does
      // not share the disk with its write-back.
      ::sync();
      std::fprintf(stderr, "the books %s are a copy of those kept under build/bench-books (%.1f s to copy)\n",
                   shape.key().c_str(),
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      open();
      std::ifstream(dir / "bench-company") >> co;
      const auto p = ids("SELECT id FROM products WHERE company_id = '" + co + "' AND code = 'P000000'");
      if (!p.empty()) card_product = p[0];
      return;
    }
    built_now = true;
    const auto t0 = std::chrono::steady_clock::now();
    open();
    build();
    build_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::ofstream(dir / "bench-company") << co;
    {
      auto c = app->state()->pool->acquire();
      c->exec("ANALYZE");
      c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    app.reset();
    const fs::path part = kept.string() + ".part";
    std::error_code ec;
    fs::remove_all(part, ec);
    fs::copy(dir, part, fs::copy_options::recursive);
    fs::rename(part, kept);
    std::fprintf(stderr, "the books %s were made in %.0f s and are kept under build/bench-books\n", shape.key().c_str(),
                 build_seconds);
    open();
  }

 public:
  ~BusyMonthBooks() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!out.empty()) std::filesystem::remove_all(out, ec);
  }
  BusyMonthBooks(const BusyMonthBooks&) = delete;
  BusyMonthBooks& operator=(const BusyMonthBooks&) = delete;

  Json ok(const char* command, const Json& args) {
    auto r = cmd::invoke(*app, command, args);
    if (!r.ok) throw std::runtime_error(std::string(command) + ": " + compact(r.value).substr(0, 400));
    return std::move(r.value);
  }

  // `time_command` on these books.
  void time(benchmark::State& st, const char* command, const Json& args, const char* must_have) {
    time_command(st, *app, command, args, must_have);
  }

  // The folder beside the books for what a bench writes (the files it exports, the
  // validator's kit), made by use_duk_stand_in; it goes with the books.
  std::filesystem::path out;

  // The validator's stand-in (tavorin_fake_duk, beside the bench program) chosen in the
  // settings as the kit of the form whose validator is `validator_jar`, in `out`, every check
  // it runs passing.
  void use_duk_stand_in(const char* validator_jar) {
    out = dir.parent_path() / (dir.filename().string() + "-out");
    const std::filesystem::path kit = out / "kit";
    std::filesystem::create_directories(kit / "duk" / "lib");
    std::ofstream(kit / "duk" / "DUKIntegrator.jar") << "jar";
    std::ofstream(kit / "duk" / "lib" / validator_jar) << "jar";
    std::ofstream(kit / "scenario") << "ok";
    db::put_setting(*app->state()->pool, "duk_root", kit.string());
    db::put_setting(*app->state()->pool, "duk_java_path", (bench_program_dir() / "tavorin_fake_duk").string());
  }

  // Ids read back for the bench's calls (reads only).
  std::vector<std::string> ids(const std::string& sql) {
    auto c = app->state()->pool->acquire();
    auto st = c->prepare(sql);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.get_text(0));
    return out;
  }
  long long count(const std::string& sql) {
    auto c = app->state()->pool->acquire();
    auto st = c->prepare(sql);
    return st.step() ? st.get_int(0) : 0;
  }

  // The floor of a month's generation, in milliseconds: what the month's
  // documents need read, in plain SQL on the same file and in one read — each
  // issued invoice with its lines, each received one with its VAT lines and
  // lines, each line's candidate products through the products' keys (its
  // code, its name), each supplier's default account through its code's key,
  // each payment with its invoice — and nothing else (no journal is built or
  // written). The generation's time beside it is what the program adds to the
  // reads the documents cannot do without.
  double generation_floor(int month) {
    auto c = app->state()->pool->acquire();
    const std::string from = month_day(month, 1), to = month_end(month);
    const auto t0 = std::chrono::steady_clock::now();
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    long long rows = 0;
    auto issued = c->prepare(
        "SELECT i.id, i.contact_id, i.currency, i.exchange_rate, l.subtotal_amount, l.vat_amount, l.vat_rate, "
        "l.revenue_kind FROM invoices i JOIN invoice_line_items l ON l.invoice_id = i.id WHERE i.company_id = ?1 AND "
        "i.issue_date BETWEEN ?2 AND ?3");
    issued.bind(1, co).bind(2, from).bind(3, to);
    while (issued.step()) ++rows;
    auto payments = c->prepare(
        "SELECT p.amount, p.currency, p.method, i.contact_id FROM payments p JOIN invoices i ON i.id = p.invoice_id "
        "WHERE p.company_id = ?1 AND p.paid_at BETWEEN ?2 AND ?3 || 'z' UNION ALL SELECT p.amount, p.currency, "
        "p.method, r.issuer_cui FROM received_invoice_payments p JOIN received_invoices r ON r.id = "
        "p.received_invoice_id WHERE p.company_id = ?1 AND p.paid_at BETWEEN ?2 AND ?3 || 'z'");
    payments.bind(1, co).bind(2, from).bind(3, to);
    while (payments.step()) ++rows;
    rows += purchases_floor_rows(*c, co, from, to);
    tx.commit();
    benchmark::DoNotOptimize(rows);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }

  // The floor of a month's D394, in milliseconds: the month's issued lines and
  // received VAT lines summed by partner, category and rate in plain SQL.
  double d394_floor(int month) {
    auto c = app->state()->pool->acquire();
    const std::string from = month_day(month, 1), to = month_end(month);
    const auto t0 = std::chrono::steady_clock::now();
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    long long rows = 0;
    auto issued = c->prepare(
        "SELECT k.cui, l.vat_category, l.vat_rate, COUNT(DISTINCT i.id), SUM(l.subtotal_amount * "
        "COALESCE(i.exchange_rate, 1)), SUM(l.vat_amount * COALESCE(i.exchange_rate, 1)) FROM invoices i JOIN "
        "invoice_line_items l ON l.invoice_id = i.id JOIN contacts k ON k.id = i.contact_id WHERE i.company_id = ?1 "
        "AND i.issue_date BETWEEN ?2 AND ?3 AND i.status = 'VALIDATED' GROUP BY 1, 2, 3");
    issued.bind(1, co).bind(2, from).bind(3, to);
    while (issued.step()) ++rows;
    auto received = c->prepare(
        "SELECT r.issuer_cui, v.vat_category, v.vat_rate, COUNT(DISTINCT r.id), SUM(v.base_amount), "
        "SUM(v.vat_amount) FROM received_invoices r JOIN received_invoice_vat_lines v ON v.received_invoice_id = r.id "
        "WHERE r.company_id = ?1 AND r.issue_date BETWEEN ?2 AND ?3 GROUP BY 1, 2, 3");
    received.bind(1, co).bind(2, from).bind(3, to);
    while (received.step()) ++rows;
    tx.commit();
    benchmark::DoNotOptimize(rows);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }

  // The months of the books, as months since year 0.
  int busy_month() const { return 2026 * 12 + 2; }
  int ordinary_month() const { return busy_month() - 1; }

  std::string card_product;  // read back after opening kept books

  Json generate(int from_month, int to_month) {
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
    return ok("generate_gl_entries",
              {{"companyId", co}, {"periodFrom", month_day(from_month, 1)}, {"periodTo", month_end(to_month)}});
  }

 private:
  void open() {
    AppConfig cfg;
    cfg.data_dir = dir;
    app = std::make_unique<App>(cfg);
    initialize_backend(*app);
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
  }

  static double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }

  std::string customer_cui(int k) const { return "RO" + fixture::valid_cui(3000000 + k); }
  std::string supplier_cui(int k) const { return "RO" + fixture::valid_cui(2000000 + k); }

  void build() {
    const Json company = {{"cui", "RO12345674"}, {"legalName", "Firma Mea SRL"}, {"address", "Str. 1"},
                          {"city", "Cluj"},      {"county", "Cluj"},           {"cashVat", true}};
    co = ok("create_company", {{"input", company}})["id"];
    auto t0 = std::chrono::steady_clock::now();
    {
      auto c = app->state()->pool->acquire();
      db::ProductBatch batch(*c, co);
      static const char* kTypes[] = {"marfa", "materie_prima", "material_consumabil", "marfa"};
      for (int i = 0; i < shape.products; ++i) {
        db::ProductInput in;
        in.name = "Produs " + six(i);
        in.code = "P" + six(i);
        in.unit_price = "10.00";
        in.vat_rate = "21";
        in.product_type = kTypes[i % 4];
        if (!batch.add(*c, in).id) throw std::runtime_error("product refused: " + in.name);
      }
      db::Transaction tx(*c);
      batch.write(*c);
      tx.commit();
      db::ProductBatch::write_search_rows(*c, co);
    }
    std::fprintf(stderr, "  %d products (%.1f s)\n", shape.products, since(t0));
    t0 = std::chrono::steady_clock::now();
    {
      auto c = app->state()->pool->acquire();
      db::PartnerBatch batch(*c, co);
      for (int side = 0; side < 2; ++side) {
        const bool supplier = side == 1;
        const int n = supplier ? shape.suppliers : shape.customers;
        for (int k = 0; k < n; ++k) {
          const std::string cui = supplier ? supplier_cui(k) : customer_cui(k);
          const std::string name = (supplier ? "Furnizor " : "Client ") + std::to_string(k) + " SRL";
          if (k % 10 == 0) {
            Json in = {{"companyId", co}, {"contactType", supplier ? "SUPPLIER" : "CUSTOMER"}, {"legalName", name},
                       {"cui", cui}, {"city", "Cluj"}, {"county", "Cluj"}};
            if (supplier) in["defaultExpenseAccount"] = "628";
            if (k % 20 == 0) in["cashVat"] = true;
            ok("create_contact", {{"input", in}});
            continue;
          }
          db::NewPartner p;
          p.company_id = co;
          p.contact_type = supplier ? "SUPPLIER" : "CUSTOMER";
          // One customer in ten is a person, without a fiscal code.
          if (supplier || k % 10 != 5) p.cui = cui;
          p.legal_name = name;
          if (!batch.add(*c, p).id) throw std::runtime_error("partner refused: " + name);
        }
      }
      db::Transaction tx(*c);
      batch.write(*c);
      tx.commit();
      db::PartnerBatch::write_search_rows(*c, co);
    }
    customers_ = ids("SELECT id FROM contacts WHERE company_id = '" + co +
                     "' AND contact_type = 'CUSTOMER' ORDER BY legal_name");
    std::fprintf(stderr, "  %d customers and %d suppliers (%.1f s)\n", shape.customers, shape.suppliers, since(t0));

    const int first = shape.first_month();
    if (shape.stock_card_movements > 0) {
      t0 = std::chrono::steady_clock::now();
      card_product = ids("SELECT id FROM products WHERE company_id = '" + co + "' AND code = 'P000000'").at(0);
      const int per_month = std::max(1, shape.stock_card_movements / std::max(1, shape.history_months));
      int made = 0;
      for (int m = first; m < busy_month() && made < shape.stock_card_movements; ++m)
        for (int k = 0; k < per_month && made < shape.stock_card_movements; ++k, ++made) {
          const bool in = k % 2 == 0;
          Json input = {{"companyId", co}, {"productId", card_product}, {"entryDate", month_day(m, 1 + k * 27 / per_month)},
                        {"qty", in ? "10" : "6"}, {"docType", in ? "NIR" : "BC"},
                        {"docRef", (in ? "N-" : "B-") + std::to_string(made + 1)}};
          if (in) input["unitCost"] = std::to_string(5 + made % 7) + ".25";
          ok(in ? "record_stock_receipt" : "record_stock_issue", {{"input", input}});
        }
      std::fprintf(stderr, "  %d movements on the stock card of P000000 (%.1f s)\n", made, since(t0));
    }
    // The issued invoices month by month, the received ones through one
    // inbox (the intake knows a message it has taken by its id, which a
    // second fake inbox would give again), then the payments of each month.
    const int last = busy_month() + shape.busy_months - 1;
    std::vector<std::vector<Issued>> issued_of(last - first + 1);
    std::vector<int> received_month;
    int issued_no = 0;
    t0 = std::chrono::steady_clock::now();
    for (int m = first; m <= last; ++m) {
      const bool busy = m >= busy_month();
      const int issued = busy ? shape.busy_issued : shape.issued_per_month;
      const int received = busy ? shape.busy_received : shape.received_per_month;
      auto& made = issued_of[m - first];
      made.reserve(issued);
      // A series is dated in the order of its numbers: the month's days in turn.
      for (int i = 0; i < issued; ++i, ++issued_no) made.push_back(issue(m, 1 + i * 28 / issued, issued_no));
      received_month.insert(received_month.end(), received, m);
      if (m == last) received_month.insert(received_month.end(), shape.after_received, m + 1);
      if ((m - first) % 12 == 11 || m == last)
        std::fprintf(stderr, "  %d issued invoices up to %s (%.1f s)\n", issued_no, month_end(m).c_str(), since(t0));
    }
    t0 = std::chrono::steady_clock::now();
    receive(received_month);
    std::fprintf(stderr, "  %zu received invoices (%.1f s)\n", received_month.size(), since(t0));
    t0 = std::chrono::steady_clock::now();
    int paid = 0;
    for (int m = first; m <= last; ++m)
      paid += pay(m, issued_of[m - first], m >= busy_month() ? shape.busy_payments : -1);
    std::fprintf(stderr, "  %d payments (%.1f s)\n", paid, since(t0));
    // The history's ledger, but for its last month.
    if (shape.history_months > 1) {
      t0 = std::chrono::steady_clock::now();
      for (int y = first / 12; y * 12 <= ordinary_month() - 1; ++y) {
        const int from = std::max(first, y * 12), to = std::min(ordinary_month() - 1, y * 12 + 11);
        const Json r = generate(from, to);
        std::fprintf(stderr, "  the ledger of %s..%s: %s (%.1f s)\n", month_day(from, 1).c_str(),
                     month_end(to).c_str(), compact(r).substr(0, 160).c_str(), since(t0));
      }
    }
  }

  // The n-th invoice, of a day of a month: three lines at the day's rates,
  // one in euro in ten; its id and total.
  struct Issued {
    std::string id, total;
    bool eur;
  };
  Issued issue(int month, int day, int n) {
    const std::string date = month_day(month, day);
    const std::string due = month_day(month + 1, day);
    const char* std_rate = standard_rate(date);
    const bool eur = n % 10 == 0;
    static const char* kKinds[] = {"goods", "services", "product"};
    Json lines = Json::array();
    for (int l = 0; l < 3; ++l) {
      const long cents = 1000 + (static_cast<long>(n) * 7919 + l * 104729) % 500000;
      Json line = {{"name", l == 1 ? "Servicii de montaj" : "Produs " + six((n * 3 + l) % shape.products)},
                   {"quantity", 1 + (n + l) % 4},
                   {"unit", l == 1 ? "HUR" : "H87"},
                   {"unitPrice", static_cast<double>(cents) / 100.0},
                   {"vatRate", std::stod(l == 2 && n % 3 == 0 ? reduced_rate(date) : std_rate)},
                   {"vatCategory", "S"},
                   {"revenueKind", kKinds[l]}};
      // One invoice in eight sells goods under domestic reverse charge
      // (art. 331, with the goods' code), another in eight an exempt service.
      if (l == 2 && n % 8 == 3) {
        line["vatCategory"] = "AE";
        line["vatRate"] = 0;
        line["art331Code"] = std::to_string(22 + n % 10);
      } else if (l == 1 && n % 8 == 5) {
        line["vatCategory"] = "E";
        line["vatRate"] = 0;
      }
      lines.push_back(line);
    }
    Json in = {{"companyId", co},
               {"contactId", customers_[static_cast<std::size_t>(n) % customers_.size()]},
               {"series", "F"},
               {"issueDate", date},
               {"dueDate", due},
               {"currency", eur ? "EUR" : "RON"},
               {"lines", lines}};
    if (eur) in["exchangeRate"] = 4.9747;
    const Json inv = ok("create_invoice_draft", {{"input", in}});
    const std::string id = inv["id"];
    for (const char* status : {"QUEUED", "VALIDATED"})
      ok("set_invoice_status", {{"id", id}, {"companyId", co}, {"status", status}, {"message", nullptr}});
    const Json& total = inv.contains("totalAmount") ? inv["totalAmount"] : inv["invoice"]["totalAmount"];
    return {id, total.is_string() ? total.get<std::string>() : compact(total), eur};
  }

  // The received invoices through the SPV inbox, the n-th of month
  // received_month[n]: a product of the catalogue by its name, another by the
  // seller's code, and a transport no product is.
  void receive(const std::vector<int>& received_month) {
    if (received_month.empty()) return;
    const int catalogue = shape.products;
    // Each month's documents over its days in turn.
    std::vector<int> day(received_month.size());
    for (std::size_t n = 0, start = 0; n < received_month.size(); ++n) {
      if (n > 0 && received_month[n] != received_month[n - 1]) start = n;
      std::size_t end = start;
      while (end < received_month.size() && received_month[end] == received_month[start]) ++end;
      day[n] = 1 + static_cast<int>((n - start) * 28 / (end - start));
    }
    auto date = [&received_month, &day](int n) { return month_day(received_month[n], day[n]); };
    bench::receive_through_spv(
        *app, co, "RO12345674", "Firma Mea SRL",
        {.count = static_cast<int>(received_month.size()),
         .suppliers = shape.suppliers,
         .batch = 10000,
         .lines =
             [catalogue, &date](int n, books::ReceivedBuilder& d) {
               const std::string on = date(n);
               const char* rate = standard_rate(on);
               d.line("Produs " + six((n * 7) % catalogue), std::to_string(100 + n % 900) + ".00", rate);
               // One in seven under domestic reverse charge.
               const bool reverse = n % 7 == 0;
               books::Line coded{.name = "Articol furnizor", .unit_price = std::to_string(50 + n % 300) + ".50",
                                 .vat_rate = reverse ? "0" : rate, .category = reverse ? "AE" : "S",
                                 .seller_code = "P" + six((n * 13 + 5) % catalogue)};
               d.line(coded);
               d.line("Transport marfă", "35.00", n % 3 == 0 ? reduced_rate(on) : rate);
             },
         .date = date});
  }

  // Payments of the month's documents: in an ordinary month seven issued
  // invoices in ten paid whole, and half the received; in the busy month
  // `count` payments, a quarter of them of received invoices.
  int pay(int month, const std::vector<Issued>& issued, int count) {
    const std::vector<std::string> received =
        ids("SELECT id || '|' || total_amount || '|' || substr(issue_date, 9, 2) FROM received_invoices WHERE company_id = '" + co +
            "' AND issue_date BETWEEN '" + month_day(month, 1) + "' AND '" + month_end(month) + "' ORDER BY issue_date, id");
    int done = 0;
    // An ordinary month's documents are paid the next month, the busy month's
    // the day they were issued (the month's own payments).
    const int paid_month = count < 0 ? month + 1 : month;
    auto pay_issued = [&](std::size_t k, const std::string& amount, int day) {
      // In the invoice's own currency (the payment takes it).
      Json a = {{"invoiceId", issued[k].id}, {"companyId", co}, {"amount", amount},
                {"paidAt", month_day(paid_month, day)}, {"method", k % 5 ? "transfer" : "numerar"}};
      if (issued[k].eur) a["exchangeRate"] = 4.9770;
      ok("add_payment", {{"args", a}});
      ++done;
    };
    auto pay_received = [&](std::size_t k, bool whole, int day) {
      const std::string& row = received[k];
      const std::string id = row.substr(0, row.find('|'));
      const auto bar = row.find('|'), bar2 = row.rfind('|');
      const std::string amount = whole ? row.substr(bar + 1, bar2 - bar - 1) : "10.00";
      ok("add_received_payment", {{"args", {{"receivedInvoiceId", id}, {"companyId", co}, {"amount", amount},
                                            {"paidAt", month_day(paid_month, day)}, {"method", "transfer"}}}});
      ++done;
    };
    if (count < 0) {
      for (std::size_t k = 0; k < issued.size(); ++k)
        if (k % 10 < 7) pay_issued(k, issued[k].total, 1 + static_cast<int>(k) % 28);
      for (std::size_t k = 0; k < received.size(); k += 2) pay_received(k, true, std::stoi(received_day(received[k])));
      return done;
    }
    for (int i = 0; i < count; ++i) {
      if (i % 4 == 3 && !received.empty()) {
        const std::size_t k = static_cast<std::size_t>(i) % received.size();
        pay_received(k, false, std::stoi(received_day(received[k])));
        continue;
      }
      const std::size_t k = static_cast<std::size_t>(i) % issued.size();
      pay_issued(k, "100.00", 1 + static_cast<int>(k) * 28 / static_cast<int>(issued.size()));
    }
    return done;
  }

  static std::string received_day(const std::string& row) { return row.substr(row.rfind('|') + 1); }

  std::vector<std::string> customers_;
};

}  // namespace tavorin::bench
