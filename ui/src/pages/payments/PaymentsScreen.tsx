// The payments screen: every issued invoice of the active company with what it has been
// paid and what is still due, the status tabs, three totals in lei, a search, and the
// dialog that records or deletes a payment. It asks for the payment summaries of the
// invoices it lists only, and for the company's collected total as one figure.

import { Link } from "@tanstack/react-router";
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import { Icon } from "../../components/Icon";
import { ListHead, ListSubtitle, MessagePage, SearchInput, Toolbar } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import type { Invoice } from "../../lib/api/invoices";
import { formatDate, formatMoney, initials } from "../../lib/format";
import { useAppStore } from "../../lib/store";
import { useDebounced } from "../../lib/useDebounced";
import { Chip, Tabs } from "../../components/parts";
import { Avatar, CountLabel, numCell } from "../../components/DocumentParts";
import { WindowedTable, type Column } from "../../components/kit";
import { useCompanyName } from "../../lib/queries/companies";
import { useInvoiceList } from "../../lib/queries/invoices";
import { PaymentDialog } from "./PaymentDialog";
import { type DialogTarget } from "./paymentParts";
import { buildRows, chipOf, currencySuffix, filterRows, localToday, summaryMap, tabCounts, totals, type Row, type Tab } from "./paymentRules";
import { usePaymentsCollected, usePaymentSummaries } from "../../lib/queries/payments";

const LOADED = 1001;
const DRAWN = 1000;
const ro = (n: number) => n.toLocaleString("ro-RO");

export function PaymentsScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="payments-page" title={t("payments.title")}>
        <p className="m-0 p-8 text-center text-(--text-dim) text-[13px]">{t("payments.selectCompany")}</p>
      </MessagePage>
    );
  }
  return <Tracking companyId={companyId} />;
}

export function StatusChip({ status, overdue }: { status: string; overdue: boolean }) {
  const { t } = useTranslation();
  const look = chipOf(status, overdue);
  return (
    <Chip kind={look.style}>
      <Icon name={look.icon} size={12} />
      <span data-testid="payment-chip">{t(look.key)}</span>
    </Chip>
  );
}

function Kpi(props: { icon: string; label: string; value: number; delta: string; danger?: boolean; testId: string }) {
  return (
    <div className="card p-4 gap-1 flex flex-col min-w-[200px] flex-1" data-testid={props.testId}>
      <div className="gap-2 flex items-center text-[12.5px] text-(--text-dim)">
        <Icon name={props.icon} size={15} />
        {props.label}
      </div>
      <div className={`text-[22px] font-semibold tabular-nums ${props.danger ? "text-(--danger)" : ""}`} data-testid={`${props.testId}-value`}>
        {formatMoney(props.value / 100)} <span className="text-[13px] font-normal text-(--text-dim)">RON</span>
      </div>
      <div className="text-[12px] text-(--text-dim)">{props.delta}</div>
    </div>
  );
}

