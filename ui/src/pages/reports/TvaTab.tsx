// The reports page's first tab, "Sumar TVA": shortcut cards to the journals and the exports,
// the month's figures, the VAT summary by rate and category with its CSV file, the month's
// issued invoices and the archive check. The month comes from the page.

import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { StatusChip } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import type { VatGroup } from "../../lib/api/accounting";
import { formatMoney, parseAmount } from "../../lib/format";
import { notify } from "../../lib/invoke";
import { available, laterHint, type LaterCommand } from "../../lib/later";
import { MONTH_KEYS } from "../../lib/months";
import { queryKeys } from "../../lib/queryKeys";
import { runAccountingExport, type AccountingProgram } from "./accountingExport";
import type { ReportTabProps } from "./frame";
import { amountInLei, fetchMonthInvoices, monthInvoicesKey } from "./monthInvoices";
import { ArchiveIntegrityCard } from "./ArchiveIntegrityCard";
import { runInvoicesXlsxExport, runInvoicesZipExport, runVatCsvExport } from "./reportExports";

const SHORT_MONTHS = ["ian", "feb", "mar", "apr", "mai", "iun", "iul", "aug", "sep", "oct", "nov", "dec"];

/** An issue date as the invoice card writes it: 05 mar 2026; "—" without one. */
export function shortDate(date: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date ?? "");
  if (!m) return "—";
  return `${m[3]} ${SHORT_MONTHS[Number(m[2]) - 1] ?? m[2]} ${m[1]}`;
}

/** The category cell: "S — Standard"; an unknown code stands alone. */
export function categoryKey(code: string): string | null {
  const known = ["S", "Z", "E", "AE", "K", "G", "O"];
  return known.includes(code) ? `declarations.vatCat.${code.toLowerCase()}` : null;
}

/** The bar of a group: its VAT as a share of the largest, at least 4 pixels when not zero. */
export function barWidth(vat: number, largest: number, full: number): number {
  const share = largest > 0 ? (vat / largest) * full : 0;
  return vat !== 0 ? Math.max(4, share) : Math.max(0, share);
}

type Props = Pick<ReportTabProps, "companyId" | "year" | "month" | "dateFrom" | "dateTo" | "contactNames" | "selectView">;

