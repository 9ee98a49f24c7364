// The page loads of the overview, the issued and received invoices, the products, the payment
// tracking, the cash receipts, the reports and the ledger screens in Chromium against the real program, on the ledger reports bench's ten-year books (1,000,000
// ledger lines, 100,000 invoices to 1,000 clients, the received invoices it takes in through the
// fake SPV inbox) with 20,000 products made through create_product.
// The overview is timed from a reload of the page (its cold load: nothing cached), the three
// lists from the click on their link in the sidebar; each until the last of the screen's
// calls has answered and none follows for a while. Each load counts its calls, the bytes
// of their answers and its slowest call, and for the lists the time until the page's last
// long task has ended (its drawing of the rows, which no answer's time shows; for the
// overview from the reload's start) and the longest of those tasks (0: none of 50 ms or
// more). The ledger is timed three times: its screen opened on the current month, then March
// 2025 chosen (its journal register, the books' busiest month), then its general ledger tab
// (every account's first entries). Three fresh pages; prints every figure and the median of each, and each call of
// the overview's last load with its time and bytes; asserts nothing.
//
//   node bench/page_loads_bench.mjs
//     TAVORIN_BENCH_BOOKS=<file>   a database the bench saved before (else it is made now,
//                                  by build/tavorin_bench's BM_SaveBooksForPages, ~5-9 min)
//     TAVORIN_BENCH_SCALE=3|10     the history 3 or 10 times as long when it is made now
//     TAVORIN_BIN                  the program (build/tavorin)

import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { activateCompany, launchBrowser, navTo, passSignIn, startTavorin } from "../tests/e2e/harness.mjs";
import { booksFolder, timedLoad, watchLongTasks } from "./page_calls.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const ROUNDS = 3;
// A list draws its rows before it asks for what colours them: the load ends
// only when no call has followed the last answer for this long.
const QUIET_MS = 4_000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const work = mkdtempSync(path.join(tmpdir(), "tavorin-page-loads-"));
let books = process.env.TAVORIN_BENCH_BOOKS;
if (!books) {
  books = path.join(work, "books.db");
  const bench = process.env.TAVORIN_BENCH || path.resolve(here, "../build/tavorin_bench");
  console.error(`making the books with ${bench} ...`);
  execFileSync(bench, ["--benchmark_filter=BM_SaveBooksForPages"], {
    env: { ...process.env, TAVORIN_BENCH_SAVE_DB: books },
    stdio: ["ignore", "ignore", "inherit"],
  });
}
if (!existsSync(books)) throw new Error(`no books at ${books}`);
const { dataDir, company } = booksFolder(work, books);


// The ledger's month picker set to March 2025.
async function pickMarch2025(page) {
  await page.getByTestId("month-button").click();
  const picker = page.getByTestId("month-picker");
  for (let i = 0; i < 5 && (await picker.getByTestId("picker-year").innerText()) !== "2025"; i++)
    await picker.getByRole("button", { name: "Anul anterior" }).click();
  await picker.getByRole("button", { name: "Martie", exact: true }).click();
}

const server = await startTavorin({ extraArgs: ["--data-dir", dataDir] });
const browser = await launchBrowser();
const loads = {
  overview: [],
  invoices: [],
  received: [],
  products: [],
  payments: [],
  reports: [],
  receipts: [],
  ledger: [],
  journalRegister: [],
  generalLedger: [],
};
try {
  for (let round = 0; round < ROUNDS; round += 1) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, realClock: true });
    context.setDefaultTimeout(120_000);
    await context.addInitScript(watchLongTasks);
    const page = await context.newPage();
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    await activateCompany(page, company);
    await page.getByRole("link", { name: "Facturi emise" }).first().waitFor();
    loads.overview.push(
      await timedLoad(page, QUIET_MS, async () => {
        await page.reload();
        await passSignIn(page);
      }),
    );
    loads.invoices.push(await timedLoad(page, QUIET_MS, () => page.getByRole("link", { name: "Facturi emise" }).first().click()));
    loads.received.push(
      await timedLoad(page, QUIET_MS, () => page.getByRole("link", { name: "Facturi primite" }).first().click()),
    );
    loads.products.push(
      await timedLoad(page, QUIET_MS, () => page.getByRole("link", { name: "Articole & stocuri" }).first().click()),
    );
    loads.payments.push(await timedLoad(page, QUIET_MS, () => page.getByRole("link", { name: "Urmărire plăți" }).first().click()));
    // The reports before the receipts: each of them read the company's first 10,000 invoices
    // once, and the second found them cached.
    loads.reports.push(await timedLoad(page, QUIET_MS, () => page.getByRole("link", { name: "Rapoarte" }).first().click()));
    loads.receipts.push(await timedLoad(page, QUIET_MS, () => page.getByRole("link", { name: "Chitanțe" }).first().click()));
    loads.ledger.push(await timedLoad(page, QUIET_MS, () => navTo(page, "contabilitate")));
    loads.journalRegister.push(await timedLoad(page, QUIET_MS, () => pickMarch2025(page)));
    loads.generalLedger.push(
      await timedLoad(page, QUIET_MS, () => page.getByRole("tab", { name: "Cartea mare", exact: true }).click()),
    );
    await context.close();
  }
  const ms = (v) => `${v.toFixed(0)} ms`;
  console.log(`page loads on ${path.basename(books)}, ${ROUNDS} fresh pages`);
  for (const [screen, rounds] of Object.entries(loads)) {
    const each = rounds.map(
      (r) =>
        `${ms(r.ms)} (${r.calls} calls, ${(r.bytes / 1024).toFixed(0)} KB, slowest ${r.slowest} ${ms(r.slowestMs)}` +
        `${r.busyMs === null ? "" : `, page busy ${ms(r.busyMs)}, longest task ${ms(r.longestMs ?? 0)}`})`,
    );
    const busy = rounds.filter((r) => r.busyMs !== null).map((r) => r.busyMs);
    const longest = rounds.filter((r) => r.longestMs !== null).map((r) => r.longestMs);
    console.log(
      `  ${screen}: ${each.join("; ")}; median ${ms(median(rounds.map((r) => r.ms)))}` +
        `${busy.length ? `, page busy ${ms(median(busy))}, longest task ${ms(median(longest))}` : ""}`,
    );
    // The overview's goal is per call: each one of the last round, slowest first; the
    // other screens' calls of their last round too, to see what each asks for.
    {
      for (const c of rounds[rounds.length - 1].each)
        console.log(`    ${c.name}: ${ms(c.ms)}, ${(c.bytes / 1024).toFixed(1)} KB`);
    }
  }
} finally {
  await browser.close();
  await server.stop();
  rmSync(work, { recursive: true, force: true });
}
