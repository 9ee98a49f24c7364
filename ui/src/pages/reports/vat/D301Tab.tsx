// The reports page's D301 tab: the special VAT return of the month prepared from the
// received invoices' K and AE lines, each row's section editable or the row removed, then
// previewed or exported after the accountant confirms the review. The rows live only here.

import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { DataTable } from "../../../components/kit";
import { Chip } from "../../../components/parts";
import { api } from "../../../lib/api";
import type { D301Sectiune } from "../../../lib/api/declarations";
import type { DeclPreflightIssue as DeclIssue } from "../../../lib/api/payroll";
import { formatMoney } from "../../../lib/format";
import { errorText, notify } from "../../../lib/invoke";
import { confirmAction, openPath, saveDialog } from "../../../lib/shell";
import { showXmlText } from "../../../lib/xmlViewer";
import { dukVerdict, openPeriodQuestion } from "../../../lib/declarationRules";
import type { ReportTabProps } from "../frame";
import { D301_SECTIONS, amountText, d301Totals } from "./d301Rules";

const k = "vatTabs.d301";

export function D301Tab({ companyId, dateFrom }: ReportTabProps) {
  const { t } = useTranslation();
  const [rows, setRows] = useState<D301Sectiune[]>([]);
  const [aggregated, setAggregated] = useState(false);
  const [rectifying, setRectifying] = useState(0);
  const [confirmed, setConfirmed] = useState(false);
  const [issues, setIssues] = useState<DeclIssue[] | null>(null);
  const [lastPath, setLastPath] = useState<string | null>(null);
  const [aggregating, setAggregating] = useState(false);
  const [previewing, setPreviewing] = useState(false);
  const [exporting, setExporting] = useState(false);
  const luna = Number(dateFrom.slice(5, 7));
  const an = Number(dateFrom.slice(0, 4));
  const fileName = `d301-${dateFrom}.xml`;
  const totals = d301Totals(rows);

  const aggregate = async () => {
    if (!companyId) return;
    setAggregating(true);
    try {
      const got = await api.d301.aggregateRows(companyId, luna, an);
      setRows(got);
      setAggregated(true);
      setConfirmed(false);
      setIssues(null);
      if (got.length === 0) notify.info(t(`${k}.notify.noRows`));
      else notify.success(t(`${k}.notify.aggregated`, { count: got.length }));
    } catch (e) {
      notify.error(errorText(e, t(`${k}.notify.aggregateFailed`)));
    } finally {
      setAggregating(false);
    }
  };

  const checks = () => {
    if (!companyId) {
      notify.warn(t("declarations.notify.selectCompany"));
      return false;
    }
    if (rows.length === 0) {
      notify.info(t(`${k}.notify.noRows`));
      return false;
    }
    return true;
  };

  const preview = async () => {
    if (!checks()) return;
    setPreviewing(true);
    try {
      showXmlText(await api.d301.previewXml(companyId, luna, an, rectifying, { sectiuni: rows }), fileName, { declKind: "D301" });
    } catch (e) {
      notify.error(errorText(e, t(`${k}.previewFailed`)));
    } finally {
      setPreviewing(false);
    }
  };

  const openConfirmed = useRef<string | null>(null);
  const exportXml = async (override: boolean) => {
    if (!checks()) return;
    if (!confirmed) {
      notify.warn(t(`${k}.gate.mustConfirm`));
      return;
    }
    let path = override ? lastPath : null;
    if (!path) {
      path = await saveDialog({ title: t(`${k}.saveTitle`), defaultPath: fileName, filters: [{ name: "XML", extensions: ["xml"] }] });
      if (!path) return;
      setLastPath(path);
    }
    setExporting(true);
    try {
      // A month not over yet is filed only once the user says yes (kept for an export anyway).
      const key = `${an}-${luna}`;
      let r = await api.d301.exportXmlOfficial(companyId, luna, an, rectifying, { sectiuni: rows }, path, override, openConfirmed.current === key);
      const question = r.written ? null : openPeriodQuestion(r.issues);
      if (question !== null) {
        if (!(await confirmAction(question, { title: t("declarations.dialogs.openPeriodTitle") }))) return;
        openConfirmed.current = key;
        r = await api.d301.exportXmlOfficial(companyId, luna, an, rectifying, { sectiuni: rows }, path, override, true);
      }
      if (!r.written) {
        setIssues(r.issues);
        notify.error(t("declarations.notify.dukErrors"));
        return;
      }
      setIssues(null);
      const verdict = dukVerdict(r);
      notify.success(t(verdict === "valid" ? `${k}.notify.savedDuk` : verdict === "errors" ? `${k}.notify.savedDukErrors` : `${k}.notify.savedNoDuk`, { path: r.path }));
      void openPath(r.path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t(`${k}.notify.exportFailed`)));
    } finally {
      setExporting(false);
    }
  };

  const edit = (change: (rs: D301Sectiune[]) => D301Sectiune[]) => {
    setRows(change);
    setConfirmed(false);
  };

  return (
    <div className="gap-4 flex flex-col" data-testid="d301-tab">
      {issues && (
        <div className="card p-4 flex flex-col gap-2" data-testid="d301-issues">
          <strong>{t("shared.preflight.title")}</strong>
          {issues.map((issue, i) => (
            <div
              key={`${issue.code}-${i}`}
              className={`p-2.5 rounded-[8px] text-[12.5px] ${issue.severity === "error" ? "bg-(--red-bg) text-(--red)" : "bg-(--amber-bg) text-(--amber)"}`}
            >
              <b>{issue.message}</b>
              {issue.hint ? <div className="mt-1">{issue.hint}</div> : null}
            </div>
          ))}
          <div>
            <button
              type="button"
              className="btn border-(--danger) text-(--danger)"
              disabled={exporting}
              onClick={() => void exportXml(true)}
              data-testid="d301-export-anyway"
            >
              {t("declarations.common.exportAnyway")}
            </button>
          </div>
        </div>
      )}
      <div className="gap-2 p-3 flex items-start rounded-md bg-(--warn-bg) text-[13px]">
        <Icon name="triangle" />
        <p className="m-0">
          <b>{t(`${k}.gate.semanticWarnTitle`)}</b> — {t(`${k}.gate.semanticWarnBody`)}
        </p>
      </div>
      <section className="card p-4 gap-4 flex flex-col">
        <div className="gap-3 flex flex-wrap items-center">
          <h3 className="m-0 text-[14px] font-semibold">D301 — {t(`${k}.title`)}</h3>
          <div className="flex-1" />
          <label className="gap-1.5 flex items-center text-[13px]">
            <input
              type="checkbox"
              checked={rectifying === 1}
              onChange={(e) => {
                setRectifying(e.target.checked ? 1 : 0);
                setConfirmed(false);
              }}
              data-testid="d301-rectifying"
            />
            {t(`${k}.rectificativa`)}
          </label>
          <button type="button" className="btn" disabled={aggregating || !companyId} onClick={() => void aggregate()} data-testid="d301-aggregate">
            <Icon name="sync" />
            {aggregating ? t(`${k}.aggregating`) : t(`${k}.aggregate`)}
          </button>
          <button type="button" className="btn" disabled={previewing || rows.length === 0} onClick={() => void preview()} data-testid="d301-preview">
            <Icon name="eye" />
            {previewing ? t(`${k}.previewing`) : t(`${k}.previewXml`)}
          </button>
          <button
            type="button"
            className="btn primary"
            title={confirmed ? undefined : t(`${k}.gate.mustConfirm`)}
            disabled={exporting || rows.length === 0 || !confirmed}
            onClick={() => void exportXml(false)}
            data-testid="d301-export"
          >
            <Icon name="shield" />
            {exporting ? t("declarations.common.exporting") : t("declarations.common.exportXml")}
          </button>
        </div>
        {aggregated && rows.length > 0 && (
          <div className="gap-2 p-3 flex items-start rounded-md bg-(--surface-2) text-[13px]" data-testid="d301-classification">
            <Icon name="info" />
            <p className="m-0">{t(`${k}.gate.classificationNote`)}</p>
          </div>
        )}
        {rows.length === 0 ? (
          <p className="m-0 p-6 text-center text-[13px] text-(--text-dim)" data-testid="d301-empty">
            {aggregated ? t(`${k}.emptyAfterAggregate`) : t(`${k}.empty`)}
          </p>
        ) : (
          <>
            <DataTable
              rows={rows}
              rowKey={(_, i) => String(i)}
              rowTestId={() => "d301-row"}
              testId="d301-rows"
              columns={[
                {
                  key: "section",
                  header: t(`${k}.colTipOperatie`),
                  headClassName: "w-[320px]",
                  cell: (r, i) => (
                    <select
                      className="input w-full"
                      value={r.tipOperatie}
                      onChange={(e) => {
                        const v = Number(e.target.value);
                        edit((rs) => rs.map((x, j) => (j === i ? { ...x, tipOperatie: v } : x)));
                      }}
                      data-testid="d301-section"
                    >
                      {[1, 2, 3, 4, 5].map((s) => (
                        <option key={s} value={s}>
                          {D301_SECTIONS[s]}
                        </option>
                      ))}
                    </select>
                  ),
                },
                { key: "nrDoc", header: t(`${k}.colNrDoc`), cell: (r) => r.nrDoc },
                { key: "dataDoc", header: t(`${k}.colDataDoc`), cell: (r) => r.dataDoc },
                { key: "valuta", header: t(`${k}.colTipValuta`), cell: (r) => <Chip kind="sent">{r.tipValuta}</Chip> },
                { key: "baza", header: t(`${k}.colBaza`), align: "right", cell: (r) => amountText(r.baza) },
                { key: "tva", header: t(`${k}.colTva`), align: "right", cell: (r) => amountText(r.tva) },
                {
                  key: "remove",
                  header: null,
                  headLabel: t(`${k}.removeRow`),
                  cell: (_, i) => (
                    <button
                      type="button"
                      className="icon-btn text-(--danger)"
                      title={t(`${k}.removeRow`)}
                      aria-label={t(`${k}.removeRow`)}
                      onClick={() => edit((rs) => rs.filter((_, j) => j !== i))}
                      data-testid="d301-remove"
                    >
                      ×
                    </button>
                  ),
                },
              ]}
            />
            <p className="m-0 gap-4 flex justify-end text-[13px]" data-testid="d301-footer">
              <span>{t(`${k}.totalRows`, { count: rows.length })}</span>
              <span>
                {t(`${k}.colBaza`)} <b>{formatMoney(totals.baza)}</b>
              </span>
              <span>
                {t(`${k}.colTva`)} <b>{formatMoney(totals.tva)}</b>
              </span>
            </p>
            <label className={`gap-2 flex items-start text-[13px] ${confirmed ? "text-(--accent-green)" : ""}`}>
              <input type="checkbox" checked={confirmed} onChange={(e) => setConfirmed(e.target.checked)} data-testid="d301-confirm" />
              <span>
                <b>{t(`${k}.gate.confirmLabel`)}</b> — {t(`${k}.gate.confirmDesc`)}
              </span>
            </label>
            {!confirmed && <p className="m-0 text-[13px] text-(--warn-text)">⚠ {t(`${k}.gate.mustConfirm`)}</p>}
          </>
        )}
      </section>
    </div>
  );
}
