#include "stock/valuation.h"

#include <deque>

namespace tavorin::stock {

namespace {

Decimal r2(const Decimal& d) { return d.round_dp(2); }
Decimal r6(const Decimal& d) { return d.round_dp(6); }
bool positive(const Decimal& d) { return !d.is_zero() && !d.is_negative(); }

struct Layer {
  Decimal qty, cost, value;
  std::size_t row;
};

std::vector<ValuedStockRow> value_cmp(const std::vector<LedgerMovement>& rows, const CmpStart& start) {
  std::vector<ValuedStockRow> out;
  out.reserve(rows.size());
  Decimal q = start.qty, v = start.value, avg = start.avg;
  for (const auto& m : rows) {
    ValuedStockRow r;
    r.id = m.id;
    r.qty = m.qty;
    r.is_out = m.is_out;
    if (!m.is_out) {
      const Decimal val = m.fixed_value ? r2(*m.fixed_value) : r2(m.qty * m.unit_cost);
      q = q + m.qty;
      v = v + val;
      if (positive(q)) avg = Decimal::divide(v, q, 2);
      r.unit_cost = m.fixed_value ? (positive(m.qty) ? Decimal::divide(val, m.qty, 2) : Decimal()) : m.unit_cost;
      r.value = val;
    } else {
      const Decimal before = q;
      const Decimal after = q - m.qty;
      r.overdrawn = m.qty > before;
      Decimal val;
      if (positive(after)) {
        val = r2(m.qty * avg);
        if (!v.is_negative() && val > v) val = v;
        r.unit_cost = avg;
      } else if (positive(before)) {
        val = v + r2((m.qty - before) * avg);
        r.unit_cost = positive(m.qty) ? Decimal::divide(val, m.qty, 2) : avg;
      } else {
        val = r2(m.qty * avg);
        r.unit_cost = avg;
      }
      q = after;
      v = v - val;
      r.value = val;
    }
    r.run_qty = r6(q);
    r.run_value = v;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<ValuedStockRow> value_layers(const std::vector<LedgerMovement>& rows, bool lifo) {
  std::vector<ValuedStockRow> out;
  out.reserve(rows.size());
  std::deque<Layer> layers;
  Decimal q, v, shortfall, last_cost;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& m = rows[i];
    ValuedStockRow r;
    r.id = m.id;
    r.qty = m.qty;
    r.is_out = m.is_out;
    if (!m.is_out) {
      const Decimal val = m.fixed_value ? r2(*m.fixed_value) : r2(m.qty * m.unit_cost);
      r.unit_cost = m.fixed_value ? (positive(m.qty) ? Decimal::divide(val, m.qty, 2) : Decimal()) : m.unit_cost;
      r.value = val;
      last_cost = r.unit_cost;
      q = q + m.qty;
      v = v + val;
      Decimal rest = m.qty;
      if (positive(shortfall)) {
        const Decimal covered = rest < shortfall ? rest : shortfall;
        shortfall = shortfall - covered;
        rest = rest - covered;
      }
      if (positive(rest)) {
        // Layers hold exactly the value on hand: a first layer takes all of it.
        // Layers hold exactly the value on hand: a layer made when none is
        // left (after a shortfall, or a residue at zero) takes all of it.
        layers.push_back({rest, r.unit_cost, layers.empty() ? v : val, i});
      }
    } else {
      Decimal need = m.qty, cost;
      while (positive(need)) {
        if (layers.empty()) {
          cost = cost + r2(need * last_cost);
          shortfall = shortfall + need;
          r.overdrawn = true;
          need = Decimal();
          break;
        }
        Layer& l = lifo ? layers.back() : layers.front();
        if (need < l.qty) {
          const Decimal piece = r2(need * l.cost);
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
    out.push_back(std::move(r));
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
