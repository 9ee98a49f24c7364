// The medical leave certificate dialog and the secondary office dialog.

import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { NumberInput } from "../../components/NumberInput";
import type { Employee } from "../../lib/api/payroll";
import { emptyLeave, leaveProblem, type LeaveDraft } from "./payrollRules";
import { label, Required, Dialog } from "./DialogFrame";

export const CODES = ["01", "06", "09", "15"] as const;

export function LeaveDialog(props: {
  employees: Employee[];
  monthLabel: string;
  busy: boolean;
  error: string;
  onClose: () => void;
  onSave: (draft: LeaveDraft) => void;
  onLocalError: (text: string) => void;
}) {
  const { t } = useTranslation();
  const [d, setD] = useState<LeaveDraft>(emptyLeave);
  const [tried, setTried] = useState(false);
  const first = useRef<HTMLSelectElement>(null);
  useEffect(() => first.current?.focus(), []);
  const set = <K extends keyof LeaveDraft>(key: K, value: LeaveDraft[K]) => setD((old) => ({ ...old, [key]: value }));
  const rm = d.codIndemnizatie === "15";
  const save = () => {
    setTried(true);
    if (d.employeeId === "") {
      props.onLocalError(t("payroll.cmModal.selectRequired"));
      return;
    }
    if (d.sumaAngajator === null || d.sumaFnuass === null || d.bazaCalcul === null) return;
    const problem = leaveProblem(d);
    if (problem) {
      props.onLocalError(t(problem));
      return;
    }
    props.onSave(d);
  };
  const money = (key: "sumaAngajator" | "sumaFnuass" | "bazaCalcul", aria: string) => (
    <NumberInput className="input text-right" value={d[key]} amount allowNegative={false} showError={tried} placeholder={t("payroll.common.zeroAmount")} aria-label={aria} onChange={(v) => set(key, v)} />
  );
  const days = (key: "zileAngajator" | "zileFnuass" | "zileBaza" | "procent", placeholder: string, aria: string) => (
    <NumberInput className="input text-right" value={d[key]} maxDecimals={0} allowNegative={false} placeholder={placeholder} aria-label={aria} onChange={(v) => set(key, v ?? "x")} />
  );
  return (
    <Dialog
      testId="leave-dialog"
      title={t("payroll.cmModal.title")}
      subtitle={t("payroll.cmModal.subtitle", { month: props.monthLabel })}
      error={props.error}
      busy={props.busy}
      saveLabel={t("payroll.cmModal.save")}
      saveDisabled={d.employeeId === ""}
      footNote={t("payroll.cm.cod01Note")}
      onClose={props.onClose}
      onSave={save}
    >
      <label className={`${label} col-span-2`}>
        <span>
          {t("payroll.stat.th.employee")}
          <Required />
        </span>
        <select ref={first} className="input" value={d.employeeId} aria-label={t("payroll.stat.th.employee")} onChange={(e) => set("employeeId", e.target.value)}>
          <option value="">{t("payroll.cmModal.selectEmployee")}</option>
          {props.employees.map((e) => (
            <option key={e.id} value={e.id}>
              {e.fullName}
            </option>
          ))}
        </select>
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.serie")}</span>
        <input className="input" value={d.serie} placeholder="CCMAH" aria-label={t("payroll.cmModal.serie")} onChange={(e) => set("serie", e.target.value)} />
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.numar")}</span>
        <input className="input" value={d.numar} placeholder="8841220" aria-label={t("payroll.cmModal.numar")} onChange={(e) => set("numar", e.target.value)} />
      </label>
      <label className={`${label} col-span-2`}>
        <span>{t("payroll.cmModal.code")}</span>
        <select className="input" value={d.codIndemnizatie} aria-label={t("payroll.cmModal.code")} onChange={(e) => set("codIndemnizatie", e.target.value)}>
          {CODES.map((c) => (
            <option key={c} value={c}>
              {c} — {t(`payroll.cm.codes.c${c}`)}
            </option>
          ))}
        </select>
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.locPrescriere")}</span>
        <select className="input" value={d.locPrescriere} aria-label={t("payroll.cmModal.locPrescriere")} onChange={(e) => set("locPrescriere", e.target.value)}>
          {[1, 2, 3, 4].map((n) => (
            <option key={n} value={String(n)}>
              {n} — {t(`payroll.cm.locPrescriere.l${n}`)}
            </option>
          ))}
        </select>
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.codBoala")}</span>
        <input
          className="input mono"
          value={rm ? "RM" : d.codBoala}
          disabled={rm}
          maxLength={3}
          placeholder="A09"
          aria-label={t("payroll.cmModal.codBoala")}
          onChange={(e) => set("codBoala", e.target.value.toUpperCase())}
        />
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.dateGranted")}</span>
        <DateField className="input" value={d.dataAcordare} onChange={(v) => set("dataAcordare", v)} aria-label={t("payroll.cmModal.dateGranted")} />
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.dateStart")}</span>
        <DateField className="input" value={d.dataInceput} onChange={(v) => set("dataInceput", v)} aria-label={t("payroll.cmModal.dateStart")} />
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.dateEnd")}</span>
        <DateField className="input" value={d.dataSfarsit} onChange={(v) => set("dataSfarsit", v)} aria-label={t("payroll.cmModal.dateEnd")} />
      </label>
      <label className={label}>
        <span>{t("payroll.cm.th.daysEmployer")}</span>
        {days("zileAngajator", "5", t("payroll.cm.th.daysEmployer"))}
      </label>
      <label className={label}>
        <span>{t("payroll.cm.th.daysFnuass")}</span>
        {days("zileFnuass", "0", t("payroll.cm.th.daysFnuass"))}
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.amountEmployer")}</span>
        {money("sumaAngajator", t("payroll.cmModal.amountEmployer"))}
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.amountFnuass")}</span>
        {money("sumaFnuass", t("payroll.cmModal.amountFnuass"))}
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.baza")}</span>
        {money("bazaCalcul", t("payroll.cmModal.baza"))}
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.zileBaza")}</span>
        {days("zileBaza", "0", t("payroll.cmModal.zileBaza"))}
      </label>
      <label className={label}>
        <span>{t("payroll.cmModal.procent")}</span>
        {days("procent", "55/65/75", t("payroll.cmModal.procent"))}
      </label>
    </Dialog>
  );
}

