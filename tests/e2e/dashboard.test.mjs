// The overview, in the page served by the real program: a company whose books are posted
// through the ledger's own commands and whose invoices are made by command, one of them
// rejected. The banners, the cards as the ledger computes them, a month after its VAT is
// closed, an earlier year, the calendar, the refresh and its warning, the columns popup,
// a click through to an invoice, the failed invoice list and its retry, the commands a cold
// load issues, and an empty company; screenshots at three widths, light and dark, in both
// languages.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, clearToasts, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors, walkNow } from "./harness.mjs";
import { anafSignedIn, startSpv } from "./spv-inbox.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");
const MONTHS = ["Ianuarie", "Februarie", "Martie", "Aprilie", "Mai", "Iunie", "Iulie", "August", "Septembrie", "Octombrie", "Noiembrie", "Decembrie"];
const SIZES = [
  { width: 1024, height: 700 },
  { width: 1280, height: 800 },
  { width: 1440, height: 900 },
];

const pad = (n) => String(n).padStart(2, "0");
// The page's today: the local day (the walk runs with the zone of the machine, as the page).
const now = walkNow();
const year = now.getFullYear();
const month = now.getMonth() + 1;
const ym = `${year}-${pad(month)}`;
const day = `${ym}-${pad(Math.min(now.getDate(), 28))}`;
const prev = month === 1 ? { y: year - 1, m: 12 } : { y: year, m: month - 1 };
const prevDay = `${prev.y}-${pad(prev.m)}-10`;
const lastDay = `${ym}-${pad(new Date(year, month, 0).getDate())}`;
const lei = (n) => new Intl.NumberFormat("ro-RO", { maximumFractionDigits: 0 }).format(n);

