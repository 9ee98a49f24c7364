// The reports page's VAT journals: the sales journal (the month's validated and credited
// invoices from the page's list) and the purchase journal (the month's received invoices),
// each with its CSV export; the purchase tab also reads the VAT of received invoices again.

import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { QueryErrorPanel } from "../../../components/QueryErrorPanel";
import { tableClass, tdClass, thClass } from "../../../components/parts";
import { api } from "../../../lib/api";
import { receivedKeys, useReceivedRefresh } from "../../../lib/queries/received";
import { formatDate, formatMoney } from "../../../lib/format";
import { knownStatus } from "../../../lib/invoiceStatus";
import { errorText, notify } from "../../../lib/invoke";
import { openPath, saveDialog } from "../../../lib/shell";
import type { ReportTabProps } from "../frame";
import { journalFileName, periodTotals, receivedOfMonth } from "./journalRules";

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

/** The net, VAT and total heads both journals have after their first three columns. */
function AmountHeads() {
  const { t } = useTranslation();
  return (
    <>
      <th className={`${thClass} text-right`}>{t("d394.journals.colNet")}</th>
      <th className={`${thClass} text-right`}>{t("d394.journals.colVat")}</th>
      <th className={`${thClass} text-right`}>{t("d394.journals.colTotal")}</th>
    </>
  );
}

/** The journal's totals row under its three amount columns; `after` is the number of columns that follow them. */
function TotalsFoot({ totals, after }: { totals: ReturnType<typeof periodTotals>; after?: number }) {
  const { t } = useTranslation();
  return (
    <tfoot>
      <tr className="font-semibold">
        <td className={tdClass} colSpan={3}>
          {t("d394.journals.total")}
        </td>
        <td className={`${tdClass} text-right`}>{formatMoney(totals[0])}</td>
        <td className={`${tdClass} text-right`}>{formatMoney(totals[1])}</td>
        <td className={`${tdClass} text-right`}>{formatMoney(totals[2])}</td>
        <td className={tdClass} colSpan={after} />
      </tr>
    </tfoot>
  );
}

export function SalesJournalTab({ companyId, dateFrom, dateTo, countedInvoices, contactNames, invoicesLoading }: ReportTabProps) {
  const { t } = useTranslation();
  const ex = useJournalExport("sales", companyId, dateFrom, dateTo);
  const totals = periodTotals(countedInvoices.map((i) => [i.subtotalAmount, i.vatAmount, i.totalAmount]));
  return (
    <div className="flex flex-col gap-3" data-testid="sales-journal-tab">
      <div className="flex gap-2 items-center">
        <ExportButton busy={ex.busy} disabled={!companyId || invoicesLoading} onClick={() => void ex.run(countedInvoices.length)} testId="sales-journal-export" />
        <span className="text-[12px] text-(--text-dim)">{t("d394.journals.foreignNote")}</span>
      </div>
      {invoicesLoading ? null : countedInvoices.length === 0 ? (
        <p className="text-[13px] text-(--text-dim)">{t("d394.journals.salesEmpty")}</p>
      ) : (
        <table className={tableClass} data-testid="sales-journal-table">
          <thead>
            <tr>
              <th className={thClass}>{t("d394.journals.colNumber")}</th>
              <th className={thClass}>{t("d394.journals.colDate")}</th>
              <th className={thClass}>{t("d394.journals.colClient")}</th>
              <AmountHeads />
              <th className={thClass}>{t("d394.journals.colCurrency")}</th>
              <th className={thClass}>{t("d394.journals.colStatus")}</th>
            </tr>
          </thead>
          <tbody>
            {countedInvoices.map((i) => (
              <tr key={i.id}>
                <td className={tdClass}>{i.fullNumber}</td>
                <td className={tdClass}>{formatDate(i.issueDate)}</td>
                <td className={tdClass}>{contactNames.get(i.contactId) ?? "—"}</td>
                <td className={`${tdClass} text-right`}>{formatMoney(i.subtotalAmount)}</td>
                <td className={`${tdClass} text-right`}>{formatMoney(i.vatAmount)}</td>
                <td className={`${tdClass} text-right`}>{formatMoney(i.totalAmount)}</td>
                <td className={tdClass}>{i.currency}</td>
                <td className={tdClass}>{t(`invoices.status.${knownStatus(i.status)}`)}</td>
              </tr>
            ))}
          </tbody>
          <TotalsFoot totals={totals} after={2} />
        </table>
      )}
    </div>
  );
}

export function PurchaseJournalTab({ companyId, dateFrom, dateTo }: ReportTabProps) {
  const { t } = useTranslation();
  const refreshReceived = useReceivedRefresh();
  const ex = useJournalExport("purchases", companyId, dateFrom, dateTo);
  const [reparsing, setReparsing] = useState(false);
  const list = useQuery({
    queryKey: receivedKeys.journal(companyId),
    queryFn: () => api.received.list({ companyId }),
    enabled: Boolean(companyId),
  });
  const items = receivedOfMonth(list.data?.items ?? [], dateFrom, dateTo);
  const unparsed = items.some((i) => i.netAmount === null);
  const totals = periodTotals(items.map((i) => [i.netAmount ?? "0", i.vatAmount ?? "0", i.totalAmount]));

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
        <table className={tableClass} data-testid="purchase-journal-table">
          <thead>
            <tr>
              <th className={thClass}>{t("d394.journals.colSupplier")}</th>
              <th className={thClass}>{t("d394.journals.colNumber")}</th>
              <th className={thClass}>{t("d394.journals.colDate")}</th>
              <AmountHeads />
              <th className={thClass}>{t("d394.journals.colCurrency")}</th>
            </tr>
          </thead>
          <tbody>
            {items.map((i) => (
              <tr key={i.id}>
                <td className={tdClass}>{i.issuerName}</td>
                <td className={tdClass}>{`${i.series ?? ""}${i.number ?? ""}`}</td>
                <td className={tdClass}>{formatDate(i.issueDate)}</td>
                <td className={`${tdClass} text-right`}>{i.netAmount === null ? t("d394.journals.noVat") : formatMoney(i.netAmount)}</td>
                <td className={`${tdClass} text-right`}>{i.vatAmount === null ? "—" : formatMoney(i.vatAmount)}</td>
                <td className={`${tdClass} text-right`}>{formatMoney(i.totalAmount)}</td>
                <td className={tdClass}>{i.currency}</td>
              </tr>
            ))}
          </tbody>
          <TotalsFoot totals={totals} />
        </table>
      )}
    </div>
  );
}
