// The salary calculator of the reports page: contributions, income tax, net pay and the
// employer's cost of a monthly gross salary.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../../lib/api";
import type { SalaryBreakdown } from "../../../lib/api/declarations";
import { errorText, notify } from "../../../lib/invoke";

const ROWS = ["gross", "cas", "cass", "personalDeduction", "taxableBase", "incomeTax", "net", "cam", "totalEmployerCost"] as const;
const BOLD = new Set<string>(["net", "totalEmployerCost"]);

export function SalaryTab() {
  const { t } = useTranslation();
  const [gross, setGross] = useState("");
  const [deduction, setDeduction] = useState("");
  const [result, setResult] = useState<SalaryBreakdown | null>(null);
  const [busy, setBusy] = useState(false);

  const compute = async () => {
    setBusy(true);
    try {
      setResult(await api.declarations.computePayroll({ gross: gross.trim() || "0", personalDeduction: deduction.trim() || "0" }));
    } catch (e) {
      notify.error(errorText(e, t("taxDecl.salary.failed")));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="card p-4 flex flex-col gap-3" data-testid="salary-tab">
      <h3 className="m-0 text-[15px]">{t("taxDecl.salary.title")}</h3>
      <div className="flex gap-3 items-end flex-wrap">
        <label className="flex flex-col gap-1 text-[12.5px]">
          {t("taxDecl.salary.gross")}
          <input className="input" value={gross} placeholder="5000" onChange={(e) => setGross(e.target.value)} data-testid="salary-gross" />
        </label>
        <label className="flex flex-col gap-1 text-[12.5px]">
          {t("taxDecl.salary.deduction")}
          <input className="input" value={deduction} placeholder="0" onChange={(e) => setDeduction(e.target.value)} data-testid="salary-deduction" />
        </label>
        <button type="button" className="btn primary" disabled={busy} onClick={() => void compute()} data-testid="salary-compute">
          {busy ? t("taxDecl.common.computing") : t("taxDecl.salary.compute")}
        </button>
      </div>
      {result ? (
        <table className="w-full text-[13px]" data-testid="salary-result">
          <tbody>
            {ROWS.map((r) => (
              <tr key={r}>
                <td>{t(`taxDecl.salary.rows.${r}`)}</td>
                <td className="text-right" data-testid={`salary-${r}`}>
                  {BOLD.has(r) ? <b>{result[r]}</b> : result[r]}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </div>
  );
}
