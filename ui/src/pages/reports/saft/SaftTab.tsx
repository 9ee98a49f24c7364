// The reports page's D406 tab: the official audit file of a month, a quarter or the year
// (view, official export through the validator, pre-filing checks) and the simple extract
// of the month's issued invoices. The view and the official export post the period's unlocked
// months to the ledger first; the line under the buttons says which month is done meanwhile.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { api } from "../../../lib/api";
import type { DeclPreflightIssue } from "../../../lib/api/payroll";
import { errorText, notify } from "../../../lib/invoke";
import { formatDateDots } from "../../../lib/format";
import { available } from "../../../lib/later";
import { MONTH_KEYS } from "../../../lib/months";
import { openPath, saveDialog, writeTextFile } from "../../../lib/shell";
import { showXmlText } from "../../../lib/xmlViewer";
import { dukVerdict } from "../../../lib/declarationRules";
import { withProgress, type MonthDone } from "../../../lib/glProgress";
import { usePreflight } from "../../../lib/queries/declarations";
import { DukIssues, PreflightIssues } from "../declarationIssues";
import type { ReportTabProps } from "../frame";
import { extractFileName, officialFileName, postingScope, quarterOf, saftBounds, saftParams, viewFileName, type SaftCadence } from "./saftRules";

const XML_FILTER = [{ name: "XML", extensions: ["xml"] }];
const CADENCES: SaftCadence[] = ["monthly", "quarterly", "annual"];

