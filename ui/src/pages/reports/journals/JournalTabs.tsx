// The reports page's VAT journals: the sales journal and the purchase journal, the month's
// issued and received invoices the VAT return counts, in lei, as the backend lists them,
// each with its CSV export; the purchase tab also reads the VAT of received invoices again.

import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import { Icon } from "../../../components/Icon";
import { QueryErrorPanel } from "../../../components/QueryErrorPanel";
import { DataTable, type Column } from "../../../components/kit";
import { tdClass } from "../../../components/parts";
import { api } from "../../../lib/api";
import { usePurchaseJournal, useReceivedRefresh } from "../../../lib/queries/received";
import { useSalesJournal } from "../../../lib/queries/reports";
import type { PurchaseJournalRow, SalesJournalRow } from "../../../lib/api/accounting";
import { formatDate, formatMoney } from "../../../lib/format";
import { knownStatus } from "../../../lib/invoiceStatus";
import { errorText, notify } from "../../../lib/invoke";
import { openPath, saveDialog } from "../../../lib/shell";
import type { ReportTabProps } from "../frame";
import { journalFileName } from "./journalRules";

const CSV_FILTER = [{ name: "CSV", extensions: ["csv"] }];

type Kind = "sales" | "purchases";

function useJournalExport(kind: Kind, companyId: string, dateFrom: string, dateTo: string) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const run = async (count: number) => {
    if (!companyId) {
      notify.warn(t("d394.journals.selectCompany"));
      return;
    }
    if (count === 0) {
      notify.info(t("d394.journals.noData"));
      return;
    }
    const dest = await saveDialog({
      title: t(kind === "sales" ? "d394.journals.saveSales" : "d394.journals.savePurchases"),
      defaultPath: journalFileName(kind, dateFrom, dateTo),
      filters: CSV_FILTER,
    });
    if (!dest) return;
    setBusy(true);
    try {
      const path =
        kind === "sales"
          ? await api.journals.exportSales(companyId, dateFrom, dateTo, dest)
          : await api.journals.exportPurchases(companyId, dateFrom, dateTo, dest);
      notify.success(t(kind === "sales" ? "d394.journals.salesSaved" : "d394.journals.purchasesSaved", { path }));
      openPath(path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t(kind === "sales" ? "d394.journals.salesFailed" : "d394.journals.purchasesFailed")));
    } finally {
      setBusy(false);
    }
  };
  return { busy, run };
}

function ExportButton({ busy, disabled, onClick, testId }: { busy: boolean; disabled: boolean; onClick: () => void; testId: string }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="btn" disabled={busy || disabled} onClick={onClick} data-testid={testId}>
      <Icon name="dl" />
      {busy ? t("d394.journals.exporting") : t("d394.journals.exportCsv")}
    </button>
  );
}

/** The net, VAT and total columns both journals have after their first three. */
function amountColumns<R>(t: TFunction, net: (row: R) => ReactNode, vat: (row: R) => ReactNode, total: (row: R) => ReactNode): Column<R>[] {
  return [
    { key: "net", header: t("d394.journals.colNet"), align: "right", cell: net },
    { key: "vat", header: t("d394.journals.colVat"), align: "right", cell: vat },
    { key: "total", header: t("d394.journals.colTotal"), align: "right", cell: total },
  ];
}

/** The journal's totals row under its three amount columns; `after` is the number of columns that follow them. */
function TotalsRow({ totals, after }: { totals: readonly string[]; after?: number }) {
  const { t } = useTranslation();
  return (
    <tr className="font-semibold">
      <td className={tdClass} colSpan={3}>
        {t("d394.journals.total")}
      </td>
      <td className={`${tdClass} text-right`}>{formatMoney(totals[0])}</td>
      <td className={`${tdClass} text-right`}>{formatMoney(totals[1])}</td>
      <td className={`${tdClass} text-right`}>{formatMoney(totals[2])}</td>
      <td className={tdClass} colSpan={after} />
    </tr>
  );
}

/** The amounts are lei; a foreign invoice shows its own total and currency in this column. */
function inCurrency(r: { totalInCurrency: string | null; currency: string }): string {
  return r.totalInCurrency === null ? "RON" : `${formatMoney(r.totalInCurrency)} ${r.currency}`;
}

