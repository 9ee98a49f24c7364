// What the tax-return tabs of the reports page share: the active company's record, who
// signs (the company's legal representative), the XML preview as a page, the official
// export with the validator's verdict, and the list of the validator's findings.

import type { UseQueryResult } from "@tanstack/react-query";
import type { TFunction } from "i18next";
import { api } from "../../../lib/api";
import type { DeclExportResult } from "../../../lib/api/payroll";
import type { Company } from "../../../lib/api/companies";
import { errorText, notify } from "../../../lib/invoke";
import { useCompany } from "../../../lib/queries/companies";
import { confirmAction, openPath, saveDialog } from "../../../lib/shell";
import { dukVerdict, exportAskingFirst } from "../../../lib/declarationRules";

export type CompanyRecord = Company & {
  legalRepLastName?: string | null;
  legalRepFirstName?: string | null;
  legalRepFunction?: string | null;
};

export function useCompanyRecord(companyId: string): UseQueryResult<CompanyRecord> {
  return useCompany(companyId, { enabled: companyId !== "" });
}

export const digitsOnly = (cui: string | null | undefined) => (cui ?? "").replace(/\D/g, "");
export const joinedAddress = (c: CompanyRecord) => [c.address, c.city, c.county].map((p) => (p ?? "").trim()).filter((p) => p !== "").join(", ");
export const present = (v: string | null | undefined) => (v && v.trim() !== "" ? v : null);

export type Declarant = { last: string; first: string; function: string };

/** The company's legal representative, or null when any of the three is missing. */
export function declarantOf(c: CompanyRecord | undefined): Declarant | null {
  const last = c?.legalRepLastName?.trim() ?? "";
  const first = c?.legalRepFirstName?.trim() ?? "";
  const fn = c?.legalRepFunction?.trim() ?? "";
  return last && first && fn ? { last, first, function: fn } : null;
}

/** A whole number of a figure text, halves upward; 0 for a text that is no number. */
export function rounded(v: string | null | undefined): number {
  const n = Number.parseFloat(v ?? "");
  return Number.isFinite(n) ? Math.round(n) : 0;
}

const escapeHtml = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/** The XML shown as a page in the browser. */
export async function previewAsPage(build: () => Promise<string>, fileName: string, t: TFunction): Promise<void> {
  try {
    const xml = await build();
    const html = `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(fileName)}</title></head><body><pre>${escapeHtml(xml)}</pre></body></html>`;
    await api.declarations.openDocInBrowser(html, fileName);
  } catch (e) {
    notify.error(errorText(e, t("taxDecl.common.previewFailed")));
  }
}

/**
 * The preview and the official export of a return built from its header (`header` answers
 * null after telling the user what is missing): the export waits for the user's confirmation
 * of the figures, and hands the validator's findings to `onIssues`.
 */
export function declarationFile<H>(opts: {
  t: TFunction;
  code: "d100" | "d101";
  header: () => H | null;
  confirmed: boolean;
  previewXml: (h: H) => Promise<string>;
  exportXml: (h: H, path: string, skip: boolean, confirmOpenPeriod: boolean) => Promise<DeclExportResult>;
  defaultPath: string;
  onIssues: (issues: DeclExportResult["issues"]) => void;
}) {
  const { t, code } = opts;
  const preview = async () => {
    const h = opts.header();
    if (h) await previewAsPage(() => opts.previewXml(h), `${code}.xml.html`, t);
  };
  const doExport = async (skip: boolean) => {
    if (!opts.confirmed) {
      notify.warn(t("taxDecl.common.confirmFirst"));
      return;
    }
    const h = opts.header();
    if (!h) return;
    const found = await exportOfficial({
      title: t(`taxDecl.${code}.saveTitle`),
      defaultPath: opts.defaultPath,
      run: (path, confirmOpenPeriod) => opts.exportXml(h, path, skip, confirmOpenPeriod),
      savedValidated: (path) => t(`taxDecl.${code}.savedValidated`, { path }),
      savedUnvalidated: (path) => t(`taxDecl.${code}.savedUnvalidated`, { path }),
      failed: t("taxDecl.common.exportFailed"),
      t,
    });
    if (found) opts.onIssues(found);
  };
  return { preview, doExport };
}

/**
 * The official export: the save dialog, the command, and its verdict. Answers the reply's
 * issues when the validator refused (the caller offers "export anyway"), [] otherwise.
 */
export async function exportOfficial(opts: {
  title: string;
  defaultPath: string;
  /** The command; `confirmOpenPeriod` the user's yes to filing a period not over yet. */
  run: (path: string, confirmOpenPeriod: boolean) => Promise<DeclExportResult>;
  savedValidated: (path: string) => string;
  savedUnvalidated: (path: string) => string;
  failed: string;
  t: TFunction;
}): Promise<DeclExportResult["issues"] | null> {
  const path = await saveDialog({ title: opts.title, defaultPath: opts.defaultPath, filters: [{ name: "XML", extensions: ["xml"] }] });
  if (!path) return null;
  try {
    // A return that locks months not over yet asks first, in the export's own words.
    const r = await exportAskingFirst(
      (confirmOpenPeriod) => opts.run(path, confirmOpenPeriod),
      (question) => confirmAction(question, { title: opts.t("declarations.dialogs.openPeriodTitle"), kind: "warning" }),
    );
    if (!r) return null;
    if (!r.written) {
      notify.error(opts.t("taxDecl.common.dukErrors"));
      return r.issues;
    }
    const verdict = dukVerdict(r);
    if (verdict === "errors") notify.warn(opts.t("taxDecl.common.savedWithErrors", { path: r.path }));
    else notify.success(verdict === "valid" ? opts.savedValidated(r.path) : opts.savedUnvalidated(r.path));
    try {
      await openPath(r.path);
    } catch {
      // The file is saved; a missing default program for it changes nothing.
    }
    return [];
  } catch (e) {
    notify.error(errorText(e, opts.failed));
    return null;
  }
}

export function IssuesList({ issues, onAnyway, testId }: { issues: DeclExportResult["issues"]; onAnyway: () => void; testId: string }) {
  if (issues.length === 0) return null;
  return (
    <div className="card p-4 flex flex-col gap-2" data-testid={testId}>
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
        <button type="button" className="btn" onClick={onAnyway} data-testid={`${testId}-anyway`}>
          Exportă oricum (ignoră DUK)
        </button>
      </div>
    </div>
  );
}
