// The financial-statements tab of the ledger page: the balance summary of the chosen month
// (entity card and synthesis), the three statement forms, and the dialog that previews the
// year's statement XML in the viewer or exports it to a file picked in the save dialog.

import { useState } from "react";
import { Trans, useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { BilantForm, BilantSummary } from "../../lib/api/accounting";
import { formatMoney, parseAmount, signedMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { saveDialog } from "../../lib/shell";
import { Modal } from "../../components/kit";
import { useProposedCaen } from "../../lib/companyDefaults";
import { showXmlText } from "../../lib/xmlViewer";
import { Chip, dimText } from "../../components/parts";
import { GL_KEY, GlCard, table, td, tdNum, th, thNum, useTabQuery, type TabProps } from "./bits";
import { bilantDialogValues, bilantFileName, isNil, synthDate, type BilantDialogInput } from "./ledgerRules";
import { Loading } from "./reportParts";

export function BilantTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const year = props.month.year;
  const [dialog, setDialog] = useState(false);
  const summary = useTabQuery(
    [GL_KEY, "bilant", companyId, periodFrom, periodTo, refresh],
    true,
    () => api.gl.bilant(companyId, periodFrom, periodTo),
    t("gl.notify.bilantError"),
  );
  const s = summary.data;
  const loading = summary.isPending && summary.fetchStatus !== "idle";
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-bilant">
      <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(320px,1fr))]">
        <EntityCard summary={s} loading={loading} year={year} />
        <GlCard title={t("gl.bilant.exportTitle")} testId="bilant-export-card">
          <div className="gap-x-3 gap-y-1.5 grid grid-cols-[auto_1fr] text-[13px]">
            {(["s1005", "s1003", "s1002"] as const).map((f) => (
              <div key={f} className="contents">
                <span className="mono font-semibold">{f.toUpperCase()}</span>
                <span className="text-(--text-muted)">{t(`gl.bilant.${f}`)}</span>
              </div>
            ))}
          </div>
          <button type="button" className="btn primary w-full justify-center" onClick={() => setDialog(true)} data-testid="bilant-generate">
            <Icon name="code" size={14} /> {t("gl.bilant.generateBtn", { year })}
          </button>
          <p className={`${dimText} text-[12px]`}>{t("gl.bilant.exportHint")}</p>
        </GlCard>
      </div>
      {s && <SynthesisCard summary={s} />}
      {dialog && <BilantDialog companyId={companyId} year={year} onClose={() => setDialog(false)} />}
    </div>
  );
}

function EntityCard({ summary, loading, year }: { summary: BilantSummary | undefined; loading: boolean; year: number }) {
  const { t } = useTranslation();
  const chip = loading ? (
    <Chip kind="wait">{t("gl.chip.calculating")}</Chip>
  ) : !summary ? (
    <Chip kind="wait">{t("gl.chip.notCalculated")}</Chip>
  ) : summary.balanced ? (
    <Chip kind="paid">{t("gl.chip.balanced")}</Chip>
  ) : (
    <Chip kind="late">{t("gl.chip.unbalanced")}</Chip>
  );
  const result = summary ? parseAmount(summary.currentResult) : 0;
  return (
    <GlCard title={t("gl.bilant.entityTitle", { year })} chip={chip} testId="bilant-entity-card">
      {loading ? (
        <Loading text={t("gl.common.loading")} />
      ) : !summary ? (
        <p className={dimText} data-testid="bilant-empty">
          {t("gl.bilant.empty")}
        </p>
      ) : (
        <>
          <Figure label={t("gl.bilant.totalAssets")} note={t("gl.bilant.sizeCriterion")} value={formatMoney(summary.totalAssets)} testId="bilant-total-assets" />
          <Figure label={t("gl.bilant.equity")} note={t("gl.bilant.inclResult")} value={formatMoney(summary.equity)} testId="bilant-equity" />
          <Figure
            label={t("gl.bilant.yearResult")}
            note={t("gl.bilant.balance121")}
            value={signedMoney(summary.currentResult)}
            tone={result < 0 ? "negative" : "positive"}
            testId="bilant-result"
          />
          <Banner variant={summary.balanced ? "success" : "warning"}>
            <span data-testid="bilant-note">
              {summary.entitySizeNote !== "" && (
                <>
                  <b>{summary.entitySizeNote}</b>{" "}
                </>
              )}
              {summary.balanced ? (
                t("gl.bilant.balancedNote", { amount: formatMoney(summary.totalAssets) })
              ) : (
                <Trans i18nKey="gl.bilant.unbalancedNote" components={{ b: <b /> }} />
              )}
            </span>
          </Banner>
        </>
      )}
    </GlCard>
  );
}