export function SalesJournalTab({ companyId, dateFrom, dateTo }: ReportTabProps) {
  const { t } = useTranslation();
  const ex = useJournalExport("sales", companyId, dateFrom, dateTo);
  // The backend's lines: the invoices the VAT return counts, in lei as the books hold them.
  const journal = useSalesJournal(companyId, dateFrom, dateTo);
  const rows = journal.data?.rows ?? [];
  const totals = journal.data ? [journal.data.net, journal.data.vat, journal.data.total] : ["0.00", "0.00", "0.00"];
  return (
    <div className="flex flex-col gap-3" data-testid="sales-journal-tab">
      <div className="flex gap-2 items-center">
        <ExportButton busy={ex.busy} disabled={!companyId || journal.isLoading} onClick={() => void ex.run(rows.length)} testId="sales-journal-export" />
        <span className="text-[12px] text-(--text-dim)">{t("d394.journals.foreignNote")}</span>
      </div>
      {journal.isError ? (
        <QueryErrorPanel error={journal.error} label={t("d394.journals.loadFailed")} onRetry={() => void journal.refetch()} />
      ) : !journal.data ? null : rows.length === 0 ? (
        <p className="text-[13px] text-(--text-dim)">{t("d394.journals.salesEmpty")}</p>
      ) : (
        <DataTable
          rows={rows}
          rowKey={(r) => r.id}
          testId="sales-journal-table"
          columns={[
            { key: "number", header: t("d394.journals.colNumber"), cell: (r) => r.number },
            { key: "date", header: t("d394.journals.colDate"), cell: (r) => formatDate(r.date) },
            { key: "client", header: t("d394.journals.colClient"), cell: (r) => r.client || "—" },
            ...amountColumns<SalesJournalRow>(
              t,
              (r) => formatMoney(r.net),
              (r) => formatMoney(r.vat),
              (r) => formatMoney(r.total),
            ),
            {
              key: "currency",
              header: t("d394.journals.colCurrency"),
              cell: (r) => inCurrency(r),
            },
            { key: "status", header: t("d394.journals.colStatus"), cell: (r) => t(`invoices.status.${knownStatus(r.status)}`) },
          ]}
          foot={<TotalsRow totals={totals} after={2} />}
        />
      )}
    </div>
  );
}

export function PurchaseJournalTab({ companyId, dateFrom, dateTo }: ReportTabProps) {
  const { t } = useTranslation();
  const refreshReceived = useReceivedRefresh();
  const ex = useJournalExport("purchases", companyId, dateFrom, dateTo);
  const [reparsing, setReparsing] = useState(false);
  // The backend's lines: the received invoices the VAT return counts in the month, in lei.
  const list = usePurchaseJournal(companyId, dateFrom, dateTo);
  const items = list.data?.rows ?? [];
  const unparsed = items.some((i) => i.unparsed);
  const totals = list.data ? [list.data.net, list.data.vat, list.data.total] : ["0.00", "0.00", "0.00"];

  const reparse = async () => {
    setReparsing(true);
    try {
      const n = await api.received.reparseVat(companyId);
      notify.success(t("d394.journals.reparsed", { count: n }));
      await refreshReceived.reparsed(companyId);
    } catch (e) {
      notify.error(errorText(e, t("d394.journals.reparseFailed")));
    } finally {
      setReparsing(false);
    }
  };

  return (
    <div className="flex flex-col gap-3" data-testid="purchase-journal-tab">
      <div className="flex gap-2 items-center">
        <ExportButton busy={ex.busy} disabled={!companyId || list.isLoading} onClick={() => void ex.run(items.length)} testId="purchase-journal-export" />
        <button type="button" className="btn" disabled={!companyId || reparsing} onClick={() => void reparse()} data-testid="purchase-journal-reparse">
          {reparsing ? t("d394.journals.reparsing") : t("d394.journals.reparse")}
        </button>
      </div>
      {unparsed ? (
        <div role="status" className="banner warn" data-testid="purchase-journal-unparsed">
          {t("d394.journals.unparsedBanner")}
        </div>
      ) : null}
      {list.isError ? (
        <QueryErrorPanel error={list.error} label={t("d394.journals.loadFailed")} onRetry={() => void list.refetch()} />
      ) : !list.data ? (
        <p className="text-[13px] text-(--text-dim)">{t("d394.journals.loading")}</p>
      ) : items.length === 0 ? (
        <p className="text-[13px] text-(--text-dim)">{t("d394.journals.purchasesEmpty")}</p>
      ) : (
        <DataTable
          rows={items}
          rowKey={(i) => i.id}
          testId="purchase-journal-table"
          columns={[
            { key: "supplier", header: t("d394.journals.colSupplier"), cell: (i) => i.supplier },
            { key: "number", header: t("d394.journals.colNumber"), cell: (i) => `${i.series}${i.number}` },
            { key: "date", header: t("d394.journals.colDate"), cell: (i) => formatDate(i.date) },
            ...amountColumns<PurchaseJournalRow>(
              t,
              (i) => (i.unparsed ? t("d394.journals.noVat") : formatMoney(i.net)),
              (i) => (i.unparsed ? "—" : formatMoney(i.vat)),
              (i) => formatMoney(i.total),
            ),
            { key: "currency", header: t("d394.journals.colCurrency"), cell: (i) => inCurrency(i) },
          ]}
          foot={<TotalsRow totals={totals} />}
        />
      )}
    </div>
  );
}
