// The payroll page's calculation parts: the monthly register with its run and ledger note,
// the D112 dialog (preview, export, the validator's findings and the override) and the
// salary simulator (gross to net and net to gross).

import { useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { Avatar } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { PayrollRunResult, PreflightIssue, SalarySimulation } from "../../lib/api/payroll";
import { formatMoney, romaniaDay } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { MONTH_KEYS } from "../../lib/months";
import { saveDialog } from "../../lib/shell";
import { useClosingAnimation } from "../../lib/useClosingAnimation";
import { useProposedCaen } from "../../lib/companyDefaults";
import { showXmlText } from "../../lib/xmlViewer";
import { d112FileName, initials, isCaen, shortDate } from "./payrollRules";

const th = "px-2.5 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
const thNum = `${th} text-right`;
const td = "px-2.5 py-2 border-b border-b-(--border) text-[13px] align-middle";
const tdNum = `${td} text-right tabular-nums whitespace-nowrap`;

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

// ---- the D112 dialog -------------------------------------------------------------------

export function D112Dialog(props: {
  companyId: string;
  year: number;
  month: number;
  monthLabel: string;
  activeCount: number;
  rectificative: boolean;
  onRectificative: (v: boolean) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [caen, setCaen] = useState("");
  useProposedCaen(props.companyId, caen, setCaen);
  const [busy, setBusy] = useState<"" | "preview" | "export">("");
  const [issues, setIssues] = useState<PreflightIssue[]>([]);
  const newModel = props.year > 2026 || (props.year === 2026 && props.month > 6);
  // Escape closes the dialog like its Cancel button, except while a file is being made.
  const { close, closing } = useClosingAnimation(props.onClose, 140, busy === "");

  const checkCaen = () => {
    if (isCaen(caen)) return true;
    notify.error(t("payroll.d112.invalidCaen"));
    return false;
  };
  const preview = async () => {
    if (!checkCaen()) return;
    setBusy("preview");
    try {
      const xml = await api.payroll.previewD112Xml(props.companyId, props.year, props.month, caen.trim(), props.rectificative);
      showXmlText(xml, d112FileName(props.year, props.month), { declKind: "D112" });
    } catch (e) {
      notify.error(errorText(e, t("payroll.d112.previewFailed")));
    } finally {
      setBusy("");
    }
  };
  const exportXml = async (override: boolean) => {
    if (!checkCaen()) return;
    if (newModel) notify.info(t("payroll.notify.newModelWarn", { month: props.monthLabel }));
    const path = await saveDialog({
      title: t("payroll.d112.saveTitle"),
      defaultPath: d112FileName(props.year, props.month),
      filters: [{ name: "XML", extensions: ["xml"] }],
    });
    if (!path) return;
    setBusy("export");
    try {
      const r = await api.payroll.exportD112Xml(props.companyId, props.year, props.month, caen.trim(), path, override, props.rectificative);
      if (!r.written) {
        setIssues(r.issues);
        notify.error(t("payroll.d112.dukErrors"));
        return;
      }
      setIssues([]);
      notify.success(
        t("payroll.notify.exported", { insured: t("payroll.d112.insured", { count: props.activeCount }) }),
      );
      close();
    } catch (e) {
      notify.error(errorText(e, t("payroll.notify.exportError")));
    } finally {
      setBusy("");
    }
  };
  return createPortal(
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"}`}
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div className="modal max-w-[calc(100vw_-_32px)] max-h-[92vh]" style={{ width: 560 }} role="dialog" aria-modal="true" aria-labelledby="d112-title" data-testid="d112-dialog">
        <div className="modal-head">
          <div>
            <h2 id="d112-title">{t("payroll.actions.exportD112")}</h2>
            <p className="m-0 text-[12.5px] text-(--text-dim)">
              {props.monthLabel} · {newModel ? t("payroll.d112.subNew") : t("payroll.d112.subOld")}
            </p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("payroll.common.close")} title={t("payroll.common.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <div className="modal-body pt-3.5 gap-3 grid grid-cols-2">
          <label className="field flex flex-col gap-1 text-[13px]">
            <span>{t("payroll.d112.caen")} *</span>
            <input className="input" autoFocus value={caen} placeholder="6201" onChange={(e) => setCaen(e.target.value)} data-testid="d112-caen" />
            <small className="text-(--text-dim)">{t("payroll.d112.caenHint")}</small>
          </label>
          <label className="field flex flex-col gap-1 text-[13px]">
            <span>{t("payroll.d112.reportMonth")}</span>
            <input className="input" value={props.monthLabel} disabled />
          </label>
          <label className="col-span-2 gap-2 flex items-start text-[13px]">
            <input type="checkbox" checked={props.rectificative} onChange={(e) => props.onRectificative(e.target.checked)} />
            <span>
              {t("payroll.d112.rectificative")}
              <small className="block text-(--text-dim)">{t("payroll.d112.rectificativeHint")}</small>
            </span>
          </label>
          {issues.length > 0 && (
            <div className="col-span-2" data-testid="d112-issues">
              <h4 className="m-0 mb-2 text-[13px] font-semibold">{t("payroll.d112.issuesTitle")}</h4>
              {issues.map((i, n) => (
                <div key={n} role="alert" className={`banner ${i.severity === "error" ? "danger" : "warn"} mb-2`}>
                  <span className="banner-body text-[12.5px]">
                    <b>{i.message}</b>
                    {i.hint && <span className="block">{i.hint}</span>}
                  </span>
                </div>
              ))}
              <button
                type="button"
                className="btn border-(--danger,#b91c1c) text-(--danger,#b91c1c)"
                disabled={busy !== ""}
                onClick={() => void exportXml(true)}
              >
                {t("payroll.d112.exportAnyway")}
              </button>
            </div>
          )}
        </div>
        <div className="modal-body pt-1 gap-2 flex items-center">
          <span className="flex-1 text-[12px] text-(--text-dim)">{t("payroll.d112.foot")}</span>
          <button type="button" className="btn" disabled={busy !== ""} onClick={close}>
            {t("payroll.common.cancel")}
          </button>
          <button type="button" className="btn" disabled={busy !== ""} onClick={() => void preview()}>
            <Icon name="eye" />
            {busy === "preview" ? t("payroll.d112.previewing") : t("payroll.d112.previewXml")}
          </button>
          <button type="button" className="btn dark" disabled={busy !== ""} onClick={() => void exportXml(false)}>
            <Icon name="code" />
            {busy === "export" ? t("payroll.d112.exporting") : t("payroll.d112.generate")}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}

// ---- the salary simulator ------------------------------------------------------------

const money = (v: string) => (Number.isFinite(Number(v)) ? `${formatMoney(v)} RON` : v);
const positive = (v: string) => Number.parseFloat(v) > 0;

export function SimulatorTab() {
  const { t } = useTranslation();
  const now = romaniaDay();
  const [mode, setMode] = useState<"gross" | "net">("gross");
  // Plain decimal text as the field reads it: "" when empty, null while the typed text is refused.
  const [amount, setAmount] = useState<string | null>("");
  const [dependents, setDependents] = useState(0);
  const [beneficiary, setBeneficiary] = useState(false);
  const [month, setMonth] = useState(now.month);
  const [year, setYear] = useState(now.year);
  const [result, setResult] = useState<{ mode: "gross" | "net"; value: SalarySimulation } | null>(null);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  // Each change of what the figures depend on drops the shown result, and a reply that comes
  // back after such a change is not shown.
  const asked = useRef(0);
  const changed = (clearError = false) => {
    asked.current += 1;
    setResult(null);
    if (clearError) setError("");
  };
  const calc = async () => {
    if (busy) return;
    if (amount === "") return setError(t("payroll.sim.errorEmpty"));
    if (amount === null) return setError(t("payroll.sim.errorInvalid"));
    const sent = amount.includes(".") ? amount.replace(/0+$/, "").replace(/\.$/, "") : amount;
    const ask = ++asked.current;
    setBusy(true);
    setError("");
    const opts = { dependents, beneficiarSumaNetaxabila: beneficiary, month, year };
    try {
      const r = mode === "gross" ? await api.payroll.simulateSalary(sent, opts) : await api.payroll.simulateSalaryFromNet(sent, opts);
      if (ask === asked.current) setResult({ mode, value: r });
    } catch (e) {
      if (ask === asked.current) {
        setResult(null);
        setError(errorText(e));
      }
    } finally {
      setBusy(false);
    }
  };
  const row = (label: string, value: string, cls = "", labelCls = "") => (
    <tr>
      <td className={`py-1 text-[13px] ${labelCls}`}>{label}</td>
      <td className={`py-1 text-right tabular-nums text-[13px] ${cls}`}>{value}</td>
    </tr>
  );
  const r = result?.value ?? null;
  return (
    <div className="card p-4 max-w-[680px]" data-testid="salary-simulator">
      <h3 className="m-0 text-[14px] font-semibold">{t("payroll.sim.title")}</h3>
      <p className="m-0 mt-1 mb-3 text-[12px] text-(--text-dim)">{t("payroll.sim.subtitle")}</p>
      <div className="mb-3 gap-2 flex">
        {(["gross", "net"] as const).map((m) => (
          <button
            key={m}
            type="button"
            className={mode === m ? "btn dark" : "btn"}
            aria-pressed={mode === m}
            onClick={() => {
              if (m !== mode) changed();
              setMode(m);
            }}
          >
            {m === "gross" ? t("payroll.sim.modeGross") : t("payroll.sim.modeNet")}
          </button>
        ))}
      </div>
      <div className="gap-3 grid grid-cols-2">
        <label className="field flex flex-col gap-1 text-[13px]">
          <span>{mode === "gross" ? t("payroll.sim.labelGross") : t("payroll.sim.labelNet")}</span>
          <NumberInput
            className="input"
            amount
            quiet
            allowNegative={false}
            placeholder="ex. 5000"
            value={amount}
            data-testid="sim-amount"
            aria-describedby={error ? "sim-error" : undefined}
            onChange={(v) => {
              setAmount(v);
              changed(true);
            }}
            onKeyDown={(e) => {
              if (e.key === "Enter") void calc();
            }}
          />
        </label>
        <label className="field flex flex-col gap-1 text-[13px]">
          <span>{t("payroll.sim.labelDependents")}</span>
          <select
            className="input"
            value={dependents}
            data-testid="sim-dependents"
            onChange={(e) => {
              setDependents(Number(e.target.value));
              changed();
            }}
          >
            {[0, 1, 2, 3, 4].map((n) => (
              <option key={n} value={n}>
                {n === 4 ? "≥4" : n}
              </option>
            ))}
          </select>
        </label>
        <label className="field flex flex-col gap-1 text-[13px]">
          <span>{t("payroll.sim.labelMonth")}</span>
          <select
            className="input"
            value={month}
            data-testid="sim-month"
            onChange={(e) => {
              setMonth(Number(e.target.value));
              changed();
            }}
          >
            {MONTH_KEYS.map((key, i) => (
              <option key={key} value={i + 1}>
                {t(`payroll.months.${key}`)}
              </option>
            ))}
          </select>
        </label>
        <label className="field flex flex-col gap-1 text-[13px]">
          <span>{t("payroll.sim.labelYear")}</span>
          <input
            className="input"
            type="number"
            value={year}
            data-testid="sim-year"
            onChange={(e) => {
              setYear(Number(e.target.value));
              changed();
            }}
          />
        </label>
        <label className="col-span-2 gap-2 flex items-start text-[13px]">
          <input
            type="checkbox"
            checked={beneficiary}
            data-testid="sim-beneficiary"
            onChange={(e) => {
              setBeneficiary(e.target.checked);
              changed();
            }}
          />
          <span>
            <b>{t("payroll.sim.labelBeneficiar")}</b>
            <small className="block text-(--text-dim)">{t("payroll.sim.labelBeneficiarHint")}</small>
          </span>
        </label>
      </div>
      {error && (
        <p id="sim-error" className="m-0 mt-3 text-[13px] text-(--danger,#b91c1c)" role="alert" data-testid="sim-error">
          {error}
        </p>
      )}
      <div className="mt-3 gap-3 flex items-center">
        <button type="button" className="btn dark" disabled={busy} onClick={() => void calc()}>
          <Icon name="calc" />
          {busy ? "…" : t("payroll.sim.btnCalc")}
        </button>
        <span className="text-[12px] text-(--text-dim)">{t("payroll.sim.calcHint")}</span>
      </div>
      {r && (
        <div className="mt-4 pt-3 border-t border-t-(--border)" data-testid="sim-result">
          <h4 className="m-0 mb-1 text-[11px] font-bold uppercase text-(--text-dim)">{t("payroll.sim.sectionEmployee")}</h4>
          <table className="w-full">
            <tbody>
              {row(`${t("payroll.sim.labelGross")}${result?.mode === "net" ? " (calculat)" : ""}`, money(r.gross), "font-semibold")}
              {row(t("payroll.sim.rowCas"), `− ${money(r.cas)}`)}
              {row(t("payroll.sim.rowCass"), `− ${money(r.cass)}`)}
              {positive(r.nonTaxable) && row(t("payroll.sim.rowNonTaxable"), `− ${money(r.nonTaxable)}`, "", "italic text-(--text-dim)")}
              {positive(r.deducereEfectiva) &&
                row(t("payroll.sim.rowDeducere"), `− ${money(r.deducereEfectiva)}`, "", "italic text-(--text-dim)")}
              {row(t("payroll.sim.rowImpozitBase"), money(r.impozitBase))}
              {row(t("payroll.sim.rowImpozit"), `− ${money(r.impozit)}`)}
              {row(t("payroll.sim.rowNet"), money(r.net), "font-semibold text-(--accent)")}
            </tbody>
          </table>
          <h4 className="m-0 mt-3 mb-1 text-[11px] font-bold uppercase text-(--text-dim)">{t("payroll.sim.sectionEmployer")}</h4>
          <table className="w-full">
            <tbody>
              {row(t("payroll.sim.labelGross"), money(r.gross))}
              {row(t("payroll.sim.rowCam"), `+ ${money(r.cam)}`)}
              {row(t("payroll.sim.rowTotalCost"), money(r.totalEmployerCost), "font-semibold text-(--accent)")}
            </tbody>
          </table>
          <div className="mt-2 text-[12px] text-(--text-dim)">
            {positive(r.deducereEfectiva) && (
              <p className="m-0">
                ℹ{" "}
                {t("payroll.sim.noteDedApplied", {
                  amount: r.deducereTabel,
                  n: dependents,
                  persoane: t("payroll.sim.persoane", { count: dependents }),
                })}
              </p>
            )}
            {positive(r.deducereTabel) && !positive(r.deducereEfectiva) && <p className="m-0">ℹ {t("payroll.sim.noteDeducereZero")}</p>}
            {r.carveoutApplied && <p className="m-0">ℹ {t("payroll.sim.noteCarveout")}</p>}
            <p className="m-0">ℹ {t("payroll.sim.noteNoCci")}</p>
          </div>
        </div>
      )}
    </div>
  );
}
