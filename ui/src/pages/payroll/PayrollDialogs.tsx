// The payroll page's dialogs: an employee, a medical leave certificate, a secondary office.
// Each starts from its initial values when opened, shows the backend's refusal in its
// banner and keeps what was typed.

import type { ReactNode } from "react";
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import type { Employee, SecondaryOffice } from "../../lib/api/payroll";
import { useClosingAnimation } from "../../lib/useClosingAnimation";
import { draftOf, emptyDraft, emptyLeave, EXCEPTIONS, type EmployeeDraft, type LeaveDraft } from "./payrollRules";

const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";
const hintClass = "text-[11.5px] text-(--text-dim)";

function Required() {
  return <span className="text-(--danger)"> *</span>;
}

function Dialog(props: {
  testId: string;
  title: string;
  subtitle: string;
  error: string;
  busy: boolean;
  saveLabel: string;
  saveDisabled?: boolean;
  footNote?: ReactNode;
  onClose: () => void;
  onSave: () => void;
  width?: number;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  // Escape closes the dialog like its Cancel button, except while it saves.
  const { close, closing } = useClosingAnimation(props.onClose, 140, !props.busy);
  return createPortal(
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div
        className="modal max-w-[calc(100vw_-_32px)] max-h-[92vh]"
        style={{ width: props.width ?? 680 }}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${props.testId}-title`}
        data-testid={props.testId}
      >
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2 id={`${props.testId}-title`}>{props.title}</h2>
            <div className="text-[12.5px] text-(--text-dim)">{props.subtitle}</div>
          </div>
          <button type="button" className="icon-btn" aria-label={t("payroll.common.close")} title={t("payroll.common.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <form
          noValidate
          className="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto"
          onSubmit={(e) => {
            e.preventDefault();
            if (!props.busy) props.onSave();
          }}
        >
          <div className="gap-3 grid grid-cols-2">{props.children}</div>
          {props.error !== "" && (
            <div role="alert" className="banner danger" data-testid={`${props.testId}-error`}>
              <Icon name="triangle" />
              <span className="banner-body">{props.error}</span>
            </div>
          )}
          <div className="gap-2 flex items-center">
            <span className={`${hintClass} flex-1`}>{props.footNote}</span>
            <button type="button" className="btn" disabled={props.busy} onClick={close}>
              {t("payroll.common.cancel")}
            </button>
            <button type="submit" className="btn primary" disabled={props.busy || props.saveDisabled}>
              <Icon name="check" />
              {props.busy ? t("payroll.common.saving") : props.saveLabel}
            </button>
          </div>
        </form>
      </div>
    </div>,
    document.body,
  );
}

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
      <label className={label}>
        <span>{t("payroll.empModal.deduction")}</span>
        {money("personalDeduction", "0", t("payroll.empModal.deduction"))}
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.childSupplement")}</span>
        {money("deducereSuplimentaraCopii", "0", t("payroll.empModal.childSupplement"))}
        <span className={hintClass}>{t("payroll.empModal.childSupplementHint")}</span>
      </label>
      <label className={label}>
        <span>{t("payroll.empModal.dependents")}</span>
        <select className="input" value={d.persoaneIntretinere} aria-label={t("payroll.empModal.dependents")} onChange={(e) => set("persoaneIntretinere", e.target.value)}>
          <option value="">{t("payroll.empModal.dependentsFixed")}</option>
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

const CODES = ["01", "06", "09", "15"] as const;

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
