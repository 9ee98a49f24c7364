import { createElement as h } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import "../../../i18n";
import type { EventHandler } from "../../../lib/bridge";
import { PROGRESS_EVENT, withProgress, type MonthDone } from "../../../lib/glProgress";
import { SaftProgress } from "./SaftTab";
import { postingScope } from "./saftRules";

const told = (month: string, monthsDone: number, monthsTotal: number, companyId = "c1") => ({ companyId, month, monthsDone, monthsTotal });

describe("the D406 file's posting progress", () => {
  it("the year's file posts nothing; a month's and a quarter's count their own months", () => {
    expect(postingScope("c1", 2026, 5, "annual")).toBeNull();
    expect(postingScope("c1", 2026, 5, "monthly")).toEqual({ companyId: "c1", firstMonth: "2026-05", lastMonth: "2026-05" });
    expect(postingScope("c1", 2026, 5, "quarterly")).toEqual({ companyId: "c1", firstMonth: "2026-04", lastMonth: "2026-06" });
  });

  it("a quarter's export shows its months as posted, leaves a ledger run's aside and clears at the answer", async () => {
    let handler: EventHandler | null = null;
    const subscribe = async (name: string, hd: EventHandler) => {
      expect(name).toBe(PROGRESS_EVENT);
      handler = hd;
      return () => (handler = null);
    };
    let answer!: (v: string) => void;
    const shown: (MonthDone | null)[] = [];
    const scope = postingScope("c1", 2026, 5, "quarterly")!;
    const run = withProgress(scope, () => new Promise<string>((res) => (answer = res)), (p) => shown.push(p), subscribe);
    await Promise.resolve();
    const send = (payload: unknown) => handler!({ event: PROGRESS_EVENT, payload });
    // April locked: the first month posted is told as the second of three.
    send(told("2026-06", 2, 3));
    send(told("2026-05", 1, 2)); // a ledger run of May–June started elsewhere
    send(told("2026-04", 2, 3, "c2"));
    send(told("2026-05", 3, 3));
    answer("<AuditFile/>");
    expect(await run).toBe("<AuditFile/>");
    expect(shown).toEqual([{ month: "2026-06", done: 2, total: 3 }, { month: "2026-05", done: 3, total: 3 }, null]);
    expect(handler).toBeNull();
  });

  it("says the month in Romanian, and nothing once cleared", () => {
    expect(renderToStaticMarkup(h(SaftProgress, { progress: { month: "2026-02", done: 2, total: 3 } }))).toContain(
      "Luna 2026-02 înregistrată în contabilitate (2 din 3)…",
    );
    expect(renderToStaticMarkup(h(SaftProgress, { progress: null }))).toMatch(/data-testid="saft-progress"><\/p>$/);
  });
});
