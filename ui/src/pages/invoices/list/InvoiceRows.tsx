// The table of the invoice list: one row per invoice shown, with its selection box and
// its two row buttons. Only the rows in the scrolling frame's view (and a margin) are
// drawn; spacer rows keep the place of the others.

import { available, laterHint } from "../../../lib/later";
import { useRef, type Dispatch, type SetStateAction } from "react";
import { useWidth } from "../../../lib/useWidth";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { IconButton, ScrollTable } from "../../../components/ListParts";
import { SpacerRow, useRowWindow } from "../../../components/kit";
import type { InvoiceListRow } from "../../../lib/api/types";
import { formatMoney, formatDay } from "../../../lib/format";
import { HeadCheck, listTd as td, listTh as th, listThNum as thNum, numCell, PaymentChip, RowCheck, StatusChip } from "../../../components/DocumentParts";

type Props = {
  shown: InvoiceListRow[];
  filtered: InvoiceListRow[];
  selection: string[];
  setSelection: Dispatch<SetStateAction<string[]>>;
  allSelected: boolean;
  paymentOf: Map<string, string>;
  open: (row: InvoiceListRow) => void;
  openMenu: (row: InvoiceListRow, target: HTMLElement) => void;
};

/**
 * Below this width of the table the net, VAT, currency and payment columns fold into the
 * row: the currency beside the total, the net and VAT under it, the payment under the status.
 */
export const FULL_LIST_PX = 1000;

export function InvoiceRows({ shown, filtered, selection, setSelection, allSelected, paymentOf, open, openMenu }: Props) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLTableSectionElement>(null);
  const width = useWidth(box);
  const folded = width !== null && width < FULL_LIST_PX;
  // The rows wait for the table's width, which the first layout gives before anything is
  // painted: a thousand rows laid out full and then again folded cost the screen a second.
  const rows = width === null ? [] : shown;
  const win = useRowWindow(rows.length, body);
  const columns = folded ? 7 : 11;
  const payment = (row: InvoiceListRow) =>
    row.status === "DRAFT" || row.status === "STORNED" || !available("list_payments") ? (
      <span className="text-(--text-dim)" title={available("list_payments") ? undefined : t(laterHint("list_payments"))}>
        —
      </span>
    ) : (
      <PaymentChip status={paymentOf.get(row.id)} />
    );
  return (
    <ScrollTable className="w-full border-collapse" testId="invoices-table" boxRef={box}>
      <thead>
        <tr data-layout={folded ? "folded" : "full"}>
          <HeadCheck label={t("invoices.list.col.select")} checked={allSelected} onToggle={() => setSelection(allSelected ? [] : filtered.map((r) => r.id))} />
          <th className={th}>{t("invoices.list.col.number")}</th>
          <th className={th}>{t("invoices.list.col.date")}</th>
          <th className={th}>{t("invoices.list.col.client")}</th>
          {!folded && <th className={thNum}>{t("invoices.list.col.net")}</th>}
          {!folded && <th className={thNum}>{t("invoices.list.col.vat")}</th>}
          <th className={thNum}>{t("invoices.list.col.total")}</th>
          {!folded && <th className={th}>{t("invoices.list.col.currency")}</th>}
          <th className={th}>{t("invoices.list.col.status")}</th>
          {!folded && <th className={th}>{t("invoices.list.col.payment")}</th>}
          <th className={`${th} w-[72px]`} />
        </tr>
      </thead>
      <tbody ref={body}>
        <SpacerRow height={win.before} columns={columns} />
        {rows.slice(win.first, win.last).map((row) => {
          return (
            <tr key={row.id} data-testid="invoice-row" onClick={() => open(row)} className="cursor-pointer">
              <RowCheck label={`${t("invoices.list.col.select")} ${row.fullNumber}`} id={row.id} selection={selection} onChange={setSelection} />
              <td className={`mono ${td} font-semibold whitespace-nowrap`}>
                {row.fullNumber}
              </td>
              <td className={`${td} whitespace-nowrap`}>{formatDay(row.issueDate)}</td>
              <td className={td}>{row.contactName || "—"}</td>
              {!folded && <td className={`${td} ${numCell}`}>{formatMoney(row.subtotalAmount)}</td>}
              {!folded && <td className={`${td} ${numCell}`}>{formatMoney(row.vatAmount)}</td>}
              {folded ? (
                <td className={`${td} ${numCell}`} data-testid="row-total">
                  <div className="font-semibold">
                    {formatMoney(row.totalAmount)} <span className="mono text-[11.5px] font-normal text-(--text-dim)">{row.currency}</span>
                  </div>
                  <div className="text-[11.5px] text-(--text-dim)" data-testid="row-detail">
                    {t("invoices.list.col.net")} {formatMoney(row.subtotalAmount)} · {t("invoices.list.col.vat")} {formatMoney(row.vatAmount)}
                  </div>
                </td>
              ) : (
                <td className={`${td} ${numCell} font-semibold`} data-testid="row-total">
                  {formatMoney(row.totalAmount)}
                </td>
              )}
              {!folded && (
                <td className={`mono ${td}`}>
                  {row.currency}
                </td>
              )}
              <td className={td}>
                <StatusChip status={row.status} />
                {folded && available("list_payments") && row.status !== "DRAFT" && row.status !== "STORNED" && <div className="mt-1">{payment(row)}</div>}
              </td>
              {!folded && <td className={td}>{payment(row)}</td>}
              <td className={`${td} whitespace-nowrap`} onClick={(e) => e.stopPropagation()}>
                <IconButton small label={t("invoices.list.view")} onClick={() => open(row)}>
                  <Icon name="eye" size={14} />
                </IconButton>
                <button
                  type="button"
                  className="icon-btn small"
                  title={t("invoices.list.more")}
                  aria-label={`${t("invoices.list.more")} ${row.fullNumber}`}
                  onClick={(e) => openMenu(row, e.currentTarget)}
                >
                  <Icon name="dots" size={14} />
                </button>
              </td>
            </tr>
          );
        })}
        <SpacerRow height={win.after} columns={columns} />
      </tbody>
    </ScrollTable>
  );
}
