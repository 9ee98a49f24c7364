// The rows of the stock card: only those in its frame's view (and a margin) are drawn, spacer
// rows keep the place of the others, and the next page of the card is read as the rows drawn
// near the end of those read. A product with years of movements has thousands of rows: drawn
// whole they held the page for most of a second. Under the rows stand the whole card's totals
// and balance, whatever has been read.

import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { WindowedTable, type Column, type RowRange } from "../../components/kit";
import type { StockCardPage, StockLedgerRow } from "../../lib/api/stockTypes";
import { formatMoney } from "../../lib/format";
import { cardNeedsMore, formatQty, signedQty } from "./productRules";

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
  const [drawn, setDrawn] = useState(0);
  const onWindow = useCallback((range: RowRange) => setDrawn(range.last), []);
  const { columns, rows, more, reading, readMore } = props;
  const wanted = cardNeedsMore(drawn, rows.length, more, reading);
  useEffect(() => {
    if (wanted) readMore();
  }, [wanted, readMore]);
  const c = props.card;
  return (
    <div className="gap-1.5 flex flex-col">
      <div className="overflow-auto max-h-[60vh] border border-(--border) rounded-md" data-testid="stock-ledger-frame">
        <WindowedTable
          rows={rows}
          columns={columns}
          rowKey={(row) => row.id}
          rowTestId="stock-ledger-row"
          className="w-full border-collapse text-[13px]"
          testId="stock-ledger"
          estimate={37}
          onWindow={onWindow}
        />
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
