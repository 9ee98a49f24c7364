// The editable table of document lines: name, code, quantity, unit, price, rate and
// category, with the line figures worked out as the backend stores them.

import { useQuery } from "@tanstack/react-query";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../Icon";
import { NumberInput } from "../NumberInput";
import { api } from "../../lib/api";
import { plainToNumber } from "../../lib/numberText";
import { queryKeys } from "../../lib/queryKeys";
import { useWidth } from "../../lib/useWidth";
import { CompactProductPicker } from "../ProductPicker";
import { formatMoney } from "../../lib/format";
import { newLine, rateOptions, revenueKindForProduct, storedNumber, VAT_CATEGORIES, withCategory, withRate, type EditorLine, type VatContext } from "../../lib/lines/lineRules";
import { itemNameTooLong, type LineField, type LineMark } from "../../lib/lines/lineProblems";
import { documentFigures } from "../../lib/lines/lineFigures";
import type { Product } from "../../lib/api/types";
import { charCount, LIMITS } from "../../lib/codeLists";
import { useOfferedRates, cell, head, small, NameInput, LineInput, SubLabel } from "./lineInputs";

/**
 * Below this width of the editor a line takes two rows: the rate, the category and the net
 * value go under the description, so that the figures keep their width and nothing is cut.
 */
