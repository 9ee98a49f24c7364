// Exchange rates and the month-end revaluation, in the page served by the real program against
// the fake BNR feed: "Preia curs BNR" on a EUR invoice draft, "preia automat" of a HUF
// payment's 6-decimal rate, and the revaluation card of the ledger's closings: the
// confirmation, the run with its figures and tables, and a re-run once everything is paid.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors, walkNow } from "./harness.mjs";
import { fakeBnrEnv, startFakeBnr } from "./fake-bnr-program.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");
const MONTHS = ["Ianuarie", "Februarie", "Martie", "Aprilie", "Mai", "Iunie", "Iulie", "August", "Septembrie", "Octombrie", "Noiembrie", "Decembrie"];

describe("exchange rates and the revaluation", () => {
  let bnr;
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let customer;
  let eur;
  let huf;
  const { ipc, sql, go, confirmNext } = walkTools(() => server);
  const toast = (text) => toastOf(page, text);

  // The month before the current one: its last banking day is published.
  // Today as the program counts it, in Bucharest, whatever the machine's zone.
  const today = walkNow().toLocaleDateString("sv-SE", { timeZone: "Europe/Bucharest" });
  const [thisYear, thisMonth] = today.split("-").map(Number);
  const prevYear = thisMonth === 1 ? thisYear - 1 : thisYear;
  const prevMonth = thisMonth === 1 ? 12 : thisMonth - 1;
  const period = `${prevYear}-${String(prevMonth).padStart(2, "0")}`;
  const inPrev = `${period}-10`;

  // The month's notes, as the ledger's "Generează" writes them: the payments' journals with
  // the euro account's lines in lei and in euro.
  async function generateMonth() {
    const last = new Date(prevYear, prevMonth, 0).getDate();
    await ipc("generate_gl_entries", { companyId: company.id, periodFrom: `${period}-01`, periodTo: `${period}-${last}` });
  }

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `fx-${name}.png`), fullPage: true });
  }

  before(async () => {
    bnr = await startFakeBnr();
    server = await startTavorin({ env: fakeBnrEnv(bnr), extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT" },
    });
    customer = await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO" } });
    // Three validated invoices, in the order of their dates: 2,000.00 EUR (1,652.89 + VAT) at
    // 5.00 and 1,000.00 EUR (826.45 + VAT) at 4.95 in the month before, and 100,000.00 HUF
    // (82,644.63 + VAT) at 0.0129 this month, which the month before's revaluation leaves out.
    const issue = async (currency, exchangeRate, unitPrice, day) => {
      const invoice = await ipc("create_invoice_draft", {
        input: { companyId: company.id, contactId: customer.id, series: "FACT", issueDate: day, dueDate: day, currency, exchangeRate, lines: [{ name: "Servicii", quantity: 1, unit: "buc", unitPrice, vatRate: 21, vatCategory: "S" }] },
      });
      for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId: company.id, status, message: null });
      return invoice;
    };
    const banked = await issue("EUR", 5, 1652.89, `${period}-05`);
    eur = await issue("EUR", 4.95, 826.45, inPrev);
    huf = await issue("HUF", 0.0129, 82644.63, today);
    assert.deepEqual([Number(banked.totalAmount), Number(eur.totalAmount), Number(huf.totalAmount)], [2000, 1000, 100000]);
    // The first is paid in full by bank transfer at its own rate: 2,000.00 EUR in the euro
    // account, booked at 10,000.00 lei once the month's notes are generated.
    await ipc("add_payment", { args: { invoiceId: banked.id, companyId: company.id, amount: "2000", paidAt: `${period}-05`, method: "transfer", exchangeRate: 5 } });
    await generateMonth();
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    bnr?.stop();
  });

  test("Preia curs BNR on a EUR draft writes the day's rate", { timeout: limit(60_000) }, async () => {
    await go("/invoices/new");
    const currency = page.getByLabel("Monedă", { exact: true });
    await currency.waitFor();
    await currency.selectOption("EUR");
    const button = page.getByTestId("fetch-bnr");
    await eventually(() => button.innerText(), "Preia curs BNR");
    // The overview asked already for last year's 31 December rate of its ceilings.
    const before = (await bnr.control("/requests")).length;
    await button.click();
    await toast("Curs BNR preluat: 4,9771").waitFor();
    await eventually(() => page.getByLabel("Curs valutar EUR/RON", { exact: true }).inputValue(), "4,9771");
    const asked = await bnr.control("/requests");
    assert.deepEqual(asked.slice(before), ["/nbrfxrates.xml"]);
    await shot("invoice-rate");
  });

  test("preia automat takes a HUF rate with its 6 decimals", { timeout: limit(60_000) }, async () => {
    await go("/payments");
    const row = page.locator(`[data-testid=payment-row][data-number="${huf.fullNumber}"]`);
    await row.getByRole("button", { name: "Adaugă plată" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("button", { name: "preia automat" }).click();
    await eventually(() => dialog.getByLabel(/^Curs BNR la data plății/).inputValue(), "0,012991");
    await shot("payment-rate");
    await dialog.getByRole("button", { name: "Închide" }).first().click();
    await dialog.waitFor({ state: "detached" });
  });

  test("the revaluation card runs the month and shows both registers", { timeout: limit(90_000) }, async () => {
    await go("/ledger");
    await page.getByRole("tab", { name: "Închideri", exact: true }).click();
    await page.getByTestId("month-button").click();
    const picker = page.getByTestId("month-picker");
    if (prevYear !== thisYear) await picker.getByRole("button", { name: "Anul anterior" }).click();
    await picker.getByRole("button", { name: MONTHS[prevMonth - 1], exact: true }).click();
    const card = page.getByTestId("fx-card");
    await eventually(() => card.locator("h3").innerText(), `Reevaluare valutară — ${MONTHS[prevMonth - 1].toLowerCase()} ${prevYear}`);
    await eventually(() => card.getByTestId("fx-chip").innerText(), "Nerulată");
    await eventually(() => card.getByTestId("fx-favorable").locator(".mono").last().innerText(), "—");

    await confirmNext("Ok");
    await card.getByTestId("fx-run").click();
    await eventually(() => card.getByTestId("fx-chip").innerText(), "1 facturi · 1 conturi trezorerie");
    await toast(`Reevaluare ${period}: 1 facturi + 1 conturi trezorerie · favorabil +27,10 RON · nefavorabil −0,00 RON.`).waitFor();
    await eventually(() => card.getByTestId("fx-favorable").locator(".mono").last().innerText(), "+27,10");
    await eventually(() => card.getByTestId("fx-treasury-unfavorable").locator(".mono").last().innerText(), "-45,80");
    const firstRow = (testId) => async () => (await card.getByTestId(testId).locator("tbody tr").first().innerText()).split("\t").map((s) => s.trim());
    await eventually(firstRow("fx-invoices"), ["4111", "EUR", "1.000,00", "4,9500", "4,9771", "4.950,00", "4.977,10", "+27,10"]);
    await eventually(firstRow("fx-treasury"), ["Bancă (5124)", "5124", "EUR", "2.000,00", "4,9771", "10.000,00", "9.954,20", "-45,80"]);
    await eventually(() => card.getByTestId("fx-run").innerText(), "Rerulează");
    await eventually(() => sql(`SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL' AND source_id = 'FX_REVAL-${period}'`), "1");
    await shot("card");

    // The euro invoice paid in full into the same account at 4.9313: its 3,000.00 EUR stand at
    // 10,000.00 + 4,931.30 lei, their value at the month-end rate. Nothing left to revalue, the
    // month's note goes.
    await ipc("add_payment", { args: { invoiceId: eur.id, companyId: company.id, amount: "1000", paidAt: inPrev, method: "transfer", exchangeRate: 4.9313 } });
    await generateMonth();
    await confirmNext("Ok");
    await card.getByTestId("fx-run").click();
    await eventually(() => card.getByTestId("fx-chip").innerText(), "Fără diferențe");
    await toast(`Nicio diferență de curs pentru ${period} — toate soldurile valutare neschimbate.`).waitFor();
    await eventually(() => card.getByTestId("fx-invoices").count(), 0);
    await eventually(() => sql("SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL'"), "0");
    assert.deepEqual(realErrors(errors), []);
  });
});
