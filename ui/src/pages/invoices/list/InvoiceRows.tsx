// The table of the invoice list: one row per invoice shown, with its selection box and
// its two row buttons. Only the rows in the scrolling frame's view (and a margin) are
// drawn; spacer rows keep the place of the others.

import { available, laterHint } from "../../../lib/later";
import { memo, useLayoutEffect, useMemo, useRef, type Dispatch, type SetStateAction } from "react";
import type { TFunction } from "i18next";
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
  const labels = useMemo(() => rowLabels(t), [t]);
  // The row buttons' handlers, the same from one drawing to the next (see InvoiceRow).
  const latest = useRef({ open, openMenu });
  useLayoutEffect(() => {
    latest.current = { open, openMenu };
  });
  const actions = useMemo<RowActions>(() => ({ open: (row) => latest.current.open(row), openMenu: (row, target) => latest.current.openMenu(row, target) }), []);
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
        {rows.slice(win.first, win.last).map((row) => (
          <InvoiceRow key={row.id} row={row} folded={folded} checked={selection.includes(row.id)} payment={paymentOf.get(row.id)} labels={labels} setSelection={setSelection} actions={actions} />
        ))}
        <SpacerRow height={win.after} columns={columns} />
      </tbody>
    </ScrollTable>
  );
}

type RowActions = { open: (row: InvoiceListRow) => void; openMenu: (row: InvoiceListRow, target: HTMLElement) => void };
type RowLabels = ReturnType<typeof rowLabels>;
const NONE: string[] = [];

/** The texts every row repeats, translated once for the list. */
function rowLabels(t: TFunction) {
  return {
    select: t("invoices.list.col.select"),
    net: t("invoices.list.col.net"),
    vat: t("invoices.list.col.vat"),
    view: t("invoices.list.view"),
    more: t("invoices.list.more"),
    noPayments: available("list_payments") ? undefined : t(laterHint("list_payments")),
  };
}

type RowProps = {
  row: InvoiceListRow;
  folded: boolean;
  checked: boolean;
  payment: string | undefined;
  labels: RowLabels;
  setSelection: Dispatch<SetStateAction<string[]>>;
  actions: RowActions;
};

/**
 * One invoice's row. It is drawn again only when what it shows changes: the window's margin
 * comes in steps and a tick changes one row, and each would otherwise draw every row again.
 */
const InvoiceRow = memo(function InvoiceRow({ row, folded, checked, payment, labels, setSelection, actions }: RowProps) {
  const paymentCell =
    row.status === "DRAFT" || row.status === "STORNED" || !available("list_payments") ? (
      <span className="text-(--text-dim)" title={labels.noPayments}>
        —
      </span>
    ) : (
      <PaymentChip status={payment} />
    );
  return (
    <tr data-testid="invoice-row" onClick={() => actions.open(row)} className="cursor-pointer">
      <RowCheck label={`${labels.select} ${row.fullNumber}`} id={row.id} selection={checked ? [row.id] : NONE} onChange={setSelection} />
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
            {labels.net} {formatMoney(row.subtotalAmount)} · {labels.vat} {formatMoney(row.vatAmount)}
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
        {folded && available("list_payments") && row.status !== "DRAFT" && row.status !== "STORNED" && <div className="mt-1">{paymentCell}</div>}
      </td>
      {!folded && <td className={td}>{paymentCell}</td>}
      <td className={`${td} whitespace-nowrap`} onClick={(e) => e.stopPropagation()}>
        <IconButton small label={labels.view} onClick={() => actions.open(row)}>
          <Icon name="eye" size={14} />
        </IconButton>
        <button
          type="button"
          className="icon-btn small"
          title={labels.more}
          aria-label={`${labels.more} ${row.fullNumber}`}
          onClick={(e) => actions.openMenu(row, e.currentTarget)}
        >
          <Icon name="dots" size={14} />
        </button>
      </td>
    </tr>
  );
});
