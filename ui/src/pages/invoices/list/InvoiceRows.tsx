// The table of the invoice list: one row per invoice shown, with its selection box and
// its two row buttons.

import type { Dispatch, SetStateAction } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { IconButton, ScrollTable } from "../../../components/ListParts";
import type { Invoice } from "../../../lib/api/types";
import { formatDay, money } from "../formatting";
import type { ContactInfo } from "../listLogic";
import { HeadCheck, LATER, listTd as td, listTh as th, numCell, PaymentChip, RowCheck, StatusChip } from "../ui";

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
    <ScrollTable style={{ width: "100%", borderCollapse: "collapse" }} testId="invoices-table">
      <thead>
        <tr>
          <HeadCheck label={t("invoices.list.col.select")} checked={allSelected} onToggle={() => setSelection(allSelected ? [] : filtered.map((r) => r.id))} />
          <th style={th}>{t("invoices.list.col.number")}</th>
          <th style={th}>{t("invoices.list.col.date")}</th>
          <th style={th}>{t("invoices.list.col.client")}</th>
          <th style={{ ...th, textAlign: "right" }}>{t("invoices.list.col.net")}</th>
          <th style={{ ...th, textAlign: "right" }}>{t("invoices.list.col.vat")}</th>
          <th style={{ ...th, textAlign: "right" }}>{t("invoices.list.col.total")}</th>
          <th style={th}>{t("invoices.list.col.currency")}</th>
          <th style={th}>{t("invoices.list.col.status")}</th>
          <th style={th}>{t("invoices.list.col.payment")}</th>
          <th style={{ ...th, width: 72 }} />
        </tr>
      </thead>
      <tbody>
        {shown.map((row) => {
          const contact = contacts.get(row.contactId);
          return (
            <tr key={row.id} data-testid="invoice-row" onClick={() => open(row)} style={{ cursor: "pointer" }}>
              <RowCheck label={`${t("invoices.list.col.select")} ${row.fullNumber}`} id={row.id} selection={selection} onChange={setSelection} />
              <td style={{ ...td, fontWeight: 600 }} className="mono">
                {row.fullNumber}
              </td>
              <td style={{ ...td, whiteSpace: "nowrap" }}>{formatDay(row.issueDate)}</td>
              <td style={td}>{contact?.legalName ?? "—"}</td>
              <td style={{ ...td, ...numCell }}>{money(row.subtotalAmount)}</td>
              <td style={{ ...td, ...numCell }}>{money(row.vatAmount)}</td>
              <td style={{ ...td, ...numCell, fontWeight: 600 }}>{money(row.totalAmount)}</td>
              <td style={td} className="mono">
                {row.currency}
              </td>
              <td style={td}>
                <StatusChip status={row.status} />
              </td>
              <td style={td}>
                {row.status === "DRAFT" || row.status === "STORNED" || !LATER.payments ? (
                  <span style={{ color: "var(--text-dim)" }} title={LATER.payments ? undefined : t("invoices.later.payments")}>
                    —
                  </span>
                ) : (
                  <PaymentChip status={paymentOf.get(row.id)} />
                )}
              </td>
              <td style={{ ...td, whiteSpace: "nowrap" }} onClick={(e) => e.stopPropagation()}>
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
