// The accountant's walk: in Chromium (en-US) a manufacturer made in the first-run wizard and a
// merchant made on the company form, each with its legal representative and CAEN typed on the
// screens, a month of documents made on the screens (partners, one of them imported from another
// program, products, a location, reception notes, a supplier's invoice from the SPV reviewed,
// invoices issued and sent to the fake ANAF, a payment, a bank statement matched, a delivery
// note, a production order, payroll, the month's ledger; for the merchant a shop shelving bought
// on an invoice from the SPV made a fixed asset from its line, goods invoiced from the catalogue and
// discharged on the invoice's page, an advance and the final invoice that deducts it on its draft, a
// chitanță for that final invoice), then every page of the sidebar at 1024, 1280 and 1440 px,
// each looked at in a screenshot: no internal id on any of them, no page error, no sideways
// scroll of the page itself.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { answerConfirm, activateCompany, bridgePost, clearToasts, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors, walkNow } from "./harness.mjs";
import { UBL_INVOICE_OPEN, fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";
import { supplierInvoice } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts", "acceptance");
// Every page of the sidebar of each company at 1024, 1280 and 1440 px, pictured here, once the
// companies are made: it takes minutes, so ./test walks it only when TAVORIN_WHOLE_WALK is set.
const WALK_SHOTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "walk-shots");
const WHOLE_WALK = process.env.TAVORIN_WHOLE_WALK ? false : "set TAVORIN_WHOLE_WALK=1 to walk every page at three widths";
const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/i;
const PAGES = [
  "/", "/invoices", "/received", "/quotes", "/orders", "/stornate", "/contacts", "/receipts", "/payments", "/payroll", "/products",
  "/gestiuni", "/nir", "/avize", "/stock-transfer", "/inventory", "/inventory-register", "/productie", "/dezmembrari", "/assets",
  "/accounts", "/ledger", "/reports", "/declarations", "/etransport", "/bank", "/bank-import", "/fiscal-receipts", "/deconturi",
  "/payment-instruments", "/dividends", "/accruals", "/provisions", "/capital-goods", "/recurring", "/contracts", "/documents",
  "/vat-rates", "/companies", "/notifications", "/users", "/settings", "/help",
];

// The other program's suppliers' table the supplier is imported from (SAGA keeps its suppliers in
// FURNIZ.DBF, its clients in CLIENTI.DBF; dBASE III): a header, the column descriptors, one record
// per partner; "ă" is 0xC7 in the table's code page (852).
function makeDbf(cols, rows) {
  const recordLength = 1 + cols.reduce((n, c) => n + c.length, 0);
  const head = Buffer.alloc(32);
  head[0] = 0x03;
  head.writeUInt32LE(rows.length, 4);
  head.writeUInt16LE(32 + 32 * cols.length + 1, 8);
  head.writeUInt16LE(recordLength, 10);
  const parts = [head];
  for (const c of cols) {
    const d = Buffer.alloc(32);
    d.write(c.name, 0, "latin1");
    d[11] = c.type.charCodeAt(0);
    d[16] = c.length;
    parts.push(d);
  }
  parts.push(Buffer.from([0x0d]));
  for (const row of rows) parts.push(Buffer.from(" " + cols.map((c, i) => (row[i] ?? "").padEnd(c.length, " ").slice(0, c.length)).join(""), "latin1"));
  parts.push(Buffer.from([0x1a]));
  return Buffer.concat(parts);
}
const PARTNERS_DBF = makeDbf(
  [
    { name: "COD_FISCAL", type: "C", length: 14 },
    { name: "DENUMIRE", type: "C", length: 30 },
    { name: "ORASUL", type: "C", length: 16 },
  ],
  [
    ["RO1234565", "Lemnul Verde SA", "Suceava"],
    ["10079207", "Lemn\xc7rie Vest SRL", "Arad"],
  ],
);

// The supplier's invoice of the month as it waits in the SPV: 100 boards at 20,00 and 21 % VAT.
function supplierInvoiceXml(date) {
  const amount = (v) => `currencyID="RON">${v}`;
  const vat = `<cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>`;
  const party = (cui, name) =>
    `<cac:Party><cac:PartyTaxScheme><cbc:CompanyID>${cui}</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>` +
    `<cac:PartyLegalEntity><cbc:RegistrationName>${name}</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party>`;
  return (
    `<?xml version="1.0" encoding="UTF-8"?>${UBL_INVOICE_OPEN}<cbc:ID>LV-508</cbc:ID><cbc:IssueDate>${date}</cbc:IssueDate>` +
    `<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode><cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>` +
    `<cac:AccountingSupplierParty>${party("RO1234565", "Lemnul Verde SA")}</cac:AccountingSupplierParty>` +
    `<cac:AccountingCustomerParty>${party("RO12345674", "Mobila Brad Producție SRL")}</cac:AccountingCustomerParty>` +
    `<cac:TaxTotal><cbc:TaxAmount ${amount("420.00")}</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxableAmount ${amount("2000.00")}</cbc:TaxableAmount><cbc:TaxAmount ${amount("420.00")}</cbc:TaxAmount>` +
    `<cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>` +
    `<cac:LegalMonetaryTotal><cbc:LineExtensionAmount ${amount("2000.00")}</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount ${amount("2000.00")}</cbc:TaxExclusiveAmount>` +
    `<cbc:TaxInclusiveAmount ${amount("2420.00")}</cbc:TaxInclusiveAmount><cbc:PayableAmount ${amount("2420.00")}</cbc:PayableAmount></cac:LegalMonetaryTotal>` +
    `<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="H87">100</cbc:InvoicedQuantity><cbc:LineExtensionAmount ${amount("2000.00")}</cbc:LineExtensionAmount>` +
    `<cac:Item><cbc:Name>Scândură brad</cbc:Name>${vat}</cac:Item><cac:Price><cbc:PriceAmount ${amount("20.00")}</cbc:PriceAmount></cac:Price></cac:InvoiceLine>` +
    `</Invoice>`
  );
}

