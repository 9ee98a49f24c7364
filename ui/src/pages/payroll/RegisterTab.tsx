// The payroll register of a month: its run, the payslip lines and the ledger note, and the
// month's register as a workbook.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Avatar, numCell } from "../../components/DocumentParts";
import { DataTable, type Column } from "../../components/kit";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { PayrollRunResult, PayrollStatementRow } from "../../lib/api/payroll";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction, saveDialog } from "../../lib/shell";
import { initials, reusedConstantLines, shortDate } from "./payrollRules";
import { td, tdNum } from "./tableStyles";


// ---- the payroll register ------------------------------------------------------------

export function RegisterTab(props: {
  companyId: string;
  monthLabel: string;
  periodFrom: string;
  periodTo: string;
  result: PayrollRunResult | null;
  onResult: (r: PayrollRunResult) => void;
}) {
  const { t } = useTranslation();
  const [running, setRunning] = useState(false);
  const run = async () => {
    const asked = await confirmAction(t("payroll.stat.confirmRun", { period: props.monthLabel }), {
      title: t("payroll.stat.confirmRunTitle"),
      kind: "warning",
      confirmLabel: t("payroll.stat.confirmRunYes"),
    });
    if (!asked) return;
    setRunning(true);
    try {
      const r = await api.payroll.run(props.companyId, props.periodFrom, props.periodTo);
      props.onResult(r);
      if (r.posted) notify.success(t("payroll.notify.runPosted", { net: formatMoney(r.totalNet) }));
      else notify.info(t("payroll.stat.noActive"));
      if (r.constants?.reused)
        notify.warn(t("payroll.notify.runReused", { period: props.monthLabel, from: r.constants.fromPeriod, until: r.constants.untilPeriod }));
    } catch (e) {
      notify.error(errorText(e, t("payroll.notify.runError")));
    } finally {
      setRunning(false);
    }
  };
  // The workbook is the month as its records give it now, run or not: it says itself whether
  // the month's note is in the books.
  const [exporting, setExporting] = useState(false);
  const exportXlsx = async () => {
    const path = await saveDialog({
      title: t("payroll.stat.xlsxSaveTitle"),
      defaultPath: `stat-salarii-${props.periodFrom.slice(0, 7)}.xlsx`,
      filters: [{ name: "Excel", extensions: ["xlsx"] }],
    });
    if (!path) return;
    setExporting(true);
    try {
      const saved = await api.payroll.exportRegisterXlsx(props.companyId, props.periodFrom, props.periodTo, path);
      notify.success(t("payroll.notify.exportXlsxOk", { period: props.monthLabel.toLocaleLowerCase("ro"), path: saved, interpolation: { escapeValue: false } }));
    } catch (e) {
      notify.error(errorText(e, t("payroll.notify.exportXlsxError")));
    } finally {
      setExporting(false);
    }
  };
  const r = props.result;
  const money = (key: string, header: string, amount: (s: PayrollStatementRow) => string, className?: string): Column<PayrollStatementRow> => ({
    key,
    header,
    align: "right",
    className: className ? `${numCell} ${className}` : numCell,
    cell: (s) => formatMoney(amount(s)),
  });
  const columns: Column<PayrollStatementRow>[] = [
    {
      key: "employee",
      header: t("payroll.stat.th.employee"),
      cell: (s) => (
        <span className="gap-2 inline-flex items-center">
          <Avatar text={initials(s.fullName)} />
          {s.fullName}
        </span>
      ),
    },
    money("gross", t("payroll.emp.th.gross"), (s) => s.gross),
    money("cas", t("payroll.stat.th.cas"), (s) => s.cas),
    money("cass", t("payroll.stat.th.cass"), (s) => s.cass),
    money("tax", t("payroll.stat.th.tax"), (s) => s.incomeTax),
    money("net", t("payroll.stat.th.net"), (s) => s.net, "font-semibold"),
    money("cam", t("payroll.stat.th.cam"), (s) => s.cam),
  ];
  return (
    <div className="card p-0" data-testid="payroll-register">
      <div className="px-4 py-3 gap-2 flex items-center flex-wrap border-b border-b-(--border)">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{t("payroll.stat.title", { period: props.monthLabel })}</h3>
        <button type="button" className="btn primary" disabled={running} onClick={() => void run()}>
          <Icon name="calc" />
          {running ? t("payroll.stat.running") : t("payroll.stat.run")}
        </button>
        <button type="button" className="btn" disabled={exporting} onClick={() => void exportXlsx()}>
          <Icon name="docDown" />
          {exporting ? t("payroll.stat.exportingXlsx") : t("payroll.stat.exportXlsx")}
        </button>
        <button type="button" className="btn" onClick={() => window.print()}>
          <Icon name="printer" />
          {t("payroll.stat.print")}
        </button>
      </div>
      {reusedConstantLines(r?.constants).length > 0 && (
        <div role="alert" className="banner warn mx-4 my-3" data-testid="payroll-reused-constants">
          <Icon name="info" />
          <span className="banner-body text-[12.5px]">
            <b>{t("payroll.stat.reusedTitle")}</b>
            {reusedConstantLines(r?.constants).map((line) => (
              <span key={line} className="block">
                {line}
              </span>
            ))}
          </span>
        </div>
      )}
      {!r ? (
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">
          {running ? t("payroll.stat.calculating") : t("payroll.stat.emptyPrompt")}
        </p>
      ) : r.states.length === 0 ? (
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("payroll.stat.noActive")}</p>
      ) : (
        <>
          <DataTable
            rows={r.states}
            columns={columns}
            rowKey={(s) => s.employeeId}
            className="w-full border-collapse"
            testId="payroll-register-table"
            foot={
              <tr className="font-semibold" data-testid="payroll-register-total">
                <td className={td}>{t("payroll.stat.total")}</td>
                <td className={tdNum}>{formatMoney(r.totalGross)}</td>
                <td className={tdNum}>{formatMoney(r.totalCas)}</td>
                <td className={tdNum}>{formatMoney(r.totalCass)}</td>
                <td className={tdNum}>{formatMoney(r.totalIncomeTax)}</td>
                <td className={tdNum}>{formatMoney(r.totalNet)}</td>
                <td className={tdNum}>{formatMoney(r.totalCam)}</td>
              </tr>
            }
          />
          <p className="m-0 px-4 py-3 text-[12px] text-(--text-dim)" data-testid="payroll-register-note">
            {t("payroll.stat.footnote")}
            {r.posted && (
              <>
                {" "}
                {t("payroll.stat.postedNote")} <b>{shortDate(r.entryDate)}</b>.
              </>
            )}
          </p>
        </>
      )}
    </div>
  );
}
