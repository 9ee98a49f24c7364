// The other screens a busy month's accountant opens, in Chromium against the real program, on
// books another bench saved: the issued and received invoices, the products, the payment
// tracking, the receipts, the cash register, the bank statements, the stock's places and
// inventory register, the payroll, the declarations (the D300 computed), the reports with
// their D394 and sales journal, and every tab of the ledger (the journal register, the trial
// balance, the general ledger and an account's next entries, the partner sheet, the profit
// and loss, the closings, the D300 reconciliation, the balance sheet). Each from the click
// that opens it, after the one before it; each counts its calls, its slowest call and the
// page's longest task (0: none of 50 ms or more). Three fresh pages; prints each round as it
// goes and the median of each figure; asserts nothing.
//
//   node bench/other_screens_bench.mjs
//     TAVORIN_BENCH_BOOKS=<file>   the books: a database busy_month_screens_bench.mjs saved
//                                  (TAVORIN_BENCH_SAVE) or the page loads' ten-year books
//                                  (build/tavorin_bench --benchmark_filter=BM_SaveBooksForPages)
//     TAVORIN_BENCH_CLOCK=<time>   the pages' clock, so each screen opens on that month (the
//                                  ten-year books: 2025-03-20T10:00:00Z); else the walks' own
//     TAVORIN_BENCH_ONLY=<a,b>     only these screens (the names printed); a tab is opened on
//                                  the page before it, so name the page too (rapoarte,d394)
//     TAVORIN_BIN                  the program (build/tavorin)

import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { activateCompany, launchBrowser, navTo, passSignIn, startTavorin } from "../tests/e2e/harness.mjs";
import { booksFolder, timedLoad, watchLongTasks } from "./page_calls.mjs";

const ROUNDS = 3;
const QUIET_MS = 3_000;
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const books = process.env.TAVORIN_BENCH_BOOKS;
if (!books || !existsSync(books)) throw new Error(`no books at ${books}`);
const work = mkdtempSync(path.join(tmpdir(), "tavorin-screens-"));
const { dataDir, company } = booksFolder(work, books);

const tab = (page, name) => page.getByRole("tab", { name, exact: true }).click();

const steps = [
  ["facturi", (p) => navTo(p, "facturi-emise")],
  ["facturiPrimite", (p) => navTo(p, "facturi-primite")],
  ["produse", (p) => navTo(p, "articole")],
  ["urmarirePlati", (p) => navTo(p, "urmarire-plati")],
  ["chitante", (p) => navTo(p, "chitante")],
  ["registruCasa", (p) => navTo(p, "registru-casa")],
  ["importBancar", (p) => navTo(p, "import-bancar")],
  ["gestiuni", (p) => navTo(p, "gestiuni")],
  ["registruInventar", (p) => navTo(p, "registru-inventar")],
  ["salarizare", (p) => navTo(p, "salarizare")],
  ["declaratii", (p) => navTo(p, "declaratii")],
  ["d300Calcul", (p) => p.getByTestId("d300-compute").click()],
  ["rapoarte", (p) => navTo(p, "rapoarte")],
  ["d394", (p) => tab(p, "D394")],
  ["jurnalVanzari", (p) => tab(p, "Jurnal vânzări")],
  ["jurnalContabil", (p) => navTo(p, "contabilitate")],
  ["balanta", (p) => tab(p, "Balanță")],
  ["carteaMare", (p) => tab(p, "Cartea mare")],
  ["fisaContuluiMai", (p) => p.getByTestId("ledger-more").first().getByRole("button").click()],
  ["fisaPartener", (p) => tab(p, "Fișă partener")],
  ["profitPierdere", (p) => tab(p, "Profit și pierdere")],
  ["inchideri", (p) => tab(p, "Închideri")],
  ["reconciliereD300", (p) => tab(p, "Reconciliere D300")],
  ["bilant", (p) => tab(p, "Bilanț XML")],
  ["registruJurnal", (p) => tab(p, "Registru-jurnal")],
];
const only = process.env.TAVORIN_BENCH_ONLY ? process.env.TAVORIN_BENCH_ONLY.split(",") : null;

const server = await startTavorin({ extraArgs: ["--data-dir", dataDir] });
const browser = await launchBrowser();
const loads = Object.fromEntries(steps.map(([k]) => [k, []]));
try {
  for (let round = 0; round < ROUNDS; round += 1) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, realClock: Boolean(process.env.TAVORIN_BENCH_CLOCK) });
    context.setDefaultTimeout(120_000);
    await context.addInitScript(watchLongTasks);
    if (process.env.TAVORIN_BENCH_CLOCK) await context.clock.install({ time: new Date(process.env.TAVORIN_BENCH_CLOCK) });
    const page = await context.newPage();
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    await activateCompany(page, company);
    await page.getByRole("link", { name: "Facturi emise" }).first().waitFor();
    await page.waitForTimeout(QUIET_MS);
    for (const [key, go] of steps) {
      if (only && !only.includes(key)) continue;
      try {
        const r = await timedLoad(page, QUIET_MS, () => go(page));
        loads[key].push(r);
        console.error(`round ${round} ${key}: ${r.calls} calls, slowest ${r.slowest} ${r.slowestMs.toFixed(0)} ms, longest task ${(r.longestMs ?? 0).toFixed(0)} ms; ` + r.each.slice(0, 4).map((c) => `${c.name} ${c.ms.toFixed(0)} ms ${(c.bytes / 1024).toFixed(1)} KB`).join(", "));
      } catch (e) {
        console.error(`${key}: ${e.message.split("\n")[0]}`);
      }
    }
    await context.close();
  }
  const ms = (v) => `${v.toFixed(0)} ms`;
  console.log(`screens on ${books}`);
  for (const [screen, rounds] of Object.entries(loads)) {
    if (!rounds.length) continue;
    console.log(
      `  ${screen}: ` +
        rounds.map((r) => `${r.calls} calls, slowest ${r.slowest} ${ms(r.slowestMs)}, longest task ${ms(r.longestMs ?? 0)}`).join("; ") +
        `; median slowest ${ms(median(rounds.map((r) => r.slowestMs)))}, longest task ${ms(median(rounds.map((r) => r.longestMs ?? 0)))}`,
    );
    for (const c of rounds[rounds.length - 1].each) console.log(`    ${c.name}: ${ms(c.ms)}, ${(c.bytes / 1024).toFixed(1)} KB`);
  }
} finally {
  await browser.close();
  await server.stop();
  rmSync(work, { recursive: true, force: true });
}