export function OfficeDialog(props: { busy: boolean; error: string; onClose: () => void; onSave: (cif: string, name: string) => void }) {
  const { t } = useTranslation();
  const [cif, setCif] = useState("");
  const [name, setName] = useState("");
  const first = useRef<HTMLInputElement>(null);
  useEffect(() => first.current?.focus(), []);
  return (
    <Dialog
      testId="office-dialog"
      width={520}
      title={t("payroll.sediuModal.title")}
      subtitle={t("payroll.sediuModal.subtitle")}
      error={props.error}
      busy={props.busy}
      saveLabel={t("payroll.sediuModal.save")}
      saveDisabled={cif.trim() === ""}
      onClose={props.onClose}
      onSave={() => props.onSave(cif.trim(), name.trim())}
    >
      <label className={label}>
        <span>
          {t("payroll.sediuModal.cif")}
          <Required />
        </span>
        <input ref={first} className="input mono" value={cif} placeholder="18547290" aria-label={t("payroll.sediuModal.cif")} onChange={(e) => setCif(e.target.value)} />
      </label>
      <label className={label}>
        <span>{t("payroll.sediuModal.name")}</span>
        <input className="input" value={name} placeholder={t("payroll.sediuModal.namePlaceholder")} aria-label={t("payroll.sediuModal.name")} onChange={(e) => setName(e.target.value)} />
      </label>
    </Dialog>
  );
}
