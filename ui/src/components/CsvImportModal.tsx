// The one dialog that brings partners or issued invoices of the active company in from a
// CSV file: the template, the file's first lines, a validation run (the import's dry run)
// and the import itself. Row messages come from the backend in Romanian.

import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../lib/api";
import type { CsvImportResult } from "../lib/api/types";
import { errorText } from "../lib/invoke";
import { saveTextFile } from "../lib/shell";
import { Icon } from "./Icon";
import { CancelButton, Modal } from "./kit/Modal";

export type CsvImportType = "invoices" | "contacts";

export const CSV_TEMPLATE_HEADERS: Record<CsvImportType, string> = {
  invoices: "company_cui;customer_cui;customer_name;series;number;issue_date;due_date;item_name;qty;unit;unit_price;vat_rate",
  contacts: "type;cui;name;address;city;county;email;phone",
};

const SHOWN_ERRORS = 5;

/** The first five non-empty lines of a text (split at LF or CR LF). */
export function previewLines(text: string): string[] {
  return text
    .split(/\r?\n/)
    .filter((line) => line !== "")
    .slice(0, 5);
}

type Props = {
  type: CsvImportType;
  companyId: string;
  onClose: () => void;
  onSuccess: (imported: number) => void;
};

export function CsvImportModal({ type, companyId, onClose, onSuccess }: Props) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  const [fileName, setFileName] = useState("");
  const [content, setContent] = useState("");
  const [preview, setPreview] = useState<string[]>([]);
  const [importing, setImporting] = useState(false);
  const [validating, setValidating] = useState(false);
  const [result, setResult] = useState<CsvImportResult | null>(null);
  const [dryRun, setDryRun] = useState<CsvImportResult | null>(null);
  const [error, setError] = useState<string | null>(null);

  const typeLabel = t(type === "invoices" ? "shared.csvImport.typeInvoices" : "shared.csvImport.typeContacts");

  const choose = async (file: File | undefined) => {
    if (!file) return;
    setFileName(file.name);
    setResult(null);
    setError(null);
    setDryRun(null);
    const text = await file.text();
    setContent(text);
    setPreview(previewLines(text));
  };

  const validate = async () => {
    if (!content) {
      setError(t("shared.csvImport.selectFile"));
      return;
    }
    setValidating(true);
    setError(null);
    try {
      const reply =
        type === "invoices" ? await api.importData.invoicesCsvDryRun(content, companyId) : await api.importData.contactsCsvDryRun(content, companyId);
      setDryRun(reply);
    } catch (e) {
      setError(errorText(e, t("shared.csvImport.validateFailed")));
    } finally {
      setValidating(false);
    }
  };

  const run = async () => {
    if (!content) {
      setError(t("shared.csvImport.selectFile"));
      return;
    }
    setImporting(true);
    setError(null);
    try {
      const reply = type === "invoices" ? await api.importData.invoicesCsv(content, companyId) : await api.importData.contactsCsv(content, companyId);
      setResult(reply);
      if (reply.imported > 0) onSuccess(reply.imported);
    } catch (e) {
      setError(errorText(e, t("shared.csvImport.importFailed")));
    } finally {
      setImporting(false);
    }
  };

  const saveTemplate = async () => {
    const name = type === "invoices" ? "template-facturi.csv" : "template-contacte.csv";
    try {
      const text = type === "invoices" ? await api.importData.invoicesCsvTemplate() : await api.importData.contactsCsvTemplate();
      await saveTextFile(async () => text, { defaultName: name, filterName: "CSV", extension: "csv" });
    } catch {
      const url = URL.createObjectURL(new Blob([CSV_TEMPLATE_HEADERS[type] + "\n"], { type: "text/csv;charset=utf-8;" }));
      const link = document.createElement("a");
      link.href = url;
      link.download = type === "invoices" ? "template_invoices.csv" : "template_contacts.csv";
      link.click();
      setTimeout(() => URL.revokeObjectURL(url), 10_000);
    }
  };

  const extra = (errors: string[]) => Math.max(0, errors.length - SHOWN_ERRORS);

  return (
    <Modal
      title={t("shared.csvImport.title", { type: typeLabel })}
      subtitle={t("shared.csvImport.description", { type: typeLabel.toLowerCase() })}
      closeLabel={t("shared.common.close")}
      testId="csv-import"
      width={520}
      className="max-h-[85vh]"
      busy={importing}
      onClose={onClose}
      bodyClassName="modal-body gap-3 flex flex-col overflow-y-auto"
      footer={
        <>
          <CancelButton>{t("shared.common.close")}</CancelButton>
          <button type="button" className="btn primary" disabled={!content || importing} onClick={() => void run()}>
            {importing ? t("shared.csvImport.importing") : t("shared.csvImport.importBtn")}
          </button>
        </>
      }
    >
          <div className="gap-2 flex items-center flex-wrap">
            <button type="button" className="btn" onClick={() => void saveTemplate()}>
              <Icon name="dl" />
              {t("shared.csvImport.downloadTemplate")}
            </button>
            <span className="text-[12px] text-(--text-dim)">{t("shared.csvImport.templateHint")}</span>
          </div>
          <div className="gap-2 flex items-center flex-wrap">
            <input
              ref={input}
              type="file"
              accept=".csv,.txt"
              className="hidden"
              data-testid="csv-file"
              onChange={(e) => {
                void choose(e.target.files?.[0]);
                e.target.value = "";
              }}
            />
            <button type="button" className="btn" onClick={() => input.current?.click()}>
              <Icon name="docUp" />
              {t("shared.csvImport.pickFile")}
            </button>
            {fileName && <span className="text-[12px] text-(--text-dim)">{fileName}</span>}
          </div>
          {preview.length > 0 && (
            <div>
              <div className="mb-1 text-[12px] text-(--text-dim)">{t("shared.csvImport.previewLabel", { n: preview.length })}</div>
              <pre className="mono m-0 p-2 text-[11px] max-h-[120px] overflow-auto rounded-[6px] bg-(--accent-soft)" data-testid="csv-preview">
                {preview.join("\n")}
              </pre>
            </div>
          )}
          {content && !result && (
            <div>
              <button type="button" className="btn" disabled={validating} onClick={() => void validate()}>
                {validating ? t("shared.csvImport.validating") : t("shared.csvImport.validateBtn")}
              </button>
            </div>
          )}
          {dryRun && !result && (
            <div className="text-[13px]" data-testid="csv-dry-run">
              <div className="font-semibold">{t("shared.csvImport.previewValid", { count: dryRun.imported })}</div>
              {dryRun.errors.slice(0, SHOWN_ERRORS).map((e, i) => (
                <div key={i} className="text-(--danger)">
                  • {e}
                </div>
              ))}
              {extra(dryRun.errors) > 0 && <div className="text-(--danger)">{t("shared.csvImport.moreErrors", { count: extra(dryRun.errors) })}</div>}
            </div>
          )}
          {result && (
            <div
              data-testid="csv-result"
              className="p-2.5 text-[13px] rounded-[6px]"
              style={
                result.errors.length === 0
                  ? { background: "#F0FDF4", border: "1px solid #BBF7D0", color: "#15803D" }
                  : { background: "#FFF7ED", border: "1px solid #FED7AA", color: "#C2410C" }
              }
            >
              <div className="font-semibold">{t("shared.csvImport.imported", { count: result.imported })}</div>
              {result.errors.slice(0, SHOWN_ERRORS).map((e, i) => (
                <div key={i}>{e}</div>
              ))}
              {extra(result.errors) > 0 && <div>{t("shared.csvImport.extraErrors", { count: extra(result.errors) })}</div>}
            </div>
          )}
          {error && (
            <div role="alert" className="p-2.5 text-[13px] rounded-[6px]" style={{ background: "#FEE2E2", border: "1px solid #FECACA", color: "#991B1B" }}>
              {error}
            </div>
          )}
    </Modal>
  );
}
