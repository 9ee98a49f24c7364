// The editable table of document lines: name, code, quantity, unit, price, rate and
// category, with the line figures worked out as the backend stores them.

import { useQuery } from "@tanstack/react-query";
import type { CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { queryKeys } from "../../lib/queryKeys";
import { CompactProductPicker } from "../products/ProductPicker";
import { decToText } from "./decimal";
import { money } from "./formatting";
import {
  BUILT_IN_RATES,
  documentFigures,
  newLine,
  rateOptions,
  readNumber,
  storedNumber,
  VAT_CATEGORIES,
  withCategory,
  withRate,
  type EditorLine,
  type VatContext,
} from "./lineRules";
import type { Product } from "../../lib/api/types";

/** The rates offered: the active VAT-rate records, else the built-in list. */
export function useOfferedRates(): number[] {
  const rates = useQuery({
    queryKey: queryKeys.vatRates.list(true),
    queryFn: () => api.vatRates.list(true),
    retry: false,
    staleTime: 60_000,
  });
  const list = (rates.data ?? []).map((r) => Number.parseFloat(r.rate)).filter((n) => Number.isFinite(n));
  return list.length > 0 ? list : [...BUILT_IN_RATES];
}

const cell: CSSProperties = { padding: "4px 4px", borderBottom: "1px solid var(--border)", verticalAlign: "middle" };
const head: CSSProperties = { ...cell, fontSize: 11, fontWeight: 600, color: "var(--text-dim)", textAlign: "left", whiteSpace: "nowrap" };
const small: CSSProperties = { height: 30, padding: "0 6px" };

/** One box of a line; a number box takes any fraction. */
function LineInput(props: { label: string; value: string; onChange: (value: string) => void; placeholder?: string; number?: boolean; min?: number }) {
  return (
    <input
      className="input"
      style={small}
      type={props.number ? "number" : undefined}
      step={props.number ? "any" : undefined}
      min={props.min}
      placeholder={props.placeholder}
      aria-label={props.label}
      value={props.value}
      onChange={(e) => props.onChange(e.target.value)}
    />
  );
}

export function LineItemsEditor(props: {
  lines: EditorLine[];
  onChange: (lines: EditorLine[]) => void;
  country?: string;
  sellerVatPayer?: boolean;
  buyerHasVatId?: boolean;
  showTotals?: boolean;
  companyId?: string | null;
  currency?: string;
  issueDate?: string;
}) {
  const { t } = useTranslation();
  const offered = useOfferedRates();
  const ctx: VatContext = {
    country: props.country ?? "RO",
    sellerVatPayer: props.sellerVatPayer ?? true,
    buyerHasVatId: props.buyerHasVatId ?? true,
  };
  const currency = props.currency ?? "RON";
  const update = (index: number, line: EditorLine) => props.onChange(props.lines.map((l, i) => (i === index ? line : l)));

  const pick = (index: number, product: Product) => {
    const line = props.lines[index];
    const service = product.isService === true || product.productType === "serviciu";
    update(index, {
      ...line,
      name: product.name,
      unit: product.unit,
      unitPrice: storedNumber(product.unitPrice),
      vatRate: storedNumber(product.vatRate),
      vatCategory: product.vatCategory,
      cpvCode: product.code ?? line.cpvCode ?? null,
      art331Code: product.art331Code ?? null,
      revenueKind: service ? "service" : null,
    });
  };

  const totals = documentFigures(props.lines);
  return (
    <div style={{ overflowX: "auto" }}>
      <table style={{ width: "100%", borderCollapse: "collapse", fontSize: 13 }} data-testid="line-items">
        <thead>
          <tr>
            <th style={{ ...head, width: 24 }}>{t("invoices.lineItems.no")}</th>
            <th style={{ ...head, width: 80 }}>{t("invoices.lineItems.code")}</th>
            <th style={{ ...head, minWidth: 240 }}>{t("invoices.lineItems.name")}</th>
            <th style={{ ...head, width: 72 }}>{t("invoices.lineItems.quantity")}</th>
            <th style={{ ...head, width: 64 }}>{t("invoices.lineItems.unit")}</th>
            <th style={{ ...head, width: 96 }}>{t("invoices.lineItems.unitPrice")}</th>
            <th style={{ ...head, width: 76 }}>{t("invoices.lineItems.rate")}</th>
            <th style={{ ...head, width: 170 }}>
              {t("invoices.lineItems.category")}{" "}
              <span title={t("invoices.lineItems.catHelp")} style={{ cursor: "help", borderBottom: "1px dotted" }}>
                ?
              </span>
            </th>
            <th style={{ ...head, width: 96, textAlign: "right" }}>{t("invoices.lineItems.net")}</th>
            <th style={{ ...head, width: 104, textAlign: "right" }}>{t("invoices.lineItems.total")}</th>
            <th style={{ ...head, width: 32 }} />
          </tr>
        </thead>
        <tbody>
          {props.lines.map((line, index) => {
            const figures = totals.lines[index];
            const n = index + 1;
            return (
              <tr key={line.rowId} data-testid="line-row">
                <td style={{ ...cell, color: "var(--text-dim)" }}>{n}</td>
                <td style={cell}>
                  <LineInput
                    label={`${t("invoices.lineItems.code")} ${n}`}
                    placeholder={t("invoices.lineItems.codePlaceholder")}
                    value={line.cpvCode ?? ""}
                    onChange={(value) => update(index, { ...line, cpvCode: value === "" ? null : value })}
                  />
                </td>
                <td style={cell}>
                  <div style={{ display: "flex", gap: 4, alignItems: "center", position: "relative" }}>
                    <LineInput
                      label={`${t("invoices.lineItems.name")} ${n}`}
                      placeholder={t("invoices.lineItems.namePlaceholder")}
                      value={line.name}
                      onChange={(value) => update(index, { ...line, name: value })}
                    />
                    {props.companyId && <CompactProductPicker companyId={props.companyId} onPick={(p) => pick(index, p)} />}
                  </div>
                </td>
                <td style={cell}>
                  <LineInput
                    number
                    label={`${t("invoices.lineItems.quantity")} ${n}`}
                    value={String(line.quantity)}
                    onChange={(value) => update(index, { ...line, quantity: readNumber(value) })}
                  />
                </td>
                <td style={cell}>
                  <LineInput label={`${t("invoices.lineItems.unit")} ${n}`} value={line.unit} onChange={(value) => update(index, { ...line, unit: value })} />
                </td>
                <td style={cell}>
                  <LineInput
                    number
                    min={0}
                    label={`${t("invoices.lineItems.unitPrice")} ${n}`}
                    value={String(line.unitPrice)}
                    onChange={(value) => update(index, { ...line, unitPrice: readNumber(value) })}
                  />
                </td>
                <td style={cell}>
                  <select
                    className="input"
                    style={small}
                    aria-label={`${t("invoices.lineItems.rate")} ${n}`}
                    value={String(line.vatRate)}
                    onChange={(e) => update(index, withRate(line, Number(e.target.value), ctx))}
                  >
                    {rateOptions(offered, line.vatRate).map((rate) => (
                      <option key={rate} value={String(rate)}>
                        {rate}%
                      </option>
                    ))}
                  </select>
                </td>
                <td style={cell}>
                  <select
                    className="input"
                    style={small}
                    aria-label={`${t("invoices.lineItems.category")} ${n}`}
                    title={t(`invoices.lineItems.catLong.${line.vatCategory}`, { defaultValue: line.vatCategory })}
                    value={line.vatCategory}
                    onChange={(e) => update(index, withCategory(line, e.target.value))}
                  >
                    {(VAT_CATEGORIES as readonly string[]).includes(line.vatCategory) ? null : <option value={line.vatCategory}>{line.vatCategory}</option>}
                    {VAT_CATEGORIES.map((cat) => (
                      <option key={cat} value={cat}>
                        {cat} — {t(`invoices.lineItems.cat.${cat}`)}
                      </option>
                    ))}
                  </select>
                </td>
                <td style={{ ...cell, textAlign: "right", fontVariantNumeric: "tabular-nums" }} data-testid="line-net">
                  {money(figures.net)}
                </td>
                <td style={{ ...cell, textAlign: "right", fontVariantNumeric: "tabular-nums", fontWeight: 500 }} data-testid="line-total">
                  {money(figures.total)}
                </td>
                <td style={cell}>
                  <button
                    type="button"
                    className="icon-btn small"
                    title={t("invoices.lineItems.delete")}
                    aria-label={`${t("invoices.lineItems.delete")} ${n}`}
                    disabled={props.lines.length <= 1}
                    onClick={() => props.onChange(props.lines.filter((_, i) => i !== index))}
                    style={{ opacity: props.lines.length <= 1 ? 0.35 : 1 }}
                  >
                    <Icon name="xMark" size={14} />
                  </button>
                </td>
              </tr>
            );
          })}
          <tr>
            <td style={{ ...cell, borderBottom: 0 }} colSpan={11}>
              <button type="button" className="btn" onClick={() => props.onChange([...props.lines, newLine(ctx)])}>
                <Icon name="plus" />
                {t("invoices.lineItems.add")}
              </button>
            </td>
          </tr>
        </tbody>
        {props.showTotals !== false && (
          <tfoot>
            <tr>
              <td colSpan={8} style={{ ...cell, textAlign: "right", color: "var(--text-dim)" }}>
                {decToText(totals.subtotal)} + {decToText(totals.vat)} {currency}
              </td>
              <td style={{ ...cell, textAlign: "right" }}>{money(totals.subtotal)}</td>
              <td style={{ ...cell, textAlign: "right", fontWeight: 600 }}>{money(totals.total)}</td>
              <td style={cell} />
            </tr>
          </tfoot>
        )}
      </table>
    </div>
  );
}
