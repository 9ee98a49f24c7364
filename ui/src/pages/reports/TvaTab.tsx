// The reports page's first tab, "Sumar TVA": shortcut cards to the journals and the exports,
// the month's figures, the VAT summary by rate and category with its CSV file, the month's
// issued invoices and the archive check. The month comes from the page.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { useReceivedCount } from "../../lib/queries/received";
import { useVatMonthReport } from "../../lib/queries/reports";
import type { VatGroup } from "../../lib/api/accounting";
import { formatMoney, monthInSentence } from "../../lib/format";
import { notify } from "../../lib/invoke";
import { available, laterHint, type LaterCommand } from "../../lib/later";
import { MONTH_KEYS } from "../../lib/months";
import { runAccountingExport, type AccountingProgram } from "../../lib/exports/accountingExport";
import type { ReportTabProps } from "./frame";
import { MONTH_TABLE_PAGE, useMonthInvoicePage } from "../../lib/queries/invoices";
import { ArchiveIntegrityCard } from "./ArchiveIntegrityCard";
import { TvaGroups, TvaInvoices } from "./TvaTables";
import { runInvoicesXlsxExport, runInvoicesZipExport, runVatCsvExport } from "../../lib/exports/reportExports";

type Props = Pick<ReportTabProps, "companyId" | "year" | "month" | "dateFrom" | "dateTo" | "monthCount" | "countedCount" | "invoicesLoading" | "selectView">;

