// The progress of a run that posts the ledger month by month (the ledger's own generation,
// or the D406 export posting its period's months first): the event the backend sends after
// each month, which of them are the run a screen started, and the run wrapped so its
// progress is shown while it goes and cleared when its answer comes.

import { listen, type EventHandler, type UnlistenFn } from "./bridge";

/** The event the generation sends after each month of a run is written. */
export const PROGRESS_EVENT = "gl_generation_progress";

/** A month of a run written: "YYYY-MM", how many months are done and how many the run holds. */
export type MonthDone = { month: string; done: number; total: number };

/** The run a screen started: its company and its first and last month, "YYYY-MM". */
export type RunScope = { companyId: string; firstMonth: string; lastMonth: string };

/** The run of the days from `periodFrom` to `periodTo` ("YYYY-MM-DD"). */
export function runScope(companyId: string, periodFrom: string, periodTo: string): RunScope {
  return { companyId, firstMonth: periodFrom.slice(0, 7), lastMonth: periodTo.slice(0, 7) };
}

/** How many calendar months lie from `first` to `last` ("YYYY-MM"), both counted. */
export function monthsOf(first: string, last: string): number {
  const index = (m: string) => Number(m.slice(0, 4)) * 12 + Number(m.slice(5, 7));
  return index(last) - index(first) + 1;
}

/**
 * What the event tells of this run: the month it names done, or null when it is not this
 * run's (another company, a month outside the run, another count of months: a run started
 * elsewhere) or comes after a later month was already told.
 */
export function monthDone(scope: RunScope, payload: unknown, shown: MonthDone | null): MonthDone | null {
  if (payload === null || typeof payload !== "object") return null;
  const { companyId, month, monthsDone, monthsTotal } = payload as Record<string, unknown>;
  if (companyId !== scope.companyId || typeof month !== "string" || !/^\d{4}-\d{2}$/.test(month)) return null;
  if (month < scope.firstMonth || month > scope.lastMonth) return null;
  if (typeof monthsDone !== "number" || typeof monthsTotal !== "number" || !Number.isInteger(monthsDone)) return null;
  if (monthsTotal !== monthsOf(scope.firstMonth, scope.lastMonth) || monthsDone < 1 || monthsDone > monthsTotal) return null;
  if (shown !== null && monthsDone <= shown.done) return null;
  return { month, done: monthsDone, total: monthsTotal };
}

type Subscribe = (name: string, handler: EventHandler) => Promise<UnlistenFn>;

/**
 * Runs `work` (the generation command) while the run's progress events are passed to `show`,
 * and clears the progress with `show(null)` when the answer or the error comes. The
 * subscription is made before the command is sent, so the first month is never missed;
 * without the event stream the run goes on and only its answer is shown.
 */
export async function withProgress<T>(scope: RunScope, work: () => Promise<T>, show: (progress: MonthDone | null) => void, subscribe: Subscribe = listen): Promise<T> {
  let shown: MonthDone | null = null;
  let stop: UnlistenFn | null = null;
  try {
    stop = await subscribe(PROGRESS_EVENT, (event) => {
      const next = monthDone(scope, event.payload, shown);
      if (next === null) return;
      shown = next;
      show(next);
    });
  } catch {
    // No progress to show; the answer still comes.
  }
  try {
    return await work();
  } finally {
    stop?.();
    show(null);
  }
}
