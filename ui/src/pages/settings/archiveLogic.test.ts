import { describe, expect, test, vi } from "vitest";
import { backupFileName, formatArchiveSize, isRetentionRefusal, personalDataFileName, RESTORE_FINDINGS_SHOWN, restoreFindings, runWipe, waitForRestart, wipeConfirmReady, type WipeSteps } from "./archiveLogic";

describe("archive cards: proposed names and the size", () => {
  test("names take the UTC day, also just before local midnight", () => {
    const lateUtc = new Date(Date.UTC(2026, 11, 31, 23, 59, 30));
    expect(backupFileName(lateUtc)).toBe("rovendra_backup_20261231.zip");
    expect(personalDataFileName(lateUtc)).toBe("varnesta-date-2026-12-31.zip");
    expect(backupFileName(new Date(Date.UTC(2027, 0, 5, 0, 0, 1)))).toBe("rovendra_backup_20270105.zip");
  });

  test.each([
    [undefined, "0 B"],
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1,0 KB"],
    [1536, "1,5 KB"],
    [29_184, "28,5 KB"],
    // Rounded up to a whole 1024 of its unit, it is said in the next one.
    [1024 ** 2 - 1, "1,0 MB"],
    [1024 ** 2, "1,0 MB"],
    [1024 ** 3 - 1, "1,00 GB"],
    [5 * 1024 ** 3 + 1024 ** 3 / 4, "5,25 GB"],
  ])("%s bytes read %s", (bytes, text) => {
    expect(formatArchiveSize(bytes)).toBe(text);
  });
});

describe("wipe confirmation", () => {
  test.each([
    ["STERGE", false, true],
    ["  sterge ", false, true],
    ["STERGE", true, false],
    ["ȘTERGE", false, false],
    ["STERG", false, false],
    ["", false, false],
  ])("%j while running=%s → %s", (typed, running, ready) => {
    expect(wipeConfirmReady(typed, running)).toBe(ready);
  });

  test("the retention refusal is told by its legal term", () => {
    expect(isRetentionRefusal("1 documente contabile au sub 5 ani — termenul legal de păstrare (L82/1991).")).toBe(true);
    expect(isRetentionRefusal("Eroare la arhivă/backup. Verificați spațiul pe disc și permisiunile.")).toBe(false);
  });
});

describe("wipe: the order of its calls", () => {
  const refusal = { kind: "Validation", message: "3 documente contabile au sub 5 ani — termenul legal de păstrare (L82/1991)." };
  const steps = (over: Partial<Omit<WipeSteps, "wipe">> = {}) => ({
    errorText: (e: unknown) => (e as { message: string }).message,
    confirmRetention: vi.fn<WipeSteps["confirmRetention"]>().mockResolvedValue(true),
    chooseBackupPath: vi.fn<WipeSteps["chooseBackupPath"]>().mockResolvedValue("/home/u/retinute.zip"),
    ...over,
    wipe: vi.fn<WipeSteps["wipe"]>().mockResolvedValue(null),
  });

  test("nothing under retention: one call without acknowledgement", async () => {
    const s = steps();
    expect(await runWipe(s)).toEqual({ kind: "wiped" });
    expect(s.wipe.mock.calls).toEqual([[null, null]]);
    expect(s.confirmRetention).not.toHaveBeenCalled();
  });

  test("under retention: acknowledged, the backup path chosen, asked again with both", async () => {
    const s = steps();
    s.wipe.mockRejectedValueOnce(refusal);
    expect(await runWipe(s)).toEqual({ kind: "wiped" });
    expect(s.confirmRetention).toHaveBeenCalledWith(refusal.message);
    expect(s.wipe.mock.calls).toEqual([
      [null, null],
      [true, "/home/u/retinute.zip"],
    ]);
  });

  test.each([
    ["the warning is cancelled", { confirmRetention: vi.fn<WipeSteps["confirmRetention"]>().mockResolvedValue(false) }],
    ["the save dialog is cancelled", { chooseBackupPath: vi.fn<WipeSteps["chooseBackupPath"]>().mockResolvedValue(null) }],
  ])("under retention, %s: nothing more is asked", async (_, over) => {
    const s = steps(over);
    s.wipe.mockRejectedValueOnce(refusal);
    expect(await runWipe(s)).toEqual({ kind: "cancelled" });
    expect(s.wipe).toHaveBeenCalledTimes(1);
  });

  test("another failure, or a failure of the second call, is reported with its error", async () => {
    const disk = { kind: "Archive", message: "" };
    const first = steps();
    first.wipe.mockRejectedValueOnce(disk);
    expect(await runWipe(first)).toEqual({ kind: "failed", error: disk });
    expect(first.confirmRetention).not.toHaveBeenCalled();

    const second = steps();
    second.wipe.mockRejectedValueOnce(refusal).mockRejectedValueOnce(disk);
    expect(await runWipe(second)).toEqual({ kind: "failed", error: disk });
  });
});

