// What a bench page load costs, as the page's user meets it: the calls it makes and
// their sizes, and the page's own long tasks after them. Shared by the page benches.

import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import path from "node:path";

// Runs at the start of every document, so that a reload's own long tasks (from its
// navigation on: performance.now()'s origin) are seen too.
export function watchLongTasks() {
  window.__longTasksEnd = 0;
  window.__longestTask = 0;
  window.__loadStart = 0;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      window.__longTasksEnd = Math.max(window.__longTasksEnd, e.startTime + e.duration);
      // The longest of the load's own tasks: how long the page could not answer a key or a click.
      if (e.startTime + e.duration > window.__loadStart) window.__longestTask = Math.max(window.__longestTask, e.duration);
    }
  }).observe({ type: "longtask", buffered: true });
}

// The calls a page makes from `start()` on, until the last has answered and
// quietMs pass without another.
export async function timedLoad(page, quietMs, start) {
  const calls = new Map();
  const onRequest = (request) => {
    if (new URL(request.url()).pathname.startsWith("/ipc/")) calls.set(request, { sent: performance.now() });
  };
  const onFinished = async (request) => {
    const call = calls.get(request);
    if (!call) return;
    call.done = performance.now();
    try {
      call.bytes = (await request.sizes()).responseBodySize;
    } catch {
      call.bytes = 0;
    }
  };
  page.on("request", onRequest);
  page.on("requestfinished", onFinished);
  page.on("requestfailed", onFinished);
  // The page's own work after its answers (drawing a thousand rows): until the end of its
  // last long task. The watch is installed in every document (watchLongTasks); a page that
  // stays counts from here, a reload from its own start.
  await page.evaluate(() => {
    window.__longTasksEnd = 0;
    window.__longestTask = 0;
    window.__loadStart = performance.now();
  });
  const began = performance.now();
  await start();
  for (;;) {
    await page.waitForTimeout(100);
    const all = [...calls.values()];
    if (all.length === 0 || all.some((c) => c.done === undefined)) continue;
    const last = Math.max(...all.map((c) => c.done));
    if (performance.now() - last >= quietMs) break;
  }
  page.off("request", onRequest);
  page.off("requestfinished", onFinished);
  page.off("requestfailed", onFinished);
  const busy = await page.evaluate(() =>
    window.__loadStart === undefined ? null : Math.max(0, window.__longTasksEnd - window.__loadStart),
  );
  const longest = await page.evaluate(() => window.__longestTask ?? null);
  const all = [...calls.entries()];
  const slowest = all.reduce((a, b) => (b[1].done - b[1].sent > a[1].done - a[1].sent ? b : a));
  return {
    each: all
      .map(([request, c]) => ({
        name: new URL(request.url()).pathname.slice("/ipc/".length),
        ms: c.done - c.sent,
        bytes: c.bytes ?? 0,
      }))
      .sort((a, b) => b.ms - a.ms),
    ms: Math.max(...all.map(([, c]) => c.done)) - began,
    calls: all.length,
    bytes: all.reduce((n, [, c]) => n + (c.bytes ?? 0), 0),
    slowest: new URL(slowest[0].url()).pathname.slice("/ipc/".length),
    slowestMs: slowest[1].done - slowest[1].sent,
    busyMs: busy,
    longestMs: longest,
  };
}

// A data folder under `work` holding a copy of the saved books, and the id of their first
// company: the folder the program is then started on.
export function booksFolder(work, books) {
  const dataDir = path.join(work, "data");
  mkdirSync(dataDir, { mode: 0o700 });
  copyFileSync(books, path.join(dataDir, "data.db"));
  const company = execFileSync("sqlite3", [path.join(dataDir, "data.db"), "SELECT id FROM companies LIMIT 1"], {
    encoding: "utf8",
  }).trim();
  return { dataDir, company };
}
