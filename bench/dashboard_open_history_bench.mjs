// get_dashboard_figures against the real program as the history's open invoices grow: books
// whose customers left 2,000 invoices unpaid (0.1x) and then 20,000 (1x), made through
// create_invoice_draft and set_invoice_status over the years before the overview's month,
// each with its ledger month generated. The call is timed 20 times through the bridge on
// each; prints the median and the slowest; asserts nothing.
//
//   node bench/dashboard_open_history_bench.mjs
//     TAVORIN_BENCH_BOOKS=<dir>    a folder holding the open-0.1.db and open-1.db this bench
//                                  saved before (else they are made now, ~3-5 min, and saved
//                                  there when the variable names a folder)
//     TAVORIN_BIN                  the program (build/tavorin)

import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { bridgePost, launchBrowser, passSignIn, startTavorin, walkNow, walkTools } from "../tests/e2e/harness.mjs";

const SMALL = 2_000;
const LARGE = 20_000;
const CALLS = 20;
const saved = process.env.TAVORIN_BENCH_BOOKS;
const now = walkNow();
const month = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;
const firstYear = now.getFullYear() - 10;

async function inParallel(count, width, job) {
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < count) await job(next++);
  }));
}

async function serve(db) {
  const work = mkdtempSync(path.join(tmpdir(), "tavorin-dashboard-open-"));
  const dataDir = path.join(work, "data");
  mkdirSync(dataDir, { mode: 0o700 });
  if (db) copyFileSync(db, path.join(dataDir, "data.db"));
  const server = await startTavorin({ extraArgs: ["--data-dir", dataDir] });
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(`${server.baseUrl}#token=${server.token}`);
  await passSignIn(page);
  const tools = walkTools(() => ({ ...server, dataDir }));
  return {
    ...tools,
    server,
    async stop() {
      await browser.close();
      await server.stop();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

// The books: each invoice of its own day of the ten years (a series is dated in the order of
// its numbers, so each day's are made before the next day's), none paid.
async function makeBooks(dir) {
  const s = await serve(null);
  const started = performance.now();
  const company = (await s.ipc("create_company", { input: { cui: "RO12345674", legalName: "Firma Mea SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" } })).id;
  await s.ipc("seed_standard_accounts", { companyId: company });
  const clients = [];
  for (let k = 0; k < 20; k++) clients.push((await s.ipc("create_contact", { input: { companyId: company, contactType: "CUSTOMER", legalName: `Client ${k} SRL` } })).id);
  const days = 3_600;
  const dayOf = (n) => new Date(Date.UTC(firstYear, 0, 1 + Math.floor((n * days) / LARGE))).toISOString().slice(0, 10);
  const make = async (from, to) => {
    // Day by day: the day's invoices at once, the next day's after them.
    for (let n = from; n < to; ) {
      const date = dayOf(n);
      let end = n;
      while (end < to && dayOf(end) === date) end++;
      await inParallel(end - n, 6, async (i) => {
        const k = n + i;
        const id = (await s.ipc("create_invoice_draft", {
          input: { companyId: company, contactId: clients[k % clients.length], series: "F", issueDate: date, dueDate: date, lines: [{ name: "Servicii", quantity: 1, unit: "buc", unitPrice: 100 + (k % 90), vatRate: date < "2025-08-01" ? 19 : 21, vatCategory: "S" }] },
        })).id;
        for (const status of ["QUEUED", "VALIDATED"]) await s.ipc("set_invoice_status", { id, companyId: company, status, message: null });
      });
      n = end;
    }
  };
  // The small books are the first tenth of the history's invoices, spread over its first year.
  await make(0, SMALL);
  s.sql(`VACUUM INTO '${path.join(dir, "open-0.1.db")}'`);
  await make(SMALL, LARGE);
  s.sql(`VACUUM INTO '${path.join(dir, "open-1.db")}'`);
  console.error(`books made in ${((performance.now() - started) / 1000).toFixed(0)} s`);
  await s.stop();
}

const dir = saved && existsSync(path.join(saved, "open-1.db")) ? saved : saved ?? mkdtempSync(path.join(tmpdir(), "tavorin-dashboard-open-books-"));
if (!existsSync(path.join(dir, "open-1.db"))) await makeBooks(dir);

const ms = (v) => `${v.toFixed(1)} ms`;
console.log(`get_dashboard_figures of ${month}, ${process.env.TAVORIN_BIN ?? "build/tavorin"}`);
for (const [name, open] of [["open-0.1.db", SMALL], ["open-1.db", LARGE]]) {
  const s = await serve(path.join(dir, name));
  const company = s.sql("SELECT id FROM companies LIMIT 1");
  const times = [];
  let answer;
  for (let i = 0; i < CALLS + 2; i++) {
    const began = performance.now();
    answer = await bridgePost(s.server, "/ipc/get_dashboard_figures", { companyId: company, month, trendTo: month });
    if (i >= 2) times.push(performance.now() - began);
  }
  times.sort((a, b) => a - b);
  const receivables = JSON.parse(answer.body).receivables;
  console.log(`  ${open} open invoices: median ${ms(times[Math.floor(times.length / 2)])}, slowest ${ms(times.at(-1))}; receivables ${JSON.stringify(receivables)}`);
  await s.stop();
}
if (!saved) rmSync(dir, { recursive: true, force: true });
