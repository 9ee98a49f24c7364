#include "stock/valuation.h"

#include <deque>
#include <tuple>
#include <utility>

namespace tavorin::stock {

namespace {

Decimal r2(const Decimal& d) { return d.round_dp(2); }
Decimal r6(const Decimal& d) { return d.round_dp(6); }
bool positive(const Decimal& d) { return !d.is_zero() && !d.is_negative(); }
Decimal min_of(const Decimal& a, const Decimal& b) { return a < b ? a : b; }

// t's share of a value held by a quantity: all of it when t is the whole.
Decimal share(const Decimal& t, const Decimal& value, const Decimal& qty) {
  if (!(t < qty)) return value;
  if (!positive(qty)) return Decimal();
  return Decimal::divide(t * value, qty, 2);
}

Decimal receipt_value(const LedgerMovement& m) {
  if (m.fixed_value) return r2(*m.fixed_value);
  if (m.stated_value) return r2(*m.stated_value);
  return r2(m.qty * m.unit_cost);
}

Decimal receipt_unit_cost(const LedgerMovement& m, const Decimal& val) {
  if (m.fixed_value) return positive(m.qty) ? Decimal::divide(val, m.qty, 2) : Decimal();
  return m.unit_cost;
}

// The units issued beyond the stock on hand, still waiting for the receipt
// that covers them, with what their issue took for them in advance.
struct Shortfall {
  std::size_t row;
  Decimal qty, charged;
};

// Shortfalls in issue order; a receipt covers them first to last.
class Shortfalls {
 public:
  void add(std::size_t row, const Decimal& qty, const Decimal& charged) {
    if (positive(qty)) open_.push_back({row, qty, charged});
    last_ = row;
    any_ = true;
  }
  // The receipt at `at` covers up to `qty` units holding `value`: each issue
  // covered is valued again at the receipt's cost. Answers what of the
  // receipt is left (quantity, value) and moves V by the corrections.
  std::pair<Decimal, Decimal> cover(std::vector<ValuedStockRow>& out, std::size_t at, Decimal qty, Decimal value,
                                    Decimal& v) {
    while (positive(qty) && !open_.empty()) {
      Shortfall& s = open_.front();
      const Decimal t = min_of(qty, s.qty);
      const Decimal now = share(t, value, qty);
      const Decimal before = share(t, s.charged, s.qty);
      revalue(out, s.row, at, now - before, v);
      s.qty = s.qty - t;
      s.charged = s.charged - before;
      qty = qty - t;
      value = value - now;
      if (!positive(s.qty)) open_.pop_front();
    }
    return {qty, value};
  }
  // A row that leaves nothing on hand leaves no value: what rounding or an
  // odd start left goes to the last overdrawn issue.
  void settle_at_zero(std::vector<ValuedStockRow>& out, std::size_t at, Decimal& v) {
    if (v.is_zero() || !any_) return;
    const Decimal rest = v;
    revalue(out, last_, at, rest, v);
  }
  void clear() { open_.clear(); }

