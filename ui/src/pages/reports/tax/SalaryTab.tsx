// The salary calculator of the reports page: contributions, income tax, net pay and the
// employer's cost of a monthly gross salary. The two amounts are read as the page reads every
// amount (a Romanian "4.050,50" or a plain "4050.50"); a text that is not one is refused at its
// field and nothing is sent.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Banner } from "../../../components/Banner";
import { DataTable } from "../../../components/kit";
import { NumberInput } from "../../../components/NumberInput";
import { api } from "../../../lib/api";
import type { SalaryBreakdown } from "../../../lib/api/declarations";
import { formatMoney } from "../../../lib/format";
import { errorText, notify } from "../../../lib/invoke";

const ROWS = [
  ["gross", "gross"],
  ["cas", "cas"],
  ["cass", "cass"],
  ["deduction", "personalDeduction"],
  ["taxableBase", "taxableBase"],
  ["incomeTax", "incomeTax"],
  ["net", "net"],
  ["camEmployer", "cam"],
  ["employerCost", "totalEmployerCost"],
] as const;
const BOLD = new Set<string>(["net", "employerCost"]);

export function SalaryTab() {
  const { t } = useTranslation();
  // Plain decimal text as each field reads it: "" when empty, null while the typed text is refused.
  const [gross, setGross] = useState<string | null>("");
  const [deduction, setDeduction] = useState<string | null>("");
  const [tried, setTried] = useState(false);
  const [result, setResult] = useState<SalaryBreakdown | null>(null);
  const [busy, setBusy] = useState(false);

  const compute = async () => {
    setTried(true);
    if (gross === null || deduction === null) return;
    setBusy(true);
    try {
      setResult(await api.declarations.computePayroll({ gross: gross || "0", personalDeduction: deduction || "0" }));
    } catch (e) {
      notify.error(errorText(e, t("reports.salary.computeFailed")));
    } finally {
      setBusy(false);
    }
  };
  const field = (label: string, value: string | null, set: (v: string | null) => void, placeholder: string, testId: string) => (
    <label className="flex flex-col gap-1 text-[12.5px] w-[200px]">
      {label}
      <NumberInput
        className="input"
        amount
        allowNegative={false}
        showError={tried}
        value={value}
        placeholder={placeholder}
        data-testid={testId}
        onChange={(v) => {
          set(v);
          setResult(null);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") void compute();
        }}
      />
    </label>
  );

  return (
    <div className="card p-4 flex flex-col gap-3" data-testid="salary-tab">
      <h3 className="m-0 text-[15px]">{t("reports.salary.title")}</h3>
      <Banner>
        {t("reports.salary.banner1")} <b>{t("reports.salary.cas")}</b>, <b>{t("reports.salary.cass")}</b>,{" "}
        <b>{t("reports.salary.tax")}</b>, <b>{t("reports.salary.cam")}</b> {t("reports.salary.banner2")}
      </Banner>
      <div className="flex gap-3 items-end flex-wrap">
        {field(t("reports.salary.grossLabel"), gross, setGross, "5000", "salary-gross")}
        {field(t("reports.salary.deductionLabel"), deduction, setDeduction, "0", "salary-deduction")}
        <button
          type="button"
          className={`btn primary ${busy ? "opacity-60" : ""}`}
          disabled={busy}
          onClick={() => void compute()}
          data-testid="salary-compute"
        >
          {busy ? t("declarations.common.calcing") : t("declarations.common.calc")}
        </button>
      </div>
      {result ? (
        <DataTable
          rows={ROWS}
          noHead
          columns={[
            { key: "label", header: "", cell: ([row]) => t(`reports.salary.rows.${row}`) },
            { key: "value", header: "", align: "right", cellTestId: ([, key]) => `salary-result-${key}`, cell: ([, key]) => formatMoney(result[key]) },
          ]}
          rowKey={([row]) => row}
          rowClassName={([row]) => (BOLD.has(row) ? "font-semibold" : undefined)}
          className="w-full max-w-[520px] text-[13px]"
          testId="salary-result"
        />
      ) : null}
    </div>
  );
}
