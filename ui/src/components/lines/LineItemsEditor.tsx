// The editable table of document lines: name, code, quantity, unit, price, rate and
// category, with the line figures worked out as the backend stores them.

import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../Icon";
import { NumberInput } from "../NumberInput";
import { plainToNumber } from "../../lib/numberText";
import { useAccountMapping } from "../../lib/queries/ledger";
import { useWidth } from "../../lib/useWidth";
import { CompactProductPicker } from "../ProductPicker";
import { formatMoney } from "../../lib/format";
import { newLine, rateOptions, revenueKindForProduct, storedNumber, VAT_CATEGORIES, withCategory, withProductVat, withRate, type EditorLine, type VatContext } from "../../lib/lines/lineRules";
import { itemNameTooLong, type LineField, type LineMark } from "../../lib/lines/lineProblems";
import { documentFigures } from "../../lib/lines/lineFigures";
import type { Product } from "../../lib/api/types";
import { charCount, LIMITS } from "../../lib/codeLists";
import { useOfferedRates, cell, small, NameInput, LineInput, SubLabel } from "./lineInputs";
import { DataTable, type Column } from "../kit";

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

  const mappings = useAccountMapping(props.companyId ?? "", { enabled: !!props.companyId });
  const pick = (index: number, product: Product) => {
    const line = props.lines[index];
    update(index, withProductVat({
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
    }, ctx));
  };

  const totals = documentFigures(props.lines);
  const wrap = useRef<HTMLDivElement>(null);
  const width = useWidth(wrap);
  const twoRows = width !== null && width < ONE_ROW_LINES_PX;
  const columnCount = twoRows ? 8 : 11;
  const categoryHead = (
    <>
      {t("invoices.lineItems.category")}{" "}
      <span title={t("invoices.lineItems.catHelp")} className="[border-bottom:1px_dotted_currentcolor] cursor-help">
        ?
      </span>
    </>
  );

  const rows: LineRow[] = props.lines.map((line, index) => {
    const n = index + 1;
    const marks = (props.marks ?? []).filter((m) => m.line === n);
    return { line, index, n, figures: totals.lines[index], marks, bad: (field) => marks.some((m) => m.field === field) || undefined };
  });
  const invalidClass = (row: LineRow) => (row.marks.length > 0 ? "bg-(--red-bg) [box-shadow:inset_3px_0_0_var(--danger)]" : undefined);
  const rate = ({ line, index, n, bad }: LineRow) => (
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
  const category = ({ line, index, n }: LineRow) => (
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

  const columns: Column<LineRow>[] = [
    { key: "no", header: t("invoices.lineItems.no"), headClassName: "w-[28px]", className: "text-(--text-dim)", cell: (r) => r.n },
    {
      key: "code",
      header: t("invoices.lineItems.code"),
      headClassName: "w-[120px]",
      cell: ({ line, index, n }) => (
        <LineInput
          label={`${t("invoices.lineItems.code")} ${n}`}
          placeholder={t("invoices.lineItems.codePlaceholder")}
          value={line.cpvCode ?? ""}
          onChange={(value) => update(index, { ...line, cpvCode: value === "" ? null : value })}
        />
      ),
    },
    {
      key: "name",
      header: t("invoices.lineItems.name"),
      cell: ({ line, index, n, bad }) => (
        <>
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
        </>
      ),
    },
    {
      key: "quantity",
      header: t("invoices.lineItems.quantity"),
      headClassName: "w-[92px]",
      cell: ({ line, index, n, bad }) => (
        <NumberInput
          className={`input ${small} text-right`}
          data-field="quantity"
          aria-invalid={bad("quantity")}
          showError={bad("quantity")}
          aria-label={`${t("invoices.lineItems.quantity")} ${n}`}
          value={line.quantity}
          onChange={(value) => update(index, { ...line, quantity: plainToNumber(value) })}
        />
      ),
    },
    {
      key: "unit",
      header: t("invoices.lineItems.unit"),
      headClassName: "w-[64px]",
      cell: ({ line, index, n }) => <LineInput label={`${t("invoices.lineItems.unit")} ${n}`} value={line.unit} onChange={(value) => update(index, { ...line, unit: value })} />,
    },
    {
      key: "unitPrice",
      header: t("invoices.lineItems.unitPrice"),
      headClassName: "w-[112px]",
      cell: ({ line, index, n, bad }) => (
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
      ),
    },
    ...(twoRows
      ? []
      : ([
          { key: "rate", header: t("invoices.lineItems.rate"), headClassName: "w-[76px]", cell: rate },
          { key: "category", header: categoryHead, headClassName: "w-[178px]", cell: category },
          { key: "net", header: t("invoices.lineItems.net"), align: "right", headClassName: "w-[104px]", className: "whitespace-nowrap", cellTestId: "line-net", cell: (r) => formatMoney(r.figures.net) },
        ] satisfies Column<LineRow>[])),
    {
      key: "total",
      header: t("invoices.lineItems.total"),
      align: "right",
      headClassName: "w-[112px]",
      className: "font-medium whitespace-nowrap",
      cellTestId: "line-total",
      cell: (r) => formatMoney(r.figures.total),
    },
    {
      key: "delete",
      header: null,
      headClassName: "w-[36px]",
      cell: ({ index, n }) => (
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
      ),
    },
  ];

  // In two rows the rate, the category and the net value go on a line of their own under the
  // description; the line's first row has no bottom rule, so that the pair reads as one line.
  // The second row's parts stand under the columns of the first: the number, the code and the
  // description, the quantity to the price (the net's caption), the total, the delete button.
  const secondRow = (row: LineRow) => (
    <div className={`grid grid-cols-[28px_minmax(0,1fr)_268px_112px_36px] items-center ${invalidClass(row) ?? ""}`}>
      <span />
      <div className="p-1 gap-2 flex items-center">
        <SubLabel text={t("invoices.lineItems.rate")}>
          <span className="w-[76px] inline-block">{rate(row)}</span>
        </SubLabel>
        <SubLabel text={categoryHead}>
          <span className="w-[178px] inline-block">{category(row)}</span>
        </SubLabel>
      </div>
      <div className="p-1 text-right text-(--text-dim) text-[11px] whitespace-nowrap">{t("invoices.lineItems.net")}</div>
      <div className="p-1 text-right tabular-nums whitespace-nowrap" data-testid="line-net">
        {formatMoney(row.figures.net)}
      </div>
      <span />
    </div>
  );

  return (
    <div ref={wrap} data-layout={twoRows ? "two-rows" : "one-row"}>
      <DataTable
        rows={rows}
        columns={columns}
        rowKey={(r) => r.line.rowId}
        rowTestId={() => "line-row"}
        rowData={(r) => ({ line: String(r.n), invalid: r.marks.length > 0 ? "true" : undefined })}
        rowClassName={invalidClass}
        rowDetail={twoRows ? secondRow : undefined}
        rowDetailTestId="line-row-more"
        rowDetailClassName="p-0 border-b border-b-(--border)"
        className="w-full border-collapse text-[13px] table-fixed"
        cellClass={twoRows ? `${cell} border-b-0` : cell}
        headClass={HEAD}
        testId="line-items"
        foot={
          <>
            <tr>
              <td className="p-1 [border-bottom-style:none] align-middle" colSpan={columnCount}>
                <button type="button" className="btn" onClick={() => props.onChange([...props.lines, newLine(ctx)])}>
                  <Icon name="plus" />
                  {t("invoices.lineItems.add")}
                </button>
              </td>
            </tr>
            {props.showTotals !== false && (
              <tr>
                <td colSpan={twoRows ? columnCount - 2 : columnCount - 3} className={`${cell} text-right text-(--text-dim)`}>
                  {formatMoney(totals.subtotal)} + {formatMoney(totals.vat)} {currency}
                </td>
                {!twoRows && <td className={`${cell} text-right`}>{formatMoney(totals.subtotal)}</td>}
                <td className={`${cell} text-right font-semibold`}>{formatMoney(totals.total)}</td>
                <td className={cell} />
              </tr>
            )}
          </>
        }
      />
    </div>
  );
}

/** A line as the table shows it: its place, its figures and the boxes a refused save marks. */
type LineRow = {
  line: EditorLine;
  index: number;
  n: number;
  figures: ReturnType<typeof documentFigures>["lines"][number];
  marks: LineMark[];
  bad: (field: LineField) => true | undefined;
};

// The editor's cells sit closer than a list's: their boxes fill them, the heads are smaller.
const HEAD = `${cell} text-[11px] font-semibold text-(--text-dim) whitespace-nowrap`;