 private:
  // The issue at `row` takes `delta` more; every running value from it up to
  // (not including) `at` falls by it, as does V.
  static void revalue(std::vector<ValuedStockRow>& out, std::size_t row, std::size_t at, const Decimal& delta,
                      Decimal& v) {
    if (delta.is_zero()) return;
    ValuedStockRow& r = out[row];
    r.value = r.value + delta;
    if (positive(r.qty)) r.unit_cost = Decimal::divide(r.value, r.qty, 2);
    for (std::size_t j = row; j < at; ++j) out[j].run_value = out[j].run_value - delta;
    v = v - delta;
  }
  std::deque<Shortfall> open_;
  std::size_t last_ = 0;
  bool any_ = false;
};

// A layer's cost is num/den: its unit cost over 1, or a stated value over
// the receipt's quantity, so a piece of it takes r2(t×num/den).
struct Layer {
  Decimal qty, value, num, den;
  std::size_t row;
};

std::vector<ValuedStockRow> value_cmp(const std::vector<LedgerMovement>& rows, const CmpStart& start) {
  std::vector<ValuedStockRow> out;
  out.reserve(rows.size());
  Decimal q = start.qty, v = start.value, pq = start.price_qty, pv = start.price_value;
  Shortfalls shortfalls;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& m = rows[i];
    out.emplace_back();
    ValuedStockRow& r = out.back();
    r.id = m.id;
    r.qty = m.qty;
    r.is_out = m.is_out;
    if (!m.is_out) {
      const Decimal val = receipt_value(m);
      r.unit_cost = receipt_unit_cost(m, val);
      r.value = val;
      if (q.is_negative()) shortfalls.cover(out, i, min_of(m.qty, -q), share(min_of(m.qty, -q), val, m.qty), v);
      q = q + m.qty;
      v = v + val;
      if (positive(q)) {
        pq = q;
        pv = v;
        shortfalls.clear();
      }
    } else {
      const Decimal before = q;
      const Decimal after = q - m.qty;
      r.overdrawn = m.qty > before;
      Decimal val;
      if (positive(after)) {
        val = Decimal::divide(m.qty * v, q, 2);
        if (!v.is_negative() && val > v) val = v;
        r.unit_cost = Decimal::divide(v, q, 2);
      } else if (positive(before)) {
        const Decimal missing = m.qty - before;
        const Decimal charged = Decimal::divide(missing * v, before, 2);
        val = v + charged;
        r.unit_cost = positive(m.qty) ? Decimal::divide(val, m.qty, 2) : Decimal();
        shortfalls.add(i, missing, charged);
      } else {
        val = positive(pq) ? Decimal::divide(m.qty * pv, pq, 2) : Decimal();
        r.unit_cost = positive(pq) ? Decimal::divide(pv, pq, 2) : Decimal();
        shortfalls.add(i, m.qty, val);
      }
      q = after;
      v = v - val;
      r.value = val;
    }
    r.run_qty = r6(q);
    r.run_value = v;
    if (q.is_zero()) shortfalls.settle_at_zero(out, i + 1, v);
  }
  return out;
}

std::vector<ValuedStockRow> value_layers(const std::vector<LedgerMovement>& rows, bool lifo) {
  std::vector<ValuedStockRow> out;
  out.reserve(rows.size());
  std::deque<Layer> layers;
  Decimal q, v, last_cost;
  Shortfalls shortfalls;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& m = rows[i];
    out.emplace_back();
    ValuedStockRow& r = out.back();
    r.id = m.id;
    r.qty = m.qty;
    r.is_out = m.is_out;
    if (!m.is_out) {
      const Decimal val = receipt_value(m);
      r.unit_cost = receipt_unit_cost(m, val);
      r.value = val;
      last_cost = r.unit_cost;
      Decimal rest = m.qty, rest_value = val;
      if (q.is_negative()) std::tie(rest, rest_value) = shortfalls.cover(out, i, m.qty, val, v);
      q = q + m.qty;
      v = v + val;
      // Layers hold exactly the value on hand: a layer made when none is
      // left (after a shortfall, or a residue at zero) takes all of it.
      if (positive(rest)) {
        const bool stated = m.stated_value && !m.fixed_value;
        layers.push_back({rest, layers.empty() ? v : rest_value, stated ? val : r.unit_cost,
                          stated ? m.qty : Decimal::from_int(1), i});
      }
      if (positive(q)) shortfalls.clear();
    } else {
      Decimal need = m.qty, cost;
      while (positive(need)) {
        if (layers.empty()) {
          const Decimal charged = r2(need * last_cost);
          cost = cost + charged;
          shortfalls.add(i, need, charged);
          r.overdrawn = true;
          need = Decimal();
          break;
        }
        Layer& l = lifo ? layers.back() : layers.front();
        if (need < l.qty) {
          const Decimal piece = Decimal::divide(need * l.num, l.den, 2);
          cost = cost + piece;
          l.qty = l.qty - need;
          l.value = l.value - piece;
          need = Decimal();
        } else {
          cost = cost + l.value;
          need = need - l.qty;
          if (lifo)
            layers.pop_back();
          else
            layers.pop_front();
        }
      }
      q = q - m.qty;
      v = v - cost;
      r.value = cost;
      r.unit_cost = positive(m.qty) ? Decimal::divide(cost, m.qty, 2) : Decimal();
    }
    r.run_qty = r6(q);
    r.run_value = v;
    if (q.is_zero()) shortfalls.settle_at_zero(out, i + 1, v);
  }
  for (const auto& l : layers) out[l.row].fifo_remaining = r6(l.qty);
  return out;
}

}  // namespace

Method method_of(std::string_view text) {
  if (text == "FIFO") return Method::Fifo;
  if (text == "LIFO") return Method::Lifo;
  return Method::Cmp;
}

const char* method_name(Method m) {
  switch (m) {
    case Method::Fifo: return "FIFO";
    case Method::Lifo: return "LIFO";
    default: return "CMP";
  }
}

std::vector<ValuedStockRow> value_movements(const std::vector<LedgerMovement>& rows, Method method) {
  if (method == Method::Cmp) return value_cmp(rows, CmpStart{});
  return value_layers(rows, method == Method::Lifo);
}

std::vector<ValuedStockRow> value_cmp_from(const std::vector<LedgerMovement>& rows, const CmpStart& start) {
  return value_cmp(rows, start);
}

}  // namespace tavorin::stock