describe("the accountant's walk", () => {
  let server;
  let browser;
  let page;
  let errors;
  const tools = walkTools(() => server);
  const { ipc } = tools;
  const found = { ids: [], scrolls: [] };
  const failed = [];
  let maker;
  let merchant;
  let anaf;
  let scratch;
  let partnersDbf;

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    // What the program opens (the exported files) is recorded instead of shown.
    scratch = mkdtempSync(path.join(tmpdir(), "tavorin-acceptance-"));
    mkdirSync(path.join(scratch, "bin"));
    writeFileSync(path.join(scratch, "bin", "xdg-open"), `#!/bin/sh\necho "$1" >> "${path.join(scratch, "opened.txt")}"\n`, { mode: 0o755 });
    partnersDbf = path.join(scratch, "FURNIZ.DBF");
    writeFileSync(partnersDbf, PARTNERS_DBF);
    anaf = await startFakeAnaf();
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: { ...fakeAnafEnv(anaf), PATH: `${path.join(scratch, "bin")}:${process.env.PATH}` } });
    browser = await launchBrowser();
    page = await (await browser.newContext({ locale: "en-US", viewport: { width: 1280, height: 860 } })).newPage();
    errors = watchErrors(page);
    page.on("response", (r) => {
      if (r.status() >= 500) failed.push(`${r.status()} ${r.url().replace(/token=[^&]+/, "token=…")}`);
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
  // The month of the walk is Romania's current one (the screens open on it), its documents
  // dated up to today: day(n) is the n-th of the month, or today before it.
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Bucharest" }).format(walkNow());
  const month = today.slice(0, 7);
  const day = (n) => `${month}-${String(Math.min(n, Number(today.slice(8)))).padStart(2, "0")}`;
  const [yy, mm] = month.split("-").map(Number);
  const monthEnd = `${month}-${String(new Date(Date.UTC(yy, mm, 0)).getUTCDate()).padStart(2, "0")}`;
  const ro = (iso) => iso.split("-").reverse().join(".");
  const due = `${mm === 12 ? yy + 1 : yy}-${String((mm % 12) + 1).padStart(2, "0")}-25`;

  // A company made on the screens starts with the standard chart of accounts and its main stock location.
  async function readyForDocuments(co) {
    const accounts = await ipc("list_accounts", { companyId: co.id });
    assert.ok(["401", "4111", "4426", "4427", "5121", "707"].every((code) => accounts.some((a) => a.accountCode === code)), `${accounts.length} accounts`);
    const locations = await ipc("list_gestiuni", { companyId: co.id });
    assert.deepEqual(locations.map((g) => [g.cod, g.denumire]), [["PRINCIPALA", "Gestiune principală"]]);
  }

  test("the manufacturer through the first-run wizard, its representative and CAEN typed", async () => {
    await page.getByRole("button", { name: "Începe configurarea" }).click();
    await page.getByPlaceholder("ex. RO12345678").fill("RO12345674");
    await page.getByPlaceholder("S.C. Exemplu S.R.L.").fill("Mobila Brad Producție SRL");
    await page.getByPlaceholder("Str. Exemplu nr. 1").fill("Str. Fabricii 12");
    await page.getByPlaceholder("București").fill("Brașov");
    await page.getByPlaceholder("B", { exact: true }).fill("BV");
    await page.getByLabel("Nume", { exact: true }).fill("Brad");
    await page.getByLabel("Prenume", { exact: true }).fill("Ioana");
    await page.getByLabel("Funcție", { exact: true }).fill("Administrator");
    await page.getByLabel("Cod CAEN principal").fill("3109");
    // The bank account goes on every invoice paid by transfer.
    await page.getByRole("button", { name: /Date opționale/ }).click();
    await page.getByPlaceholder("RO49AAAA…").fill("RO49AAAA1B31007593840000");
    await page.getByPlaceholder("Banca Transilvania").fill("Banca Transilvania");
    await page.locator(".field").filter({ hasText: "Plătitor TVA" }).getByRole("button", { name: "Da", exact: true }).click();
    await shot("01-wizard-company");
    await page.getByRole("button", { name: "Continuă" }).click();
    await page.getByRole("button", { name: /Poți face asta mai târziu/ }).click();
    await page.getByTestId("onboarding-first-number").fill("41");
    await page.getByRole("button", { name: "Continuă" }).click();
    await page.getByRole("heading", { name: "Gata de pornire" }).waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: /Intră în aplicație/ }).click();
    await page.locator(".sidebar").waitFor({ timeout: limit(15_000) });
    [maker] = await ipc("list_companies", {});
    assert.deepEqual([maker.legalRepLastName, maker.legalRepFirstName, maker.caenCode, maker.lastInvoiceNumber, maker.vatPayer], ["Brad", "Ioana", "3109", 40, true]);
    await readyForDocuments(maker);
  });

  test("the merchant on the company form, with its representative, CAEN and first number", async () => {
    await tools.go("/companies/new");
    await page.getByTestId("company-new").waitFor({ timeout: limit(10_000) });
    await page.getByLabel("CUI", { exact: true }).fill("RO18547290");
    await page.getByLabel("Denumire legală").fill("Magazin Lânii SRL");
    await page.getByLabel("Adresă", { exact: true }).fill("Bd. Eroilor 5");
    await page.getByLabel("Localitate").fill("Cluj-Napoca");
    await page.getByLabel("Județ").selectOption("Cluj");
    await page.getByLabel("Nume reprezentant legal", { exact: true }).fill("Pop");
    await page.getByLabel("Prenume reprezentant legal", { exact: true }).fill("Mihai");
    await page.getByLabel("Funcție", { exact: true }).fill("Administrator");
    await page.getByLabel("Cod CAEN principal").fill("4751");
    await page.getByLabel("Plătitor TVA").selectOption("da");
    await page.getByLabel("IBAN").fill("RO66BACX0000001234567890");
    await page.getByLabel("Serie facturi").fill("MLN");
    await page.getByLabel("Primul număr de factură").fill("1200");
    await shot("02-company-form");
    await page.getByRole("button", { name: "Salvează compania" }).click();
    await page.getByTestId("company-detail").waitFor({ timeout: limit(10_000) });
    await shot("03-company-detail");
    merchant = (await ipc("list_companies", {})).find((c) => c.cui === "RO18547290");
    assert.equal(merchant.caenCode, "4751");
    await readyForDocuments(merchant);
  });

  // ---- the month's documents, made on the screens ------------------------------------------

  const toast = (text) => toastOf(page, text);
  // A number field shows its value unformatted once it has the focus: focus it, then type over it.
  const typeNumber = async (field, text) => {
    await field.click();
    await field.fill(text);
  };
  const goAndWait = async (route, testId) => {
    await tools.go(route);
    await page.getByTestId(testId).first().waitFor({ timeout: limit(15_000) });
  };
  // The status poll first ticks 900 s after the start, on the program's clock, and 900 s is also
  // how long a session may stay idle: the clock moves in steps well under it, each followed by a call.
  const advanceClock = async (secs) => {
    for (let left = secs; left > 0; left -= 300) {
      const moved = await bridgePost(server, "/test/clock", { advanceSecs: Math.min(300, left) });
      assert.equal(moved.status, 200, moved.body);
      await ipc("list_companies", {});
      await page.evaluate(() => document.title);
    }
  };
  const seedAnaf = async (co) => {
    // The company is signed in to ANAF (the browser sign-in is walked elsewhere).
    const seeded = await bridgePost(server, "/test/anaf/tokens", { companyId: co.id, expiresIn: 30 * 86400 });
    assert.equal(seeded.status, 200, seeded.body);
    await anaf.control("/refresh-token", { token: `test-refresh-${co.id}` });
  };

  async function newClient(shotName) {
    await goAndWait("/contacts", "contacts-page");
    await page.getByRole("button", { name: "Contact nou" }).click();
    const form = page.getByRole("dialog", { name: "Contact nou" });
    await form.waitFor();
    await form.getByLabel("Tip contact").selectOption("CUSTOMER");
    await form.getByLabel("CUI / CIF").fill("RO16341004");
    await form.getByLabel("Denumire", { exact: true }).fill("Ștand Expo SRL");
    await form.getByLabel("Adresă").fill("Str. Mare 1");
    await form.getByLabel("Localitate").fill("Iași");
    await form.getByLabel("Județ").selectOption("Iași");
    await form.getByLabel("Plătitor TVA").selectOption("1");
    if (shotName) await shot(shotName);
    await form.getByRole("button", { name: "Salvează contact" }).click();
    await form.waitFor({ state: "detached", timeout: limit(10_000) });
    await page.getByTestId("contacts-page").getByText("Ștand Expo SRL").first().waitFor({ timeout: limit(10_000) });
    // The register's answer about the fiscal code stays in the corner until it is closed.
    await clearToasts(page);
  }

  // The supplier comes from the other program's partner table (SAGA DBF), through the import wizard.
  async function importSupplier(shotPrefix) {
    await goAndWait("/contacts", "contacts-page");
    await page.getByTestId("contacts-page").getByRole("button", { name: "Import din alt program" }).click();
    const dialog = page.getByRole("dialog", { name: "Import din alt program" });
    await dialog.getByText("Alegeți sursa datelor de importat:").waitFor();
    const next = dialog.getByRole("button", { name: "Înainte →" });
    await dialog.getByTestId("import-source-SAGA_DBF").click();
    await next.click();
    await dialog.getByRole("heading", { name: "SAGA C. — fișiere DBF" }).waitFor();
    await tools.confirmNext([partnersDbf]);
    await dialog.getByRole("button", { name: "Alege fișier(e)…" }).click();
    await eventually(() => dialog.getByTestId("import-files").innerText(), partnersDbf);
    await next.click();
    await dialog.getByRole("columnheader", { name: "Câmp intern" }).waitFor({ timeout: limit(10_000) });
    await dialog.getByLabel("ORASUL", { exact: true }).selectOption("city");
    await dialog.getByRole("button", { name: "Înainte →" }).click();
    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    if (shotPrefix) await shot(`${shotPrefix}-preview`);
    await dialog.getByRole("button", { name: "Importă acum" }).click();
    await dialog.getByTestId("import-report").waitFor({ timeout: limit(15_000) });
    assert.equal(await dialog.getByTestId("import-commit-status").innerText(), "Import finalizat cu succes.");
    if (shotPrefix) await shot(`${shotPrefix}-report`);
    await dialog.getByRole("button", { name: "Închide", exact: true }).last().click();
    await dialog.waitFor({ state: "detached" });
    await page.getByTestId("contacts-page").getByText("Lemnul Verde SA").first().waitFor({ timeout: limit(10_000) });
  }

  async function newProduct({ name, code, price, type }, shotName) {
    await goAndWait("/products", "products-page");
    await page.getByRole("button", { name: "Articol nou" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("heading", { name: "Articol nou" }).waitFor();
    await dialog.getByPlaceholder("ex. Servicii consultanță").fill(name);
    await dialog.getByLabel("Cod articol").fill(code);
    await dialog.getByLabel("UM", { exact: true }).fill("buc");
    // An empty price shows the Romanian form of an amount.
    assert.equal(await dialog.getByLabel("Preț unitar (fără TVA)").getAttribute("placeholder"), "0,00");
    await typeNumber(dialog.getByLabel("Preț unitar (fără TVA)"), price);
    await dialog.getByLabel("Tip produs").selectOption(type);
    if (shotName) await shot(shotName);
    await dialog.getByRole("button", { name: "Adaugă" }).click();
    await toast("Articol adăugat.").waitFor({ timeout: limit(10_000) });
    await dialog.waitFor({ state: "detached" });
  }

  // A reception note needs a location: the first one made on its page.
  async function newLocation(name, shotName) {
    await goAndWait("/gestiuni", "gestiuni-page");
    await page.getByRole("button", { name: "Gestiune nouă" }).click();
    const form = page.getByTestId("gestiune-form");
    await form.getByLabel("Cod gestiune").fill("DEP");
    await form.getByLabel("Denumire").fill(name);
    if (shotName) await shot(shotName);
    await form.getByRole("button", { name: "Adaugă" }).click();
    await page.getByTestId("gestiune-DEP").waitFor({ timeout: limit(10_000) });
  }

  async function pickInNir(form, row, name) {
    await form.getByTestId("nir-line").nth(row).getByRole("button", { name: "Alege din catalog" }).click();
    await form.getByPlaceholder("Caută articol…").fill(name);
    await page.getByRole("option", { name: new RegExp(name) }).first().click();
  }

  /** A reception note by hand: `lines` are [product name, qty, unit cost]. */
  async function nirByHand(lines, shotName, locationLabel) {
    await goAndWait("/nir", "nir");
    await page.getByRole("button", { name: "NIR nou" }).click();
    const form = page.getByTestId("nir-form");
    await form.getByRole("heading", { name: "NIR nou" }).waitFor();
    await form.getByLabel("Data recepției", { exact: true }).fill(day(2)).catch(() => undefined);
    const location = form.getByLabel("Gestiune", { exact: true });
    await eventually(() => location.locator("option").count().then((n) => n > 1), true);
    if (locationLabel) await location.selectOption({ label: locationLabel });
    else await location.selectOption({ index: 1 });
    await form.locator('input[name="supplierName"]').fill("Lemnul Verde SA");
    await form.locator('input[name="supplierCui"]').fill("RO1234565");
    for (const [i, [name, qty, cost]] of lines.entries()) {
      if (i > 0) await form.getByRole("button", { name: "Adaugă linie" }).click();
      await pickInNir(form, i, name);
      const row = form.getByTestId("nir-line").nth(i);
      await eventually(() => row.getByLabel("Denumire").inputValue(), name);
      await typeNumber(row.getByLabel("Cantitate recepționată"), qty);
      await typeNumber(row.getByLabel("Preț unitar"), cost);
    }
    if (shotName) await shot(shotName);
    await form.getByRole("button", { name: "Salvează" }).click();
    await toast("NIR salvat.").waitFor({ timeout: limit(10_000) });
    await finalizeNir();
  }

  async function finalizeNir() {
    const detail = page.getByTestId("nir-detail");
    await detail.getByRole("button", { name: "Finalizează" }).waitFor({ timeout: limit(10_000) });
    await tools.confirmNext("Ok");
    await detail.getByRole("button", { name: "Finalizează" }).click();
    await toast("NIR finalizat cu succes.").waitFor({ timeout: limit(10_000) });
    await detail.getByText("Finalizat").first().waitFor();
  }

  /**
   * An invoice on the editor: `lines` are [name, qty, price], or [name, qty] for an article
   * picked from the catalogue at its own price; `advance` marks an advance invoice. Answers its number.
   */
  async function newInvoice({ issue, currency = "RON", rate, lines, advance = false }, shotName) {
    await goAndWait("/invoices", "invoices-page");
    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor({ timeout: limit(10_000) });
    await page.getByPlaceholder("Caută client (nume sau CUI)…").fill("Ștand");
    await page.getByRole("option", { name: /Ștand Expo SRL/ }).click();
    await page.getByLabel("Data emiterii", { exact: true }).fill(issue);
    await page.getByLabel("Data scadenței", { exact: true }).fill(due);
    if (currency !== "RON") {
      await page.getByLabel("Monedă", { exact: true }).selectOption(currency);
      await typeNumber(page.getByLabel(`Curs valutar ${currency}/RON`, { exact: true }), rate);
    }
    for (const [i, [name, qty, price]] of lines.entries()) {
      const n = i + 1;
      if (i > 0) await page.getByRole("button", { name: "Adaugă linie" }).click();
      if (price === undefined) {
        await page.getByTestId("line-row").nth(i).getByRole("button", { name: "Alege din catalog" }).click();
        await page.getByPlaceholder("Caută articol…").fill(name);
        await page.getByRole("option", { name: new RegExp(name) }).first().click();
        await eventually(() => page.getByLabel(`Descriere ${n}`, { exact: true }).inputValue(), name);
      } else {
        await page.getByLabel(`Descriere ${n}`, { exact: true }).fill(name);
      }
      await typeNumber(page.getByLabel(`Cant. ${n}`, { exact: true }), String(qty));
      if (price !== undefined) await typeNumber(page.getByLabel(`Preț unitar ${n}`, { exact: true }), String(price));
    }
    if (advance) await page.getByLabel(/^Factură de avans/).check();
    if (shotName) await shot(shotName);
    await page.getByTestId("save-invoice").click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    const number = (await page.getByTestId("invoice-number").innerText()).trim();
    return number;
  }

  /** Sends the invoice open on its page to e-Factura. */
  async function sendOpenInvoice() {
    const send = page.getByTestId("anaf-submit");
    await send.waitFor({ timeout: limit(10_000) });
    await send.click();
    await page.getByText(/Factură trimisă la ANAF/).first().waitFor({ timeout: limit(15_000) });
    await send.waitFor({ state: "detached", timeout: limit(10_000) });
  }

  const invoicesOf = async (companyId) => (await ipc("list_invoices", { filter: { companyId } })).items;

  async function sendAndValidate(co, numbers) {
    await advanceClock(900);
    await eventually(
      async () => (await invoicesOf(co.id)).filter((i) => numbers.includes(i.fullNumber)).map((i) => i.status),
      numbers.map(() => "VALIDATED"),
      { timeout: limit(30_000) },
    );
  }

  async function payFromList(number, shotName, amount) {
    await goAndWait("/payments", "payments-page");
    const row = page.locator(`[data-testid=payment-row][data-number="${number}"]`);
    await row.getByRole("button", { name: "Adaugă plată" }).click();
    const dialog = page.getByTestId("payment-dialog");
    await dialog.waitFor();
    await eventually(() => dialog.getByLabel(/^Suma \(/).inputValue().then((v) => v !== ""), true);
    if (amount) await typeNumber(dialog.getByLabel(/^Suma \(/), amount);
    await dialog.getByLabel("Data plății").fill(day(15));
    await dialog.getByLabel("Referință / nr. chitanță").fill("OP 118");
    if (shotName) await shot(shotName);
    await dialog.getByTestId("save-payment").click();
    await toast("Plată adăugată cu succes").waitFor({ timeout: limit(10_000) });
    await dialog.waitFor({ state: "detached" });
  }

  async function payrollOfMonth(shotPrefix) {
    await goAndWait("/payroll", "payroll");
    await page.getByRole("button", { name: "Angajat nou" }).click();
    const dialog = page.getByTestId("employee-dialog");
    await dialog.waitFor();
    await dialog.getByLabel("Nume complet").fill("Ion Vasile");
    await dialog.getByLabel("CNP").fill("1800101221144");
    await dialog.getByLabel("Salariu brut").fill("5.000");
    await dialog.getByLabel("Data angajării").fill("2026-01-05").catch(() => undefined);
    if (shotPrefix) await shot(`${shotPrefix}-employee`);
    await dialog.getByRole("button", { name: "Salvează angajat" }).click();
    await dialog.waitFor({ state: "detached", timeout: limit(10_000) });
    await page.getByRole("tab", { name: "Stat de salarii" }).click();
    const register = page.getByTestId("payroll-register");
    await register.getByRole("button", { name: "Rulează stat salarii" }).click();
    await answerConfirm(page, { message: "Rulați statul de salarii" });
    await toast("Stat de salarii postat — net total").waitFor({ timeout: limit(15_000) });
    await register.getByTestId("payroll-register-total").getByText("5.000,00").waitFor({ timeout: limit(10_000) });
    if (shotPrefix) await shot(`${shotPrefix}-register`);
  }

  async function generateLedger(shotName) {
    await goAndWait("/ledger", "generate-button");
    await page.getByTestId("generate-button").click();
    await page.getByTestId("generation-banner").waitFor({ timeout: limit(20_000) });
    // A company made on the screens has its chart already: no banner offers to load it.
    assert.equal(await page.getByRole("button", { name: "Populează planul standard (PCG)" }).count(), 0);
    if (shotName) await shot(shotName);
  }

  test("the manufacturer's month on the screens: partners (one imported), products, a received invoice from the SPV, reception notes", async () => {
    await seedAnaf(maker);
    await activateCompany(page, maker.id);
    await page.setViewportSize({ width: 1280, height: 860 });
    await newClient("10-contact-form");
    await importSupplier("11-import");
    await newProduct({ name: "Masă de lucru", code: "MS-01", price: "450", type: "marfa" }, "12-product-form");
    await newProduct({ name: "Scândură brad", code: "SC-01", price: "30", type: "materie_prima" });
    await newProduct({ name: "Masă de brad", code: "MB-01", price: "900", type: "produs_finit" });
    // The first reception note needs no visit to the locations' page: the main one is there.
    await nirByHand([["Masă de lucru", "10", "300"]], "13-nir-form", "PRINCIPALA — Gestiune principală");
    await newLocation("Depozit Brașov", "13-location-form");

    // The supplier's invoice waits in the SPV; the top bar's sync brings it in.
    await anaf.control("/received", { cif: "12345674", xml: supplierInvoiceXml(day(3)) });
    await page.setViewportSize({ width: 1024, height: 860 });
    await page.locator("[data-spv-sync]").click();
    await page.getByRole("heading", { name: "Facturi primite" }).waitFor({ timeout: limit(15_000) });
    const row = page.getByTestId("received-row").filter({ hasText: "Lemnul Verde SA" }).first();
    await row.waitFor({ timeout: limit(15_000) });
    await shot("14-received-list-1024");
    await row.click();
    const detail = page.getByTestId("received-detail-page");
    await detail.getByRole("heading", { name: /LV-508/ }).waitFor({ timeout: limit(10_000) });
    const lines = page.getByTestId("received-lines");
    await lines.getByText("Scândură brad").first().waitFor({ timeout: limit(10_000) });
    await lines.getByTestId("line-product-1").getByRole("combobox", { name: "Articol" }).fill("SC-01");
    await lines.getByTestId("line-product-1").getByRole("option").filter({ hasText: "Scândură brad" }).click();
    await toast("Articolul liniei a fost salvat; nota contabilă a facturii a fost refăcută.").waitFor({ timeout: limit(10_000) });
    await detail.getByRole("button", { name: "Aprobă local" }).click();
    await eventually(async () => (await ipc("list_received_invoices", { filter: { companyId: maker.id } })).items[0].status, "APPROVED");
    await shot("15-received-detail-1024");
    await page.setViewportSize({ width: 1280, height: 860 });

    // Its goods come in on a note proposed from it.
    await goAndWait("/nir", "nir");
    await page.getByRole("button", { name: "NIR nou" }).click();
    const form = page.getByTestId("nir-form");
    const choice = form.getByLabel("Alegeți factura primită");
    await eventually(() => choice.locator("option").count().then((n) => n > 1), true);
    await choice.selectOption({ index: 1 });
    await form.getByRole("button", { name: "Completează", exact: true }).click();
    await toast("Liniile au fost completate din factură.").waitFor({ timeout: limit(10_000) });
    await eventually(() => form.getByTestId("nir-line").count(), 1);
    await form.getByLabel("Gestiune", { exact: true }).selectOption({ index: 1 });
    await shot("16-nir-from-invoice");
    await form.getByRole("button", { name: "Salvează" }).click();
    await toast("NIR salvat.").waitFor({ timeout: limit(10_000) });
    await finalizeNir();
    const notes = await ipc("list_nir", { companyId: maker.id });
    assert.deepEqual(notes.map((n) => n.status), ["finalized", "finalized"]);
  });

  // The SPV lists what came up to the moment asked, on ANAF's clock: the merchant's purchase is
  // brought in before the walk moves the program's clock on to let the sent invoices be validated.
  test("the merchant's shelving, bought on an invoice from the SPV, becomes a fixed asset from its line", async () => {
    await seedAnaf(merchant);
    await activateCompany(page, merchant.id);
    await page.setViewportSize({ width: 1280, height: 860 });
    // The shelving for the shop arrives from the SPV; its line on 2131 gives the fixed asset's card.
    await anaf.control("/received", {
      cif: "18547290",
      xml: supplierInvoice({
        id: "LV-611",
        issueDate: day(8),
        supplier: { cui: "RO1234565", name: "Lemnul Verde SA" },
        buyer: { cui: "RO18547290", name: "Magazin Lânii SRL" },
        lines: [{ name: "Rafturi metalice magazin", quantity: 1, unit: "C62", price: "8000.00", net: "8000.00" }],
      }),
    });
    await page.locator("[data-spv-sync]").click();
    await page.getByRole("heading", { name: "Facturi primite" }).waitFor({ timeout: limit(15_000) });
    const row = page.getByTestId("received-row").filter({ hasText: "LV-611" }).first();
    await row.waitFor({ timeout: limit(15_000) });
    await row.click();
    await page.getByTestId("received-detail-page").getByRole("heading", { name: /LV-611/ }).waitFor({ timeout: limit(10_000) });
    await page.getByTestId("line-account-1").getByRole("combobox", { name: "Cont" }).selectOption("2131");
    await toast("Contul liniei a fost salvat; nota contabilă a facturii a fost refăcută.").waitFor({ timeout: limit(10_000) });
    const offer = page.getByTestId("line-asset-1");
    await eventually(() => offer.innerText(), "Fișă de mijloc fix din linie");
    await offer.click();
    const asset = page.getByTestId("asset-form");
    await eventually(() => asset.getByTestId("asset-line").innerText(), /factura primită LV-611 din \d\d\.\d\d\.\d{4}, linia 1 „Rafturi metalice magazin” — contul 2131, 8\.000,00 lei/);
    await asset.getByLabel("Cod", { exact: true }).fill("MF-1");
    await asset.getByLabel("Durată (luni)").fill("60");
    await shot("46-asset-from-received-line");
    await asset.getByRole("button", { name: "Adaugă" }).click();
    await toast("Fișa de mijloc fix a fost salvată: factura înregistrează intrarea, fișa nu înregistrează a doua.").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("line-asset-1").innerText(), "Fișa de mijloc fix MF-1");
    await page.getByTestId("received-detail-page").getByRole("button", { name: "Aprobă local" }).click();
    await eventually(async () => (await ipc("list_received_invoices", { filter: { companyId: merchant.id } })).items.find((r) => r.documentNumber === "LV-611")?.status, "APPROVED");
    await goAndWait("/assets", "assets");
    await page.getByTestId("assets").getByText("MF-1").first().waitFor({ timeout: limit(10_000) });
    await shot("47-assets");

    await activateCompany(page, maker.id);
  });

  test("the manufacturer's invoices issued on the editor and sent to e-Factura, one paid, one settled from the bank statement", async () => {
    await page.setViewportSize({ width: 1440, height: 900 });
    const first = await newInvoice({ issue: day(5), lines: [["Masă de lucru", 2, 450]] }, "20-invoice-form-1440");
    await sendOpenInvoice();
    const second = await newInvoice({ issue: day(12), lines: [["Masă de lucru", 3, 450]] });
    await sendOpenInvoice();
    await sendAndValidate(maker, [first, second]);
    // A draft in euro, not sent: it is no part of the books.
    await newInvoice({ issue: day(20), currency: "EUR", rate: "5,0985", lines: [["Masă de lucru", 1, 100]] }, "21-invoice-eur-draft");
    await shot("22-invoice-detail");

    await page.setViewportSize({ width: 1024, height: 860 });
    // A part of the first invoice is paid: what is left stays a receivable.
    await payFromList(first, "23-payment-dialog-1024", "500");
    await page.setViewportSize({ width: 1280, height: 860 });

    // The second invoice is paid by transfer: the statement's line is matched to it.
    await goAndWait("/bank-import", "bank-pick-file");
    const csv = path.join(scratch, "extras.csv");
    writeFileSync(csv, `Data;Descriere;Suma;Sold\n${ro(day(14))};Plata ${second} Stand Expo;1.633,50;11.633,50\n${ro(day(13))};Comision pachet;-10,00;10.000,00\n`);
    const chooser = page.waitForEvent("filechooser");
    await page.getByTestId("bank-pick-file").click();
    await (await chooser).setFiles(csv);
    await toast("2 tranzacții importate").waitFor({ timeout: limit(15_000) });
    const paid = page.getByTestId("bank-line").filter({ hasText: `Plata ${second}` });
    await paid.click();
    const suggestion = page.getByTestId("bank-line-detail").getByTestId("bank-suggestion").first();
    await eventually(() => suggestion.getAttribute("data-confidence"), "EXACT");
    await shot("24-bank-statement");
    await suggestion.getByTestId("bank-confirm").click();
    await eventually(async () => (await page.getByTestId("bank-counters").innerText()).replace(/\s+/g, " ").startsWith("1 Potrivite"), true);
  });

  test("the manufacturer's delivery note, bill of materials and production order, payroll, and the month's ledger", async () => {
    await page.setViewportSize({ width: 1280, height: 860 });
    // The delivery note of one table, issued.
    await goAndWait("/avize", "avize-page");
    await page.getByRole("button", { name: "Aviz nou" }).click();
    const aviz = page.getByTestId("aviz-form");
    await aviz.getByRole("combobox", { name: "Client", exact: true }).fill("Ștand");
    await aviz.getByRole("option").filter({ hasText: "Ștand Expo SRL" }).click();
    await aviz.getByRole("button", { name: "Alege din catalog" }).first().click();
    await aviz.getByPlaceholder("Caută articol…").fill("Masă de lucru");
    await page.getByRole("option").filter({ hasText: "Masă de lucru" }).first().click();
    await aviz.getByLabel("Cant. 1").fill("1");
    await shot("30-aviz-form");
    await aviz.getByRole("button", { name: "Creează aviz" }).click();
    await toast("Aviz creat.").waitFor({ timeout: limit(10_000) });
    const avizRow = page.getByTestId("aviz-row").first();
    await avizRow.getByRole("button", { name: "Acțiuni" }).click();
    await page.getByRole("menu").getByText("Emite aviz", { exact: true }).click();
    await answerConfirm(page, { message: "Emiteți avizul" });
    await toast("Aviz emis. GL și stoc actualizate.").waitFor({ timeout: limit(10_000) });

    // A table of fir from ten boards, made twice.
    await goAndWait("/productie", "productie");
    await page.getByRole("button", { name: "Rețetă nouă" }).click();
    const bom = page.getByTestId("bom-form");
    await bom.getByTestId("bom-name").fill("Masă de brad");
    await bom.getByRole("combobox", { name: "Produs finit" }).fill("Masă de brad");
    await bom.getByRole("option").filter({ hasText: "Masă de brad" }).first().click();
    await bom.getByTestId("bom-output").fill("1");
    await bom.getByRole("combobox", { name: "Componente 1" }).fill("Scândură");
    await bom.getByRole("option").filter({ hasText: "Scândură brad" }).first().click();
    await bom.getByTestId("bom-line-qty").first().fill("10");
    await shot("31-bom-form");
    await bom.getByRole("button", { name: "Salvează rețeta" }).click();
    await page.getByTestId("bom-row").filter({ hasText: "Masă de brad" }).first().waitFor({ timeout: limit(10_000) });
    await page.getByRole("tab", { name: /Ordine producție/ }).click();
    await page.getByRole("button", { name: "Lansare producție" }).click();
    const order = page.getByTestId("produce-form");
    await order.getByTestId("order-bom").selectOption({ index: 1 });
    await order.getByTestId("order-qty").fill("2");
    await shot("32-production-form");
    await order.getByRole("button", { name: "Lansează producția" }).click();
    const view = page.getByTestId("order-view");
    await eventually(() => view.getByTestId("detail-material").innerText(), "400,00 RON", { timeout: limit(15_000) });
    await shot("33-production-order");

    await payrollOfMonth("34-payroll");
    await generateLedger("35-ledger-generated");
  });

  test("the merchant's month on the screens", async () => {
    await seedAnaf(merchant);
    await activateCompany(page, merchant.id);
    await page.setViewportSize({ width: 1280, height: 860 });
    await newClient();
    await importSupplier();
    await newProduct({ name: "Masă de lucru", code: "MS-01", price: "450", type: "marfa" });
    await newLocation("Depozit Cluj");
    await nirByHand([["Masă de lucru", "10", "300"]]);
    const first = await newInvoice({ issue: day(6), lines: [["Masă de lucru", 2, 450]] });
    await sendOpenInvoice();
    const second = await newInvoice({ issue: day(13), lines: [["Masă de lucru", 1, 450]] });
    await sendOpenInvoice();
    await sendAndValidate(merchant, [first, second]);
    assert.equal(first, "MLN-1200");
    await payFromList(first);
    await payrollOfMonth();
    await generateLedger("40-merchant-ledger");
    await activateCompany(page, maker.id);
  });

  test("the merchant's goods invoiced and discharged, an advance and the final invoice that deducts it, a chitanță", async () => {
    await activateCompany(page, merchant.id);
    await page.setViewportSize({ width: 1280, height: 860 });
    // Three tables from the catalogue: validated, the invoice's page takes them out of the stock.
    const sold = await newInvoice({ issue: day(20), lines: [["Masă de lucru", 3]] });
    await sendOpenInvoice();
    // An advance for furniture still to be made, then the final invoice that deducts it.
    const advance = await newInvoice({ issue: day(21), advance: true, lines: [["Avans mobilier comandat", 1, 1000]] });
    await sendOpenInvoice();
    await sendAndValidate(merchant, [sold, advance]);

    await goAndWait("/invoices", "invoices-page");
    await page.getByRole("button", { name: "Reîncarcă" }).click();
    await page.getByTestId("invoice-row").filter({ hasText: sold }).click();
    const goods = page.getByTestId("detail-goods");
    await goods.getByTestId("goods-pending").waitFor({ timeout: limit(15_000) });
    await eventually(() => goods.getByTestId("goods-line").allInnerTexts(), ["Masă de lucru\t3\t10"]);
    await shot("41-invoice-goods-pending");
    await goods.getByTestId("goods-discharge").click();
    await toast("Mărfurile facturii au fost descărcate din gestiune.").waitFor({ timeout: limit(10_000) });
    // Three tables at their reception cost of 300,00.
    await eventually(() => goods.getByTestId("goods-row").allInnerTexts(), ["Masă de lucru\t3\t900,00"], { timeout: limit(10_000) });
    await shot("42-invoice-goods-discharged");

    // The final invoice's draft deducts the validated advance: 3.000 + 630 less 1.000 + 210 (Cod fiscal art. 287).
    await newInvoice({ issue: day(22), lines: [["Mobilier livrat", 1, 3000]] });
    await page.getByRole("button", { name: "Mai multe acțiuni" }).click();
    await page.getByRole("menuitem", { name: "Editează" }).click();
    await page.getByTestId("invoice-edit-page").waitFor({ timeout: limit(10_000) });
    const card = page.getByTestId("deducted-advance-card");
    await card.getByTestId("deduct-advance-select").selectOption({ label: `${advance} · 1.210,00` });
    await card.getByTestId("deduct-advance-go").click();
    await toast("Avansul a fost dedus din factură.").waitFor({ timeout: limit(10_000) });
    await eventually(() => card.getByTestId("deducted-advance").innerText(), new RegExp(`${advance} · bază 1\\.000,00 · TVA 210,00 \\(21%\\)`));
    await eventually(() => page.getByTestId("total-pay").innerText(), "2.420,00 RON");
    await card.scrollIntoViewIfNeeded();
    await shot("43-final-invoice-deducted");
    await page.getByTestId("save-invoice").click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    const final = (await page.getByTestId("invoice-number").innerText()).trim();
    // The invoice's page states the advance between its line of 3.000,00 and its subtotal of 2.000,00.
    await eventually(() => page.getByTestId("detail-deducted-advance").innerText(), new RegExp(`^Avans dedus ${advance}\\s+-1\\.000,00$`));
    await eventually(() => page.getByTestId("detail-subtotal").innerText(), "2.000,00");
    await eventually(() => page.getByTestId("detail-vat").innerText(), "420,00");
    await sendOpenInvoice();
    await sendAndValidate(merchant, [final]);
    const finalRow = (await invoicesOf(merchant.id)).find((i) => i.fullNumber === final);
    assert.deepEqual([finalRow.subtotalAmount, finalRow.vatAmount, finalRow.totalAmount].map(bani), [200000n, 42000n, 242000n]);

    // The final invoice is paid in cash, on a chitanță chosen with it.
    await goAndWait("/receipts", "receipts");
    await page.getByRole("button", { name: "Chitanță nouă" }).click();
    const form = page.getByTestId("receipt-form");
    await form.getByRole("heading", { name: "Chitanță nouă" }).waitFor();
    await form.locator("#receipt-payer-contact").fill("Ștand");
    await form.getByRole("option", { name: /Ștand Expo SRL/ }).click();
    await form.locator("#receipt-invoice").fill(final);
    await form.getByRole("option", { name: new RegExp(final) }).click();
    await form.getByTestId("invoice-picker-card").getByText(final).waitFor();
    await typeNumber(form.getByLabel("Sumă"), "2.420,00");
    await shot("44-receipt-form");
    await form.getByRole("button", { name: "Emite chitanță" }).click();
    await toast("Chitanță emisă. Încasarea în numerar a fost înregistrată pe factură.").waitFor({ timeout: limit(10_000) });
    await form.waitFor({ state: "detached" });
    await page.getByTestId("receipt-row").filter({ hasText: final }).getByText("2.420,00").waitFor({ timeout: limit(10_000) });
    await shot("45-receipts-list");

    // The month's ledger again, with the new documents.
    await generateLedger("48-merchant-ledger-again");
    await activateCompany(page, maker.id);
  });

  test("a backup on the settings page, then its restore, which keeps a safety copy of what it replaced and names it", async () => {
    const settings = async () => {
      await tools.go("/settings");
      await page.getByTestId("backup-card").waitFor({ timeout: limit(10_000) });
    };
    await activateCompany(page, maker.id);
    await settings();
    const backupPath = path.join(scratch, "copie-luna.zip");
    await tools.confirmNext(backupPath);
    await page.getByTestId("backup-download").click();
    await toast(`Backup salvat: ${backupPath}`).waitFor({ timeout: limit(30_000) });
    await eventually(() => existsSync(backupPath), true);
    await page.getByTestId("backup-card").scrollIntoViewIfNeeded();
    await shot("50-backup-saved");
    const before = { products: (await ipc("list_products", { companyId: maker.id, query: null })).length, journals: tools.sql("SELECT COUNT(*) FROM gl_journal") };

    // A product added after the backup: the restore takes the books back to the backup.
    await newProduct({ name: "Raft de probă", code: "RP-01", price: "10", type: "marfa" });
    await settings();
    // The file to restore, then the confirmation that the books are replaced.
    const answered = await bridgePost(server, "/test/dialog", { answers: [backupPath, "Ok"] });
    assert.equal(answered.status, 200, answered.body);
    // While the program starts itself again the page's requests find no one listening: the
    // browser's notes about those refused connections are no fault of the page.
    const mark = { errors: errors.length, failed: failed.length };
    await page.getByTestId("backup-restore").click();
    const restarting = toast("Backup restaurat. Datele înlocuite sunt păstrate în");
    // Read as soon as it shows: the page starts over with the program a moment later and the toast goes.
    const said = await restarting.innerText({ timeout: limit(30_000) });
    // The page reloads by itself once the program is back: a picture taken across that reload
    // waits for a frame that may never come, so this one is taken only if it can be.
    await page.screenshot({ path: path.join(ARTIFACTS, "51-restore-restarting.png"), timeout: limit(5_000) }).catch(() => undefined);
    const safety = /păstrate în (\S+copie-de-siguranta-\d{4}-\d\d-\d\d-\d{6})\./.exec(said)?.[1];
    assert.ok(safety, said);
    // The program starts again on the restored books; the page asks for the sign-in again.
    await page.getByRole("button", { name: "Autentificare", exact: true }).waitFor({ timeout: limit(45_000) });
    await passSignIn(page);
    errors.splice(mark.errors, errors.length - mark.errors, ...errors.slice(mark.errors).filter((e) => !/Failed to load resource: net::ERR_(CONNECTION_REFUSED|CONNECTION_RESET|EMPTY_RESPONSE)/.test(e)));
    failed.splice(mark.failed, failed.length - mark.failed, ...failed.slice(mark.failed).filter((f) => !/^50[23] /.test(f)));
    await eventually(async () => (await ipc("list_products", { companyId: maker.id, query: null })).length, before.products, { timeout: limit(20_000) });
    await eventually(() => tools.sql("SELECT COUNT(*) FROM gl_journal"), before.journals, { message: "the restored journals" });
    // The books it replaced, with the product made after the backup, are in the safety copy.
    assert.equal(execFileSync("sqlite3", [path.join(safety, "data.db"), "SELECT COUNT(*) FROM products WHERE name = 'Raft de probă'"], { encoding: "utf8" }).trim(), "1");
    await activateCompany(page, maker.id);
    await settings();
    const kept = page.getByTestId("backup-row-safety-copy");
    await eventually(async () => (await kept.innerText().catch(() => "")).includes(safety), true);
    await kept.scrollIntoViewIfNeeded();
    await shot("52-restore-safety-copy");
    // The status poll runs on the program's own clock again, which the restart set back.
  });

  // ---- every figure shown is the books' ---------------------------------------------------

  // Amounts as exact bani: "1234.5" → 123450n; a shown "1.234,50" or "−1.234" reads back the same way.
  const bani = (text) => {
    const t = String(text ?? "0").trim();
    const negative = /^[-−]/.test(t);
    const [whole, fraction = ""] = t.replace(/^[-−]/, "").split(".");
    const value = BigInt(whole || "0") * 100n + BigInt((fraction + "00").slice(0, 2) || "0");
    return negative ? -value : value;
  };
  const shownBani = (text) => {
    const t = text.replace(/\s|RON|lei/g, "");
    if (t === "" || t === "—") return 0n;
    return bani(t.replace(/\./g, "").replace(",", "."));
  };
  const wholeLei = (b) => {
    const lei = (b < 0n ? -b : b) / 100n + (((b < 0n ? -b : b) % 100n) >= 50n ? 1n : 0n);
    return b < 0n ? -lei : lei;
  };
  const leiText = (b) => new Intl.NumberFormat("ro-RO", { maximumFractionDigits: 0, useGrouping: true }).format(Number(wholeLei(b)));
  async function booksOf(co) {
    const tb = await ipc("trial_balance", { companyId: co.id, periodFrom: `${month}-01`, periodTo: monthEnd });
    const sum = (prefixes, field) => tb.rows.filter((r) => prefixes.some((p) => r.accountCode.startsWith(p))).reduce((n, r) => n + bani(r[field]), 0n);
    const closing = (prefixes) => sum(prefixes, "closingDebit") - sum(prefixes, "closingCredit");
    const turnover = (prefixes) => sum(prefixes, "periodDebit") - sum(prefixes, "periodCredit");
    return {
      tb,
      cash: closing(["512", "531"]),
      receivables: closing(["411"]),
      payables: -closing(["401"]),
      collected: -turnover(["4427"]),
      deductible: turnover(["4426"]),
      result: -turnover(["7"]) - turnover(["6"]),
      turnover: -turnover(["70"]),
      invoiced: sum(["4111"], "periodDebit"),
    };
  }

  test("every figure of the overview's cards is the ledger's", async () => {
    await activateCompany(page, maker.id);
    await page.setViewportSize({ width: 1280, height: 860 });
    await tools.go("/");
    const books = await booksOf(maker);
    assert.ok(books.collected > 0n && books.receivables > 0n && books.payables > 0n, JSON.stringify(books.tb.rows.map((r) => r.accountCode)));
    // The result card is the books' result less the profit tax of the month, an estimate while
    // it is not booked; the books' result itself is its gross line.
    const pnl = await ipc("profit_and_loss", { companyId: maker.id, periodFrom: `${month}-01`, periodTo: monthEnd });
    assert.equal(bani(pnl.grossResult), books.result);
    const tax = pnl.incomeTaxEstimated ? bani(pnl.incomeTax) : 0n;
    const figure = (card) => async () => (await page.getByTestId(card).getByTestId("figure").innerText()).replace(/\s+/g, " ").trim();
    const expected = {
      "card-cash": books.cash,
      "card-receivables": books.receivables,
      "card-payables": books.payables,
      "card-vat": books.collected - books.deductible < 0n ? books.deductible - books.collected : books.collected - books.deductible,
      "card-profit": books.result - tax,
      "card-turnover": books.turnover,
    };
    for (const [card, value] of Object.entries(expected)) await eventually(figure(card), `${leiText(value)} RON`, { message: card, timeout: limit(15_000) });
    await eventually(
      async () => (await page.getByTestId("card-vat").getByTestId("vat-detail").innerText()).trim(),
      `Colectată ${leiText(books.collected)} · Deductibilă ${leiText(books.deductible)} RON`,
    );
    await eventually(async () => (await page.getByTestId("card-profit").innerText()).includes(`Rezultat brut: ${leiText(books.result)} RON`), true);
    // The supplier's invoice in the SPV activity, its amount and day in their Romanian forms.
    await page.getByText(`Sumă: 2.420,00 RON — ${ro(day(3))}`).first().waitFor({ timeout: limit(10_000) });
    await shot("60-overview-figures");
  });

  test("the trial balance on the ledger page is the books' row by row, and the VAT summary and D300 computation are the ledger's VAT", async () => {
    await activateCompany(page, maker.id);
    const books = await booksOf(maker);
    await goAndWait("/ledger", "generate-button");
    await page.getByRole("tab", { name: "Balanță", exact: true }).click();
    await page.getByTestId("balance-table").waitFor({ timeout: limit(15_000) });
    const cols = ["openingDebit", "openingCredit", "periodDebit", "periodCredit", "totalDebit", "totalCredit", "closingDebit", "closingCredit"];
    const shownRows = () =>
      page.getByTestId("balance-row").evaluateAll((rows) => rows.map((r) => [r.getAttribute("data-code"), ...[...r.querySelectorAll("td")].slice(1).map((td) => td.innerText.trim())]));
    const expectedRows = books.tb.rows.map((r) => [r.accountCode, ...cols.map((c) => bani(r[c]))]);
    await eventually(async () => (await shownRows()).map(([code, ...cells]) => [code, ...cells.map(shownBani)]), expectedRows, { timeout: limit(15_000) });
    const totals = cols.map((c) => books.tb.rows.reduce((n, r) => n + bani(r[c]), 0n));
    const shownTotals = await page.getByTestId("balance-total").evaluate((tr) => [...tr.querySelectorAll("td")].slice(1).map((td) => td.innerText.trim()));
    assert.deepEqual(shownTotals.map(shownBani), totals);
    await eventually(() => page.locator("[data-testid^=eq]").evaluateAll((chips) => chips.map((c) => c.getAttribute("data-ok"))), ["true", "true", "true", "true"]);
    await shot("61-trial-balance");

    // The month's VAT summary counts the issued invoices the ledger booked, not the draft.
    await goAndWait("/reports", "tva-tab");
    const value = (key) => async () => shownBani(await page.getByTestId(`tva-figure-${key}`).getByTestId("figure-value").innerText());
    await eventually(value("vat"), books.collected);
    await eventually(value("gross"), books.invoiced);
    await eventually(value("net"), books.invoiced - books.collected);
    await eventually(async () => (await page.getByTestId("tva-figure-invoices").getByTestId("figure-value").innerText()).trim(), "2");
    // The page's own line counts the same issued invoices.
    await eventually(async () => / — 2 facturi emise în [a-zăâîșț]+ \d{4}$/.test(await page.getByTestId("reports-subtitle").innerText()), true);
    await shot("62-reports-vat");

    // The D300 computation: collected and deductible VAT and the balance as the ledger's 4427 and 4426.
    await goAndWait("/declarations", "card-d300");
    await page.getByTestId("d300-compute").click();
    const money2 = (b) => {
      const a = b < 0n ? -b : b;
      return `${b < 0n ? "-" : ""}${(a / 100n).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ".")},${String(a % 100n).padStart(2, "0")}`;
    };
    await eventually(async () => (await page.getByTestId("d300-collected").innerText()).includes(money2(books.collected)), true, { timeout: limit(15_000) });
    await eventually(async () => (await page.getByTestId("d300-deductible").innerText()).includes(money2(books.deductible)), true);
    const balance = books.collected - books.deductible;
    await eventually(() => page.getByTestId("d300-balance").innerText(), `${money2(balance < 0n ? -balance : balance)} RON`);
    // The month is written in small letters inside the page's line and the detail's title.
    const monthWord = new Intl.DateTimeFormat("ro-RO", { month: "long", timeZone: "UTC" }).format(new Date(Date.UTC(yy, mm - 1, 15)));
    await eventually(async () => (await page.getByTestId("declarations").innerText()).includes(`Perioada de raportare ${monthWord} ${yy}`), true);
    await page.getByRole("heading", { name: `Detaliu D300 — ${monthWord} ${yy}` }).waitFor({ timeout: limit(10_000) });
    // The deductible VAT typed by hand reads the Romanian form of an amount, as every other form does.
    const manual = page.getByTestId("manual-deductible");
    await typeNumber(manual, "1.234,50");
    await manual.blur();
    await eventually(() => manual.inputValue(), "1.234,50");
    await eventually(async () => (await page.getByTestId("d300-summary").innerText()).includes("1.234,50"), true);
    await page.getByTestId("d300-deductible").getByRole("button", { name: "Resetează" }).click();
    await eventually(() => manual.inputValue(), money2(books.deductible));
    await shot("63-d300-computed");
  });

  test("D112 and D406 of the manufacturer export with what was typed on the screens", async () => {
    const out = path.join(path.dirname(server.dataDir), "exporturi");
    mkdirSync(out, { recursive: true });
    await activateCompany(page, maker.id);
    await tools.go("/payroll");
    await page.getByTestId("payroll").waitFor({ timeout: limit(10_000) });
    await page.getByRole("tab", { name: "Stat de salarii" }).click();
    await page.getByRole("button", { name: "Export D112 (XML)" }).click();
    const d112 = page.getByTestId("d112-dialog");
    // The dialog proposes the company's own CAEN once the company is read.
    await eventually(() => d112.getByTestId("d112-caen").inputValue(), "3109");
    await shot("04-d112-dialog");
    const d112File = path.join(out, "d112.xml");
    // The file's place, then the yes to filing the month the walk runs in, not over yet.
    await tools.confirmNext(d112File);
    await tools.confirmNext("Ok");
    await d112.getByRole("button", { name: "Generează XML" }).click();
    await toastOf(page, "D112 (XML) exportat").waitFor({ timeout: limit(20_000) });
    const d112Xml = readFileSync(d112File, "utf8");
    assert.match(d112Xml, /caen="3109"/);
    assert.match(d112Xml, /nume_declar="Brad" prenume_declar="Ioana" functie_declar="Administrator"/);

    await tools.go("/reports?view=saft");
    await page.getByTestId("saft-tab").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("saft-cadence-monthly").check();
    const d406File = path.join(out, "d406.xml");
    await tools.confirmNext(d406File);
    await page.getByTestId("saft-official").click();
    await toastOf(page, "D406 oficial salvat").waitFor({ timeout: limit(30_000) });
    await shot("05-d406-exported");
    const d406Xml = readFileSync(d406File, "utf8");
    assert.match(d406Xml, /<LastName>Brad<\/LastName>/);
    assert.match(d406Xml, /<FirstName>Ioana<\/FirstName>/);
  });

  test("the other report tabs are the books': the ageing, the journals, D394, and the rows of the D300 preview", async () => {
    await activateCompany(page, maker.id);
    await page.setViewportSize({ width: 1280, height: 860 });
    const books = await booksOf(maker);
    const sum = (rows, field) => rows.reduce((n, r) => n + bani(r[field] ?? "0"), 0n);
    const issued = (await invoicesOf(maker.id)).filter((i) => i.status !== "DRAFT" && i.issueDate.startsWith(month));
    const received = (await ipc("list_received_invoices", { filter: { companyId: maker.id } })).items.filter((r) => r.issueDate.startsWith(month));
    assert.equal(issued.length, 2);
    assert.equal(received.length, 1);
    // A footer's cells as bani, the label's cell left out.
    const footer = (locator) => locator.evaluate((tr) => [...tr.querySelectorAll("td")].map((td) => td.innerText.trim()));

    // The ageing: what the clients owe is 4111's balance, what is owed to the supplier 401's.
    for (const [direction, owed] of [["RECEIVABLE", books.receivables], ["PAYABLE", books.payables]]) {
      const aging = await ipc("aging_report", { companyId: maker.id, direction, asOf: today });
      assert.equal(bani(aging.totals.totalOutstanding), owed, direction);
    }
    await goAndWait("/reports?view=aging", "aging-tab");
    const agingTotal = async () => shownBani((await footer(page.getByTestId("aging-totals"))).at(-1));
    await eventually(agingTotal, books.receivables, { message: "the clients' ageing", timeout: limit(15_000) });
    await page.getByTestId("aging-payable").click();
    await eventually(agingTotal, books.payables, { message: "the suppliers' ageing", timeout: limit(15_000) });
    await shot("64-reports-aging");
    // The payments page's "to collect" is the same claim on the clients: the euro draft is none.
    await goAndWait("/payments", "payments-page");
    await eventually(async () => shownBani(await page.getByTestId("kpi-due-value").innerText()), books.receivables, { message: "to collect", timeout: limit(15_000) });

    // The sales journal: the month's issued invoices, their VAT the ledger's collected VAT, their totals 4111's debit.
    assert.equal(sum(issued, "vatAmount"), books.collected);
    assert.equal(sum(issued, "totalAmount"), books.invoiced);
    await goAndWait("/reports?view=sales-journal", "sales-journal-tab");
    const salesFoot = page.getByTestId("sales-journal-table").locator("tfoot tr").first();
    await eventually(async () => (await footer(salesFoot)).slice(1, 4).map(shownBani), [sum(issued, "subtotalAmount"), books.collected, books.invoiced], { timeout: limit(15_000) });
    // The status column in words, not the stored code.
    await eventually(async () => (await page.getByTestId("sales-journal-table").locator("tbody").innerText()).includes("Validată"), true);
    assert.doesNotMatch(await page.getByTestId("sales-journal-table").innerText(), /VALIDATED|SUBMITTED/);
    await shot("65-reports-sales-journal");

    // The purchase journal: the supplier's invoice, its VAT the ledger's deductible VAT.
    assert.equal(sum(received, "vatAmount"), books.deductible);
    await goAndWait("/reports?view=purchase-journal", "purchase-journal-tab");
    const purchaseFoot = page.getByTestId("purchase-journal-table").locator("tfoot tr").first();
    await eventually(async () => (await footer(purchaseFoot)).slice(1, 4).map(shownBani), [sum(received, "netAmount"), books.deductible, sum(received, "totalAmount")], { timeout: limit(15_000) });
    await shot("66-reports-purchase-journal");

    // D394: the issued and the received invoices of the month, partner by partner.
    const d394 = await ipc("compute_d394", { companyId: maker.id, periodFrom: `${month}-01`, periodTo: monthEnd });
    assert.deepEqual(
      [d394.invoiceCount, bani(d394.totalBase), bani(d394.totalVat), d394.purchaseInvoiceCount, bani(d394.totalPurchaseBase), bani(d394.totalPurchaseVat)],
      [issued.length, sum(issued, "subtotalAmount"), sum(issued, "vatAmount"), received.length, sum(received, "netAmount"), sum(received, "vatAmount")],
    );
    await goAndWait("/reports?view=d394", "d394-tab");
    const d394Foot = (testId) => page.getByTestId(testId).locator("tfoot tr").first();
    await eventually(async () => (await footer(d394Foot("d394-sales"))).slice(-2).map(shownBani), [bani(d394.totalBase), bani(d394.totalVat)], { timeout: limit(15_000) });
    await eventually(async () => (await footer(d394Foot("d394-purchases"))).slice(-2).map(shownBani), [bani(d394.totalPurchaseBase), bani(d394.totalPurchaseVat)]);
    await shot("67-reports-d394");

    // The D300 preview: the rows of the XML the screen shows are the computation's, in whole lei.
    const d300 = await ipc("compute_d300", { companyId: maker.id, periodFrom: `${month}-01`, periodTo: monthEnd });
    const lei = (b) => Number(wholeLei(b));
    const groupOf = (groups, rate) => groups.filter((g) => g.vatCategory === "S" && Number(g.vatRate) === rate);
    const sales21 = groupOf(d300.groups, 21);
    const purchases21 = groupOf(d300.purchaseGroups, 21);
    await goAndWait("/declarations", "card-d300");
    await page.getByTestId("d300-compute").click();
    await eventually(() => page.getByTestId("d300-preview").isEnabled(), true, { timeout: limit(15_000) });
    await page.getByTestId("d300-preview").click();
    const previewed = page.waitForResponse((r) => r.url().includes("/ipc/preview_d300_xml"), { timeout: limit(20_000) });
    await page.getByTestId("d300-dialog-submit").click();
    const xml = JSON.parse(await (await previewed).text());
    const cell = (name) => Number(new RegExp(`\\b${name}="(-?\\d+)"`).exec(xml)?.[1] ?? 0);
    const collected = bani(d300.totalVat);
    const deductible = bani(d300.totalDeductibleVat);
    assert.deepEqual(
      { R9_1: cell("R9_1"), R9_2: cell("R9_2"), R22_1: cell("R22_1"), R22_2: cell("R22_2"), R17_2: cell("R17_2"), R27_2: cell("R27_2") },
      { R9_1: lei(sum(sales21, "base")), R9_2: lei(sum(sales21, "vat")), R22_1: lei(sum(purchases21, "base")), R22_2: lei(sum(purchases21, "vat")), R17_2: lei(collected), R27_2: lei(deductible) },
    );
    // What is to be paid or recovered is the difference of the two sums of whole lei.
    const balance = cell("R17_2") - cell("R28_2");
    assert.deepEqual([cell("R34_2"), cell("R33_2")], balance >= 0 ? [balance, 0] : [0, -balance]);
    await page.locator('[role="dialog"]').filter({ hasText: "D300" }).last().waitFor({ timeout: limit(10_000) });
    await shot("68-d300-preview");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
  });

  test("every dialog opened from a page takes focus, keeps Tab inside and closes on Escape", async () => {
    await page.setViewportSize({ width: 1280, height: 860 });
    const opener = /(^|\s)[Nn]ou[ăa]?(\s|$)|^(\+\s*)?(Adaugă|Înregistrează|Import)/;
    const checked = [];
    const faults = [];
    for (const route of PAGES) {
      await tools.go(route);
      await page.waitForTimeout(300);
      const names = await page.locator("main button:visible").evaluateAll((els) => els.map((e) => (e.getAttribute("aria-label") || e.textContent || "").trim()));
      for (const name of [...new Set(names)].filter((n) => opener.test(n)).slice(0, 6)) {
        await tools.go(route);
        const button = page.locator("main button:visible").filter({ hasText: name }).first();
        if (!(await button.count())) continue;
        // A button that stays disabled (one that needs a choice made first) opens no dialog:
        // its click gives up after a few seconds, not after the default action time, which
        // is two minutes on two cores.
        await button.click({ timeout: limit(5_000) }).catch(() => undefined);
        const dialog = page.locator('[role="dialog"]:visible, [role="alertdialog"]:visible').last();
        if (!(await dialog.waitFor({ timeout: 2_000 }).then(() => true, () => false))) continue;
        const where = `${route} · ${name}`;
        const inside = () => dialog.evaluate((d) => d.contains(document.activeElement));
        await page.waitForTimeout(200);
        if (!(await inside())) faults.push(`${where}: focus not in the dialog`);
        for (let i = 0; i < 25; i++) {
          await page.keyboard.press(i % 5 === 4 ? "Shift+Tab" : "Tab");
          if (!(await inside())) {
            faults.push(`${where}: Tab left the dialog`);
            break;
          }
        }
        // Escape closes the topmost layer: a picker's open list first, then the dialog.
        let closed = false;
        for (let i = 0; i < 3 && !closed; i++) {
          await page.keyboard.press("Escape");
          closed = await dialog.waitFor({ state: "hidden", timeout: 1_000 }).then(() => true, () => false);
        }
        if (!closed) faults.push(`${where}: Escape did not close it`);
        checked.push(where);
      }
    }
    console.log(`dialogs checked: ${JSON.stringify(checked, null, 1)}`);
    assert.deepEqual(faults, []);
    assert.ok(checked.length >= 15, `only ${checked.length} dialogs found`);
  });

  for (const width of [1024, 1280, 1440]) {
    test(`every page of the sidebar at ${width} px`, async () => {
      await page.setViewportSize({ width, height: 860 });
      // A refusal met by the dialogs' walk stays until closed: the pages are pictured without it.
      await clearToasts(page);
      for (const route of PAGES) {
        await tools.go(route);
        // The page has drawn when nothing says it still loads.
        await eventually(async () => (await page.locator("text=/Se încarcă|Loading…/").count()) === 0, true, { timeout: limit(15_000) }).catch(() => undefined);
        if (route === "/") await page.waitForTimeout(1_500);
        const name = `${width}-${route === "/" ? "overview" : route.slice(1).replace(/\//g, "-")}`;
        await shot(name);
        const text = await page.locator("main, .content, body").first().innerText();
        const id = UUID.exec(text);
        if (id) found.ids.push(`${name}: ${text.slice(Math.max(0, id.index - 60), id.index + 40).replace(/\s+/g, " ")}`);
        const sideways = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth + 1);
        if (sideways) found.scrolls.push(name);
      }
    });
  }

  // ---- every page of the sidebar, of each company, at each width ----------------------------

  // A status or a kind as the program stores it, never as the screens name it.
  const RAW_CODE = /\b(DRAFT|SUBMITTED|VALIDATED|REJECTED|QUEUED|POSTED|APPROVED|PENDING|CANCELLED|STORNAT|ERROR|REVIEW|EXPORTED|FINALIZED)\b/;
  const SNAKE = /\b[a-z][a-z0-9]*(?:_[a-z0-9]+)+\b/;
  const BROKEN = /\b(undefined|NaN|null|\[object Object\])\b/;
  // A code may hold one after its letters (a series with a day): not a date the page writes.
  const ISO_DATE = /(?<![A-Za-z]-)\b\d{4}-\d{2}-\d{2}\b/;
  // 544.50 or 21.00% — a dot before exactly two decimals, not part of 1.234,56 nor of 31.12.2026.
  const DOT_AMOUNT = /(?<![\d.,])\d+\.\d{2}(?![\d.,])/;
  const problems = [];
  const seen = [];

  /** The text around a match, for the report. */
  const around = (text, m) => text.slice(Math.max(0, m.index - 50), m.index + m[0].length + 30).replace(/\s+/g, " ");

  /** Every route of the sidebar, its "more" groups opened. */
  async function sidebarRoutes() {
    await page.locator(".sidebar .nav-item").first().waitFor({ timeout: limit(15_000) });
    const closed = page.locator('.sidebar .nav-more[aria-expanded="false"]');
    while ((await closed.count()) > 0) await closed.first().click();
    const hrefs = await page.locator(".sidebar a.nav-item").evaluateAll((links) => links.map((a) => new URL(a.href).pathname + new URL(a.href).search));
    return [...new Set(hrefs)];
  }

  /** Pictures the page as it stands under `name` and notes what its text and layout give away. */
  async function look(name, mark) {
    await eventually(async () => (await page.locator("text=/Se încarcă|Loading…/").count()) === 0, true, { timeout: limit(15_000) }).catch(() => undefined);
    // The pointer rests in the page's bottom corner: a sidebar link under it is drawn hovered, as if chosen.
    const { width, height } = page.viewportSize();
    await page.mouse.move(width - 4, height - 4);
    await page.screenshot({ path: path.join(WALK_SHOTS, `${name}.png`) });
    seen.push(name);
    const text = await page.locator("main.content").innerText();
    for (const [what, pattern] of [["raw code", RAW_CODE], ["snake_case", SNAKE], ["broken value", BROKEN], ["ISO date", ISO_DATE], ["dot decimal", DOT_AMOUNT], ["internal id", UUID]]) {
      const m = pattern.exec(text);
      if (m) problems.push(`${name}: ${what} «${m[0]}» in «${around(text, m)}»`);
    }
    const wide = await page.evaluate(() => {
      const main = document.querySelector("main.content");
      return { main: main ? main.scrollWidth - main.clientWidth : 0, page: document.documentElement.scrollWidth - window.innerWidth };
    });
    if (wide.main > 1 || wide.page > 1) problems.push(`${name}: scrolls sideways (main +${wide.main} px, page +${wide.page} px)`);
    for (const e of realErrors(errors.slice(mark))) problems.push(`${name}: ${e}`);
  }

  async function walkCompany(co, label) {
    mkdirSync(WALK_SHOTS, { recursive: true });
    await activateCompany(page, co.id);
    await clearToasts(page);
    const routes = await sidebarRoutes();
    assert.ok(routes.length >= 30, `only ${routes.length} pages in the sidebar`);
    for (const width of [1024, 1280, 1440]) {
      await page.setViewportSize({ width, height: 860 });
      for (const route of routes) {
        const mark = errors.length;
        await tools.go(route);
        await page.locator("main.content").waitFor({ timeout: limit(10_000) });
        await eventually(async () => (await page.locator("text=/Se încarcă|Loading…/").count()) === 0, true, { timeout: limit(15_000) }).catch(() => undefined);
        await page.waitForTimeout(route === "/" ? 1_500 : 300);
        await look(`${label}-${width}-${route === "/" ? "overview" : route.slice(1).replace(/[/?=&]/g, "-")}`, mark);
      }
    }
  }

  // The views a sidebar link does not open by itself: the ledger's tabs (the trial balance, the
  // closings, the balance sheet, the profit and loss account), every tab of the reports, the
  // settings with the backup, and the merchant's documents of the month on their own pages.
  const REPORT_VIEWS = ["tva", "etva", "d390", "d394", "d101", "d100", "D301", "D700", "D710", "salariu", "saft", "sales-journal", "purchase-journal", "accounting-export", "aging"];
  async function walkViews(co, label) {
    mkdirSync(WALK_SHOTS, { recursive: true });
    await activateCompany(page, co.id);
    await clearToasts(page);
    const documents = [];
    for (const i of await invoicesOf(co.id)) documents.push([`factura-${i.fullNumber}`, `/invoices/${i.id}`]);
    for (const r of (await ipc("list_received_invoices", { filter: { companyId: co.id } })).items) documents.push([`primita-${r.documentNumber}`, `/received/${r.id}`]);
    for (const width of [1024, 1280, 1440]) {
      await page.setViewportSize({ width, height: 860 });
      await tools.go("/ledger");
      await page.getByTestId("ledger-page").waitFor({ timeout: limit(10_000) });
      const tabs = await page.getByTestId("ledger-page").getByRole("tab").allInnerTexts();
      assert.ok(tabs.length >= 8, `only ${tabs.length} tabs on the ledger page`);
      for (const [i, tab] of tabs.entries()) {
        const mark = errors.length;
        await page.getByTestId("ledger-page").getByRole("tab").nth(i).click();
        await page.waitForTimeout(400);
        await look(`${label}-${width}-registru-${i + 1}-${tab.trim().normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().replace(/[^a-z0-9]+/g, "-")}`, mark);
      }
      for (const view of REPORT_VIEWS) {
        const mark = errors.length;
        await tools.go(`/reports?view=${view}`);
        await page.locator("main.content").waitFor({ timeout: limit(10_000) });
        await page.waitForTimeout(400);
        await look(`${label}-${width}-rapoarte-${view.toLowerCase()}`, mark);
      }
      for (const [name, route] of [["setari", "/settings"], ...documents]) {
        const mark = errors.length;
        await tools.go(route);
        await page.locator("main.content").waitFor({ timeout: limit(10_000) });
        await page.waitForTimeout(400);
        await look(`${label}-${width}-${name}`, mark);
      }
    }
  }

  test("every page of the manufacturer's sidebar at 1024, 1280 and 1440 px", { skip: WHOLE_WALK }, async () => {
    await walkCompany(maker, "producator");
  });

  test("every page of the merchant's sidebar at 1024, 1280 and 1440 px", { skip: WHOLE_WALK }, async () => {
    await walkCompany(merchant, "comerciant");
  });

  test("the merchant's ledger tabs, reports, settings and documents at 1024, 1280 and 1440 px", { skip: WHOLE_WALK }, async () => {
    await walkViews(merchant, "comerciant");
  });

  test("what the walk of every page found", { skip: WHOLE_WALK }, () => {
    console.log(`pages pictured: ${seen.length}\n${problems.join("\n")}`);
    assert.ok(seen.length >= 2 * 3 * 30, `only ${seen.length} pages pictured`);
    assert.deepEqual(problems, []);
  });

  test("what the walk found", () => {
    console.log(`ids: ${JSON.stringify(found.ids, null, 1)}\nsideways: ${JSON.stringify(found.scrolls)}\nfailed: ${JSON.stringify(failed)}\nerrors: ${JSON.stringify(realErrors(errors))}`);
    assert.deepEqual(found.ids, []);
    assert.deepEqual(found.scrolls, []);
    assert.deepEqual(failed, []);
    assert.deepEqual(realErrors(errors), []);
  });
});
