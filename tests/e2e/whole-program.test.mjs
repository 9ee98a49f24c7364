// The whole program walked as a new accountant walks it, in an English Chromium (en-US): a
// manufacturer made in the first-run wizard and a merchant made on the company form, each filled
// only through the screens with Romanian data (names with diacritics, CUI, IBAN, products, a
// supplier's invoice from the SPV inbox, invoices issued and sent, reception notes, a delivery
// note, a production order, payroll, a D112 declaration), then every page of the sidebar of each
// company at 1024, 1280 and 1440 px, pictured in build/walk-shots/<company>-<width>-<page>.png.
// On every page: the main frame does not scroll sideways, no raw code reaches the text (a status
// such as DRAFT, a snake_case name, "undefined", "NaN", an ISO date, an amount with a decimal
// dot) and the console stays clean.
//
// It takes minutes: the project's ./test runs it only when TAVORIN_WHOLE_WALK is set.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { answerConfirm, activateCompany, bridgePost, clearToasts, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";
import { UBL_INVOICE_OPEN, fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "walk-shots");
const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/i;

// The other program's partner table (SAGA, dBASE III) the supplier is imported from: a header,
// the column descriptors, one record per partner; "ă" is 0xC7 in the table's code page (852).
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

describe("the whole program, walked", { skip: process.env.TAVORIN_WHOLE_WALK ? false : "set TAVORIN_WHOLE_WALK=1 to walk the whole program" }, () => {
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
    partnersDbf = path.join(scratch, "Parteneri.dbf");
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

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `setup-${name}.png`) });
  // The month of the walk is Romania's current one (the screens open on it), its documents
  // dated up to today: day(n) is the n-th of the month, or today before it.
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Bucharest" }).format(new Date());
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

  /** An invoice on the editor: `lines` are [name, qty, price]; answers its number. */
  async function newInvoice({ issue, currency = "RON", rate, lines }, shotName) {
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
      await page.getByLabel(`Descriere ${n}`, { exact: true }).fill(name);
      await typeNumber(page.getByLabel(`Cant. ${n}`, { exact: true }), String(qty));
      await typeNumber(page.getByLabel(`Preț unitar ${n}`, { exact: true }), String(price));
    }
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

  test("the manufacturer's D112 of the month, exported from the salary tab", async () => {
    const out = path.join(path.dirname(server.dataDir), "exporturi");
    mkdirSync(out, { recursive: true });
    await activateCompany(page, maker.id);
    await tools.go("/payroll");
    await page.getByTestId("payroll").waitFor({ timeout: limit(10_000) });
    await page.getByRole("tab", { name: "Stat de salarii" }).click();
    await page.getByRole("button", { name: "Export D112 (XML)" }).click();
    const d112 = page.getByTestId("d112-dialog");
    await eventually(() => d112.getByTestId("d112-caen").inputValue(), "3109");
    const d112File = path.join(out, "d112.xml");
    await tools.confirmNext(d112File);
    await tools.confirmNext("Ok");
    await d112.getByRole("button", { name: "Generează XML" }).click();
    await toastOf(page, "D112 (XML) exportat").waitFor({ timeout: limit(20_000) });
    assert.match(readFileSync(d112File, "utf8"), /caen="3109"/);
    await clearToasts(page);
  });

  // ---- every page of the sidebar, of each company, at each width ----------------------------

  // A status or a kind as the program stores it, never as the screens name it.
  const RAW_CODE = /\b(DRAFT|SUBMITTED|VALIDATED|REJECTED|QUEUED|POSTED|APPROVED|PENDING|CANCELLED|STORNAT|ERROR|REVIEW|EXPORTED|FINALIZED)\b/;
  const SNAKE = /\b[a-z][a-z0-9]*(?:_[a-z0-9]+)+\b/;
  const BROKEN = /\b(undefined|NaN|null|\[object Object\])\b/;
  // A document number may hold one (SAL-2026-12-31): a code, not a date the page writes.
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

  async function walkCompany(co, label) {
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
        const name = `${label}-${width}-${route === "/" ? "overview" : route.slice(1).replace(/[/?=&]/g, "-")}`;
        await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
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
    }
  }

  test("every page of the manufacturer's sidebar at 1024, 1280 and 1440 px", async () => {
    await walkCompany(maker, "producator");
  });

  test("every page of the merchant's sidebar at 1024, 1280 and 1440 px", async () => {
    await walkCompany(merchant, "comerciant");
  });

  test("what the walk found", () => {
    console.log(`pages pictured: ${seen.length}\n${problems.join("\n")}\nfailed: ${JSON.stringify(failed)}`);
    assert.ok(seen.length >= 2 * 3 * 30, `only ${seen.length} pages pictured`);
    assert.deepEqual(problems, []);
    assert.deepEqual(failed, []);
  });
});
