// The employee dialog: a new employee or an edited one. It starts from the employee's values
// when opened, shows the backend's refusal in its banner and keeps what was typed.

import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { NumberInput } from "../../components/NumberInput";
import type { Employee, SecondaryOffice } from "../../lib/api/payroll";
import { formatMoney } from "../../lib/format";
import { useMonthDeductions } from "../../lib/queries/payroll";
import { draftOf, emptyDraft, EXCEPTIONS, type EmployeeDraft } from "./payrollRules";
import { label, hintClass, Required, Dialog } from "./DialogFrame";

export function EmployeeDialog(props: {
  employee: Employee | null;
  offices: SecondaryOffice[];
  companyCui: string;
  busy: boolean;
  error: string;
  onClose: () => void;
  onSave: (draft: EmployeeDraft) => void;
  onLocalError: (text: string) => void;
}) {
  const { t } = useTranslation();
  const [d, setD] = useState<EmployeeDraft>(() => (props.employee ? draftOf(props.employee) : emptyDraft()));
  const [tried, setTried] = useState(false);
  const nameBox = useRef<HTMLInputElement>(null);
  useEffect(() => nameBox.current?.focus(), []);
  const set = <K extends keyof EmployeeDraft>(key: K, value: EmployeeDraft[K]) => setD((old) => ({ ...old, [key]: value }));
  const save = () => {
    setTried(true);
    if (d.fullName.trim() === "") {
      props.onLocalError(t("payroll.empModal.nameRequired"));
      return;
    }
    // A refused amount keeps its own message at the field.
    if (d.grossSalary === null || d.personalDeduction === null || d.deducereSuplimentaraCopii === null) return;
    props.onSave(d);
  };
  // What the month's payroll deducts at this gross and these dependants (art. 77): computed there,
  // from the backend's table, never typed here.
  const [deduction] = useMonthDeductions([{ gross: d.grossSalary ?? "", dependants: Number.parseInt(d.persoaneIntretinere, 10) || 0 }]);
  const money = (key: "grossSalary" | "personalDeduction" | "deducereSuplimentaraCopii", placeholder: string, aria: string) => (
    <NumberInput
      className="input text-right"
      value={d[key]}
      amount
      allowNegative={false}
      showError={tried}
      placeholder={placeholder}
      aria-label={aria}
      onChange={(v) => set(key, v)}
    />
  );
  return (
    <Dialog
      testId="employee-dialog"
      title={props.employee ? t("payroll.empModal.editTitle", { name: props.employee.fullName, interpolation: { escapeValue: false } }) : t("payroll.actions.newEmployee")}
      subtitle={t("payroll.empModal.subtitle")}
      error={props.error}
      busy={props.busy}
      saveLabel={t("payroll.empModal.save")}
      onClose={props.onClose}
      onSave={save}
    >
      <label className={label}>
        <span>
          {t("payroll.empModal.fullName")}
          <Required />
        </span>
        <input ref={nameBox} className="input" value={d.fullName} placeholder={t("payroll.empModal.namePlaceholder")} aria-label={t("payroll.empModal.fullName")} onChange={(e) => set("fullName", e.target.value)} />
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.cnp")}</span>
        <input className="input mono" value={d.cnp} placeholder="1850615…" inputMode="numeric" aria-label={t("payroll.empModal.cnp")} onChange={(e) => set("cnp", e.target.value)} />
      </label>
      <label className={label}>
        <span>
          {t("payroll.empModal.gross")}
          <Required />
        </span>
        {money("grossSalary", "5000", t("payroll.empModal.gross"))}
      </label>
      <div className={label}>
        <span>{t("payroll.empModal.deduction")}</span>
        <output className="input flex items-center justify-end bg-(--fill) tabular-nums" aria-label={t("payroll.empModal.deduction")} data-testid="employee-deduction">
          {deduction === null ? "—" : t("payroll.empModal.deductionPerMonth", { amount: formatMoney(deduction) })}
        </output>
        <span className={hintClass}>{t("payroll.empModal.deductionHint")}</span>
      </div>
      <label className={label}>
        <span>{t("payroll.empModal.childSupplement")}</span>
        {money("deducereSuplimentaraCopii", "0", t("payroll.empModal.childSupplement"))}
        <span className={hintClass}>{t("payroll.empModal.childSupplementHint")}</span>
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.dependents")}</span>
        <select className="input" value={d.persoaneIntretinere} aria-label={t("payroll.empModal.dependents")} onChange={(e) => set("persoaneIntretinere", e.target.value)}>
          {["0", "1", "2", "3"].map((n) => (
            <option key={n} value={n}>
              {n}
            </option>
          ))}
          <option value="4">≥4</option>
        </select>
        <span className={hintClass}>{t("payroll.empModal.dependentsHint")}</span>
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.contractType")}</span>
        <select className="input" value={d.tipContract} aria-label={t("payroll.empModal.contractType")} onChange={(e) => set("tipContract", e.target.value)}>
          <option value="N">{t("payroll.empModal.contractFull")}</option>
          {[1, 2, 3, 4, 5, 6, 7].map((n) => (
            <option key={n} value={`P${n}`}>
              {t("payroll.empModal.contractPart", { n })}
            </option>
          ))}
        </select>
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.hoursPerDay")}</span>
        <NumberInput className="input text-right" value={d.oreNorma} maxDecimals={0} allowNegative={false} placeholder="8" aria-label={t("payroll.empModal.hoursPerDay")} onChange={(v) => set("oreNorma", v ?? "")} />
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.employmentDate")}</span>
        <DateField className="input" value={d.employmentDate} onChange={(v) => set("employmentDate", v)} aria-label={t("payroll.empModal.employmentDate")} />
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.contractEndDate")}</span>
        <DateField className="input" value={d.contractEndDate} onChange={(v) => set("contractEndDate", v)} aria-label={t("payroll.empModal.contractEndDate")} />
        <span className={hintClass}>{t("payroll.empModal.contractEndDateHint")}</span>
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.pensioner")}</span>
        <select className="input" value={d.pensionar ? "1" : "0"} aria-label={t("payroll.empModal.pensioner")} onChange={(e) => set("pensionar", e.target.value === "1")}>
          <option value="1">{t("payroll.common.yes")}</option>
          <option value="0">{t("payroll.common.no")}</option>
        </select>
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.exception")}</span>
        <select className="input" value={d.exceptieCasMin} aria-label={t("payroll.empModal.exception")} onChange={(e) => set("exceptieCasMin", e.target.value)}>
          <option value="">{t("payroll.empModal.excNone")}</option>
          {EXCEPTIONS.map((x) => (
            <option key={x} value={x}>
              {t(`payroll.empModal.exc${x === "elev_student" ? "ElevStudent" : x === "ucenic" ? "Ucenic" : x === "dizabilitate" ? "Dizabilitate" : "ContracteMultiple"}`)}
            </option>
          ))}
        </select>
      </label>
      <label className={`${label} col-span-2`}>
        <span>{t("payroll.empModal.office")}</span>
        <select className="input" value={d.sediuCif} aria-label={t("payroll.empModal.office")} onChange={(e) => set("sediuCif", e.target.value)}>
          <option value="">{props.companyCui ? `${t("payroll.sedii.main")} · ${props.companyCui}` : t("payroll.sedii.main")}</option>
          {props.offices.map((o) => (
            <option key={o.id} value={o.cif}>
              {o.name ? `${o.name} · ${o.cif}` : o.cif}
            </option>
          ))}
        </select>
      </label>
      <label className="col-span-2 gap-2 flex items-start text-[12.5px]">
        <input type="checkbox" checked={d.beneficiarSumaNetaxabila} onChange={(e) => set("beneficiarSumaNetaxabila", e.target.checked)} />
        <span>
          {t("payroll.empModal.beneficiar200")}
          <span className={`block ${hintClass}`}>{t("payroll.empModal.beneficiar200Hint")}</span>
        </span>
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.functia")}</span>
        <input className="input" value={d.functia} placeholder={t("payroll.empModal.functiiaPlaceholder")} aria-label={t("payroll.empModal.functia")} onChange={(e) => set("functia", e.target.value)} />
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.codCor")}</span>
        <input
          className="input mono"
          value={d.codCor}
          maxLength={6}
          inputMode="numeric"
          placeholder={t("payroll.empModal.codCorPlaceholder")}
          aria-label={t("payroll.empModal.codCor")}
          onChange={(e) => set("codCor", e.target.value)}
        />
        <span className={hintClass}>{t("payroll.empModal.codCorHint")}</span>
      </label>
      {props.employee && (
        <label className="col-span-2 gap-2 flex items-center text-[12.5px]">
          <input type="checkbox" checked={d.active} aria-label={t("payroll.empModal.active")} onChange={(e) => set("active", e.target.checked)} />
          <span>{t("payroll.empModal.active")}</span>
        </label>
      )}
    </Dialog>
  );
}
