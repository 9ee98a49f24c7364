// The reports page and the journal register's search on a busy month, in Chromium against the
// real program: a month of 2,500 issued invoices (made through create_invoice_draft and sent
// through set_invoice_status) and 2,500 manual notes of four lines (10,000 register rows,
// through create_manual_journal), all of the walks' own month. The reports page is timed
// from the click on its link; the register's search from the first letter of a text typed
// at 8 keys a second. Each counts its calls, the bytes of their answers, its slowest call
// and the page's longest task (0: none of 50 ms or more); three fresh pages, the median
// of each figure. Prints them; asserts nothing.
//
//   node bench/busy_month_screens_bench.mjs
//     TAVORIN_BENCH_BOOKS=<file>   a database this bench saved before (else made now, ~2-4 min)
//     TAVORIN_BENCH_SAVE=<file>    where to save the books it makes
//     TAVORIN_BIN                  the program (build/tavorin)

import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { activateCompany, launchBrowser, passSignIn, startTavorin, walkNow, walkTools } from "../tests/e2e/harness.mjs";
import { timedLoad, watchLongTasks } from "./page_calls.mjs";

const ROUNDS = 3;
const INVOICES = 2_500;
const NOTES = 2_500;
const QUIET_MS = 3_000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const today = walkNow();
const month = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, "0")}`;
const day = `${month}-01`;

// Runs `count` jobs, `width` at a time.
async function inParallel(count, width, job) {
  let next = 0;
  await Promise.all(
    Array.from({ length: width }, async () => {
      while (next < count) await job(next++);
    }),
  );
}

const work = mkdtempSync(path.join(tmpdir(), "tavorin-busy-month-"));
const dataDir = path.join(work, "data");
mkdirSync(dataDir, { mode: 0o700 });
let company;
const given = process.env.TAVORIN_BENCH_BOOKS;
if (given) {
  if (!existsSync(given)) throw new Error(`no books at ${given}`);
  copyFileSync(given, path.join(dataDir, "data.db"));
}
const server = await startTavorin({ extraArgs: ["--data-dir", dataDir] });
const { ipc, sql } = walkTools(() => ({ ...server, dataDir }));
const browser = await launchBrowser();
{
  // The program's calls are a signed-in user's.
  const first = await browser.newPage();
  await first.goto(`${server.baseUrl}#token=${server.token}`);
  await passSignIn(first);
  await first.close();
}
if (given) {
  company = sql("SELECT id FROM companies LIMIT 1");
} else {
  const started = performance.now();
  company = (await ipc("create_company", { input: { cui: "RO12345674", legalName: "Firma Mea SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" } })).id;
  await ipc("seed_standard_accounts", { companyId: company });
  const client = (await ipc("create_contact", { input: { companyId: company, contactType: "CUSTOMER", legalName: "Client SRL", cui: "RO18547290" } })).id;
  await inParallel(INVOICES, 6, async (i) => {
    const id = (
      await ipc("create_invoice_draft", {
        input: { companyId: company, contactId: client, series: "F", issueDate: day, dueDate: day, lines: [{ name: `Servicii ${i}`, quantity: 1, unit: "buc", unitPrice: 100 + (i % 50), vatRate: 21, vatCategory: "S" }] },
      })
    ).id;
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id, companyId: company, status, message: null });
  });
  await inParallel(NOTES, 6, async (i) => {
    await ipc("create_manual_journal", {
      companyId: company,
      date: day,
      description: `Alimentare casierie ${i + 1}`,
      lines: [
        { accountCode: "5311", debit: "10", credit: "" },
        { accountCode: "5121", debit: "", credit: "10" },
        { accountCode: "5311", debit: "5", credit: "" },
        { accountCode: "5121", debit: "", credit: "5" },
      ],
    });
  });
  console.error(`books: ${INVOICES} invoices and ${NOTES} notes of ${month} in ${((performance.now() - started) / 1000).toFixed(0)} s`);
  if (process.env.TAVORIN_BENCH_SAVE) sql(`VACUUM INTO '${process.env.TAVORIN_BENCH_SAVE}'`);
}

const loads = { reports: [], registerSearch: [] };
try {
  for (let round = 0; round < ROUNDS; round += 1) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    context.setDefaultTimeout(120_000);
    await context.addInitScript(watchLongTasks);
    const page = await context.newPage();
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    await activateCompany(page, company);
    await page.getByRole("link", { name: "Facturi emise" }).first().waitFor();
    loads.reports.push(await timedLoad(page, QUIET_MS, () => page.getByRole("link", { name: "Rapoarte" }).first().click()));
    await page.locator("[data-nav=contabilitate]").click();
    await page.getByRole("tab", { name: "Registru-jurnal", exact: true }).click();
    await page.getByTestId("journal-table").waitFor();
    await page.waitForTimeout(QUIET_MS);
    loads.registerSearch.push(await timedLoad(page, QUIET_MS, () => page.getByPlaceholder("Caută nota…").pressSequentially("casierie 12", { delay: 125 })));
    await context.close();
  }
  const ms = (v) => `${v.toFixed(0)} ms`;
  console.log(`${INVOICES} invoices and ${NOTES * 4} register rows in ${month}; ${process.env.TAVORIN_BIN ?? "build/tavorin"}`);
  for (const [screen, rounds] of Object.entries(loads)) {
    console.log(
      `  ${screen}: ` +
        rounds.map((r) => `${ms(r.ms)} (${r.calls} calls, ${(r.bytes / 1024).toFixed(0)} KB, slowest ${r.slowest} ${ms(r.slowestMs)}, longest task ${ms(r.longestMs)})`).join("; ") +
        `; median slowest call ${ms(median(rounds.map((r) => r.slowestMs)))}, longest task ${ms(median(rounds.map((r) => r.longestMs)))}`,
    );
    for (const c of rounds[rounds.length - 1].each) console.log(`    ${c.name}: ${ms(c.ms)}, ${(c.bytes / 1024).toFixed(1)} KB`);
  }
} finally {
  await browser.close();
  await server.stop();
  rmSync(work, { recursive: true, force: true });
}
