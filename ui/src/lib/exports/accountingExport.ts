// The SAGA and WinMentor files of a period's validated invoices: the save dialog, the
// command, the notice and the saved file opened in its program. The accounting-export tab
// and the invoice list's menu run the same steps.

import { api } from "../api";
import { errorText, notify } from "../invoke";
import { openPath, saveDialog } from "../shell";

export type AccountingProgram = "saga" | "winmentor";

/** The file name the save dialog proposes. */
export function proposedExportName(program: AccountingProgram, dateFrom: string, dateTo: string): string {
  return `facturi-${program}-${dateFrom}-${dateTo}.csv`;
}

/** Runs one export; false when the user cancelled the dialog. */
export async function runAccountingExport(
  program: AccountingProgram,
  companyId: string,
  dateFrom: string,
  dateTo: string,
  t: (key: string, values?: Record<string, unknown>) => string,
): Promise<boolean> {
  const path = await saveDialog({
    title: t(`reports.accountingExport.${program}.dialogTitle`),
    defaultPath: proposedExportName(program, dateFrom, dateTo),
    filters: [{ name: "CSV", extensions: ["csv"] }],
  });
  if (!path) return false;
  try {
    const saved =
      program === "saga"
        ? await api.integrations.exportSagaCsv(companyId, dateFrom, dateTo, path)
        : await api.integrations.exportWinmentorCsv(companyId, dateFrom, dateTo, path);
    notify.success(t(`reports.accountingExport.${program}.saved`, { path: saved }));
    openPath(saved).catch(() => undefined);
  } catch (error) {
    notify.error(errorText(error, t(`reports.accountingExport.${program}.failed`)));
  }
  return true;
}