export function TvaTab({ companyId, year, month, dateFrom, dateTo, contactNames, selectView }: Props) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`reportsTabs.tva.${key}`, values);
  const monthName = t(`declarations.months.${MONTH_KEYS[month - 1]}`);
  const [busy, setBusy] = useState<Record<string, boolean>>({});

  const vat = useQuery({
    queryKey: ["vatReport", year, month, companyId],
    queryFn: () => api.reports.generateVatReport(dateFrom, dateTo, companyId),
    enabled: !!companyId,
    staleTime: 60_000,
  });
  const invoices = useQuery({
    queryKey: monthInvoicesKey(companyId, dateFrom, dateTo),
    queryFn: () => fetchMonthInvoices(companyId, dateFrom, dateTo),
    enabled: !!companyId,
  });
  const receivedFilter = { companyId };
  const received = useQuery({
    queryKey: queryKeys.received.list(receivedFilter),
    queryFn: () => api.received.list(receivedFilter),
    enabled: !!companyId,
    staleTime: 60_000,
  });

  const monthInvoices = invoices.data ?? [];
  const counted = monthInvoices.filter((i) => i.status === "VALIDATED" || i.status === "STORNED");
  const receivedCount = (received.data?.items ?? []).filter((r) => r.issueDate >= dateFrom && r.issueDate <= dateTo).length;
  const groups: VatGroup[] = vat.data?.vatGroups ?? [];
  const loading = vat.isLoading || invoices.isLoading;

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
    if (monthInvoices.length === 0 && groups.length === 0) {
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
    if (monthInvoices.length === 0) {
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
  const largest = Math.max(0, ...groups.map((g) => parseAmount(g.vatAmount)));

  return (
    <div className="gap-4 flex flex-col" data-testid="tva-tab">
      <div className="gap-3 grid grid-cols-3">
        {card("salesJournal", "book", () => selectView("sales-journal"), <>{link(k("generate"))}{docs(counted.length)}</>)}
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
          ["invoices", String(counted.length)],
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

      <div className="gap-4 flex items-start">
        <section className="card p-4 gap-3 flex flex-col flex-1 min-w-0" data-testid="tva-groups">
          <div className="gap-2 flex items-center">
            <h3 className="m-0 text-[14px] font-semibold flex-1">{k("tableTitle", { month: monthName, year })}</h3>
            <button type="button" className="btn" data-testid="tva-export" disabled={!!busy.vat || loading} onClick={vatCsv}>
              <Icon name="dl" />
              {busy.vat ? k("exporting") : k("exportCsv")}
            </button>
          </div>
          {loading ? (
            <p className="m-0 text-[13px] text-(--text-dim)">{k("loading")}</p>
          ) : vat.isError ? (
            <QueryErrorPanel error={vat.error} label={k("errorLabel")} onRetry={() => void vat.refetch()} />
          ) : groups.length === 0 ? (
            <p className="m-0 text-[13px] text-(--text-dim)" data-testid="tva-empty">
              {k("empty")}
            </p>
          ) : (
            <table className="w-full border-collapse text-[13px]">
              <thead>
                <tr className="text-left text-(--text-dim)">
                  <th className="p-2">{k("colRate")}</th>
                  <th className="p-2">{k("colCategory")}</th>
                  <th className="p-2 text-right">{k("colBase")}</th>
                  <th className="p-2 text-right">{k("colVat")}</th>
                  <th className="p-2 text-right">{k("colTotal")}</th>
                </tr>
              </thead>
              <tbody>
                {groups.map((g) => {
                  const name = categoryKey(g.vatCategory);
                  return (
                    <tr key={`${g.rate}-${g.vatCategory}`} className="border-t border-(--border)" data-testid="tva-group">
                      <td className="p-2">{g.rate}%</td>
                      <td className="p-2">{name ? `${g.vatCategory} — ${t(name)}` : g.vatCategory}</td>
                      <td className="p-2 text-right tabular-nums">{formatMoney(g.baseAmount)}</td>
                      <td className="p-2 text-right tabular-nums">{formatMoney(g.vatAmount)}</td>
                      <td className="p-2 text-right tabular-nums font-semibold">{formatMoney(parseAmount(g.baseAmount) + parseAmount(g.vatAmount))}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )}
          {vat.data && groups.length > 0 ? (
            <p className="m-0 text-[12.5px] text-(--text-dim)" data-testid="tva-foot">
              {k("foot", { base: formatMoney(vat.data.totalBase), vat: formatMoney(vat.data.totalVat), total: formatMoney(vat.data.totalAmount) })}
            </p>
          ) : null}
          {vat.data && vat.data.unconverted.length > 0 ? (
            <p className="m-0 text-[12.5px] text-(--amber)" data-testid="tva-unconverted">
              {k("unconverted", { count: vat.data.unconverted.length, refs: vat.data.unconverted.join(", ") })}
            </p>
          ) : null}
        </section>
        {groups.length > 0 ? (
          <section className="card p-4 gap-2 flex flex-col w-[320px] shrink-0" data-testid="tva-bars">
            <h3 className="m-0 text-[14px] font-semibold">{k("barsTitle")}</h3>
            {groups.map((g) => (
              <div key={`${g.rate}-${g.vatCategory}`} className="gap-1 flex flex-col text-[12.5px]">
                <div className="flex justify-between">
                  <span>{g.rate}%</span>
                  <span className="tabular-nums">{formatMoney(g.vatAmount)}</span>
                </div>
                <div className="h-2 bg-(--accent) rounded" style={{ width: `${barWidth(parseAmount(g.vatAmount), largest, 288)}px` }} />
              </div>
            ))}
          </section>
        ) : null}
      </div>

      {monthInvoices.length > 0 || invoices.isLoading ? (
        <section className="card p-4 gap-3 flex flex-col" data-testid="tva-invoices">
          <h3 className="m-0 text-[14px] font-semibold">{k("invoicesTitle", { month: monthName, year })}</h3>
          {loading ? (
            <p className="m-0 text-[13px] text-(--text-dim)">{k("loading")}</p>
          ) : (
            <table className="w-full border-collapse text-[13px]">
              <thead>
                <tr className="text-left text-(--text-dim)">
                  <th className="p-2">{k("colNumber")}</th>
                  <th className="p-2">{k("colClient")}</th>
                  <th className="p-2">{k("colDate")}</th>
                  <th className="p-2">{k("colStatus")}</th>
                  <th className="p-2 text-right">{k("colNet")}</th>
                  <th className="p-2 text-right">{k("colVatRon")}</th>
                  <th className="p-2 text-right">{k("colGross")}</th>
                </tr>
              </thead>
              <tbody>
                {monthInvoices.map((i) => {
                  // In lei as the books hold it; a draft is not in the books and shows dimmed.
                  const lei = (v: string) => amountInLei(v, i.currency, i.exchangeRate);
                  const foreign = (i.currency ?? "RON").toUpperCase() !== "RON";
                  const cell = (v: string) => {
                    const inLei = lei(v);
                    return (
                      <>
                        {inLei === null ? "—" : formatMoney(inLei)}
                        {foreign && (
                          <span className="block text-[11px] text-(--text-dim)">
                            {formatMoney(v)} {i.currency}
                          </span>
                        )}
                      </>
                    );
                  };
                  return (
                    <tr key={i.id} className={`border-t border-(--border) ${i.status === "DRAFT" ? "text-(--text-dim)" : ""}`} data-testid="tva-invoice">
                      <td className="p-2 mono">{i.fullNumber}</td>
                      <td className="p-2">{contactNames.get(i.contactId) ?? "—"}</td>
                      <td className="p-2 whitespace-nowrap">{shortDate(i.issueDate)}</td>
                      <td className="p-2">
                        <StatusChip status={i.status} />
                      </td>
                      <td className="p-2 text-right tabular-nums">{cell(i.subtotalAmount)}</td>
                      <td className="p-2 text-right tabular-nums">{cell(i.vatAmount)}</td>
                      <td className="p-2 text-right tabular-nums">{cell(i.totalAmount)}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )}
          <p className="m-0 text-[12.5px] text-(--text-dim)">
            {k("periodFoot", {
              base: formatMoney(vat.data?.totalBase ?? 0),
              vat: formatMoney(vat.data?.totalVat ?? 0),
              total: formatMoney(vat.data?.totalAmount ?? 0),
            })}
          </p>
        </section>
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