/** The table's columns; `open` opens the payment dialog of a row's invoice. */
function paymentColumns(t: TFunction, open: (invoice: Invoice) => void): Column<Row>[] {
  return [
    {
      key: "number",
      header: t("payments.table.number"),
      cell: (row) => (
        <Link to="/invoices/$id" params={{ id: row.invoice.id }} className="mono link">
          {row.invoice.fullNumber}
        </Link>
      ),
    },
    {
      key: "client",
      header: t("payments.table.client"),
      cell: (row) => (
        <span className="gap-2 flex items-center min-w-0">
          <Avatar text={initials(row.clientName)} />
          <span className="wrap-anywhere">{row.clientName || "—"}</span>
        </span>
      ),
    },
    { key: "issueDate", header: t("payments.table.issueDate"), className: "whitespace-nowrap", cell: (row) => formatDate(row.invoice.issueDate) || "—" },
    { key: "dueDate", header: t("payments.table.dueDate"), className: "whitespace-nowrap", cell: (row) => formatDate(row.invoice.dueDate) || "—" },
    {
      key: "total",
      header: t("payments.table.total"),
      align: "right",
      className: numCell,
      cell: (row) => `${formatMoney(row.invoice.totalAmount)}${currencySuffix(row.invoice.currency)}`,
    },
    { key: "paid", header: t("payments.table.paid"), align: "right", className: numCell, cellTestId: "row-paid", cell: (row) => formatMoney(row.paid) },
    {
      key: "rest",
      header: t("payments.table.rest"),
      align: "right",
      className: `${numCell} font-semibold`,
      cellTestId: "row-rest",
      cell: (row) => `${formatMoney(row.rest / 100)}${currencySuffix(row.invoice.currency)}`,
    },
    { key: "status", header: t("payments.table.status"), cell: (row) => <StatusChip status={row.status} overdue={row.overdue} /> },
    {
      key: "open",
      header: "",
      headClassName: "w-[44px]",
      cell: (row) => {
        const paid = row.status === "PAID";
        return (
          <button
            type="button"
            className="icon-btn small"
            title={paid ? t("payments.row.viewPayments") : t("payments.head.addPayment")}
            aria-label={paid ? t("payments.row.viewPayments") : t("payments.head.addPayment")}
            onClick={() => open(row.invoice)}
          >
            <Icon name={paid ? "eye" : "plus"} size={14} />
          </button>
        );
      },
    },
  ];
}

