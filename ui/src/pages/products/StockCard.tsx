// The stock card of the selected product. Its commands (valuation method, manual
// receipts and issues, the valued ledger) belong to the stock module; until that module
// is part of the program the card shows the product's figures with its controls
// disabled and a note saying why.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Chip, Tabs, tableStyle, thStyle } from "../parts";
import { formatQty, methodOf, stockAccountOf } from "./productRules";
import type { Product } from "../../lib/api/types";

function Labelled({ label, children, width }: { label: string; children: ReactNode; width?: number }) {
  return (
    <label style={{ display: "flex", flexDirection: "column", gap: 4, fontSize: 12, color: "var(--text-muted)", width }}>
      <span>{label}</span>
      {children}
    </label>
  );
}

export function StockCard({ product }: { product: Product }) {
  const { t } = useTranslation();
  const method = methodOf(product);
  const account = stockAccountOf(product);
  const today = new Date().toISOString().slice(0, 10);
  return (
    <section className="card" data-testid="stock-card" aria-disabled="true" style={{ padding: 16, display: "flex", flexDirection: "column", gap: 12 }}>
      <div style={{ display: "flex", alignItems: "center", gap: 10, flexWrap: "wrap" }}>
        <h3 style={{ margin: 0, fontSize: 14, fontWeight: 600, flex: 1 }}>{t("products.stock.title", { name: product.name })}</h3>
        <Chip kind="sent">{t("products.stock.chip", { method, account })}</Chip>
        <select className="input" disabled title={t("products.stock.methodTitle")} aria-label={t("products.stock.methodTitle")} value={method} style={{ width: 180 }}>
          <option value="CMP">{t("products.stock.cmp")}</option>
          <option value="FIFO">FIFO</option>
          <option value="LIFO">LIFO</option>
        </select>
        <input className="input mono" disabled title={t("products.stock.accountTitle")} aria-label={t("products.stock.accountTitle")} placeholder="371" value={account} readOnly style={{ width: 80 }} />
        <button type="button" className="btn" disabled>
          <Icon name="dl" size={14} /> {t("products.stock.export")}
        </button>
      </div>
      <div className="banner" data-testid="stock-unavailable">
        <Icon name="info" />
        <span>{t("products.stock.unavailable")}</span>
      </div>
      <div style={{ display: "flex", flexDirection: "column", gap: 10, opacity: 0.6 }}>
        <Tabs value="in" options={[{ value: "in", label: t("products.stock.receipt") }, { value: "out", label: t("products.stock.issue") }]} onChange={() => {}} />
        <div style={{ display: "flex", gap: 10, alignItems: "flex-end", flexWrap: "wrap" }}>
          <Labelled label={t("products.stock.date")} width={150}>
            <input className="input" type="date" disabled value={today} readOnly />
          </Labelled>
          <Labelled label={t("products.stock.qty")} width={110}>
            <input className="input mono" disabled placeholder="10" />
          </Labelled>
          <Labelled label={t("products.stock.unitCost")} width={130}>
            <input className="input mono" disabled placeholder="5.00" />
          </Labelled>
          <Labelled label={t("products.stock.doc")} width={140}>
            <input className="input" disabled placeholder="NIR 123" />
          </Labelled>
          <button type="button" className="btn primary" disabled>
            {t("products.stock.record")}
          </button>
        </div>
        <p style={{ margin: 0, fontSize: 11.5, color: "var(--text-dim)" }}>{t("products.stock.note")}</p>
        <table style={tableStyle}>
          <thead>
            <tr>
              {(["date", "kind", "qty", "unitCost", "value", "runQty", "runValue"] as const).map((key) => (
                <th key={key} style={thStyle}>
                  {t(`products.stock.cols.${key}`)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            <tr>
              <td colSpan={7} style={{ padding: 14, textAlign: "center", color: "var(--text-dim)", fontSize: 12.5 }}>
                {t("products.stock.empty")}
                {product.stockQty !== null && ` · ${t("products.cols.stock")}: ${formatQty(product.stockQty)} ${product.unit}`}
              </td>
            </tr>
          </tbody>
        </table>
      </div>
    </section>
  );
}