function Figure(props: { label: string; note: string; value: string; tone?: "positive" | "negative"; testId: string }) {
  const { t } = useTranslation();
  const color = props.tone === "negative" ? "text-(--danger)" : props.tone === "positive" ? "text-(--success)" : "";
  return (
    <div className="py-1.5 gap-3 border-t border-t-(--border) flex items-baseline text-[13px]">
      <div className="flex-1 min-w-0">
        <span>{props.label}</span>
        <span className="ml-1.5 text-[12px] text-(--text-dim)">{props.note}</span>
      </div>
      <div className={`mono tabular-nums whitespace-nowrap font-semibold ${color}`} data-testid={props.testId} data-tone={props.tone}>
        {props.value} <span className="text-[12px] font-normal text-(--text-dim)">{t("gl.bilant.lei")}</span>
      </div>
    </div>
  );
}

type Row = { key: string; value: string };

function SynthesisTable({ head, rows, total }: { head: string; rows: Row[]; total: Row }) {
  const { t } = useTranslation();
  return (
    <table className={table}>
      <thead>
        <tr>
          <th className={th}>{head}</th>
          <th className={thNum}>{t("gl.bilant.th.balance")}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <tr key={r.key} data-testid="bilant-row" data-row={r.key}>
            <td className={td}>{t(`gl.bilant.rows.${r.key}`)}</td>
            <td className={tdNum}>{isNil(r.value) ? <span className="text-(--text-dim)">—</span> : formatMoney(r.value)}</td>
          </tr>
        ))}
        <tr className="bg-(--surface-2) font-semibold" data-testid="bilant-row" data-row={total.key}>
          <td className={td}>{t(`gl.bilant.rows.${total.key}`)}</td>
          <td className={tdNum}>{formatMoney(total.value)}</td>
        </tr>
      </tbody>
    </table>
  );
}

function SynthesisCard({ summary: s }: { summary: BilantSummary }) {
  const { t } = useTranslation();
  const chip = s.balanced ? <Chip kind="paid">{t("gl.chip.assetsEq")}</Chip> : <Chip kind="wait">{t("gl.chip.notVerified")}</Chip>;
  return (
    <GlCard title={t("gl.bilant.synthTitle", { date: synthDate(s.periodTo) })} chip={chip} testId="bilant-synthesis">
      <div className="gap-4 grid grid-cols-[repeat(auto-fit,minmax(300px,1fr))]">
        <SynthesisTable
          head={t("gl.bilant.th.assets")}
          rows={[
            { key: "immobilized", value: s.immobilizedAssets },
            { key: "inventory", value: s.inventory },
            { key: "receivables", value: s.receivables },
            { key: "shortInvestments", value: s.shortInvestments },
            { key: "cashBank", value: s.cashBank },
            { key: "prepaidExpenses", value: s.prepaidExpenses },
          ]}
          total={{ key: "totalAssets", value: s.totalAssets }}
        />
        <SynthesisTable
          head={t("gl.bilant.th.equityLiab")}
          rows={[
            { key: "equityIncl", value: s.equity },
            { key: "ofWhichResult", value: s.currentResult },
            { key: "provisions", value: s.provisions },
            { key: "longTermDebt", value: s.longTermDebt },
            { key: "currentLiabilities", value: s.currentLiabilities },
            { key: "deferredRevenue", value: s.deferredRevenue },
          ]}
          total={{ key: "totalEquityLiab", value: s.totalEquityLiabilities }}
        />
      </div>
    </GlCard>
  );
}

const FORMS: { value: BilantForm; label: string }[] = [
  { value: "UU", label: "gl.modal.formMicro" },
  { value: "BS", label: "gl.modal.formSmall" },
  { value: "BL", label: "gl.modal.formLarge" },
];

