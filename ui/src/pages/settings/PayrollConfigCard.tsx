// The payroll configuration of the active company: the ledger accounts of the payroll
// posting and the three per diem amounts, each its built-in default unless overridden.
// The rates table is the law's, shown for reference.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable } from "../../components/kit";
import { Card, dimText, tdClass } from "../../components/parts";
import { api } from "../../lib/api";
import type { PayrollConfig, PayrollConfigKey, SetPayrollConfigInput } from "../../lib/api/payroll";
import { errorText, notify } from "../../lib/invoke";
import { usePayrollConfig, usePayrollRefresh } from "../../lib/queries/payroll";

type Row = { key: PayrollConfigKey; field: keyof Omit<PayrollConfig, "isOverride">; label: string; fallback: string };

const ACCOUNTS: Row[] = [
  { key: "contCheltuieliSalarii", field: "cheltuieliSalarii", label: "cheltuieliSalarii", fallback: "641" },
  { key: "contSalariiDatorate", field: "salariiDatorate", label: "salariiDatorate", fallback: "421" },
  { key: "contCas", field: "cas", label: "cas", fallback: "4315" },
  { key: "contCass", field: "cass", label: "cass", fallback: "4316" },
  { key: "contImpozit", field: "impozit", label: "impozit", fallback: "444" },
  { key: "contCheltuieliCam", field: "cheltuieliCam", label: "cheltuieliCam", fallback: "646" },
  { key: "contCam", field: "cam", label: "cam", fallback: "436" },
  { key: "contConcedii", field: "concedii", label: "concedii", fallback: "4373" },
  { key: "contCheltuieliConcedii", field: "cheltuieliConcedii", label: "cheltuieliConcedii", fallback: "6458" },
  { key: "contNetCasa", field: "netCasa", label: "netCasa", fallback: "5311" },
  { key: "contNetBanca", field: "netBanca", label: "netBanca", fallback: "5121" },
];
const DIURNA: Row[] = [
  { key: "diurnaInterna", field: "diurnaInterna", label: "interna", fallback: "23.00" },
  { key: "diurnaPlafonNeimpozabil", field: "diurnaPlafonNeimpozabil", label: "plafonNeimpozabil", fallback: "57.50" },
  { key: "diurnaCazare", field: "diurnaCazare", label: "cazare", fallback: "265.00" },
];
const ALL = [...ACCOUNTS, ...DIURNA];
const RATES: [string, string][] = [
  ["cas", "25%"],
  ["cass", "10%"],
  ["impozit", "10%"],
  ["cam", "2,25%"],
  ["salariuMinimH1", "4.050 lei"],
  ["salariuMinimH2", "4.325 lei"],
  ["carveOutH1", "300 lei"],
  ["carveOutH2", "200 lei"],
  ["plafonScutireH1", "4.300 lei"],
  ["plafonScutireH2", "4.600 lei"],
];

type Form = Record<PayrollConfigKey, string>;

function defaults(): Form {
  return Object.fromEntries(ALL.map((r) => [r.key, r.fallback])) as Form;
}

function formOf(c: PayrollConfig): Form {
  return Object.fromEntries(ALL.map((r) => [r.key, c[r.field]])) as Form;
}

/** What a save sends: each value trimmed, null when empty or equal to its default. */
export function configInput(form: Form): SetPayrollConfigInput {
  const out: SetPayrollConfigInput = {};
  for (const r of ALL) {
    const v = form[r.key].trim();
    out[r.key] = v === "" || v === r.fallback ? null : v;
  }
  return out;
}