export function SaftTab({ companyId, year, month }: ReportTabProps) {
  const { t } = useTranslation();
  const [cadence, setCadence] = useState<SaftCadence>("monthly");
  const [busy, setBusy] = useState({ view: false, official: false, extract: false });
  const [dukIssues, setDukIssues] = useState<DeclPreflightIssue[] | null>(null);
  const [progress, setProgress] = useState<MonthDone | null>(null);
  const setFlag = (patch: Partial<typeof busy>) => setBusy((b) => ({ ...b, ...patch }));
  const bounds = saftBounds(year, month, cadence);
  const monthName = t(`declarations.months.${MONTH_KEYS[month - 1]}`);
  const periodLabel =
    cadence === "annual"
      ? t("reports.saft.periodAnnual", { year })
      : cadence === "quarterly"
        ? t("reports.saft.periodQuarterly", { quarter: quarterOf(month), year })
        : t("reports.saft.periodMonthly", { month: monthName, year });
  const monthLabel = t("reports.saft.periodMonthly", { month: monthName, year });

  // A monthly or quarterly file posts its months first, telling each as it is posted; the
  // year's file posts nothing.
  const posting = <T,>(work: () => Promise<T>): Promise<T> => {
    const scope = postingScope(companyId, year, month, cadence);
    return scope === null ? work() : withProgress(scope, work, setProgress);
  };

  const preflight = usePreflight("D406", companyId, bounds.from, bounds.to, { enabled: companyId !== "" });

  const view = async () => {
    setFlag({ view: true });
    try {
      const text = await posting(() => api.saft.previewSaftOfficial(saftParams(companyId, year, month, cadence)));
      showXmlText(text, viewFileName(year, month, cadence), { declKind: "D406" });
    } catch (e) {
      notify.error(errorText(e, t("reports.saft.notify.previewFailed")));
    } finally {
      setFlag({ view: false });
    }
  };

  const exportOfficial = async (skipDukOverride: boolean) => {
    if (!companyId) {
      notify.warn(t("declarations.notify.selectCompany"));
      return;
    }
    const dest = await saveDialog({ title: t("reports.dialogs.saveOfficial"), defaultPath: officialFileName(year, month, cadence), filters: XML_FILTER });
    if (!dest) return;
    setFlag({ official: true });
    try {
      const p = saftParams(companyId, year, month, cadence, dest);
      const r = await posting(() => api.saft.exportSaftOfficial(companyId, year, p.month, dest, skipDukOverride, p.quarter));
      if (!r.written) {
        setDukIssues(r.issues);
        notify.error(t("reports.saft.notify.dukErrors"));
        return;
      }
      setDukIssues(null);
      // "Valid" only when the validator said so: an export over its errors says it kept them.
      const verdict = dukVerdict(r);
      const saved = { path: r.path };
      if (verdict === "errors") notify.warn(t("reports.saft.notify.savedDukErrors", saved));
      else notify.success(t(verdict === "valid" ? "reports.saft.notify.savedDuk" : "reports.saft.notify.savedNoDuk", saved));
      openPath(r.path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t("reports.saft.notify.officialFailed")));
    } finally {
      setFlag({ official: false });
    }
  };

  const exportExtract = async () => {
    if (!companyId) {
      notify.warn(t("declarations.notify.selectCompany"));
      return;
    }
    // Whether the year holds a validated invoice: asked when the extract is, as one count.
    let validated: number;
    try {
      validated = (await api.invoices.list({ companyId, statuses: ["VALIDATED"], dateFrom: `${year}-01-01`, dateTo: `${year}-12-31`, page: { offset: 0, limit: 1 } })).total;
    } catch (e) {
      notify.error(errorText(e, t("reports.saft.notify.exportFailed")));
      return;
    }
    if (validated === 0) {
      notify.info(t("reports.saft.notify.noDataYear", { year }));
      return;
    }
    const dest = await saveDialog({ title: t("reports.dialogs.saveSaftPreview"), defaultPath: extractFileName(year, month), filters: XML_FILTER });
    if (!dest) return;
    setFlag({ extract: true });
    try {
      const text = await api.saft.exportD406(companyId, year, month);
      await writeTextFile(dest, text);
      notify.success(t("reports.saft.notify.saved", { path: dest }));
      openPath(dest).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t("reports.saft.notify.exportFailed")));
    } finally {
      setFlag({ extract: false });
    }
  };

  const issues = preflight.data ?? [];
  const official = available("export_saft_official") && available("preview_saft_official_xml");

  return (
    <div className="flex flex-col gap-4" data-testid="saft-tab">
      <p className="m-0 text-[13px] text-(--text-dim)">{t("reports.saft.intro")}</p>
      <div className="flex gap-2 flex-wrap items-center" role="radiogroup" aria-label={t("reports.saft.cadence")}>
        {CADENCES.map((c) => (
          <label key={c} className="flex items-center gap-1 text-[13px]">
            <input type="radio" name="saft-cadence" value={c} checked={cadence === c} onChange={() => setCadence(c)} data-testid={`saft-cadence-${c}`} />
            {t(`reports.saft.${c}`)}
          </label>
        ))}
        <span className="text-[13px] text-(--text-dim)" data-testid="saft-period">
          {periodLabel} · {formatDateDots(bounds.from)} – {formatDateDots(bounds.to)}
        </span>
      </div>
      <div className="flex gap-2 flex-wrap">
        <button type="button" className="btn" disabled={!companyId || !official || busy.view} onClick={() => void view()} data-testid="saft-view">
          {busy.view ? t("reports.saft.generating") : t("reports.saft.view")}
        </button>
        <button type="button" className="btn primary" disabled={!companyId || !official || busy.official} onClick={() => void exportOfficial(false)} data-testid="saft-official">
          {busy.official ? t("reports.saft.exporting") : t("reports.saft.official")}
        </button>
        <button
          type="button"
          className="btn"
          title={t("reports.saft.previewTitle", { period: monthLabel })}
          disabled={!companyId || !available("export_saft_d406") || busy.extract}
          onClick={() => void exportExtract()}
          data-testid="saft-extract"
        >
          <Icon name="dl" />
          {busy.extract ? t("reports.saft.exporting") : t("reports.saft.previewBtn", { period: monthLabel })}
        </button>
      </div>
      <SaftProgress progress={progress} />
      <PreflightIssues title={t("reports.saft.preflight")} issues={issues} testId="saft-preflight" />
      <DukIssues
        title={t("reports.saft.notify.dukErrors")}
        issues={dukIssues}
        anywayLabel={t("reports.saft.exportAnyway")}
        disabled={busy.official}
        onAnyway={() => void exportOfficial(true)}
        testIdPrefix="saft"
      />
    </div>
  );
}

/** The month of the file's period last posted to the ledger, while the view or the export posts them. */
export function SaftProgress({ progress }: { progress: MonthDone | null }) {
  const { t } = useTranslation();
  return (
    <p role="status" aria-live="polite" className="m-0 min-h-[18px] text-[12.5px] text-(--text-dim) tabular-nums" data-testid="saft-progress">
      {progress !== null && t("reports.saft.progress", { month: progress.month, done: progress.done, total: progress.total })}
    </p>
  );
}
