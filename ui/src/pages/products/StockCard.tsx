// The stock card of the selected product. Its commands (valuation method, manual
// receipts and issues, the valued ledger) belong to the stock module; until that module
// is part of the program the card shows the product's figures with its controls
// disabled and a note saying why.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Chip, Tabs, tableClass, thClass } from "../parts";
import { formatQty, methodOf, stockAccountOf } from "./productRules";
import type { Product } from "../../lib/api/types";

function Labelled({ label, children, width }: { label: string; children: ReactNode; width?: number }) {
  return (
    <label className="gap-1 flex flex-col text-[12px] text-(--text-muted)" style={{ width }}>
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
    <section className="card p-4 gap-3 flex flex-col" data-testid="stock-card" aria-disabled="true">
      <div className="gap-2.5 flex items-center flex-wrap">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{t("products.stock.title", { name: product.name })}</h3>
        <Chip kind="sent">{t("products.stock.chip", { method, account })}</Chip>
        <select className="input w-[180px]" disabled title={t("products.stock.methodTitle")} aria-label={t("products.stock.methodTitle")} value={method}>
          <option value="CMP">{t("products.stock.cmp")}</option>
          <option value="FIFO">FIFO</option>
          <option value="LIFO">LIFO</option>
        </select>
        <input className="input mono w-[80px]" disabled title={t("products.stock.accountTitle")} aria-label={t("products.stock.accountTitle")} placeholder="371" value={account} readOnly />
        <button type="button" className="btn" disabled>
          <Icon name="dl" size={14} /> {t("products.stock.export")}
        </button>
      </div>
      <div className="banner" data-testid="stock-unavailable">
        <Icon name="info" />
        <span>{t("products.stock.unavailable")}</span>
      </div>
      <div className="gap-2.5 flex flex-col opacity-60">
        <Tabs value="in" options={[{ value: "in", label: t("products.stock.receipt") }, { value: "out", label: t("products.stock.issue") }]} onChange={() => {}} />
        <div className="gap-2.5 flex items-end flex-wrap">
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
        <p className="m-0 text-[11.5px] text-(--text-dim)">{t("products.stock.note")}</p>
        <table className={tableClass}>
          <thead>
            <tr>
              {(["date", "kind", "qty", "unitCost", "value", "runQty", "runValue"] as const).map((key) => (
                <th key={key} className={thClass}>
                  {t(`products.stock.cols.${key}`)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            <tr>
              <td colSpan={7} className="p-3.5 text-center text-(--text-dim) text-[12.5px]">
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
