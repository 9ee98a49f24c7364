// The aged balance of the active company at a chosen day, for its customers or its suppliers,
// and its CSV file. It uses none of the page's month: the as-of day is its own.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { DataTable, type Column } from "../../components/kit";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { useAging } from "../../lib/queries/reports";
import type { AgingDirection, AgingRow } from "../../lib/api/accounting";
import { formatMoney, localToday, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { openPath, saveDialog } from "../../lib/shell";
import type { ReportTabProps } from "./frame";

const BUCKETS = ["current", "d130", "d3160", "d6190", "over90"] as const;
const COLUMN_KEYS: Record<(typeof BUCKETS)[number], string> = {
  current: "colCurrent",
  d130: "col130",
  d3160: "col3160",
  d6190: "col6190",
  over90: "colOver90",
};

/** A bucket cell: a dash for zero, else the amount with two decimals. */
export function bucketText(value: string): string {
  return parseAmount(value) === 0 ? "—" : formatMoney(value);
}

/** The file name the save dialog proposes. */
export function agingFileName(direction: AgingDirection, asOf: string): string {
  return `${direction === "RECEIVABLE" ? "balanta-clienti-" : "balanta-furnizori-"}${asOf}.csv`;
}

export function AgingTab({ companyId }: Pick<ReportTabProps, "companyId">) {
  const { t } = useTranslation();
  const k = (key: string) => t(`reportsTabs.aging.${key}`);
  const [direction, setDirection] = useState<AgingDirection>("RECEIVABLE");
  const [today] = useState(() => localToday());
  const [asOf, setAsOf] = useState(today);
  const [exporting, setExporting] = useState(false);
  const report = useAging(companyId, direction, asOf);
  const rows = report.data?.rows ?? [];

  const runExport = async () => {
    if (!companyId) {
      notify.warn(k("selectCompany"));
      return;
    }
    if (!report.data || rows.length === 0) {
      notify.info(k("noData"));
      return;
    }
    const path = await saveDialog({
      title: k("dialogTitle"),
      defaultPath: agingFileName(direction, asOf),
      filters: [{ name: "CSV", extensions: ["csv"] }],
    });
    if (!path) return;
    setExporting(true);
    try {
      const saved = await api.reports.exportAgingCsv(companyId, direction, asOf, path);
      notify.success(t("reportsTabs.aging.csvSaved", { path: saved }));
      openPath(saved).catch(() => undefined);
    } catch (error) {
      notify.error(errorText(error, k("csvFailed")));
    } finally {
      setExporting(false);
    }
  };

  const amountCells = (row: AgingRow, total: boolean) =>
    BUCKETS.map((b) => (
      <td
        key={b}
        className={`p-2 text-right tabular-nums whitespace-nowrap ${total ? "font-semibold" : ""} ${b === "over90" && parseAmount(row.over90) > 0 ? "text-(--danger)" : ""}`}
        data-testid={`aging-${b}`}
      >
        {total ? formatMoney(row[b]) : bucketText(row[b])}
      </td>
    ));

  const columns: Column<AgingRow>[] = [
    { key: "partner", header: k("colPartner"), cell: (row) => row.partnerName || "—" },
    { key: "cui", header: k("colCui"), className: "mono", cell: (row) => row.partnerCui || "—" },
    ...BUCKETS.map(
      (b): Column<AgingRow> => ({
        key: b,
        header: k(COLUMN_KEYS[b]),
        align: "right",
        className: "whitespace-nowrap",
        cellTestId: `aging-${b}`,
        cell: (row) => <span className={b === "over90" && parseAmount(row.over90) > 0 ? "text-(--danger)" : undefined}>{bucketText(row[b])}</span>,
      }),
    ),
    { key: "total", header: k("colTotal"), align: "right", className: "font-semibold", cellTestId: "aging-total", cell: (row) => formatMoney(row.totalOutstanding) },
  ];

  return (
    <section className="card p-4 gap-3 flex flex-col" data-testid="aging-tab">
      <div className="gap-2 flex flex-wrap items-center">
        <h3 className="m-0 mr-2 text-[14px] font-semibold">{k("title")}</h3>
        {(["RECEIVABLE", "PAYABLE"] as const).map((d) => (
          <button
            key={d}
            type="button"
            className={`btn ${direction === d ? "primary" : ""}`}
            aria-pressed={direction === d}
            data-testid={`aging-${d.toLowerCase()}`}
            onClick={() => setDirection(d)}
          >
            {k(d === "RECEIVABLE" ? "clients" : "suppliers")}
          </button>
        ))}
        <label className="gap-2 ml-2 flex items-center text-[13px]">
          {k("asOf")}
          <DateField className="input h-8 w-[150px]" value={asOf} max={today} onChange={(v) => v && setAsOf(v)} data-testid="aging-as-of" />
        </label>
        <span className="flex-1" />
        <button
          type="button"
          className="btn"
          data-testid="aging-export"
          disabled={exporting || report.isLoading || rows.length === 0}
          onClick={() => void runExport()}
        >
          <Icon name="dl" />
          {exporting ? k("exporting") : k("exportCsv")}
        </button>
      </div>

      {report.isError ? (
        <QueryErrorPanel error={report.error} label={k("errorLabel")} onRetry={() => void report.refetch()} />
      ) : report.isLoading ? (
        <p className="m-0 text-[13px] text-(--text-dim)">{k("loading")}</p>
      ) : rows.length === 0 ? (
        <p className="m-0 text-[13px] text-(--text-dim)" data-testid="aging-empty">
          {k("empty")}
        </p>
      ) : (
        <DataTable
          rows={rows}
          columns={columns}
          rowKey={(row, i) => `${row.partnerCui}-${row.partnerName}-${i}`}
          rowTestId={() => "aging-row"}
          testId="aging-table"
          // The totals are the report's own (of every partner), in a row whose label spans two columns.
          foot={
            <tr className="border-t-2 border-(--border)" data-testid="aging-totals">
              <td className="p-2 font-semibold" colSpan={2}>
                {k("totals")}
              </td>
              {amountCells(report.data!.totals, true)}
              <td className="p-2 text-right tabular-nums font-semibold">{formatMoney(report.data!.totals.totalOutstanding)}</td>
            </tr>
          }
        />
      )}
      {(report.data?.unconverted ?? 0) > 0 ? (
        <p className="m-0 text-[12.5px] text-(--amber)" data-testid="aging-unconverted">
          {t("reportsTabs.aging.unconverted", { count: report.data!.unconverted })}
        </p>
      ) : null}
    </section>
  );
}
