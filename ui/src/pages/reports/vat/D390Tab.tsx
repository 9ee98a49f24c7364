// The reports page's D390 tab: the recapitulative statement of intra-EU operations of the
// month as the books give it (partner groups in whole lei, what had to be left out), its XML
// preview in the viewer and its export to a file, initial or rectifying.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { QueryErrorPanel } from "../../../components/QueryErrorPanel";
import { DataTable } from "../../../components/kit";
import { Chip } from "../../../components/parts";
import { api } from "../../../lib/api";
import { useD390 } from "../../../lib/queries/declarations";
import type { D390Operation, D390Rectify } from "../../../lib/api/declarations";
import { monthBounds } from "../../../lib/months";
import { formatDate, formatWholeLei, localToday } from "../../../lib/format";
import { errorText, notify } from "../../../lib/invoke";
import { confirmAction, openPath, saveDialog } from "../../../lib/shell";
import { showXmlText } from "../../../lib/xmlViewer";
import { periodNotOver } from "../../../lib/declarationRules";
import type { ReportTabProps } from "../frame";

const k = "vatTabs.d390";
const VIES_COUNTRIES = new Set(
  "AT BE BG CY CZ DE DK EE EL ES FI FR HR HU IE IT LT LU LV MT NL PL PT RO SE SI SK XI".split(" "),
);

export type VatCodeIssue = { op: D390Operation; issue: "missing" | "invalid" };

/** Partners whose code could not be declared, each (country, code, name) once. */
export function vatCodeIssues(ops: readonly D390Operation[]): VatCodeIssue[] {
  const seen = new Set<string>();
  const out: VatCodeIssue[] = [];
  for (const op of ops) {
    const key = `${op.tara}\u0000${op.codO}\u0000${op.denO}`;
    if (seen.has(key)) continue;
    seen.add(key);
    if (op.codO.trim() === "") out.push({ op, issue: "missing" });
    else if (!VIES_COUNTRIES.has(op.tara.toUpperCase()) || !/^[A-Z0-9]+$/.test(op.codO.replace(/\s/g, "")))
      out.push({ op, issue: "invalid" });
  }
  return out;
}

