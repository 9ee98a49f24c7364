// The salary simulator: from a gross or a net, every contribution and the employer's cost.

import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable } from "../../components/kit";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { SalarySimulation } from "../../lib/api/payroll";
import { formatMoney, romaniaDay } from "../../lib/format";
import { errorText } from "../../lib/invoke";
import { MONTH_KEYS } from "../../lib/months";

// ---- the salary simulator ------------------------------------------------------------

export const money = (v: string) => (Number.isFinite(Number(v)) ? `${formatMoney(v)} RON` : v);
export const positive = (v: string) => Number.parseFloat(v) > 0;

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
  const row = (label: string, value: string, cls = "", labelCls = ""): SheetRow => ({ label, value, cls, labelCls });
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
          <Sheet
            rows={[
              row(`${t("payroll.sim.labelGross")}${result?.mode === "net" ? " (calculat)" : ""}`, money(r.gross), "font-semibold"),
              row(t("payroll.sim.rowCas"), `− ${money(r.cas)}`),
              row(t("payroll.sim.rowCass"), `− ${money(r.cass)}`),
              positive(r.nonTaxable) && row(t("payroll.sim.rowNonTaxable"), `− ${money(r.nonTaxable)}`, "", "italic text-(--text-dim)"),
              positive(r.deducereEfectiva) && row(t("payroll.sim.rowDeducere"), `− ${money(r.deducereEfectiva)}`, "", "italic text-(--text-dim)"),
              row(t("payroll.sim.rowImpozitBase"), money(r.impozitBase)),
              row(t("payroll.sim.rowImpozit"), `− ${money(r.impozit)}`),
              row(t("payroll.sim.rowNet"), money(r.net), "font-semibold text-(--accent)"),
            ]}
          />
          <h4 className="m-0 mt-3 mb-1 text-[11px] font-bold uppercase text-(--text-dim)">{t("payroll.sim.sectionEmployer")}</h4>
          <Sheet
            rows={[
              row(t("payroll.sim.labelGross"), money(r.gross)),
              row(t("payroll.sim.rowCam"), `+ ${money(r.cam)}`),
              row(t("payroll.sim.rowTotalCost"), money(r.totalEmployerCost), "font-semibold text-(--accent)"),
            ]}
          />
          <div className="mt-2 text-[12px] text-(--text-dim)">
            {positive(r.deducereEfectiva) && (
              <p className="m-0">
                ℹ{" "}
                {t("payroll.sim.noteDedApplied", {
                  amount: formatMoney(r.deducereTabel),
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

type SheetRow = { label: string; value: string; cls: string; labelCls: string };

/** A column of figures under their labels; a row left out (`false`) is not shown. */
function Sheet({ rows }: { rows: (SheetRow | false)[] }) {
  const shown = rows.filter((r): r is SheetRow => r !== false);
  return (
    <DataTable
      rows={shown}
      rowKey={(r) => r.label}
      noHead
      className="w-full"
      columns={[
        { key: "label", header: null, className: "px-0! py-1! border-b-0!", cell: (r) => <span className={`text-[13px] ${r.labelCls}`}>{r.label}</span> },
        { key: "value", header: null, align: "right", className: "px-0! py-1! border-b-0!", cell: (r) => <span className={`text-[13px] ${r.cls}`}>{r.value}</span> },
      ]}
    />
  );
}