function BilantDialog({ companyId, year, onClose }: { companyId: string; year: number; onClose: () => void }) {
  const { t } = useTranslation();
  const [input, setInput] = useState<BilantDialogInput>({ caen: "", employees: "", form: "auto", prior: "" });
  const [exporting, setExporting] = useState(false);
  const [previewing, setPreviewing] = useState(false);
  const busy = exporting || previewing;
  const set = (change: Partial<BilantDialogInput>) => setInput((v) => ({ ...v, ...change }));
  useProposedCaen(companyId, input.caen, (caen) => set({ caen }));
  const tryClose = () => {
    if (!exporting) onClose();
  };

  // The values both commands take, or null (and the toast) when the CAEN is not four digits.
  const values = () => {
    const v = bilantDialogValues(input);
    if (!v) notify.error(t("gl.modal.caenInvalid"));
    return v;
  };

  const preview = async () => {
    if (busy) return;
    const v = values();
    if (!v) return;
    setPreviewing(true);
    try {
      const xml = await api.gl.previewBilantXml(companyId, year, v.caen, v.avgEmployees, v.formOverride, v.priorYearForm);
      showXmlText(xml, bilantFileName(year));
    } catch (error) {
      notify.error(errorText(error, t("gl.bilant.previewFailed")));
    } finally {
      setPreviewing(false);
    }
  };

  const generate = async () => {
    if (busy) return;
    const v = values();
    if (!v) return;
    setExporting(true);
    try {
      const path = await saveDialog({ title: t("gl.export.saveTitle"), defaultPath: bilantFileName(year), filters: [{ name: "XML", extensions: ["xml"] }] });
      if (path === null) return;
      await api.gl.exportBilantXml(companyId, year, v.caen, v.avgEmployees, v.formOverride, v.priorYearForm, path);
      notify.success(t("gl.notify.exportOk"));
      onClose();
    } catch (error) {
      notify.error(errorText(error, t("gl.notify.exportError")));
    } finally {
      setExporting(false);
    }
  };

  return (
    <Modal head={false} label={t("gl.modal.title", { year })} testId="bilant-dialog" width={620} className="max-h-[90vh]" busy={exporting} onClose={tryClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2 id="bilant-dialog-title">{t("gl.modal.title", { year })}</h2>
            <p className={`${dimText} mt-0.5`}>{t("gl.modal.subtitle")}</p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("gl.modal.close")} title={t("gl.modal.close")} disabled={exporting} onClick={tryClose}>
            <Icon name="xMark" />
          </button>
        </div>
        <div className="modal-body pt-3.5 gap-3.5 flex flex-col">
          <Banner variant="info">
            <Trans i18nKey="gl.modal.banner" components={{ b: <b /> }} />
          </Banner>
          <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(220px,1fr))]">
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>
                {t("gl.modal.caenLabel")} <span className="text-(--danger)">*</span>
              </span>
              <input className="input mono" autoFocus placeholder="6201" value={input.caen} onChange={(e) => set({ caen: e.target.value })} data-testid="bilant-caen" />
              <span className="text-[11.5px] text-(--text-dim)">{t("gl.modal.caenHint")}</span>
            </label>
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>{t("gl.modal.empLabel")}</span>
              <NumberInput
                className="input mono"
                allowNegative={false}
                placeholder={t("gl.modal.empPlaceholder")}
                value={input.employees}
                onChange={(v) => set({ employees: v ?? "x" })}
                data-testid="bilant-employees"
              />
              <span className="text-[11.5px] text-(--text-dim)">{t("gl.modal.empHint")}</span>
            </label>
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>{t("gl.modal.formLabel")}</span>
              <select className="input" value={input.form} onChange={(e) => set({ form: e.target.value as BilantDialogInput["form"] })} data-testid="bilant-form">
                <option value="auto">{t("gl.modal.formAuto")}</option>
                {FORMS.map((f) => (
                  <option key={f.value} value={f.value}>
                    {t(f.label)}
                  </option>
                ))}
              </select>
            </label>
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>{t("gl.modal.priorLabel", { year: year - 1 })}</span>
              <select className="input" value={input.prior} onChange={(e) => set({ prior: e.target.value as BilantDialogInput["prior"] })} data-testid="bilant-prior">
                <option value="">{t("gl.modal.priorUnknown")}</option>
                {FORMS.map((f) => (
                  <option key={f.value} value={f.value}>
                    {t(f.label)}
                  </option>
                ))}
              </select>
              <span className="text-[11.5px] text-(--text-dim)">{t("gl.modal.priorHint")}</span>
            </label>
          </div>
        </div>
        <div className="px-[18px] py-3 gap-2 border-t border-t-(--border) flex items-center flex-wrap">
          <span className={`${dimText} text-[12px] flex-1`}>{t("gl.modal.footNote")}</span>
          <button type="button" className="btn" disabled={busy} onClick={tryClose}>
            {t("gl.modal.cancel")}
          </button>
          <button type="button" className="btn" disabled={busy} onClick={preview} data-testid="bilant-preview">
            <Icon name="eye" size={14} /> {previewing ? t("gl.bilant.previewing") : t("gl.bilant.previewXml")}
          </button>
          <button type="button" className="btn primary" disabled={busy} onClick={generate} data-testid="bilant-export">
            <Icon name="dl" size={14} /> {exporting ? t("gl.modal.exporting") : t("gl.modal.generate")}
          </button>
        </div>
    </Modal>
  );
}