export function D390Tab({ companyId, dateFrom, dateTo }: ReportTabProps) {
  const { t } = useTranslation();
  const [exporting, setExporting] = useState(false);
  const [previewing, setPreviewing] = useState(false);
  const [rectifying, setRectifying] = useState(false);
  const statement = useD390(companyId, dateFrom, dateTo);
  const ops = statement.data?.operations ?? [];
  const rectify = statement.data?.rectify ?? [];
  const dropped = statement.data?.dropped ?? 0;
  const total = ops.reduce((s, o) => s + o.baza, 0);
  const issues = vatCodeIssues(ops);
  const fileName = `d390-${dateFrom}-${dateTo}.xml`;

  const ready = () => {
    if (!companyId) {
      notify.warn(t("declarations.notify.selectCompany"));
      return false;
    }
    if (ops.length === 0) {
      notify.info(t(`${k}.notify.noOps`));
      return false;
    }
    return true;
  };

  const exportXml = async () => {
    if (!ready()) return;
    const path = await saveDialog({ title: t(`${k}.saveTitle`), defaultPath: fileName, filters: [{ name: "XML", extensions: ["xml"] }] });
    if (!path) return;
    // A month not over yet: say so and ask before it is filed and locked.
    const open = periodNotOver(dateTo, localToday());
    if (open && !(await confirmAction(t(`${k}.openPeriod`, { date: formatDate(dateTo) }), { title: t("declarations.dialogs.openPeriodTitle") }))) return;
    setExporting(true);
    try {
      const written = await api.d390.export(companyId, dateFrom, dateTo, path, { dRec: rectifying }, open);
      notify.success(t(`${k}.notify.saved`, { path: written }));
      void openPath(written).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t(`${k}.notify.exportFailed`)));
    } finally {
      setExporting(false);
    }
  };

  const preview = async () => {
    if (!ready()) return;
    setPreviewing(true);
    try {
      showXmlText(await api.d390.previewD390Xml(companyId, dateFrom, dateTo, { dRec: rectifying }), fileName);
    } catch (e) {
      notify.error(errorText(e, t(`${k}.previewFailed`)));
    } finally {
      setPreviewing(false);
    }
  };

  const vies = async (op: D390Operation) => {
    if (!companyId) return;
    try {
      const r = await api.companies.validateVies(op.tara, op.codO);
      if (r.valid) notify.success(`VIES: ${op.denO} — ${t("contacts.notify.viesValid")}`);
      else notify.warn(`VIES: ${op.denO} — ${t("contacts.notify.viesInvalid")}`);
    } catch (e) {
      notify.error(errorText(e, "VIES error"));
    }
  };

  // The rectifying statement of an earlier month, which its credit notes of this month belong to.
  const monthOf = (m: D390Rectify) => monthBounds(Number(m.month.slice(0, 4)), Number(m.month.slice(5, 7)));
  const previewRectifying = async (m: D390Rectify) => {
    const b = monthOf(m);
    try {
      showXmlText(await api.d390.previewD390Xml(companyId, b.dateFrom, b.dateTo, { dRec: true }), `d390-${b.dateFrom}-${b.dateTo}-rectificativa.xml`);
    } catch (e) {
      notify.error(errorText(e, t(`${k}.previewFailed`)));
    }
  };
  const exportRectifying = async (m: D390Rectify) => {
    const b = monthOf(m);
    const path = await saveDialog({ title: t(`${k}.saveTitle`), defaultPath: `d390-${b.dateFrom}-${b.dateTo}-rectificativa.xml`, filters: [{ name: "XML", extensions: ["xml"] }] });
    if (!path) return;
    setExporting(true);
    try {
      const written = await api.d390.export(companyId, b.dateFrom, b.dateTo, path, { dRec: true });
      notify.success(t(`${k}.notify.saved`, { path: written }));
      void openPath(written).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t(`${k}.notify.exportFailed`)));
    } finally {
      setExporting(false);
    }
  };

  const typeLabel = (tip: string) => ("LTAPSR".includes(tip) && tip.length === 1 ? t(`${k}.types.${tip.toLowerCase()}`) : tip);

  return (
    <section className="card p-4 gap-4 flex flex-col" data-testid="d390-tab">
      <div className="gap-3 flex flex-wrap items-center">
        <h3 className="m-0 text-[14px] font-semibold">{t(`${k}.title`)}</h3>
        <div className="flex-1" />
        <label className="gap-1.5 flex items-center text-[13px]" title={t(`${k}.rectificativeHint`)}>
          <input type="checkbox" checked={rectifying} onChange={(e) => setRectifying(e.target.checked)} data-testid="d390-rectifying" />
          {t(`${k}.rectificative`)}
        </label>
        <button
          type="button"
          className="btn primary"
          title={t(`${k}.exportTitle`)}
          disabled={exporting || !companyId || ops.length === 0}
          onClick={() => void exportXml()}
          data-testid="d390-export"
        >
          <Icon name="dl" />
          {exporting ? t("declarations.common.exporting") : t("declarations.common.exportXml")}
        </button>
        <button
          type="button"
          className="btn"
          title={t(`${k}.previewXml`)}
          disabled={previewing || !companyId || ops.length === 0}
          onClick={() => void preview()}
          data-testid="d390-preview"
        >
          <Icon name="eye" />
          {previewing ? t(`${k}.previewing`) : t(`${k}.previewXml`)}
        </button>
      </div>
      {rectify.length > 0 && (
        <div className="gap-2 p-3 flex flex-col rounded-md bg-(--warn-bg) text-[13px]" data-testid="d390-rectify">
          <p className="m-0">{t(`${k}.rectifyBanner`)}</p>
          {rectify.map((m) => (
            <div key={m.month} className="gap-2 flex items-center flex-wrap">
              <b>{t(`${k}.rectifyMonth`, { month: `${m.month.slice(5, 7)}.${m.month.slice(0, 4)}`, count: m.creditNotes })}</b>
              <button type="button" className="btn" onClick={() => void previewRectifying(m)} data-testid="d390-rectify-preview">
                {t(`${k}.rectifyPreview`)}
              </button>
              <button type="button" className="btn" disabled={exporting} onClick={() => void exportRectifying(m)} data-testid="d390-rectify-export">
                {t(`${k}.rectifyExport`)}
              </button>
            </div>
          ))}
        </div>
      )}
      {statement.isLoading ? (
        <p className="m-0 text-[13px] text-(--text-dim)">{t(`${k}.loading`)}</p>
      ) : statement.isError ? (
        <QueryErrorPanel error={statement.error} label={t(`${k}.reportLabel`)} onRetry={() => void statement.refetch()} />
      ) : ops.length === 0 ? (
        <p className="m-0 p-6 text-center text-[13px] text-(--text-dim)" data-testid="d390-empty">
          {t(`${k}.empty`)}
        </p>
      ) : (
        <>
          {dropped > 0 && (
            <div className="gap-2 p-3 flex items-start rounded-md bg-(--warn-bg) text-[13px]" data-testid="d390-dropped">
              <Icon name="triangle" />
              <p className="m-0">
                <b>{dropped}</b> {t(`${k}.dropped`, { count: dropped })} {t(`${k}.droppedRest`)}
              </p>
            </div>
          )}
          {issues.length > 0 && (
            <div className="gap-2 flex flex-col" data-testid="d390-vat-issues">
              <div className="p-3 rounded-md bg-(--warn-bg) text-[13px]">
                <b>{t(`${k}.vatCheck.warnTitle`)}</b> — {t(`${k}.vatCheck.warnHint`)}
              </div>
              <DataTable
                rows={issues}
                rowKey={({ op }) => `${op.tara}-${op.codO}-${op.denO}`}
                columns={[
                  { key: "partner", header: t(`${k}.vatCheck.colPartner`), cell: ({ op }) => op.denO },
                  {
                    key: "code",
                    header: t(`${k}.vatCheck.colCode`),
                    cell: ({ op }) => (
                      <>
                        {op.tara}
                        {op.codO.trim() ? op.codO : <span className="text-(--text-dim)">—</span>}
                      </>
                    ),
                  },
                  {
                    key: "issue",
                    header: t(`${k}.vatCheck.colIssue`),
                    className: "text-(--warn-text)",
                    cell: ({ issue }) => (issue === "missing" ? t(`${k}.vatCheck.missingCode`) : t(`${k}.vatCheck.invalidFormat`)),
                  },
                  {
                    key: "vies",
                    header: null,
                    headLabel: t(`${k}.vatCheck.verifyVies`),
                    cell: ({ op }) =>
                      op.tara && op.codO.trim() ? (
                        <button type="button" className="btn" onClick={() => void vies(op)}>
                          {t(`${k}.vatCheck.verifyVies`)}
                        </button>
                      ) : null,
                  },
                ]}
              />
            </div>
          )}
          <DataTable
            rows={ops}
            rowKey={(o) => `${o.tip}-${o.tara}-${o.codO}`}
            rowTestId={() => "d390-operation"}
            testId="d390-operations"
            columns={[
              { key: "type", header: t(`${k}.headers.type`), cell: (o) => <Chip kind="sent">{typeLabel(o.tip)}</Chip> },
              { key: "country", header: t(`${k}.headers.country`), cell: (o) => o.tara },
              { key: "code", header: t(`${k}.headers.code`), cell: (o) => o.codO },
              { key: "name", header: t(`${k}.headers.name`), cell: (o) => o.denO },
              { key: "base", header: t(`${k}.headers.base`), align: "right", cell: (o) => formatWholeLei(o.baza) },
            ]}
          />
          <p className="m-0 text-[13px] text-right" data-testid="d390-total">
            {t(`${k}.totalFoot`, { count: ops.length })} <b>{formatWholeLei(total)}</b> lei
          </p>
        </>
      )}
    </section>
  );
}