function Tracking({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<Tab>("all");
  const [typed, setTyped] = useState("");
  const search = useDebounced(typed, 250);
  const [target, setTarget] = useState<DialogTarget | null>(null);

  const filter = { companyId, page: { offset: 0, limit: LOADED } };
  const list = useInvoiceList(filter);
  const items = list.data?.items;
  // The rows' ids (a draft is no row), once the list is read: their summaries alone are asked.
  const rowIds = useMemo(() => items?.filter((i) => i.status !== "DRAFT").map((i) => i.id), [items]);
  const summaries = usePaymentSummaries(companyId, rowIds);
  const collected = usePaymentsCollected(companyId);
  const companyName = useCompanyName(companyId) ?? "";

  const today = localToday();
  const byInvoice = useMemo(() => summaryMap(summaries.data), [summaries.data]);
  const invoices = useMemo(() => items ?? [], [items]);
  // The rows, their counts and the totals wait for the summaries: drawn before them, every
  // row showed "unpaid" for a moment and the table was drawn twice.
  const ready = summaries.data !== undefined;
  const rows = useMemo(() => (ready ? buildRows(invoices, byInvoice, today) : []), [ready, invoices, byInvoice, today]);
  const counts = tabCounts(rows);
  const sums = totals(rows, collected.data);
  const filtered = filterRows(rows, tab, search);
  const drawn = filtered.slice(0, DRAWN);

  const open = useCallback((invoice: Invoice | null) => setTarget({ invoiceId: invoice?.id ?? "", seq: Date.now() }), []);

  // The same columns from one drawing to the next, so that a row drawn stays as it is.
  const columns = useMemo(() => paymentColumns(t, open), [t, open]);
  let body: ReactNode;
  if (list.isPending || (!ready && !summaries.isError)) body = <p className="p-4 m-0 text-(--text-dim)">{t("payments.states.loading")}</p>;
  else if (list.isError)
    body = (
      <div className="p-3">
        <QueryErrorPanel error={list.error} label={t("payments.states.invoicesLabel")} onRetry={() => void list.refetch()} />
      </div>
    );
  else if (summaries.isError || collected.isError)
    body = (
      <div className="p-3">
        <QueryErrorPanel
          error={summaries.isError ? summaries.error : collected.error}
          label={t("payments.states.paymentsLabel")}
          onRetry={() => void (summaries.isError ? summaries.refetch() : collected.refetch())}
        />
      </div>
    );
  else if (filtered.length === 0)
    body = (
      <p className="m-0 p-6 text-center text-(--text-dim)" data-testid="payments-empty">
        {invoices.length === 0 ? t("payments.states.emptyNone") : t("payments.states.emptyFiltered")}
      </p>
    );
  else
    body = (
      <>
        <WindowedTable
          rows={drawn}
          columns={columns}
          rowKey={(row) => row.invoice.id}
          rowTestId="payment-row"
          rowData={(row) => ({ number: row.invoice.fullNumber })}
          className="w-full border-collapse min-w-[840px]"
          testId="payments-table"
        />
        <div className="px-3 py-2.5 gap-4 flex flex-wrap text-[12.5px] text-(--text-muted)" data-testid="payments-footer">
          <span>
            {t("payments.foot.total")} <b>{ro(filtered.length)}</b> {t("payments.foot.invoices")}
          </span>
          <span>
            {t("payments.foot.unpaid")} <b>{counts.UNPAID}</b>
          </span>
          <span>
            {t("payments.foot.overdue")} <b className={counts.OVERDUE > 0 ? "text-(--danger)" : undefined}>{counts.OVERDUE}</b>
          </span>
          {filtered.length > DRAWN && <span data-testid="payments-shown-first">{t("payments.foot.shownFirst", { shown: ro(DRAWN), total: ro(filtered.length) })}</span>}
        </div>
      </>
    );

  const tabs: { value: Tab; key: string }[] = [
    { value: "all", key: "payments.tabs.all" },
    { value: "UNPAID", key: "payments.tabs.unpaid" },
    { value: "PARTIAL", key: "payments.tabs.partial" },
    { value: "PAID", key: "payments.tabs.paid" },
    { value: "OVERDUE", key: "payments.tabs.overdue" },
  ];

  return (
    <section className="page" data-testid="payments-page">
      <ListHead title={t("payments.title")} subtitle={<ListSubtitle text={t("payments.sub")} companyName={companyName} />}>
        <button type="button" className="btn primary" onClick={() => open(null)}>
          <Icon name="plus" />
          {t("payments.head.addPayment")}
        </button>
      </ListHead>

      <div className="gap-3 flex flex-wrap">
        <Kpi icon="incasat" testId="kpi-due" label={t("payments.kpi.due")} value={sums.due} delta={t("payments.kpi.dueDelta", { count: counts.UNPAID + counts.PARTIAL })} />
        <Kpi
          icon="clock"
          testId="kpi-overdue"
          label={t("payments.kpi.overdue")}
          value={sums.overdue}
          danger={sums.overdue > 0}
          delta={t("payments.kpi.overdueDelta", { count: counts.OVERDUE })}
        />
        <Kpi icon="check" testId="kpi-collected" label={t("payments.kpi.collected")} value={sums.collected} delta={t("payments.kpi.collectedDelta", { count: counts.PAID })} />
      </div>
      {sums.withoutRate > 0 && (
        <p className="m-0 text-[12px] text-(--text-dim)" data-testid="kpi-no-rate">
          {t("payments.kpi.noRate", { count: sums.withoutRate })}
        </p>
      )}

      <div className="card p-0">
        <Toolbar>
          <span className="text-[13px] font-semibold mr-2">{t("payments.sub")}</span>
          <Tabs<Tab>
            value={tab}
            onChange={setTab}
            options={tabs.map((x) => ({ value: x.value, label: <CountLabel text={t(x.key)} count={counts[x.value]} /> }))}
          />
          <div className="ml-auto">
            <SearchInput value={typed} onChange={setTyped} label={t("payments.search")} width={260} />
          </div>
        </Toolbar>
        {list.data && list.data.total > invoices.length && (
          <div className="px-3 py-2 text-(--warn) text-[13px]" data-testid="payments-truncated">
            {t("payments.truncated", { shown: ro(invoices.length), total: ro(list.data.total) })}
          </div>
        )}
        {body}
      </div>

      {target && (
        <PaymentDialog
          key={target.seq}
          companyId={companyId}
          target={target}
          invoices={invoices}
          summaries={byInvoice}
          onClose={() => setTarget(null)}
        />
      )}
    </section>
  );
}
