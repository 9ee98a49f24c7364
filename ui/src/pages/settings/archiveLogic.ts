// The pure parts of the Settings cards of backup, archive folder and personal data: the
// names the save dialogs propose, the archive size as read, the wipe's confirmation and the
// order of its calls.

const pad2 = (n: number) => String(n).padStart(2, "0");

/** The proposed name of a full backup: rovendra_backup_20261217.zip (the UTC day). */
export function backupFileName(now: Date): string {
  return `rovendra_backup_${now.getUTCFullYear()}${pad2(now.getUTCMonth() + 1)}${pad2(now.getUTCDate())}.zip`;
}

/** The proposed name of the personal-data export: varnesta-date-2026-12-17.zip (the UTC day). */
export function personalDataFileName(now: Date): string {
  return `varnesta-date-${now.toISOString().slice(0, 10)}.zip`;
}

/**
 * Bytes as a Romanian reader reads them, with the decimal comma: 512 B, 1,5 KB, 2,0 MB,
 * 1,25 GB (1024 as the step). A figure that its rounding carries to 1024 is said in the
 * next unit (1,0 MB, not 1024,0 KB).
 */
export function formatArchiveSize(bytes: number | undefined): string {
  const b = bytes ?? 0;
  if (b < 1024) return `${b} B`;
  const units = [
    ["KB", 1],
    ["MB", 1],
    ["GB", 2],
  ] as const;
  let value = b / 1024;
  for (let i = 0; i < units.length; i++) {
    const [unit, digits] = units[i];
    const shown = value.toFixed(digits);
    if (Number(shown) < 1024 || i === units.length - 1) return `${shown.replace(".", ",")} ${unit}`;
    value /= 1024;
  }
  return `${b} B`;
}

export const WIPE_WORD = "STERGE";

/** The wipe's confirm button works only for the typed word, and not while a wipe runs. */
export function wipeConfirmReady(typed: string, running: boolean): boolean {
  return !running && typed.trim().toUpperCase() === WIPE_WORD;
}

/** The backend refuses a wipe while documents are under the legal retention with this mark. */
export function isRetentionRefusal(text: string): boolean {
  return text.includes("5 ani");
}

/** What the wipe needs from the screen: the command, the error text and two questions. */
export type WipeSteps = {
  wipe: (acknowledgeRetention: boolean | null, retentionBackupPath: string | null) => Promise<unknown>;
  errorText: (error: unknown) => string;
  /** The retention warning with OK and Cancel; true for OK. */
  confirmRetention: (refusal: string) => Promise<boolean>;
  /** Where the backup of the retained documents goes; null when cancelled. */
  chooseBackupPath: () => Promise<string | null>;
};

export type WipeOutcome = { kind: "wiped" } | { kind: "cancelled" } | { kind: "failed"; error: unknown };

/**
 * The wipe: asked first without acknowledgement; a retention refusal asks the user to
 * acknowledge and to choose where the backup of the retained documents is written, and the
 * wipe is asked again with both. Any other failure, or a failure of the second call, ends it.
 */
export async function runWipe(steps: WipeSteps): Promise<WipeOutcome> {
  try {
    await steps.wipe(null, null);
    return { kind: "wiped" };
  } catch (error) {
    const text = steps.errorText(error);
    if (!isRetentionRefusal(text)) return { kind: "failed", error };
    if (!(await steps.confirmRetention(text))) return { kind: "cancelled" };
    const path = await steps.chooseBackupPath();
    if (!path) return { kind: "cancelled" };
    try {
      await steps.wipe(true, path);
      return { kind: "wiped" };
    } catch (second) {
      return { kind: "failed", error: second };
    }
  }
}

/**
 * Waits for the program to answer again after it restarts itself (a restore): asks which
 * start of the program answers until it is another than `before`; a failed question is the
 * program not back yet. True once the new one answers, false past `timeoutMs`.
 */
export async function waitForRestart(
  before: string,
  ask: () => Promise<string>,
  { intervalMs = 500, timeoutMs = 120_000, sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms)), now = () => Date.now() } = {},
): Promise<boolean> {
  const until = now() + timeoutMs;
  while (now() < until) {
    await sleep(intervalMs);
    try {
      if ((await ask()) !== before) return true;
    } catch {
      // Stopped, or not listening yet.
    }
  }
  return false;
}

/** What import_backup answers: where the replaced data went, and what the restore found. */
export type RestoreResult = {
  safetyCopy: string;
  archiveSafetyCopy: string | null;
  /** How many restored journals do not balance, and the first of them named. */
  unbalancedJournalCount: number;
  unbalancedJournals: string[];
  /** Each invoice whose totals were made again from its lines, named with both figures. */
  remadeInvoiceTotals: string[];
};

/** How many of each list the restore's report shows; the rest are counted. */
export const RESTORE_FINDINGS_SHOWN = 20;

/**
 * The restore's findings the user must read before the program starts on the restored books:
 * the invoices whose totals were made again from their lines, then the journals that do not
 * balance, each list cut at RESTORE_FINDINGS_SHOWN with the rest counted. Null when there is
 * nothing to tell (an older backend answers neither list).
 */
export function restoreFindings(
  kept: Partial<Pick<RestoreResult, "unbalancedJournalCount" | "unbalancedJournals" | "remadeInvoiceTotals">>,
  text: (key: string, values?: Record<string, unknown>) => string,
): string | null {
  const parts: string[] = [];
  const list = (lines: string[], total: number) => {
    const shown = lines.slice(0, RESTORE_FINDINGS_SHOWN).map((line) => `• ${line}`);
    if (total > shown.length) shown.push(text("restoreFindings.more", { count: total - shown.length }));
    return shown.join("\n");
  };
  const remade = kept.remadeInvoiceTotals ?? [];
  if (remade.length > 0) parts.push(`${text("restoreFindings.remadeTotals", { count: remade.length })}\n${list(remade, remade.length)}`);
  const journals = kept.unbalancedJournals ?? [];
  const journalCount = Math.max(kept.unbalancedJournalCount ?? 0, journals.length);
  if (journalCount > 0) parts.push(`${text("restoreFindings.unbalanced", { count: journalCount })}\n${list(journals, journalCount)}`);
  return parts.length > 0 ? parts.join("\n\n") : null;
}
