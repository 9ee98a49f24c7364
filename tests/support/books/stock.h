#pragma once
// Namespace: tavorin::books. Warehouses, reception notes, delivery notes and production (see books.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"

namespace tavorin::books {

class Books;

class WarehouseBuilder {
 public:
  explicit WarehouseBuilder(Books& b) : b_(b) {}
  WarehouseBuilder& code(std::string c) { code_ = std::move(c); return *this; }
  WarehouseBuilder& name(std::string n) { name_ = std::move(n); return *this; }
  WarehouseBuilder& method(std::string m) { method_ = std::move(m); return *this; }  // "CMP", "FIFO", ...
  WarehouseBuilder& account(std::string a) { account_ = std::move(a); return *this; }
  WarehouseBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  std::string make();

 private:
  Books& b_;
  std::string code_ = "MAG1", name_ = "Magazin 1";
  std::optional<std::string> method_, account_;
  Json extra_ = Json::object();
};

class NirBuilder {
 public:
  explicit NirBuilder(Books& b) : b_(b) {}
  NirBuilder& warehouse(std::string id) { gest_ = std::move(id); return *this; }
  NirBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  NirBuilder& supplier(std::string name, std::string cui) { supplier_ = std::move(name); supplier_cui_ = std::move(cui); return *this; }
  NirBuilder& of_received(std::string received_id) { received_ = std::move(received_id); return *this; }
  NirBuilder& retail() { retail_ = true; return *this; }
  // A product's line; `markup` is the retail mark-up in per cent.
  NirBuilder& line(std::string product_id, std::string qty, std::string unit_cost, std::string rate = "21",
                   std::string markup = "");
  // A line of no product (kept out of stock).
  NirBuilder& free_line(std::string name, std::string qty, std::string unit_cost, std::string rate = "21");
  Json input() const;
  std::string make();   // created and finalised
  std::string draft();  // created only

 private:
  Books& b_;
  std::string gest_, date_ = "2026-03-10";
  std::optional<std::string> supplier_, supplier_cui_, received_;
  bool retail_ = false;
  Json lines_ = Json::array();
};

// transfer_stock of a product's quantity from one warehouse to another.
class TransferBuilder {
 public:
  TransferBuilder(Books& b, std::string product_id, std::string qty)
      : b_(b), product_(std::move(product_id)), qty_(std::move(qty)) {}
  TransferBuilder& from(std::string warehouse_id) { from_ = std::move(warehouse_id); return *this; }
  TransferBuilder& to(std::string warehouse_id) { to_ = std::move(warehouse_id); return *this; }
  TransferBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  std::string make();  // the transfer's id

 private:
  Books& b_;
  std::string product_, qty_, from_, to_, date_ = "2026-03-12";
};

// A stock count as the user makes it: create_inventory_session, its lines
// prefilled with the book quantities, the counted ones typed over them,
// finalize_inventory_session, then post_inventory_diffs.
class StockCountBuilder {
 public:
  explicit StockCountBuilder(Books& b) : b_(b) {}
  StockCountBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  // The quantity found of a product (every line of it); the others as the books hold them.
  StockCountBuilder& counted(std::string product_id, std::string qty) {
    counted_.emplace_back(std::move(product_id), std::move(qty));
    return *this;
  }
  std::string make();  // the session's id

 private:
  Books& b_;
  std::string date_ = "2026-03-31";
  std::vector<std::pair<std::string, std::string>> counted_;
};

class AvizBuilder {
 public:
  explicit AvizBuilder(Books& b) : b_(b) {}
  AvizBuilder& warehouse(std::string id) { gest_ = std::move(id); return *this; }
  AvizBuilder& to(std::string contact_id) { contact_ = std::move(contact_id); return *this; }
  AvizBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  AvizBuilder& line(std::string product_id, std::string qty, std::string unit_price, std::string rate = "21");
  AvizBuilder& set(const std::string& key, Json v) { extra_[key] = std::move(v); return *this; }
  Json input() const;
  std::string make();   // created and issued
  std::string draft();  // created only

 private:
  Books& b_;
  std::string gest_, contact_, date_ = "2026-03-12";
  Json lines_ = Json::array();
  Json extra_ = Json::object();
};

class ProductionBuilder {
 public:
  explicit ProductionBuilder(Books& b) : b_(b) {}
  ProductionBuilder& product(std::string finished_id) { product_ = std::move(finished_id); return *this; }
  ProductionBuilder& component(std::string product_id, std::string qty) {
    components_.push_back({std::move(product_id), std::move(qty)});
    return *this;
  }
  ProductionBuilder& quantity(std::string q) { qty_ = std::move(q); return *this; }
  ProductionBuilder& warehouse(std::string id) { gest_ = std::move(id); return *this; }
  ProductionBuilder& date(std::string d) { date_ = std::move(d); return *this; }
  ProductionBuilder& set_bom(const std::string& key, Json v) { bom_extra_[key] = std::move(v); return *this; }
  ProductionBuilder& set_order(const std::string& key, Json v) { order_extra_[key] = std::move(v); return *this; }
  std::string bom();      // the bill of materials only
  std::string planned();  // the bill and the planned order
  std::string make();     // executed: the order's id

 private:
  Books& b_;
  std::string product_, qty_ = "1", gest_, date_ = "2026-03-20", bom_id_;
  std::vector<std::pair<std::string, std::string>> components_;
  Json bom_extra_ = Json::object(), order_extra_ = Json::object();
};

}  // namespace tavorin::books
