// The import of another accounting program's data (SAGA, WinMentor, SmartBill) into the
// active company: source, files (or the SmartBill credentials), the DBF columns, the preview
// of the staged batch with the readers' warnings, and the report of the commit. This file
// holds the wizard's state and its moves; the steps are drawn by importSteps.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import type { CommitReport, DbfColumn, ImportPreview, ImportSource } from "../../lib/api/integrations";
import { errorText } from "../../lib/invoke";
import { openDialog } from "../../lib/shell";
import { Dialog } from "../../components/parts";
import { SOURCES } from "./importParts";
import { ColumnsStep, CommitStep, InputStep, PreviewStep, previewTotal, SourceStep } from "./importSteps";

type Step = "source" | "input" | "columns" | "preview" | "commit";

export function ImportWizard(props: { companyId: string; onClose: () => void; onSuccess: () => void }) {
  const { t } = useTranslation();
  const [step, setStep] = useState<Step>("source");
  const [source, setSource] = useState<ImportSource | null>(null);
  const [files, setFiles] = useState<string[]>([]);
  const [sbUser, setSbUser] = useState<string | null>(null);
  const [columns, setColumns] = useState<DbfColumn[]>([]);
  const [mapping, setMapping] = useState<Record<string, string>>({});
  const [batchId, setBatchId] = useState<string | null>(null);
  const [warnings, setWarnings] = useState<string[]>([]);
  const [preview, setPreview] = useState<ImportPreview | null>(null);
  const [report, setReport] = useState<CommitReport | null>(null);
  // The user's choice for invoices whose lines do not give the file's amounts.
  const [keepFigures, setKeepFigures] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const entry = SOURCES.find((s) => s.id === source) ?? null;
  const go = (s: Step) => {
    setError(null);
    setStep(s);
  };

  const choose = (id: ImportSource) => {
    setSource(id);
    setFiles([]);
    setSbUser(null);
    setColumns([]);
    setMapping({});
    setBatchId(null);
    setPreview(null);
    setReport(null);
    setWarnings([]);
  };

  const pickFiles = async () => {
    if (!entry?.ext) return;
    setError(null);
    try {
      const picked = await openDialog({ multiple: true, filters: [{ name: entry.ext.toUpperCase(), extensions: [entry.ext] }] });
      if (picked === null) return;
      setFiles(Array.isArray(picked) ? picked : [picked]);
    } catch (e) {
      setError(e === "BRIDGE_HTTP_404" ? t("shared.import.errors.needsWindow") : errorText(e, t("shared.import.errors.filePicker")));
    }
  };

  const checkSmartbill = async () => {
    setBusy(true);
    setError(null);
    try {
      const creds = await api.integrations.getSmartbillCredentials(props.companyId);
      if (creds.configured) setSbUser(creds.user ?? "");
      else setError(t("shared.import.errors.smartbillNotConfigured"));
    } catch (e) {
      setError(errorText(e, t("shared.import.errors.smartbillCreds")));
    } finally {
      setBusy(false);
    }
  };

  const stage = async (map: Record<string, string>) => {
    if (!source) return;
    setBusy(true);
    setError(null);
    try {
      const paths = source === "SMARTBILL_REST" ? [] : files;
      const columnMap = source === "SAGA_DBF" && Object.keys(map).length > 0 ? map : null;
      const staged = await api.importWaveC.stage(props.companyId, source, paths, columnMap);
      const shown = await api.importWaveC.preview(props.companyId, staged.batchId);
      setBatchId(staged.batchId);
      setWarnings(staged.warnings);
      setPreview(shown);
      setKeepFigures(false);
      go("preview");
    } catch (e) {
      setError(errorText(e, t("shared.import.errors.stage")));
    } finally {
      setBusy(false);
    }
  };

  const proceed = async () => {
    if (source !== "SAGA_DBF") return stage({});
    setBusy(true);
    setError(null);
    try {
      const detected = await api.importWaveC.detectColumns(props.companyId, source, files);
      const map: Record<string, string> = {};
      for (const c of detected) map[c.name] = "(skip)";
      setColumns(detected);
      setMapping(map);
      setBusy(false);
      if (detected.length > 0) go("columns");
      else await stage({});
    } catch (e) {
      setError(errorText(e, t("shared.import.errors.detectColumns")));
      setBusy(false);
    }
  };

  const commit = async () => {
    if (!batchId) return;
    setBusy(true);
    setError(null);
    try {
      const r = await api.importWaveC.commit(props.companyId, batchId, { keepSourceFigures: keepFigures });
      setReport(r);
      go("commit");
      props.onSuccess();
    } catch (e) {
      setError(errorText(e, t("shared.import.errors.commit")));
    } finally {
      setBusy(false);
    }
  };

  const back = () => {
    if (step === "preview") go(source === "SAGA_DBF" && columns.length > 0 ? "columns" : "input");
    else if (step === "columns") go("input");
    else if (step === "input") go("source");
  };

  const steps: Step[] = ["source", "input", ...(source === "SAGA_DBF" && columns.length > 0 ? (["columns"] as Step[]) : []), "preview", "commit"];
  const stepKey = (s: Step) => (s === "commit" ? "confirm" : s);
  const at = steps.indexOf(step);
  const inputReady = source === "SMARTBILL_REST" ? sbUser !== null : files.length > 0;

  return (
    <Dialog width={580} label={t("shared.import.title")} onClose={props.onClose}>
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="m-0 text-[16px] font-semibold">{t("shared.import.title")}</h3>
          <p className="m-0 text-[12px] text-(--muted)">{t("shared.import.subtitle")}</p>
        </div>
        <button type="button" className="btn ghost" aria-label={t("shared.common.close")} onClick={props.onClose}>
          ×
        </button>
      </div>
      <ol className="flex flex-wrap items-center gap-2 m-0 p-0 list-none text-[12px]" aria-label="steps">
        {steps.map((s, i) => (
          <li key={s} className="flex items-center gap-1" style={{ fontWeight: i === at ? 700 : 400 }}>
            <span
              className="inline-flex items-center justify-center rounded-full w-5 h-5 text-white"
              style={{ background: i < at ? "#059669" : i === at ? "#111827" : "var(--border)" }}
            >
              {i < at ? "✓" : i + 1}
            </span>
            {t(`shared.import.steps.${stepKey(s)}`)}
            {i < steps.length - 1 && <span className="text-(--muted)">›</span>}
          </li>
        ))}
      </ol>
      <div className="flex flex-col gap-3 overflow-y-auto" style={{ maxHeight: "60vh" }}>
        {error && (
          <div role="alert" className="rounded-[6px] p-2 text-[13px]" style={{ background: "#FEE2E2", border: "1px solid #FECACA", color: "#991B1B" }}>
            {error}
          </div>
        )}
        {step === "source" && <SourceStep source={source} onChoose={choose} />}
        {step === "input" && entry && (
          <InputStep entry={entry} files={files} sbUser={sbUser} busy={busy} onPickFiles={() => void pickFiles()} onCheckSmartbill={() => void checkSmartbill()} />
        )}
        {step === "columns" && <ColumnsStep columns={columns} mapping={mapping} onMapping={setMapping} />}
        {step === "preview" && preview && <PreviewStep preview={preview} warnings={warnings} keepFigures={keepFigures} onKeepFigures={setKeepFigures} />}
        {step === "commit" && report && <CommitStep report={report} />}
      </div>
      <div className="flex justify-end gap-2">
        {(step === "source" || step === "commit") && (
          <button type="button" className="btn" onClick={props.onClose}>
            {t("shared.common.close")}
          </button>
        )}
        {(step === "input" || step === "columns" || step === "preview") && (
          <button type="button" className="btn" disabled={busy} onClick={back}>
            {t("shared.import.nav.back")}
          </button>
        )}
        {step === "source" && (
          <button type="button" className="btn primary" disabled={!source} onClick={() => go("input")}>
            {t("shared.import.nav.next")}
          </button>
        )}
        {step === "input" && (
          <button type="button" className="btn primary" disabled={busy || !inputReady} onClick={() => void proceed()}>
            {busy ? t("shared.import.loading") : t("shared.import.nav.next")}
          </button>
        )}
        {step === "columns" && (
          <button type="button" className="btn primary" disabled={busy} onClick={() => void stage(mapping)}>
            {busy ? t("shared.import.loading") : t("shared.import.nav.next")}
          </button>
        )}
        {step === "preview" && (
          <button
            type="button"
            className="btn primary"
            disabled={busy || !batchId || (preview !== null && previewTotal(preview) === 0)}
            onClick={() => void commit()}
          >
            {busy ? t("shared.import.loading") : t("shared.import.nav.commit")}
          </button>
        )}
      </div>
    </Dialog>
  );
}