export const ONE_ROW_LINES_PX = 1100;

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
  /** Lines and boxes a refused save points at (1-based lines). */
  marks?: readonly LineMark[];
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

  const mappings = useQuery({
    queryKey: queryKeys.accountMapping.list(props.companyId ?? ""),
    queryFn: () => api.accountMapping.list(props.companyId ?? ""),
    enabled: !!props.companyId,
  });
  const pick = (index: number, product: Product) => {
    const line = props.lines[index];
    update(index, {
      ...line,
      name: product.name,
      unit: product.unit,
      unitPrice: storedNumber(product.unitPrice),
      vatRate: storedNumber(product.vatRate),
      vatCategory: product.vatCategory,
      cpvCode: product.code ?? line.cpvCode ?? null,
      art331Code: product.art331Code ?? null,
      revenueKind: revenueKindForProduct(product, mappings.data),
      productId: product.id,
    });
  };

  const totals = documentFigures(props.lines);
  const wrap = useRef<HTMLDivElement>(null);
  const width = useWidth(wrap);
  const twoRows = width !== null && width < ONE_ROW_LINES_PX;
  const columns = twoRows ? 8 : 11;
  const headRight = "p-1 border-b border-b-(--border) align-middle text-[11px] font-semibold text-(--text-dim) text-right whitespace-nowrap";
  const categoryHead = (
    <>
      {t("invoices.lineItems.category")}{" "}
      <span title={t("invoices.lineItems.catHelp")} className="[border-bottom:1px_dotted_currentcolor] cursor-help">
        ?
      </span>
    </>
  );
  return (
    <div className="overflow-x-auto" ref={wrap} data-layout={twoRows ? "two-rows" : "one-row"}>
      <table className="w-full border-collapse text-[13px] table-fixed" data-testid="line-items">
        <thead>
          <tr>
            <th className={`${head} w-[28px]`}>{t("invoices.lineItems.no")}</th>
            <th className={`${head} w-[96px]`}>{t("invoices.lineItems.code")}</th>
            <th className={head}>{t("invoices.lineItems.name")}</th>
            <th className={`${head} w-[92px]`}>{t("invoices.lineItems.quantity")}</th>
            <th className={`${head} w-[64px]`}>{t("invoices.lineItems.unit")}</th>
            <th className={`${head} w-[112px]`}>{t("invoices.lineItems.unitPrice")}</th>
            {!twoRows && <th className={`${head} w-[76px]`}>{t("invoices.lineItems.rate")}</th>}
            {!twoRows && <th className={`${head} w-[178px]`}>{categoryHead}</th>}
            {!twoRows && <th className={`${headRight} w-[104px]`}>{t("invoices.lineItems.net")}</th>}
            <th className={`${headRight} w-[112px]`}>{t("invoices.lineItems.total")}</th>
            <th className={`${head} w-[36px]`} />
          </tr>
        </thead>
        <tbody>
          {props.lines.map((line, index) => {
            const figures = totals.lines[index];
            const n = index + 1;
            const marks = (props.marks ?? []).filter((m) => m.line === n);
            const bad = (field: LineField) => marks.some((m) => m.field === field) || undefined;
            const rowClass = marks.length > 0 ? "bg-(--red-bg) [box-shadow:inset_3px_0_0_var(--danger)]" : undefined;
            const rate = (
              <select
                className={`input ${small} ${bad("vatRate") ? "border-(--danger)" : ""}`}
                data-field="vatRate"
                aria-invalid={bad("vatRate")}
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
            );
            const category = (
              <select
                className={`input ${small}`}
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
            );
            const net = formatMoney(figures.net);
            // In two rows the first one has no bottom rule: the pair reads as one line.
            const top = twoRows ? `${cell} border-b-0` : cell;
            return [
              <tr key={line.rowId} data-testid="line-row" data-line={n} data-invalid={marks.length > 0 || undefined} className={rowClass}>
                <td className={`${top} text-(--text-dim)`}>{n}</td>
                <td className={top}>
                  <LineInput
                    label={`${t("invoices.lineItems.code")} ${n}`}
                    placeholder={t("invoices.lineItems.codePlaceholder")}
                    value={line.cpvCode ?? ""}
                    onChange={(value) => update(index, { ...line, cpvCode: value === "" ? null : value })}
                  />
                </td>
                <td className={top}>
                  <div className="gap-1 flex items-start relative">
                    <NameInput
                      label={`${t("invoices.lineItems.name")} ${n}`}
                      placeholder={t("invoices.lineItems.namePlaceholder")}
                      value={line.name}
                      invalid={bad("name")}
                      onChange={(value) => update(index, { ...line, name: value })}
                    />
                    {props.companyId && <CompactProductPicker companyId={props.companyId} onPick={(p) => pick(index, p)} />}
                  </div>
                  {itemNameTooLong(line.name) && (
                    <div role="alert" data-testid="line-name-too-long" className="mt-1 text-[11.5px] text-(--vr-error)">
                      {t("invoices.lineItems.nameTooLong", { max: LIMITS.itemName, length: charCount(line.name) })}
                    </div>
                  )}
                </td>
                <td className={top}>
                  <NumberInput
                    className={`input ${small} text-right`}
                    data-field="quantity"
                    aria-invalid={bad("quantity")}
                    showError={bad("quantity")}
                    aria-label={`${t("invoices.lineItems.quantity")} ${n}`}
                    value={line.quantity}
                    onChange={(value) => update(index, { ...line, quantity: plainToNumber(value) })}
                  />
                </td>
                <td className={top}>
                  <LineInput label={`${t("invoices.lineItems.unit")} ${n}`} value={line.unit} onChange={(value) => update(index, { ...line, unit: value })} />
                </td>
                <td className={top}>
                  <NumberInput
                    className={`input ${small} text-right`}
                    data-field="unitPrice"
                    aria-invalid={bad("unitPrice")}
                    showError={bad("unitPrice")}
                    minDecimals={2}
                    aria-label={`${t("invoices.lineItems.unitPrice")} ${n}`}
                    value={line.unitPrice}
                    onChange={(value) => update(index, { ...line, unitPrice: plainToNumber(value) })}
                  />
                </td>
                {!twoRows && <td className={cell}>{rate}</td>}
                {!twoRows && <td className={cell}>{category}</td>}
                {!twoRows && (
                  <td className={`${cell} text-right tabular-nums whitespace-nowrap`} data-testid="line-net">
                    {net}
                  </td>
                )}
                <td className={`${top} text-right tabular-nums font-medium whitespace-nowrap`} data-testid="line-total">
                  {formatMoney(figures.total)}
                </td>
                <td className={top}>
                  <button
                    type="button"
                    className={`icon-btn small ${props.lines.length <= 1 ? "opacity-35" : "opacity-100"}`}
                    title={t("invoices.lineItems.delete")}
                    aria-label={`${t("invoices.lineItems.delete")} ${n}`}
                    disabled={props.lines.length <= 1}
                    onClick={() => props.onChange(props.lines.filter((_, i) => i !== index))}
                  >
                    <Icon name="xMark" size={14} />
                  </button>
                </td>
              </tr>,
              twoRows && (
                <tr key={`${line.rowId}-more`} data-testid="line-row-more" className={rowClass}>
                  <td className={cell} />
                  <td className={cell} colSpan={2}>
                    <div className="gap-2 flex items-center">
                      <SubLabel text={t("invoices.lineItems.rate")}>
                        <span className="w-[76px] inline-block">{rate}</span>
                      </SubLabel>
                      <SubLabel text={categoryHead}>
                        <span className="w-[178px] inline-block">{category}</span>
                      </SubLabel>
                    </div>
                  </td>
                  <td className={`${cell} text-right text-(--text-dim) text-[11px] whitespace-nowrap`} colSpan={3}>
                    {t("invoices.lineItems.net")}
                  </td>
                  <td className={`${cell} text-right tabular-nums whitespace-nowrap`} data-testid="line-net">
                    {net}
                  </td>
                  <td className={cell} />
                </tr>
              ),
            ];
          })}
          <tr>
            <td className="p-1 [border-bottom-style:none] align-middle" colSpan={columns}>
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
              <td colSpan={twoRows ? columns - 2 : columns - 3} className={`${cell} text-right text-(--text-dim)`}>
                {formatMoney(totals.subtotal)} + {formatMoney(totals.vat)} {currency}
              </td>
              {!twoRows && <td className={`${cell} text-right`}>{formatMoney(totals.subtotal)}</td>}
              <td className={`${cell} text-right font-semibold`}>{formatMoney(totals.total)}</td>
              <td className={cell} />
            </tr>
          </tfoot>
        )}
      </table>
    </div>
  );
}
