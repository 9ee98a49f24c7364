// The table of the invoice list: one row per invoice shown, with its selection box and
// its two row buttons.

import type { Dispatch, SetStateAction } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { IconButton, ScrollTable } from "../../../components/ListParts";
import type { Invoice } from "../../../lib/api/types";
import { formatDay, money } from "../formatting";
import type { ContactInfo } from "../listLogic";
import { HeadCheck, LATER, listTd as td, listTh as th, listThNum as thNum, numCell, PaymentChip, RowCheck, StatusChip } from "../ui";

type Props = {
  shown: Invoice[];
  filtered: Invoice[];
  contacts: Map<string, ContactInfo>;
  selection: string[];
  setSelection: Dispatch<SetStateAction<string[]>>;
  allSelected: boolean;
  paymentOf: Map<string, string>;
  open: (row: Invoice) => void;
  openMenu: (row: Invoice, target: HTMLElement) => void;
};

export function InvoiceRows({ shown, filtered, contacts, selection, setSelection, allSelected, paymentOf, open, openMenu }: Props) {
  const { t } = useTranslation();
  return (
    <ScrollTable className="w-full border-collapse" testId="invoices-table">
      <thead>
        <tr>
          <HeadCheck label={t("invoices.list.col.select")} checked={allSelected} onToggle={() => setSelection(allSelected ? [] : filtered.map((r) => r.id))} />
          <th className={th}>{t("invoices.list.col.number")}</th>
          <th className={th}>{t("invoices.list.col.date")}</th>
          <th className={th}>{t("invoices.list.col.client")}</th>
          <th className={thNum}>{t("invoices.list.col.net")}</th>
          <th className={thNum}>{t("invoices.list.col.vat")}</th>
          <th className={thNum}>{t("invoices.list.col.total")}</th>
          <th className={th}>{t("invoices.list.col.currency")}</th>
          <th className={th}>{t("invoices.list.col.status")}</th>
          <th className={th}>{t("invoices.list.col.payment")}</th>
          <th className={`${th} w-[72px]`} />
        </tr>
      </thead>
      <tbody>
        {shown.map((row) => {
          const contact = contacts.get(row.contactId);
          return (
            <tr key={row.id} data-testid="invoice-row" onClick={() => open(row)} className="cursor-pointer">
              <RowCheck label={`${t("invoices.list.col.select")} ${row.fullNumber}`} id={row.id} selection={selection} onChange={setSelection} />
              <td className={`mono ${td} font-semibold`}>
                {row.fullNumber}
              </td>
              <td className={`${td} whitespace-nowrap`}>{formatDay(row.issueDate)}</td>
              <td className={td}>{contact?.legalName ?? "—"}</td>
              <td className={`${td} ${numCell}`}>{money(row.subtotalAmount)}</td>
              <td className={`${td} ${numCell}`}>{money(row.vatAmount)}</td>
              <td className={`${td} ${numCell} font-semibold`}>{money(row.totalAmount)}</td>
              <td className={`mono ${td}`}>
                {row.currency}
              </td>
              <td className={td}>
                <StatusChip status={row.status} />
              </td>
              <td className={td}>
                {row.status === "DRAFT" || row.status === "STORNED" || !LATER.payments ? (
                  <span className="text-(--text-dim)" title={LATER.payments ? undefined : t("invoices.later.payments")}>
                    —
                  </span>
                ) : (
                  <PaymentChip status={paymentOf.get(row.id)} />
                )}
              </td>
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
      </tbody>
    </ScrollTable>
  );
}