describe("waiting for the program after a restore", () => {
  // A clock that moves only when the wait sleeps.
  const clock = () => {
    let t = 0;
    return { now: () => t, sleep: async (ms: number) => void (t += ms) };
  };

  test("the old program still answering, then down, then the new one: true at the new one", async () => {
    const replies: Array<string | Error> = ["a1", "a1", new Error("Failed to fetch"), new Error("Failed to fetch"), "b2"];
    const ask = vi.fn(async () => {
      const r = replies.shift()!;
      if (r instanceof Error) throw r;
      return r;
    });
    expect(await waitForRestart("a1", ask, clock())).toBe(true);
    expect(ask).toHaveBeenCalledTimes(5);
  });

  test("a program that never comes back: false once the time is up", async () => {
    const ask = vi.fn(async () => {
      throw new Error("Failed to fetch");
    });
    expect(await waitForRestart("a1", ask, { ...clock(), intervalMs: 500, timeoutMs: 5_000 })).toBe(false);
    expect(ask).toHaveBeenCalledTimes(10);
  });
});

describe("the restore's findings", () => {
  const text = (key: string, values?: Record<string, unknown>) => `${key}${values ? JSON.stringify(values) : ""}`;
  const invoices = (n: number) => Array.from({ length: n }, (_, i) => `Factura F-${i + 1}: total 999999.00 refăcut din linii la 121.00 (bază 100.00, TVA 21.00)`);

  test("nothing found, or an older backend that answers no list: nothing to tell", () => {
    expect(restoreFindings({ unbalancedJournalCount: 0, unbalancedJournals: [], remadeInvoiceTotals: [] }, text)).toBeNull();
    expect(restoreFindings({}, text)).toBeNull();
  });

  test("each remade invoice is named with both figures, then the journals counted beyond those named", () => {
    const got = restoreFindings(
      { remadeInvoiceTotals: invoices(2), unbalancedJournalCount: 3, unbalancedJournals: ["J1 din 2026-03-31 (Vânzări): debit 1.00, credit 121.00"] },
      text,
    );
    expect(got).toBe(
      [
        'restoreFindings.remadeTotals{"count":2}',
        "• Factura F-1: total 999999.00 refăcut din linii la 121.00 (bază 100.00, TVA 21.00)",
        "• Factura F-2: total 999999.00 refăcut din linii la 121.00 (bază 100.00, TVA 21.00)",
        "",
        'restoreFindings.unbalanced{"count":3}',
        "• J1 din 2026-03-31 (Vânzări): debit 1.00, credit 121.00",
        'restoreFindings.more{"count":2}',
      ].join("\n"),
    );
  });

  test("a long list shows its first lines and counts the rest", () => {
    const lines = (restoreFindings({ remadeInvoiceTotals: invoices(RESTORE_FINDINGS_SHOWN + 5) }, text) ?? "").split("\n");
    expect(lines).toHaveLength(1 + RESTORE_FINDINGS_SHOWN + 1);
    expect(lines.at(-2)).toContain(`F-${RESTORE_FINDINGS_SHOWN}:`);
    expect(lines.at(-1)).toBe('restoreFindings.more{"count":5}');
  });
});
