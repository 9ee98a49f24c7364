import { createElement as h } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import i18n from "../../i18n";
import type { EventHandler } from "../../lib/bridge";
import { formRange, GenerationProgress, monthDone, PROGRESS_EVENT, runScope, withProgress, type MonthDone } from "./GlGeneration";

const scope = runScope("c1", "2026-01-01", "2026-03-31");
const told = (month: string, monthsDone: number, monthsTotal = 3, companyId = "c1") => ({ companyId, month, monthsDone, monthsTotal });

describe("which progress events are the run's", () => {
  const shown: MonthDone = { month: "2026-02", done: 2, total: 3 };
  it.each([
    ["the first month", told("2026-01", 1), null, { month: "2026-01", done: 1, total: 3 }],
    ["the last month after the second", told("2026-03", 3), shown, { month: "2026-03", done: 3, total: 3 }],
    ["another company's run", told("2026-01", 1, 3, "c2"), null, null],
    ["a month before the run", told("2025-12", 1), null, null],
    ["a month after the run", told("2026-04", 3), null, null],
    ["a run of another length (started elsewhere)", told("2026-01", 1, 2), null, null],
    ["a month told again", told("2026-02", 2), shown, null],
    ["an earlier month arriving late", told("2026-01", 1), shown, null],
    ["no month done", told("2026-01", 0), null, null],
    ["more months done than the run holds", told("2026-03", 4), null, null],
    ["counts that are not numbers", { companyId: "c1", month: "2026-01", monthsDone: "1", monthsTotal: 3 }, null, null],
    ["a month in another form", told("2026-1", 1), null, null],
    ["no payload", null, null, null],
  ])("%s", (_, payload, before, expected) => {
    expect(monthDone(scope, payload, before)).toEqual(expected);
  });

  it("a run of one month takes its single event", () => {
    expect(monthDone(runScope("c1", "2026-02-01", "2026-02-28"), told("2026-02", 1, 1), null)).toEqual({ month: "2026-02", done: 1, total: 1 });
  });

  it("a run across the new year counts its months", () => {
    expect(monthDone(runScope("c1", "2025-11-01", "2026-01-31"), told("2026-01", 3), null)).toEqual({ month: "2026-01", done: 3, total: 3 });
  });
});

/** A stand-in for the event stream: one subscription at a time, and what happened in order. */
function stream() {
  const log: string[] = [];
  let handler: EventHandler | null = null;
  return {
    log,
    subscribe: async (name: string, h: EventHandler) => {
      log.push(`subscribe ${name}`);
      handler = h;
      return () => {
        log.push("unsubscribe");
        handler = null;
      };
    },
    send: (payload: unknown) => handler?.({ event: PROGRESS_EVENT, payload }),
  };
}

function pending<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const ro = i18n.getFixedT("ro");
const text = (p: MonthDone | null) => (p === null ? "cleared" : ro("glPosting.progress.month", p));

describe("a run of three months through its progress", () => {
  it("shows each month as it is written, leaves others' events aside and clears at the answer", async () => {
    const events = stream();
    const answer = pending<string>();
    const shown: string[] = [];
    const run = withProgress(
      scope,
      () => {
        events.log.push("command sent");
        return answer.promise;
      },
      (p) => shown.push(text(p)),
      events.subscribe,
    );
    await Promise.resolve();
    await Promise.resolve();
    events.send(told("2026-01", 1));
    events.send(told("2026-01", 1, 1, "c2"));
    events.send(told("2026-02", 2));
    expect(shown).toEqual(["Luna 2026-01 generată (1 din 3)…", "Luna 2026-02 generată (2 din 3)…"]);
    events.send(told("2026-03", 3));
    answer.resolve("reply");
    expect(await run).toBe("reply");
    expect(shown).toEqual(["Luna 2026-01 generată (1 din 3)…", "Luna 2026-02 generată (2 din 3)…", "Luna 2026-03 generată (3 din 3)…", "cleared"]);
    // Listening starts before the command goes, so the first month cannot be missed.
    expect(events.log).toEqual([`subscribe ${PROGRESS_EVENT}`, "command sent", "unsubscribe"]);
    events.send(told("2026-03", 3));
    expect(shown.at(-1)).toBe("cleared");
  });

  it("a later month's refusal comes through as it is, the progress cleared", async () => {
    const events = stream();
    const answer = pending<string>();
    const shown: string[] = [];
    const run = withProgress(scope, () => answer.promise, (p) => shown.push(text(p)), events.subscribe);
    await Promise.resolve();
    await Promise.resolve();
    events.send(told("2026-01", 1));
    const refusal = new Error("Notele contabile ale lunii 2026-01 au fost generate și rămân înregistrate; luna 2026-02 nu a fost generată: …");
    answer.reject(refusal);
    await expect(run).rejects.toBe(refusal);
    expect(shown).toEqual(["Luna 2026-01 generată (1 din 3)…", "cleared"]);
    expect(events.log.at(-1)).toBe("unsubscribe");
  });

  it("without the event stream the run still answers", async () => {
    const shown: string[] = [];
    const failing = async () => {
      throw new Error("no stream");
    };
    expect(await withProgress(scope, async () => "reply", (p) => shown.push(text(p)), failing)).toBe("reply");
    expect(shown).toEqual(["cleared"]);
  });
});

describe("the range form", () => {
  const name = ({ year, month }: { year: number; month: number }) => `${month}/${year}`;
  it.each([
    ["three months", "2026-01", "2026-03", { periodFrom: "2026-01-01", periodTo: "2026-03-31", label: "1/2026 – 3/2026" }],
    ["a leap February as the last", "2024-01", "2024-02", { periodFrom: "2024-01-01", periodTo: "2024-02-29", label: "1/2024 – 2/2024" }],
    ["across the new year", "2025-12", "2026-01", { periodFrom: "2025-12-01", periodTo: "2026-01-31", label: "12/2025 – 1/2026" }],
    ["one month", "2026-02", "2026-02", { periodFrom: "2026-02-01", periodTo: "2026-02-28", label: "2/2026" }],
    ["the first after the last", "2026-03", "2026-01", null],
    ["a month missing", "", "2026-01", null],
    ["no such month", "2026-13", "2026-13", null],
  ])("%s", (_, from, to, expected) => {
    expect(formRange(from, to, name)).toEqual(expected);
  });
});

it("the progress line shows the month told and nothing between runs", async () => {
  await i18n.changeLanguage("ro");
  expect(renderToStaticMarkup(h(GenerationProgress, { progress: { month: "2026-02", done: 2, total: 3 } }))).toContain(">Luna 2026-02 generată (2 din 3)…</p>");
  expect(renderToStaticMarkup(h(GenerationProgress, { progress: null }))).toMatch(/data-testid="generation-progress"><\/p>$/);
});
