// The reports page's e-TVA tab: ANAF's pre-filled VAT statement of the month downloaded from
// SPV (its JSON files listed as they came), and the two figures the user reads off it
// reconciled with the company's own D300 figures. Nothing is stored. A company not registered
// for VAT has no such statement (it declares its intra-Community purchases in D301 and deducts
// nothing): the tab says so instead of offering the download and the figures.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { DataTable } from "../../../components/kit";
import { Chip } from "../../../components/parts";
import { api } from "../../../lib/api";
import type { EtvaJsonFile, EtvaReconciliation } from "../../../lib/api/declarations";
import { errorText, notify } from "../../../lib/invoke";
import { useCompany } from "../../../lib/queries/companies";
import { useAnafTestModeQuery } from "../../../lib/queries/settings";
import type { ReportTabProps } from "../frame";

const k = "vatTabs.etva";

/** A typed figure as the reconciliation takes it: trimmed, "0" when empty. */
export function figureText(typed: string): string {
  const v = typed.trim();
  return v === "" ? "0" : v;
}

export function EtvaTab({ companyId, dateFrom, dateTo }: ReportTabProps) {
  const { t } = useTranslation();
  const [collected, setCollected] = useState("");
  const [deductible, setDeductible] = useState("");
  const [files, setFiles] = useState<EtvaJsonFile[]>([]);
  const [result, setResult] = useState<EtvaReconciliation | null>(null);
  const [fetching, setFetching] = useState(false);
  const [reconciling, setReconciling] = useState(false);
  // The same environment as every other ANAF call of the program: the setting, not a guess.
  // Read afresh each time the tab opens: a registration changed meanwhile decides what it shows.
  const company = useCompany(companyId, { enabled: companyId !== "", refetchOnMount: "always" });
  const testMode = useAnafTestModeQuery();

  const fetchFiles = async () => {
    if (!companyId) return;
    setFetching(true);
    setFiles([]);
    try {
      const an = Number(dateFrom.slice(0, 4));
      const luna = Number(dateFrom.slice(5, 7));
      const got = await api.declarations.fetchEtvaPrecompletat(companyId, an, luna, testMode.data === "1");
      setFiles(got);
      notify.success(t(`${k}.notify.filesDownloaded`, { count: got.length }));
    } catch (e) {
      notify.error(errorText(e, t(`${k}.notify.fetchFailed`)));
    } finally {
      setFetching(false);
    }
  };

  const reconcile = async () => {
    if (!companyId) return;
    setReconciling(true);
    setResult(null);
    try {
      setResult(
        await api.declarations.reconcileEtva(companyId, dateFrom, dateTo, {
          collectedVat: figureText(collected),
          deductibleVat: figureText(deductible),
        }),
      );
    } catch (e) {
      notify.error(errorText(e, t(`${k}.notify.reconcileFailed`)));
    } finally {
      setReconciling(false);
    }
  };

  const field = (label: string, value: string, set: (v: string) => void, testId: string) => (
    <label className="gap-1 flex flex-col text-[12px] text-(--text-dim)">
      {label}
      <input
        className="input w-[220px]"
        inputMode="decimal"
        placeholder="0,00"
        value={value}
        onChange={(e) => set(e.target.value)}
        data-testid={testId}
      />
    </label>
  );

  if (company.data && !company.data.vatPayer) {
    return (
      <section className="card p-4 gap-4 flex flex-col" data-testid="etva-tab">
        <h3 className="m-0 text-[14px] font-semibold">{t(`${k}.title`)}</h3>
        <div className="gap-2 p-3 flex items-start rounded-md bg-(--surface-2) text-[13px]" data-testid="etva-not-vat-payer">
          <Icon name="info" />
          <p className="m-0">{t(`${k}.notVatPayer`)}</p>
        </div>
      </section>
    );
  }

  return (
    <section className="card p-4 gap-4 flex flex-col" data-testid="etva-tab">
      <h3 className="m-0 text-[14px] font-semibold">{t(`${k}.title`)}</h3>
      <div className="gap-2 p-3 flex items-start rounded-md bg-(--surface-2) text-[13px]">
        <Icon name="info" />
        <p className="m-0">
          {t(`${k}.banner1`)} <b>{t(`${k}.bannerBold1`)}</b> {t(`${k}.banner2`)} <b>{t(`${k}.bannerBold2`)}</b>{" "}
          {t(`${k}.banner3`)} <b>{t(`${k}.bannerBold3`)}</b> {t(`${k}.banner4`)}
        </p>
      </div>
      <div className="gap-3 flex flex-wrap items-end">
        {field(t(`${k}.collectedLabel`), collected, setCollected, "etva-collected")}
        {field(t(`${k}.deductibleLabel`), deductible, setDeductible, "etva-deductible")}
        <button
          type="button"
          className="btn"
          title={t(`${k}.fetchTitle`)}
          disabled={fetching || !companyId}
          onClick={() => void fetchFiles()}
          data-testid="etva-fetch"
        >
          <Icon name="dl" />
          {fetching ? t(`${k}.fetching`) : t(`${k}.fetch`)}
        </button>
        <button
          type="button"
          className="btn primary"
          disabled={reconciling || !companyId}
          onClick={() => void reconcile()}
          data-testid="etva-reconcile"
        >
          <Icon name="sync" />
          {reconciling ? t(`${k}.reconciling`) : t(`${k}.reconcile`)}
        </button>
      </div>
      {files.length > 0 && (
        <div className="gap-2 flex flex-col" data-testid="etva-files">
          <p className="m-0 text-[13px] text-(--text-dim)">{t(`${k}.filesHint`)}</p>
          {files.map((f, i) => (
            <details key={`${i}-${f.name}`} className="rounded-md border border-(--border)" data-testid="etva-file">
              <summary className="px-3 py-2 cursor-pointer text-[13px] font-medium">{f.name}</summary>
              <pre className="m-0 p-3 max-h-[240px] overflow-auto text-[12px] whitespace-pre-wrap">{f.json}</pre>
            </details>
          ))}
        </div>
      )}
      {result && (
        <div className="gap-3 flex flex-col" data-testid="etva-result">
          {result.cashVat && (
            <div className="gap-2 p-3 flex items-start rounded-md bg-(--warn-bg) text-[13px]" data-testid="etva-cash-vat">
              <Icon name="triangle" />
              <p className="m-0">
                {t(`${k}.cash1`)} <b>{t(`${k}.cashBold1`)}</b> {t(`${k}.cash2`)} <b>{t(`${k}.cashBold2`)}</b>.
              </p>
            </div>
          )}
          <DataTable
            rows={result.lines}
            columns={[
              { key: "line", header: t(`${k}.headers.line`), cell: (l) => l.label },
              { key: "computed", header: t(`${k}.headers.computed`), align: "right", cell: (l) => l.d300 },
              { key: "precompletat", header: t(`${k}.headers.precompletat`), align: "right", cell: (l) => l.precompletat },
              { key: "diff", header: t(`${k}.headers.diff`), align: "right", cell: (l) => l.diff },
              { key: "pct", header: "%", align: "right", cell: (l) => `${l.diffPct}%` },
              {
                key: "state",
                header: t(`${k}.headers.state`),
                cellTestId: "etva-chip",
                cell: (l) => (l.significant ? <Chip kind="wait">{t(`${k}.chipSignificant`)}</Chip> : <Chip kind="paid">{t(`${k}.chipOk`)}</Chip>),
              },
            ]}
            rowKey={(l) => l.label}
            rowTestId={() => "etva-line"}
          />
          <p className="m-0 text-[13px]" data-testid="etva-foot">
            {result.anySignificant ? t(`${k}.footSignificant`) : t(`${k}.footOk`)}
          </p>
        </div>
      )}
    </section>
  );
}
