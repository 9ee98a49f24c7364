// The "Reconciliere D300" tab: the ledger's balance and its VAT accounts held against the
// VAT return's figures for the chosen month. The check runs by itself the first time the
// tab is shown for a company, month and refresh, quietly; the re-run button runs it again
// and says how it ended.

import { useEffect, useRef, useState } from "react";
import { Trans, useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { ReconcileGlReport } from "../../lib/api/accounting";
import { formatMoney, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { Chip, dimText } from "../../components/parts";
import { numCell } from "../../components/DocumentParts";
import { DataTable, type Column } from "../../components/kit";
import { CodeTag, table } from "./bits";

/** The screen's own threshold: below half a ban GL and D300 agree. */
export const SCREEN_TOLERANCE = 0.005;

/** |GL − D300| of a row, the amounts read as numbers (an unreadable one is 0). */
export function rowDifference(gl: string, d300: string): number {
  return Math.abs(parseAmount(gl) - parseAmount(d300));
}

export type Reconciliation = {
  checking: boolean;
  report: ReconcileGlReport | null;
  run: (withNotice: boolean) => void;
  clear: () => void;
  /** The automatic check of the tab: once per company, month and refresh. */
  runOnce: () => void;
};

export function useReconciliation(companyId: string, periodFrom: string, periodTo: string, refresh: number): Reconciliation {
  const { t } = useTranslation();
  const [checking, setChecking] = useState(false);
  const [report, setReport] = useState<ReconcileGlReport | null>(null);
  const running = useRef(false);
  const loads = useRef(new Set<string>());
  const current = useRef("");
  const key = `${companyId}|${periodFrom}|${refresh}`;
  current.current = key;

  const run = (withNotice: boolean) => {
    if (running.current) return;
    running.current = true;
    setChecking(true);
    if (withNotice) setReport(null);
    const asked = current.current;
    api.gl
      .reconcile(companyId, periodFrom, periodTo)
      .then((r) => {
        if (asked !== current.current) return;
        setReport(r);
        if (withNotice) {
          if (r.balanced && r.discrepancies.length === 0) notify.success(t("glPosting.notify.reconcileOk"));
          else notify.warn(t("glPosting.notify.reconcileDiscrepancies", { count: r.discrepancies.length }));
        }
      })
      .catch((error: unknown) => notify.error(errorText(error, t("glPosting.notify.reconcileError"))))
      .finally(() => {
        running.current = false;
        setChecking(false);
      });
  };

  const runOnce = () => {
    if (loads.current.has(key) || running.current) return;
    loads.current.add(key);
    run(false);
  };

  return { checking, report, run, clear: () => setReport(null), runOnce };
}

export function ReconcileTab(props: { reconciliation: Reconciliation; title: string; period: string; refreshKey: string }) {
  const { t } = useTranslation();
  const { checking, report, run, runOnce } = props.reconciliation;
  // Shown, or shown again after a generation: the quiet check of this key, once.
  useEffect(() => runOnce(), [props.refreshKey]);

  const count = report?.discrepancies.length ?? 0;
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-reconcile">
      {report && count > 0 && (
        <div role="alert" className="banner danger" data-testid="reconcile-banner">
          <Icon name="triangle" size={20} />
          <div className="banner-body">
            <b>{t("glPosting.reconcile.bannerCount", { count })}</b> {report.discrepancies.join(" · ")}
          </div>
        </div>
      )}
      {report && count === 0 && report.balanced && (
        <div role="status" className="banner ok" data-testid="reconcile-banner-ok">
          <Icon name="checkC" size={20} />
          <div className="banner-body">
            <Trans i18nKey="glPosting.reconcile.bannerOk" values={{ period: props.period }} components={{ b: <b /> }} />
          </div>
        </div>
      )}
      <section className="card p-4 gap-3 flex flex-col" data-testid="reconcile-card">
        <div className="gap-2 flex items-center flex-wrap">
          <h3 className="m-0 text-[15px] font-semibold flex-1 min-w-[240px]">{t("glPosting.reconcile.title", { period: props.title })}</h3>
          <button type="button" className="btn" disabled={checking} onClick={() => run(true)} data-testid="reconcile-rerun">
            <Icon name="sync" size={14} className={checking ? "ic animate-spin" : "ic"} />{" "}
            {checking ? t("glPosting.reconcile.checking") : t("glPosting.reconcile.rerun")}
          </button>
        </div>
        {!report ? (
          <p className={`${dimText} py-2`} data-testid={checking ? "reconcile-verifying" : "reconcile-empty"}>
            {checking ? t("glPosting.reconcile.verifying") : t("glPosting.reconcile.emptyHint")}
          </p>
        ) : (
          <ReportTable report={report} />
        )}
      </section>
    </div>
  );
}

function ReportTable({ report }: { report: ReconcileGlReport }) {
  const { t } = useTranslation();
  const rows = [
    { label: t("glPosting.reconcile.vatCollected"), gl: report.vatCollectedGl, d300: report.vatCollectedD300, testId: "reconcile-collected" },
    { label: t("glPosting.reconcile.vatDeductible"), gl: report.vatDeductibleGl, d300: report.vatDeductibleD300, testId: "reconcile-deductible" },
  ];
  const agrees = (row: (typeof rows)[number]) => rowDifference(row.gl, row.d300) < SCREEN_TOLERANCE;
  const columns: Column<(typeof rows)[number]>[] = [
    { key: "indicator", header: t("glPosting.reconcile.th.indicator"), cell: (row) => row.label },
    { key: "d300Row", header: t("glPosting.reconcile.th.d300Row"), cell: () => <CodeTag>—</CodeTag> },
    { key: "gl", header: t("glPosting.reconcile.th.gl"), align: "right", className: numCell, cell: (row) => formatMoney(row.gl) },
    { key: "d300", header: t("glPosting.reconcile.th.d300"), align: "right", className: numCell, cell: (row) => formatMoney(row.d300) },
    {
      key: "diff",
      header: t("glPosting.reconcile.th.diff"),
      align: "right",
      className: numCell,
      cellTestId: "reconcile-diff",
      cell: (row) => (agrees(row) ? formatMoney(rowDifference(row.gl, row.d300)) : <span className="text-(--danger)">{formatMoney(rowDifference(row.gl, row.d300))}</span>),
    },
    {
      key: "status",
      header: t("glPosting.reconcile.th.status"),
      cell: (row) => (agrees(row) ? <Chip kind="paid">{t("glPosting.chip.ok")}</Chip> : <Chip kind="late">{t("glPosting.chip.discrepancy")}</Chip>),
    },
  ];
  const count = report.discrepancies.length;
  const bad = "text-(--danger) font-semibold";
  return (
    <>
      <div className="overflow-x-auto">
        <DataTable rows={rows} columns={columns} rowKey={(row) => row.testId} rowTestId={(row) => row.testId} className={table} testId="reconcile-table" />
      </div>
      <div className="gap-x-5 gap-y-1 flex flex-wrap items-center text-[13px]" data-testid="reconcile-summary">
        <span className={`gap-1.5 inline-flex items-center ${report.balanced ? "" : bad}`} data-testid="reconcile-total">
          <Icon name={report.balanced ? "check" : "triangle"} size={14} />
          {t("glPosting.reconcile.totalEq", {
            debit: formatMoney(report.totalDebit),
            credit: formatMoney(report.totalCredit),
            eq: report.balanced ? "=" : "≠",
          })}
        </span>
        <span className={`gap-1.5 inline-flex items-center ${count === 0 ? "" : bad}`} data-testid="reconcile-count">
          <Icon name={count === 0 ? "check" : "triangle"} size={14} />
          {count === 0 ? t("glPosting.reconcile.noDiscrepancies") : t("glPosting.reconcile.discrepancyCount", { count })}
        </span>
      </div>
    </>
  );
}