export function TvaTab({ companyId, year, month, dateFrom, dateTo, monthCount, countedCount, invoicesLoading, selectView }: Props) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`reportsTabs.tva.${key}`, values);
  // Named inside the tables' titles, after a dash: in small letters in Romanian.
  const monthName = monthInSentence(t(`declarations.months.${MONTH_KEYS[month - 1]}`));
  const [busy, setBusy] = useState<Record<string, boolean>>({});
  // The table's page, back to the first when the month changes.
  const [shown, setShown] = useState({ from: dateFrom, page: 1 });
  // A page past the month's last (invoices deleted since) is the last one.
  const tablePage = Math.min(shown.from === dateFrom ? shown.page : 1, Math.max(1, Math.ceil(monthCount / MONTH_TABLE_PAGE)));

  const vat = useVatMonthReport(companyId, year, month, dateFrom, dateTo);
  const invoices = useMonthInvoicePage(companyId, dateFrom, dateTo, tablePage);
  const receivedCount = useReceivedCount(companyId, dateFrom, dateTo).data ?? 0;

  const groups: VatGroup[] = vat.data?.vatGroups ?? [];
  const loading = vat.isLoading || invoicesLoading;

  const run = async (name: string, action: () => Promise<unknown>) => {
    setBusy((b) => ({ ...b, [name]: true }));
    try {
      await action();
    } finally {
      setBusy((b) => ({ ...b, [name]: false }));
    }
  };
  // Until the month is read, an export waits: the empty lists of a load in progress are not
  // a month without data.
  const vatCsv = () => {
    if (loading) return;
    if (monthCount === 0 && groups.length === 0) {
      notify.info(k("noData"));
      return;
    }
    void run("vat", () => runVatCsvExport(companyId, year, month, dateFrom, dateTo, t));
  };
  const accounting = (program: AccountingProgram) => {
    if (loading) return;
    if (!companyId) {
      notify.warn(k("selectCompany"));
      return;
    }
    if (monthCount === 0) {
      notify.info(k("noData"));
      return;
    }
    void run(program, () => runAccountingExport(program, companyId, dateFrom, dateTo, t));
  };
  const xlsx = () => {
    if (!companyId) {
      notify.warn(k("selectCompany"));
      return;
    }
    void run("xlsx", () => runInvoicesXlsxExport(companyId, t, { openAfter: true, failed: k("xlsxFailed") }));
  };

  const withCompany = (name: string, action: (companyId: string) => Promise<unknown>) => () => {
    if (!companyId) {
      notify.warn(k("selectCompany"));
      return;
    }
    if (busy[name]) return;
    void run(name, () => action(companyId));
  };
  const archiveZip = withCompany("archive", (id) => runInvoicesZipExport(id, t));

  const later = (command: LaterCommand) => (available(command) ? null : t(laterHint(command)));
  const archiveLater = later("export_invoices_zip");
  const checkLater = later("verify_archive_integrity");

  const card = (id: string, icon: string, onClick: (() => void) | null, foot: React.ReactNode, hint: string | null = null) => (
    <div
      role="button"
      tabIndex={hint ? -1 : 0}
      aria-disabled={hint ? true : undefined}
      title={hint ?? undefined}
      className={`card p-4 gap-2 flex flex-col ${hint ? "opacity-60" : "cursor-pointer"}`}
      data-testid={`tva-card-${id}`}
      onClick={hint || !onClick ? undefined : onClick}
      onKeyDown={(e) => {
        if (!hint && onClick && (e.key === "Enter" || e.key === " ")) {
          e.preventDefault();
          onClick();
        }
      }}
    >
      <Icon name={icon} />
      <h3 className="m-0 text-[14px] font-semibold">{k(`cards.${id}.title`)}</h3>
      <p className="m-0 text-[12.5px] text-(--text-dim) flex-1">{k(`cards.${id}.description`)}</p>
      <div className="gap-2 flex items-center justify-between text-[12.5px]">{hint ? <span data-testid="later-hint">{hint}</span> : foot}</div>
    </div>
  );
  const link = (label: string) => <span className="font-semibold text-(--accent)">{label}</span>;
  const docs = (count: number) => <span className="text-(--text-dim)">{k("docs", { count })}</span>;

  return (
    <div className="gap-4 flex flex-col" data-testid="tva-tab">
      <div className="gap-3 grid grid-cols-3">
        {card("salesJournal", "book", () => selectView("sales-journal"), <>{link(k("generate"))}{docs(countedCount)}</>)}
        {card("purchaseJournal", "book", () => selectView("purchase-journal"), <>{link(k("generate"))}{docs(receivedCount)}</>)}
        {card("vatSummary", "calc", vatCsv, <>{link(busy.vat ? k("exporting") : k("generate"))}<span>CSV</span></>)}
        {card(
          "accounting",
          "dl",
          () => selectView("accounting-export"),
          <>
            {(["saga", "winmentor"] as const).map((p) => (
              <button
                key={p}
                type="button"
                className="link font-semibold"
                data-testid={`tva-${p}`}
                onClick={(e) => {
                  e.stopPropagation();
                  accounting(p);
                }}
              >
                {busy[p] ? k("exporting") : k(`cards.accounting.${p}`)}
              </button>
            ))}
          </>,
        )}
        {card("xlsx", "docDown", xlsx, <>{link(busy.xlsx ? k("exporting") : k("download"))}<span>XLSX</span></>, later("export_invoices_xlsx"))}
        {card("archive", "archive", archiveZip, <>{link(busy.archive ? k("exporting") : k("downloadArchive"))}<span>ZIP</span></>, archiveLater)}
      </div>

      <div className="gap-3 grid grid-cols-4" data-testid="tva-figures">
        {[
          ["invoices", String(countedCount)],
          ["net", formatMoney(vat.data?.totalBase ?? 0)],
          ["vat", formatMoney(vat.data?.totalVat ?? 0)],
          ["gross", formatMoney(vat.data?.totalAmount ?? 0)],
        ].map(([key, value]) => (
          <div key={key} className="card p-4" data-testid={`tva-figure-${key}`}>
            <div className="text-[12px] text-(--text-dim)">{k(`figures.${key}`)}</div>
            <div className="text-[20px] font-semibold tabular-nums" data-testid="figure-value">
              {value}
            </div>
          </div>
        ))}
      </div>

      <TvaGroups groups={groups} report={vat} loading={loading} title={k("tableTitle", { month: monthName, year })} exporting={!!busy.vat} onExport={vatCsv} />

      {monthCount > 0 || invoicesLoading ? (
        <TvaInvoices
          invoices={invoices.data?.items ?? []}
          total={invoices.data?.total ?? monthCount}
          page={tablePage}
          pageSize={MONTH_TABLE_PAGE}
          onPage={(page) => setShown({ from: dateFrom, page })}
          loading={loading || invoices.isPending}
          title={k("invoicesTitle", { month: monthName, year })}
          report={vat.data}
        />
      ) : null}

      {checkLater ? (
        <section className="card p-4 gap-2 flex flex-col" data-testid="tva-archive-check">
          <h3 className="m-0 text-[14px] font-semibold">{k("integrityTitle")}</h3>
          <p className="m-0 text-[13px] text-(--text-dim)" data-testid="later-hint">
            {checkLater}
          </p>
        </section>
      ) : (
        <ArchiveIntegrityCard companyId={companyId} />
      )}
    </div>
  );
}
