// The payroll register of a month: its run, the payslip lines and the ledger note.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Avatar } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { PayrollRunResult } from "../../lib/api/payroll";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { initials, shortDate } from "./payrollRules";
import { td, tdNum, th, thNum } from "./tableStyles";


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
    setRunning(true);
    try {
      const r = await api.payroll.run(props.companyId, props.periodFrom, props.periodTo);
      props.onResult(r);
      if (r.posted) notify.success(t("payroll.notify.runPosted", { net: formatMoney(r.totalNet) }));
      else notify.info(t("payroll.stat.noActive"));
    } catch (e) {
      notify.error(errorText(e, t("payroll.notify.runError")));
    } finally {
      setRunning(false);
    }
  };
  const r = props.result;
  return (
    <div className="card p-0" data-testid="payroll-register">
      <div className="px-4 py-3 gap-2 flex items-center flex-wrap border-b border-b-(--border)">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{t("payroll.stat.title", { period: props.monthLabel })}</h3>
        <button type="button" className="btn primary" disabled={running} onClick={() => void run()}>
          <Icon name="calc" />
          {running ? t("payroll.stat.running") : t("payroll.stat.run")}
        </button>
        <button type="button" className="btn" onClick={() => notify.info(t("payroll.notify.soon"))}>
          {t("payroll.stat.exportXlsx")}
        </button>
        <button type="button" className="btn" onClick={() => window.print()}>
          <Icon name="printer" />
          {t("payroll.stat.print")}
        </button>
      </div>
      {!r ? (
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">
          {running ? t("payroll.stat.calculating") : t("payroll.stat.emptyPrompt")}
        </p>
      ) : r.states.length === 0 ? (
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("payroll.stat.noActive")}</p>
      ) : (
        <>
          <div className="overflow-x-auto">
            <table className="w-full border-collapse" data-testid="payroll-register-table">
              <thead>
                <tr>
                  <th className={th}>{t("payroll.stat.th.employee")}</th>
                  <th className={thNum}>{t("payroll.emp.th.gross")}</th>
                  <th className={thNum}>{t("payroll.stat.th.cas")}</th>
                  <th className={thNum}>{t("payroll.stat.th.cass")}</th>
                  <th className={thNum}>{t("payroll.stat.th.tax")}</th>
                  <th className={thNum}>{t("payroll.stat.th.net")}</th>
                  <th className={thNum}>{t("payroll.stat.th.cam")}</th>
                </tr>
              </thead>
              <tbody>
                {r.states.map((s) => (
                  <tr key={s.employeeId}>
                    <td className={td}>
                      <span className="gap-2 inline-flex items-center">
                        <Avatar text={initials(s.fullName)} />
                        {s.fullName}
                      </span>
                    </td>
                    <td className={tdNum}>{formatMoney(s.gross)}</td>
                    <td className={tdNum}>{formatMoney(s.cas)}</td>
                    <td className={tdNum}>{formatMoney(s.cass)}</td>
                    <td className={tdNum}>{formatMoney(s.incomeTax)}</td>
                    <td className={`${tdNum} font-semibold`}>{formatMoney(s.net)}</td>
                    <td className={tdNum}>{formatMoney(s.cam)}</td>
                  </tr>
                ))}
                <tr className="font-semibold" data-testid="payroll-register-total">
                  <td className={td}>{t("payroll.stat.total")}</td>
                  <td className={tdNum}>{formatMoney(r.totalGross)}</td>
                  <td className={tdNum}>{formatMoney(r.totalCas)}</td>
                  <td className={tdNum}>{formatMoney(r.totalCass)}</td>
                  <td className={tdNum}>{formatMoney(r.totalIncomeTax)}</td>
                  <td className={tdNum}>{formatMoney(r.totalNet)}</td>
                  <td className={tdNum}>{formatMoney(r.totalCam)}</td>
                </tr>
              </tbody>
            </table>
          </div>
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
