// The dividends' two declarations: D205 (residents, checked by ANAF's validator, with an export
// that overrides it) and D207 (non-residents, written without a validation), with their year,
// correction and pre-check pieces.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { check, hint, label } from "./DividendForms";
import { Banner } from "../../components/Banner";
import { Icon } from "../../components/Icon";
import { Card } from "../../components/parts";
import { api } from "../../lib/api";
import type { DeclPreflightIssue } from "../../lib/api/payroll";
import { romaniaDay } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { saveDialog } from "../../lib/shell";
import { showXmlText } from "../../lib/xmlViewer";
import { dukVerdict } from "../../lib/declarationRules";
import { incomeYearFrom } from "./dividendRules";

export function YearField({ value, onChange, text }: { value: number; onChange: (y: number) => void; text: string }) {
  return (
    <label className={label}>
      <span>{text}</span>
      <input className="input w-[90px]" inputMode="numeric" maxLength={4} value={String(value)} aria-label={text} onChange={(e) => onChange(incomeYearFrom(e.target.value, value))} />
    </label>
  );
}

export function Rectificative({ on, onChange, ns }: { on: boolean; onChange: (v: boolean) => void; ns: "d205" | "d207" }) {
  const { t } = useTranslation();
  return (
    <div>
      <label className={check}>
        <input type="checkbox" checked={on} onChange={(e) => onChange(e.target.checked)} />
        <span>{t(`dividends.${ns}.rectificative`)}</span>
      </label>
      <p className={hint}>{t(`dividends.${ns}.rectificativeHint`)}</p>
    </div>
  );
}

export function IssuesPanel({ issues }: { issues: DeclPreflightIssue[] }) {
  const { t } = useTranslation();
  return (
    <div className="gap-2 flex flex-col" data-testid="d205-issues">
      <div className="text-[11px] uppercase tracking-wide text-(--text-dim) font-semibold">{t("shared.preflight.title")}</div>
      {issues.map((issue, i) => (
        <Banner key={i} variant={issue.severity === "error" ? "error" : "warning"}>
          <b>{issue.message}</b>
          {issue.hint && <div className="text-[12px]">{issue.hint}</div>}
        </Banner>
      ))}
    </div>
  );
}

export function D205Card({ companyId, nonResidents }: { companyId: string; nonResidents: number }) {
  const { t } = useTranslation();
  const [year, setYear] = useState(() => romaniaDay().year - 1);
  const [rect, setRect] = useState(false);
  const [issues, setIssues] = useState<DeclPreflightIssue[] | null>(null);
  const [exporting, setExporting] = useState(false);
  const [previewing, setPreviewing] = useState(false);

  const preview = async () => {
    setPreviewing(true);
    try {
      const text = await api.dividends.previewD205Xml(companyId, year, rect);
      showXmlText(text, `d205-${year}.xml`, { declKind: "D205" });
    } catch (e) {
      notify.error(errorText(e, t("dividends.d205.previewFailed")));
    } finally {
      setPreviewing(false);
    }
  };
  const exportIt = async (override: boolean) => {
    const path = await saveDialog({ title: t("dividends.d205.saveTitle"), defaultPath: `d205-${year}.xml`, filters: [{ name: "XML", extensions: ["xml"] }] });
    if (!path) return;
    setExporting(true);
    try {
      const r = await api.dividends.exportD205Official(companyId, year, path, override, rect);
      if (!r.written) {
        setIssues(r.issues);
        notify.error(t("declarations.notify.dukErrors"));
        return;
      }
      setIssues(null);
      const saved = { path: r.path, interpolation: { escapeValue: false } };
      const verdict = dukVerdict(r);
      if (verdict === "errors") notify.warn(t("dividends.d205.savedDukErrors", saved));
      else notify.success(t(verdict === "valid" ? "dividends.d205.savedDuk" : "dividends.d205.savedNoDuk", saved));
    } catch (e) {
      notify.error(errorText(e, t("dividends.d205.exportFailed")));
    } finally {
      setExporting(false);
    }
  };

  return (
    <Card title={t("dividends.d205.title")} testId="d205-card">
      <p className={hint}>{t("dividends.d205.hint")}</p>
      <div className="mt-3 gap-3 flex items-end flex-wrap">
        <YearField value={year} onChange={setYear} text={t("dividends.d205.year")} />
        <button type="button" className="btn primary" disabled={exporting} onClick={() => void exportIt(false)}>
          <Icon name="shield" />
          {exporting ? t("dividends.d205.exporting") : t("dividends.d205.export")}
        </button>
        <button type="button" className="btn" disabled={previewing} onClick={() => void preview()}>
          <Icon name="eye" />
          {previewing ? t("dividends.d205.previewing") : t("dividends.d205.preview")}
        </button>
      </div>
      <div className="mt-3">
        <Rectificative on={rect} onChange={setRect} ns="d205" />
      </div>
      {nonResidents > 0 && (
        <p className="mt-2 mb-0 text-[13px] text-(--danger)" data-testid="d205-nonresident-warn">
          {t("dividends.d205.nonResidentWarn", { count: nonResidents })}
        </p>
      )}
      {issues && (
        <div className="mt-3 gap-2 flex flex-col">
          <IssuesPanel issues={issues} />
          <div>
            <button type="button" className="btn border-(--danger) text-(--danger)" disabled={exporting} onClick={() => void exportIt(true)}>
              {t("declarations.common.exportAnyway")}
            </button>
          </div>
        </div>
      )}
    </Card>
  );
}

export function D207Card({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const [year, setYear] = useState(() => romaniaDay().year - 1);
  const [rect, setRect] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [previewing, setPreviewing] = useState(false);

  const preview = async () => {
    setPreviewing(true);
    try {
      const text = await api.dividends.previewD207Xml(companyId, year, rect);
      showXmlText(text, `d207-${year}.xml`);
    } catch (e) {
      notify.error(errorText(e, t("dividends.d207.previewFailed")));
    } finally {
      setPreviewing(false);
    }
  };
  const exportIt = async () => {
    const path = await saveDialog({ title: t("dividends.d207.saveTitle"), defaultPath: `d207-${year}.xml`, filters: [{ name: "XML", extensions: ["xml"] }] });
    if (!path) return;
    setExporting(true);
    try {
      const r = await api.dividends.exportD207Official(companyId, year, path, rect);
      // No schema of ANAF's for D207 is shipped: the file is written unvalidated, and said so.
      notify.success(t("dividends.d207.saved", { path: r.path, interpolation: { escapeValue: false } }));
    } catch (e) {
      notify.error(errorText(e, t("dividends.d207.exportFailed")));
    } finally {
      setExporting(false);
    }
  };

  return (
    <Card title={t("dividends.d207.title")} testId="d207-card">
      <p className={hint}>{t("dividends.d207.hint")}</p>
      <div className="mt-3 gap-3 flex items-end flex-wrap">
        <YearField value={year} onChange={setYear} text={t("dividends.d207.year")} />
        <button type="button" className="btn primary" disabled={exporting} onClick={() => void exportIt()}>
          <Icon name="code" />
          {exporting ? t("dividends.d207.exporting") : t("dividends.d207.export")}
        </button>
        <button type="button" className="btn" disabled={previewing} onClick={() => void preview()}>
          <Icon name="eye" />
          {previewing ? t("dividends.d207.previewing") : t("dividends.d207.preview")}
        </button>
      </div>
      <div className="mt-3">
        <Rectificative on={rect} onChange={setRect} ns="d207" />
      </div>
      <p className="mt-2 mb-0 text-[13px] text-(--warning)">{t("dividends.d207.treatyNote")}</p>
    </Card>
  );
}