export function PayrollConfigCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshPayroll = usePayrollRefresh(companyId);
  const query = usePayrollConfig(companyId);
  const [form, setForm] = useState<Form>(defaults);
  const [changed, setChanged] = useState(false);
  useEffect(() => {
    if (query.data) {
      setForm(formOf(query.data));
      setChanged(false);
    }
  }, [query.data]);
  const applied = (c: PayrollConfig) => {
    setForm(formOf(c));
    setChanged(false);
    void refreshPayroll.config();
  };
  const save = useMutation({
    mutationFn: () => api.payrollConfig.set(companyId, configInput(form)),
    onSuccess: (c) => {
      notify.success(t("settings.payrollConfig.saved"));
      applied(c);
    },
    onError: (e) => notify.error(errorText(e, t("settings.payrollConfig.saveError"))),
  });
  const reset = useMutation({
    mutationFn: () => api.payrollConfig.reset(companyId),
    onSuccess: (c) => {
      notify.success(t("settings.payrollConfig.resetDone"));
      applied(c);
    },
    onError: (e) => notify.error(errorText(e, t("settings.payrollConfig.resetError"))),
  });
  const override = query.data?.isOverride === true;
  const edit = (k: PayrollConfigKey, v: string) => {
    setForm((f) => ({ ...f, [k]: v }));
    setChanged(true);
  };
  const heading = "mt-3 mb-1 text-[11px] font-semibold uppercase tracking-wide text-(--text-dim)";

  return (
    <Card
      testId="payroll-config-card"
      title={
        <span className="gap-2 inline-flex items-center">
          {t("settings.payrollConfig.title")}
          {override && (
            <span data-testid="payroll-config-override" className="px-1.5 text-[10.5px] font-semibold rounded-[999px] leading-[17px] text-(--accent) bg-(--accent-soft)">
              {t("settings.payrollConfig.override")}
            </span>
          )}
        </span>
      }
      extra={
        <span className="gap-2 flex">
          {changed && (
            <button type="button" className="btn primary" disabled={save.isPending} onClick={() => save.mutate()}>
              {save.isPending ? t("settings.payrollConfig.saving") : t("settings.payrollConfig.save")}
            </button>
          )}
          {override && (
            <button type="button" className="btn danger" disabled={reset.isPending} onClick={() => reset.mutate()}>
              {t("settings.payrollConfig.reset")}
            </button>
          )}
        </span>
      }
    >
      {query.isPending ? (
        <p className={dimText}>…</p>
      ) : (
        <>
          <div className={heading}>{t("settings.payrollConfig.accountMap.title")}</div>
          <p className="m-0 mb-2 text-(--text-dim) text-[12px]">{t("settings.payrollConfig.subtitle")}</p>
          <DataTable
            rows={ACCOUNTS}
            rowKey={(r) => r.key}
            columns={[
              {
                key: "account",
                header: t("settings.payrollConfig.accountMap.title"),
                cell: (r) => (
                  <>
                    {t(`settings.payrollConfig.accountMap.${r.label}`)} <span className="mono text-[11px] text-(--text-dim)">{r.fallback}</span>
                  </>
                ),
              },
              {
                key: "value",
                header: t("settings.payrollConfig.account"),
                align: "right",
                cell: (r) => (
                  <input
                    className={`input mono w-[110px] text-right ${form[r.key].trim() !== r.fallback ? "border-(--accent)" : ""}`}
                    value={form[r.key]}
                    placeholder={r.fallback}
                    aria-label={t(`settings.payrollConfig.accountMap.${r.label}`)}
                    onChange={(e) => edit(r.key, e.target.value)}
                  />
                ),
              },
            ]}
          />
          <div className={heading}>{t("settings.payrollConfig.diurna.title")}</div>
          <p className="m-0 mb-2 text-(--text-dim) text-[12px]">{t("settings.payrollConfig.diurna.subtitle")}</p>
          <DataTable
            rows={DIURNA}
            rowKey={(r) => r.key}
            noHead
            columns={[
              { key: "name", header: null, cell: (r) => t(`settings.payrollConfig.diurna.${r.label}`) },
              {
                key: "value",
                header: null,
                align: "right",
                cell: (r) => (
                  <input
                    className="input mono w-[110px] text-right"
                    value={form[r.key]}
                    inputMode="decimal"
                    aria-label={t(`settings.payrollConfig.diurna.${r.label}`)}
                    onChange={(e) => edit(r.key, e.target.value)}
                  />
                ),
              },
            ]}
          />
          <div className={heading}>{t("settings.payrollConfig.rates2026.title")}</div>
          <DataTable
            rows={RATES}
            rowKey={([k]) => k}
            noHead
            columns={[
              { key: "name", header: null, cell: ([k]) => t(`settings.payrollConfig.rates2026.${k}`) },
              { key: "value", header: null, align: "right", cell: ([, v]) => v },
            ]}
            // The personal deduction is a formula, not a figure of the table.
            foot={
              <tr>
                <td className={tdClass}>{t("settings.payrollConfig.rates2026.deducere")}</td>
                <td className={`${tdClass} text-right`}>{t("settings.payrollConfig.rates2026.deducereFormula")}</td>
              </tr>
            }
          />
          <p className="m-0 mt-2 text-(--text-dim) text-[11.5px]">{t("settings.payrollConfig.rates2026.note")}</p>
        </>
      )}
    </Card>
  );
}
