// The files of the reports page: the VAT summary as CSV and the invoice register as a
// workbook. Each runs the save dialog, the command, the notice and opens the saved file in its
// program; the invoice list's "Export XLSX" runs the same register export.

import { api } from "../api";
import type { ArchiveIntegrity } from "../api/system";
import { errorText, notify } from "../invoke";
import { openPath, saveDialog } from "../shell";

type T = (key: string, values?: Record<string, unknown>) => string;

const pad2 = (n: number) => String(n).padStart(2, "0");

/** The file name the VAT CSV dialog proposes: raport-tva-2028-02.csv. */
export function vatReportFileName(year: number, month: number): string {
  return `raport-tva-${year}-${pad2(month)}.csv`;
}

/** Runs the VAT CSV export of a month; false when the dialog was cancelled. */
export async function runVatCsvExport(companyId: string, year: number, month: number, dateFrom: string, dateTo: string, t: T): Promise<boolean> {
  const path = await saveDialog({
    title: t("reportsTabs.tva.dialogTitle"),
    defaultPath: vatReportFileName(year, month),
    filters: [{ name: "CSV", extensions: ["csv"] }],
  });
  if (!path) return false;
  try {
    const saved = await api.reports.exportReport("vat", { dateFrom, dateTo, companyId }, "csv", path);
    notify.success(t("reportsTabs.tva.saved", { path: saved }));
    openPath(saved).catch(() => undefined);
  } catch (error) {
    notify.error(errorText(error, t("reportsTabs.tva.failed")));
  }
  return true;
}

/**
 * The register of the company's invoices as a workbook. `openAfter` opens the saved file (the
 * reports page does, the invoice list does not); the fallback names the screen's own failure.
 */
export async function runInvoicesXlsxExport(companyId: string, t: T, options: { openAfter: boolean; failed: string }): Promise<boolean> {
  const path = await saveDialog({
    title: t("reportsTabs.tva.xlsxDialogTitle"),
    defaultPath: "facturi.xlsx",
    filters: [{ name: "Excel", extensions: ["xlsx"] }],
  });
  if (!path) return false;
  try {
    await api.integrations.exportInvoicesXlsx({ companyId }, path);
    notify.success(t("reportsTabs.tva.xlsxSaved", { path }));
    if (options.openAfter) openPath(path).catch(() => undefined);
  } catch (error) {
    notify.error(errorText(error, options.failed));
  }
  return true;
}

/** The company's invoice files as one ZIP in the data folder, opened once written. */
export async function runInvoicesZipExport(companyId: string, t: T): Promise<void> {
  try {
    const path = await api.archive.exportZip(companyId);
    notify.success(t("reportsTabs.tva.archiveSaved", { path }));
    openPath(path).catch(() => undefined);
  } catch (error) {
    notify.error(errorText(error, t("reportsTabs.tva.archiveFailed")));
  }
}

/**
 * The notice of an integrity check: the count checked when whole; otherwise the missing and
 * damaged files (how many of the missing ones are under the legal retention), with the first
 * five paths and " …" when there are more.
 */
export function integrityNotice(r: ArchiveIntegrity, t: T): { ok: boolean; text: string } {
  if (r.ok) return { ok: true, text: t("reportsTabs.tva.integrityOk", { count: r.checked }) };
  let text = t("reportsTabs.tva.integrityMissing", { missing: r.missing.length, checked: r.checked });
  if (r.missingUnderRetention > 0) text += t("reportsTabs.tva.integrityRetention", { n: r.missingUnderRetention });
  if (r.corrupted.length > 0) text += t("reportsTabs.tva.integrityCorrupted", { n: r.corrupted.length });
  const paths = [...r.missing, ...r.corrupted];
  text += "): " + paths.slice(0, 5).join(", ") + (paths.length > 5 ? " …" : "");
  return { ok: false, text };
}

/** The check the user asks for: every file is read again. */
export async function runArchiveIntegrityCheck(companyId: string, t: T): Promise<void> {
  try {
    const result = await api.archive.verifyIntegrityFully(companyId, true);
    const notice = integrityNotice(result, t);
    if (notice.ok) notify.success(notice.text);
    else notify.error(notice.text);
  } catch (error) {
    notify.error(errorText(error, t("reportsTabs.tva.integrityFailed")));
  }
}
