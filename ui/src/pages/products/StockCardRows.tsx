// The rows of the stock card: only those in its frame's view (and a margin) are drawn, spacer
// rows keep the place of the others, and the next page of the card is read as the rows drawn
// near the end of those read. A product with years of movements has thousands of rows: drawn
// whole they held the page for most of a second. Under the rows stand the whole card's totals
// and balance, whatever has been read.

import { memo, useEffect, useRef, type ReactElement } from "react";
import { useTranslation } from "react-i18next";
import { SpacerRow, useRowWindow, type Column } from "../../components/kit";
import { ALIGN } from "../../components/kit/tableCells";
import { ScrollTable } from "../../components/ListParts";
import type { StockCardPage, StockLedgerRow } from "../../lib/api/stockTypes";
import { formatMoney } from "../../lib/format";
import { cardNeedsMore, formatQty, signedQty } from "./productRules";

const TH = "px-2.5 py-2 border-b border-b-(--border) font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
const TD = "px-2.5 py-2 border-b border-b-(--border) align-middle";

export function StockCardRows(props: {
  rows: readonly StockLedgerRow[];
  columns: readonly Column<StockLedgerRow>[];
  /** The whole card's figures, from its last page read. */
  card: StockCardPage;
  more: boolean;
  reading: boolean;
  readMore: () => void;
}) {
  const { t } = useTranslation();
  const body = useRef<HTMLTableSectionElement>(null);
  const win = useRowWindow(props.rows.length, body, { estimate: 37 });
  const { columns, rows, more, reading, readMore } = props;
  const wanted = cardNeedsMore(win.last, rows.length, more, reading);
  useEffect(() => {
    if (wanted) readMore();
  }, [wanted, readMore]);
  const c = props.card;
  return (
    <div className="gap-1.5 flex flex-col">
      <div className="overflow-auto max-h-[60vh] border border-(--border) rounded-md" data-testid="stock-ledger-frame">
        <ScrollTable className="w-full border-collapse text-[13px]" testId="stock-ledger">
          <thead>
            <tr>
              {columns.map((column) => (
                <th key={column.key} scope="col" className={`${TH} ${ALIGN[column.align ?? "left"]}`}>
                  {column.header}
                </th>
              ))}
            </tr>
          </thead>
          <tbody ref={body}>
            <SpacerRow height={win.before} columns={columns.length} />
            {rows.slice(win.first, win.last).map((row, at) => (
              <Row key={row.id} row={row} at={win.first + at} columns={columns} />
            ))}
            <SpacerRow height={win.after} columns={columns.length} />
          </tbody>
        </ScrollTable>
      </div>
      <div className="gap-x-4 gap-y-1 flex flex-wrap items-baseline text-[12.5px] text-(--text-dim)" data-testid="stock-ledger-total">
        <span>
          {t("products.stock.totalIn")}{" "}
          <span className="mono text-(--text)" data-testid="stock-total-in">
            {signedQty("+", c.inQty)} · {formatMoney(c.inValue)}
          </span>
        </span>
        <span>
          {t("products.stock.totalOut")}{" "}
          <span className="mono text-(--text)" data-testid="stock-total-out">
            {signedQty("-", c.outQty)} · {formatMoney(c.outValue)}
          </span>
        </span>
        <span>
          {t("products.stock.balance")}{" "}
          <span className="mono font-semibold text-(--text)" data-testid="stock-balance">
            {formatQty(c.balanceQty)} · {formatMoney(c.balanceValue)}
          </span>
        </span>
        {rows.length < c.totalRows && (
          <span className="flex-1 text-right" data-testid="stock-ledger-reading">
            {t("products.stock.shown", { shown: rows.length, count: c.totalRows })}
          </span>
        )}
      </div>
    </div>
  );
}

type RowProps = { row: StockLedgerRow; at: number; columns: readonly Column<StockLedgerRow>[] };

// A row drawn is drawn again only when its row, its place or the columns change: the window's
// margin comes in steps, and each would draw every row again.
const Row = memo(
  function Row({ row, at, columns }: RowProps) {
    return (
      <tr data-testid="stock-ledger-row">
        {columns.map((column) => (
          <td key={column.key} className={`${TD} ${ALIGN[column.align ?? "left"]} ${column.className ?? ""}`}>
            {column.cell(row, at)}
          </td>
        ))}
      </tr>
    );
  },
  (a, b) => a.row === b.row && a.at === b.at && a.columns === b.columns,
) as (props: RowProps) => ReactElement;