describe("dashboard", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let empty;
  let rejected;
  let anaf;
  const calls = [];
  const { ipc, go } = walkTools(() => server);

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    const { width } = page.viewportSize();
    await page.screenshot({ path: path.join(artifacts, `dashboard-${name}-${width}.png`), fullPage: true });
  }

  const card = (id) => page.getByTestId(id);
  const figure = (id) => card(id).getByTestId("figure");
  /** A card's figure as shown (the context prefers reduced motion, so no count is running). */
  const figureText = async (id) => (await figure(id).innerText()).replace(/\s+/g, " ").trim();
  const expectFigure = (id, expected) => eventually(() => figureText(id), expected);

  // Sends the draft to the fake ANAF, which answers its upload with a refusal of `errors`,
  // and has the program read that answer.
  async function rejectAtAnaf(invoice, errors) {
    await ipc("anaf_submit_invoice", { companyId: company.id, invoiceId: invoice.id, testMode: false, confirmNotSentBefore: false });
    const { anafUploadId } = (await ipc("get_invoice", { id: invoice.id, companyId: company.id })).invoice;
    await anaf.control("/state", { index: String(anafUploadId), stare: "nok", errors });
    await ipc("anaf_check_invoice_status", { companyId: company.id, invoiceId: invoice.id, testMode: false });
    assert.equal((await ipc("get_invoice", { id: invoice.id, companyId: company.id })).invoice.status, "REJECTED");
  }

  async function journal(date, description, lines) {
    return ipc("create_manual_journal", {
      companyId: company.id, date, description,
      lines: lines.map(([accountCode, debit, credit]) => ({ accountCode, debit, credit })),
    });
  }

  before(async () => {
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 }, reducedMotion: "reduce" });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/([a-z_0-9]+)/.exec(request.url());
      if (match) calls.push(match[1]);
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj", vatPayer: true, invoiceSeries: "FACT", iban: "RO49AAAA1B31007593840000", bankName: "Banca Transilvania" },
    });
    empty = await ipc("create_company", { input: { cui: "RO16283531", legalName: "Firmă Goală SRL", address: "Str. Scurtă 2", city: "Brașov", county: "Brașov" } });
    await ipc("seed_standard_accounts", { companyId: company.id });
    const buyers = [];
    for (const [name, cui] of [["Alfa Construcții SA", "RO99887760"], ["Brutăria Ștefan SRL", "RO44556610"]]) {
      buyers.push(await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: name, cui, country: "RO", city: "Cluj-Napoca", county: "CJ", address: "Calea Dorobanților 1" } }));
    }
    const line = { name: "Servicii de proiectare", description: null, quantity: 1, unit: "buc", unitPrice: 1000, vatRate: 21, vatCategory: "S", cpvCode: null, art331Code: null, revenueKind: null };
    const made = [];
    for (const [i, buyer] of [buyers[0], buyers[1], buyers[0]].entries()) {
      made.push(
        await ipc("create_invoice_draft", {
          input: {
            companyId: company.id, contactId: buyer.id, series: "FACT", number: null, issueDate: `${ym}-${pad(1 + i)}`, dueDate: lastDay,
            currency: "RON", exchangeRate: null, notes: null, paymentMeansCode: "30", invoiceKind: null, lines: [{ ...line, unitPrice: 1000 * (i + 1) }],
          },
        }),
      );
    }
    // The second is sent to ANAF (the fake), which refuses it with its reason.
    rejected = made[1];
    await anafSignedIn(server, anaf, company.id);
    await rejectAtAnaf(rejected, ["CUI cumpărător invalid"]);

    // The books of this month and the one before, through the ledger's own commands.
    await journal(day, "Vânzări luna curentă", [["4111", "363000", ""], ["707", "", "300000"], ["4427", "", "63000"]]);
    await journal(day, "Achiziții luna curentă", [["604", "100000", ""], ["4426", "21000", ""], ["401", "", "121000"]]);
    await journal(prevDay, "Vânzări luna trecută", [["4111", "181500", ""], ["707", "", "150000"], ["4427", "", "31500"]]);
    await journal(day, "Încasare", [["5121", "50000", ""], ["4111", "", "50000"]]);
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("a cold load: banners, cards as the ledger computes them, the later figures with their hints", async () => {
    calls.length = 0;
    await page.reload();
    await passSignIn(page);
    await card("recent-invoices").getByTestId("recent-row").first().waitFor({ timeout: limit(15_000) });
    const banner = page.getByTestId("rejected-text");
    await eventually(async () => (await banner.innerText()).replace(/\s+/g, " ").trim(), `Factura ${rejected.fullNumber} a fost respinsă de ANAF: CUI cumpărător invalid.`);
    // 450.000 lei of turnover this year against 100.000 EUR at the built-in rate (5,0985 in
    // 2026): 88 %, "approaching" (in January last month's sales belong to the year before).
    if (month > 1) {
      const micro = page.getByTestId("banner-micro");
      await micro.waitFor();
      await eventually(() => micro.getAttribute("data-level"), "approaching");
      await eventually(async () => (await micro.innerText()).replace(/\s+/g, " "), new RegExp(`Vă apropiați de plafonul de microîntreprindere — Cifra de afaceri ${year}: 450\\.000 lei \\(\\d+% din plafonul ≈ 100\\.000 EUR la cursul 5(,0985)?\\)\\.`));
    }

    const pnl = await ipc("profit_and_loss", { companyId: company.id, periodFrom: `${ym}-01`, periodTo: lastDay });
    await expectFigure("card-vat", `${lei(42000)} RON`);
    await eventually(async () => (await card("card-vat").getByTestId("vat-kind").innerText()).trim(), "TVA de plată");
    await eventually(async () => (await card("card-vat").getByTestId("vat-detail").innerText()).trim(), `Colectată ${lei(63000)} · Deductibilă ${lei(21000)} RON`);
    await expectFigure("card-turnover", `${lei(Number(pnl.cifraAfaceri))} RON`);
    await expectFigure("card-profit", `${lei(Math.abs(Number(pnl.netResult)))} RON`);
    const margin = Math.round((Number(pnl.netResult) / Number(pnl.totalRevenue)) * 100);
    await eventually(() => card("card-profit").getByTestId("profit-kind").innerText(), new RegExp(`Profit · ${margin}% marjă netă`));
    await eventually(() => card("card-turnover").getByTestId("turnover-change").innerText(), /↑ 100% față de /);
    // The cash of the month from the balance summary (50.000 lei in the bank) and its runway
    // against six months of expenses (100.000 lei, all this month): about three months; the
    // ages wait for their part with its hint; no toast.
    await expectFigure("card-cash", `${lei(50000)} RON`);
    assert.equal(await card("card-cash").getByTestId("later-hint").count(), 0);
    await eventually(() => card("card-cash").innerText(), /Autonomie ~3,0 luni \(față de ch\. medii\)/);
    assert.doesNotMatch(await card("card-cash").innerText(), /bilanț/i);
    assert.equal(await card("card-receivables").getByTestId("later-hint").count(), 0);
    assert.equal(await page.locator("[data-sonner-toast]").count(), 0);
    // The chart: six columns, this month's highlighted; the activity card without notifications.
    await eventually(() => page.getByTestId("pnl-column").count(), 6);
    await eventually(() => page.locator("[data-testid=pnl-column][data-current]").count(), 1);
    await page.getByTestId("activity-empty").waitFor();
    // The table: three invoices, newest first, the rejected one's chip.
    const rows = card("recent-invoices").getByTestId("recent-row");
    await eventually(() => rows.count(), 3);
    await eventually(async () => (await rows.nth(1).getByTestId("status-chip").innerText()).trim(), "Respinsă");
    await eventually(() => rows.first().innerText(), /Alfa Construcții SA/);

    // The ledger and ageing figures of every card come in one answer: no report of its own.
    const dashboardCalls = calls.filter((c) => !["get_auth_status", "get_session", "auth_status"].includes(c));
    assert.ok(dashboardCalls.length <= 16, `${dashboardCalls.length} commands: ${dashboardCalls.join(", ")}`);
    assert.equal(dashboardCalls.filter((c) => c === "get_dashboard_figures").length, 1);
    for (const report of ["bilant", "aging_report", "trial_balance", "profit_and_loss"])
      assert.equal(dashboardCalls.filter((c) => c === report).length, 0, report);
    assert.equal(dashboardCalls.filter((c) => c === "list_invoices").length, 2);
    // The table's clients come named in its rows: the company's partners are not read.
    assert.equal(dashboardCalls.filter((c) => c === "list_contacts").length, 0);
    console.log(`cold load: ${dashboardCalls.length} commands`);
    for (const size of SIZES) {
      await page.setViewportSize(size);
      await shot("light");
    }
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test("coming back within five minutes asks no figure again", async () => {
    await go("/invoices");
    await page.getByTestId("invoices-page").waitFor({ timeout: limit(10_000) });
    calls.length = 0;
    await go("/");
    await expectFigure("card-vat", `${lei(42000)} RON`);
    await page.waitForTimeout(500);
    const figures = ["get_dashboard_figures", "tax_regime_status", "vat_registration_status"];
    assert.deepEqual(calls.filter((c) => figures.includes(c)), []);
  });

  test("the month picker moves the cards, not the ceilings; a month after its VAT closing keeps its VAT", async () => {
    await ipc("close_vat_period", { companyId: company.id, periodFrom: `${ym}-01`, periodTo: lastDay });
    await page.getByTestId("dashboard-refresh").click();
    await toastOf(page, "Date actualizate").waitFor();
    await expectFigure("card-vat", `${lei(42000)} RON`);
    await eventually(async () => (await card("card-vat").getByTestId("vat-kind").innerText()).trim(), "TVA de plată");
    await clearToasts(page);

    // Twelve months back: the same month of last year, empty books.
    await page.getByTestId("month-button").click();
    const popup = page.getByTestId("calendar-popup");
    await popup.waitFor();
    await eventually(() => popup.locator("button[data-day]").count(), 42);
    for (let i = 0; i < 12; i++) await popup.getByRole("button", { name: "Luna anterioară" }).click();
    await eventually(async () => (await popup.getByTestId("calendar-month").innerText()).trim(), `${MONTHS[month - 1]} ${year - 1}`);
    await popup.locator(`button[data-day="${year - 1}-${pad(month)}-15"]`).click();
    await popup.waitFor({ state: "detached" });
    await eventually(() => page.getByTestId("month-button").innerText(), new RegExp(`${MONTHS[month - 1]} ${year - 1}`));
    await eventually(() => page.getByTestId("dashboard-subtitle").innerText(), new RegExp(`15 ${MONTHS[month - 1].toLowerCase()} ${year - 1} · Ștefan Țesătorie SRL`, "i"));
    await eventually(async () => (await figure("card-turnover").innerText()).trim(), "0 RON");
    await eventually(async () => (await card("card-vat").getByTestId("vat-kind").innerText()).trim(), "Sold zero");
    await eventually(() => card("card-turnover").getByTestId("turnover-change").innerText(), /Fără perioadă anterioară/);
    // The ceilings follow this year.
    if (month > 1) await page.getByTestId("banner-micro").waitFor();
    // A mouse-down outside closes the popup.
    await page.getByTestId("month-button").click();
    await popup.waitFor();
    await page.getByTestId("dashboard-subtitle").click();
    await popup.waitFor({ state: "detached" });
    // Back to today's month.
    await page.getByTestId("month-button").click();
    for (let i = 0; i < 12; i++) await popup.getByRole("button", { name: "Luna următoare" }).click();
    await popup.locator(`button[data-day="${day}"]`).click();
    await expectFigure("card-vat", `${lei(42000)} RON`);
  });

  test("a refresh with a failing command warns instead of saying all is fresh", async () => {
    await page.route("**/ipc/get_dashboard_figures", (route) => route.fulfill({ status: 500, contentType: "application/json", body: JSON.stringify({ kind: "Database", message: "Eroare la citire." }) }));
    await page.getByTestId("dashboard-refresh").click();
    await toastOf(page, "Unele date nu au putut fi actualizate.").waitFor({ timeout: limit(15_000) });
    assert.equal(await toastOf(page, "Date actualizate").count(), 0);
    await page.unroute("**/ipc/get_dashboard_figures");
    await clearToasts(page);
  });

  test("a rejected invoice without a reason ends its banner at ANAF", async () => {
    // Opened again, sent again, refused this time without a reason.
    await ipc("anaf_reopen_rejected_invoice", { companyId: company.id, invoiceId: rejected.id });
    await rejectAtAnaf(rejected, []);
    await page.getByTestId("dashboard-refresh").click();
    await eventually(async () => (await page.getByTestId("rejected-text").innerText()).replace(/\s+/g, " ").trim(), `Factura ${rejected.fullNumber} a fost respinsă de ANAF.`);
    await clearToasts(page);
  });

  test("the columns popup hides Valoare and Data, Client stays; a row opens its invoice", async () => {
    await page.getByTestId("columns-button").click();
    const popup = page.getByTestId("columns-popup");
    await popup.waitFor();
    await popup.getByRole("switch", { name: "Valoare" }).click();
    await popup.getByRole("switch", { name: "Data" }).click();
    const client = popup.getByRole("switch", { name: "Client" });
    await eventually(() => client.getAttribute("aria-checked"), "true");
    await eventually(() => client.getAttribute("aria-disabled"), "true");
    await shot("columns");
    await page.getByTestId("dashboard-subtitle").click();
    await popup.waitFor({ state: "detached" });
    const table = page.getByTestId("recent-table");
    await eventually(() => table.getAttribute("class"), /hide-data/);
    await eventually(() => table.getAttribute("class"), /hide-val/);
    const heads = (await table.locator("th").allInnerTexts()).map((s) => s.trim());
    assert.deepEqual(heads, ["Client", "Document", "Scadența", "Status ANAF"]);
    await table.getByTestId("recent-row").first().click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    // Coming back shows every column again.
    await go("/");
    await page.getByTestId("recent-table").waitFor();
    await eventually(() => page.getByTestId("recent-table").locator("th").count(), 6);
  });

  test("a failed invoice list shows its panel; the retry brings the table back", async () => {
    await page.route("**/ipc/list_invoices", (route) => route.fulfill({ status: 500, contentType: "application/json", body: JSON.stringify({ kind: "Database", message: "Eroare la citire." }) }));
    await page.getByTestId("dashboard-refresh").click();
    const panel = page.getByTestId("dashboard-invoices-error");
    await panel.waitFor({ timeout: limit(15_000) });
    await eventually(() => panel.innerText(), /facturile/);
    await page.unroute("**/ipc/list_invoices");
    await panel.getByRole("button").click();
    await panel.waitFor({ state: "detached", timeout: limit(10_000) });
    await page.getByTestId("recent-row").first().waitFor();
    await clearToasts(page).catch(() => {});
  });

  test("dark and English at three widths", async () => {
    for (const lang of ["ro", "en"]) {
      await page.evaluate((l) => localStorage.setItem("varnesta.lang", l), lang);
      await page.reload();
      await passSignIn(page);
      await page.emulateMedia({ colorScheme: "dark" });
      await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
      await page.getByTestId("recent-row").first().waitFor({ timeout: limit(15_000) });
      if (lang === "en") await page.getByText("Recent invoices").waitFor();
      for (const size of SIZES) {
        await page.setViewportSize(size);
        await page.waitForTimeout(150);
        // No card is wider than its place, no table scrolls sideways.
        const overflow = await page.evaluate(() => document.querySelector(".content")?.scrollWidth > document.querySelector(".content")?.clientWidth + 1);
        assert.equal(overflow, false, `sideways scroll at ${size.width} (${lang})`);
        await shot(`dark-${lang}`);
      }
    }
    await page.evaluate(() => localStorage.setItem("varnesta.lang", "ro"));
    await page.emulateMedia({ colorScheme: "light" });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.reload();
    await passSignIn(page);
  });

  test("an empty company: zero figures, no invoices and the way to the first one", async () => {
    await activateCompany(page, empty.id);
    const emptyRow = page.getByTestId("recent-empty");
    await emptyRow.waitFor({ timeout: limit(15_000) });
    await eventually(() => emptyRow.innerText(), /Fără facturi\./);
    assert.equal(await page.getByTestId("dashboard-alerts").count(), 0);
    await expectFigure("card-vat", "0 RON");
    await eventually(async () => (await card("card-vat").getByTestId("vat-kind").innerText()).trim(), "Sold zero");
    await shot("empty");
    await emptyRow.getByText("Creează prima factură →").click();
    await page.getByTestId("invoice-new-page").waitFor({ timeout: limit(10_000) });
    assert.deepEqual(realErrors(errors).filter((e) => !/status of 500/.test(e)), []);
  });
});
