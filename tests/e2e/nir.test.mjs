// The reception note and transfer screens in the page served by the real program: a note
// typed by hand with a catalogue product, finalised through the shell's confirmation and
// printed; a note proposed from a received invoice, given its product and finalised; then a
// transfer of the received goods between two locations and its printed slip.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { UBL_INVOICE_OPEN } from "./fake-anaf-program.mjs";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("reception notes and transfers", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let productId;
  let mag1;
  let dep2;
  let received;
  const { ipc, sql, confirmNext } = walkTools(() => server);
  const calls = [];
  // The questions the page asked through the shell's dialog, in order.
  const asked = [];

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `nir-${name}.png`), fullPage: true });
  const toast = (text) => toastOf(page, text);

  async function openNav(label, testId) {
    await page.locator(".sidebar").getByText(label, { exact: true }).first().click();
    await page.getByTestId(testId).waitFor({ timeout: limit(10_000) });
  }

  // The print dialog itself is not opened under test; that the page asked for it is what counts.
  async function countPrints() {
    await page.evaluate(() => {
      window.__prints = 0;
      window.print = () => {
        window.__prints += 1;
      };
    });
  }
  const prints = () => page.evaluate(() => window.__prints);

  async function pickProduct(form, row) {
    await form.getByTestId("nir-line").nth(row).getByRole("button", { name: "Alege din catalog" }).click();
    await form.getByPlaceholder("Caută articol…").fill("Ciocan");
    await page.getByRole("option", { name: /Ciocan/ }).first().click();
  }

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push(match[1]);
      if (request.url().endsWith("/plugin/dialog/message")) asked.push(JSON.parse(request.postData() ?? "{}").message);
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    productId = (await ipc("create_product", { companyId, input: { name: "Ciocan de tâmplărie", unit: "buc", vatRate: "21" } })).id;
    mag1 = (await ipc("create_gestiune", { companyId, input: { cod: "MAG1", denumire: "Magazin central" } })).id;
    dep2 = (await ipc("create_gestiune", { companyId, input: { cod: "DEP2", denumire: "Depozit Someș" } })).id;
    // The supplier's invoice of 200.00 + 42.00, imported from its e-Factura XML: the first of
    // its two lines names the catalogue's product (case and diacritics aside).
    const amount = (v) => `currencyID="RON">${v}`;
    const vat = `<cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>`;
    const line = (n, name, code, qty, unit, price, total) =>
      `<cac:InvoiceLine><cbc:ID>${n}</cbc:ID><cbc:InvoicedQuantity unitCode="${unit}">${qty}</cbc:InvoicedQuantity><cbc:LineExtensionAmount ${amount(total)}</cbc:LineExtensionAmount>` +
      `<cac:Item><cbc:Name>${name}</cbc:Name>${code ? `<cac:SellersItemIdentification><cbc:ID>${code}</cbc:ID></cac:SellersItemIdentification>` : ""}${vat}</cac:Item>` +
      `<cac:Price><cbc:PriceAmount ${amount(price)}</cbc:PriceAmount></cac:Price></cac:InvoiceLine>`;
    const party = (cui, name) =>
      `<cac:Party><cac:PartyTaxScheme><cbc:CompanyID>${cui}</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>` +
      `<cac:PartyLegalEntity><cbc:RegistrationName>${name}</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party>`;
    const xml =
      `<?xml version="1.0" encoding="UTF-8"?>${UBL_INVOICE_OPEN}<cbc:ID>AF-100</cbc:ID><cbc:IssueDate>2026-12-12</cbc:IssueDate>` +
      `<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode><cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>` +
      `<cac:AccountingSupplierParty>${party("RO44556610", "Alfa Furnizor SRL")}</cac:AccountingSupplierParty>` +
      `<cac:AccountingCustomerParty>${party("RO12345674", "Ștefan Țesătorie SRL")}</cac:AccountingCustomerParty>` +
      `<cac:TaxTotal><cbc:TaxAmount ${amount("42.00")}</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxableAmount ${amount("200.00")}</cbc:TaxableAmount><cbc:TaxAmount ${amount("42.00")}</cbc:TaxAmount>` +
      `<cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>` +
      `<cac:LegalMonetaryTotal><cbc:LineExtensionAmount ${amount("200.00")}</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount ${amount("200.00")}</cbc:TaxExclusiveAmount>` +
      `<cbc:TaxInclusiveAmount ${amount("242.00")}</cbc:TaxInclusiveAmount><cbc:PayableAmount ${amount("242.00")}</cbc:PayableAmount></cac:LegalMonetaryTotal>` +
      line(1, "CIOCAN DE TAMPLARIE", null, "20", "H87", "9.50", "190.00") +
      line(2, "Cuie 50 mm", "CU50", "2", "KGM", "5", "10.00") +
      `</Invoice>`;
    await ipc("import_invoice_xml", { xmlContent: xml, companyId, dryRun: false });
    received = sql("SELECT id FROM received_invoices");
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("a note by hand, finalised and printed", async () => {
    await openNav("NIR Recepție", "nir");
    await page.getByTestId("nir-empty").waitFor();
    await page.getByRole("button", { name: "NIR nou" }).click();
    const form = page.getByTestId("nir-form");
    await form.getByRole("heading", { name: "NIR nou" }).waitFor();
    // Saving waits for a location.
    await eventually(() => form.getByRole("button", { name: "Salvează" }).isDisabled(), true);
    await form.getByLabel("Gestiune", { exact: true }).selectOption(mag1);
    await form.locator('input[name="supplierName"]').fill("Beta Unelte SRL");
    await form.locator('input[name="supplierCui"]').fill("RO998877");
    await form.getByLabel("Gestiune global-valorică (prețuri amănunt)").check();
    await form.getByText("Modul amănunt activ: completați adaosul % pentru fiecare linie.").waitFor();
    await pickProduct(form, 0);
    const row = form.getByTestId("nir-line").first();
    await eventually(() => row.getByLabel("Denumire").inputValue(), "Ciocan de tâmplărie");
    assert.equal(await row.getByTestId("nir-no-product").count(), 0);
    await row.getByLabel("Cantitate recepționată").fill("10");
    await row.getByLabel("Preț unitar").fill("12,345");
    await row.getByLabel("Adaos %").fill("30");
    await shot("form");
    await form.getByRole("button", { name: "Salvează" }).click();
    await toast("NIR salvat.").waitFor();
    const detail = page.getByTestId("nir-detail");
    await detail.getByTestId("nir-print-title").getByText("NOTĂ DE INTRARE-RECEPȚIE nr. 1").waitFor();
    await eventually(() => detail.getByTestId("nir-total-cost").innerText(), "123,45");
    await eventually(() => detail.getByTestId("nir-total-retail").innerText(), "194,19");

    await confirmNext("Ok");
    await detail.getByRole("button", { name: "Finalizează" }).click();
    await toast("NIR finalizat cu succes.").waitFor();
    // The question said what the note posts before anything was posted.
    assert.equal(
      asked.at(-1),
      "Finalizezi NIR-ul nr. 1? În gestiunea MAG1 — Magazin central intră în stoc 123,45 lei la cost (linii: 1), datorați furnizorului în 408 „Furnizori - facturi nesosite”; " +
        "adaosul se înregistrează în 378, iar TVA neexigibilă în 4428. Un NIR finalizat nu se mai poate modifica.",
    );
    await detail.getByRole("button", { name: "Finalizează" }).waitFor({ state: "detached" });
    await detail.getByText("Finalizat").first().waitFor();
    // The printed note writes its day as Romanian forms do.
    const [y, m, d] = sql("SELECT nir_date FROM nir_documents").split("-");
    await detail.getByText(`Data: ${d}.${m}.${y}`).waitFor();
    const [stored] = await ipc("list_nir", { companyId });
    assert.equal(stored.status, "finalized");
    assert.equal(sql(`SELECT qty || '|' || direction FROM stock_ledger WHERE doc_ref = '${stored.id}'`), "10.000000|IN");
    await countPrints();
    await detail.getByRole("button", { name: "Tipărește" }).click();
    assert.equal(await prints(), 1);
    await shot("detail");
    await detail.getByRole("button", { name: "Înapoi la listă" }).click();
    await page.getByTestId("nir-row").filter({ hasText: "Beta Unelte SRL" }).getByText("Finalizat").waitFor();
    // The note's value in lei, as every other list writes an amount.
    await eventually(() => page.getByTestId("nir-row").filter({ hasText: "Beta Unelte SRL" }).getByTestId("nir-value").innerText(), /123,45 lei$/);
  });

  test("a note proposed from a received invoice", async () => {
    await page.getByRole("button", { name: "NIR nou" }).click();
    const form = page.getByTestId("nir-form");
    // The invoice is picked from the list by its supplier, number, day and total.
    const choice = form.getByLabel("Alegeți factura primită");
    await eventually(() => choice.locator("option").nth(1).innerText(), "Alfa Furnizor SRL · nr. AF-100 · 12.12.2026 · 242,00 RON");
    await choice.selectOption(received);
    await form.getByRole("button", { name: "Completează", exact: true }).click();
    await toast("Liniile au fost completate din factură.").waitFor();
    await eventually(() => form.locator('input[name="supplierName"]').inputValue(), "Alfa Furnizor SRL");
    // One note line per invoice line; the first is the catalogue's product.
    await eventually(() => form.getByTestId("nir-line").count(), 2);
    const row = form.getByTestId("nir-line").first();
    await eventually(() => row.getByLabel("Denumire").inputValue(), "Ciocan de tâmplărie");
    assert.equal(await row.getByTestId("nir-no-product").count(), 0);
    await eventually(() => row.getByLabel("Cantitate recepționată").inputValue(), "20");
    await eventually(() => row.getByLabel("Preț unitar").inputValue(), "9,50");
    const second = form.getByTestId("nir-line").nth(1);
    await eventually(() => second.getByLabel("Denumire").inputValue(), "Cuie 50 mm");
    await eventually(() => second.getByLabel("U.M.").inputValue(), "kg");
    await second.getByTestId("nir-no-product").waitFor();
    await second.getByRole("button", { name: "Șterge" }).click();
    await eventually(() => form.getByTestId("nir-line").count(), 1);
    await row.getByLabel("Preț unitar").fill("10");
    await form.getByLabel("Gestiune", { exact: true }).selectOption(mag1);
    await form.getByRole("button", { name: "Salvează" }).click();
    await toast("NIR salvat.").waitFor();
    const detail = page.getByTestId("nir-detail");
    await eventually(() => detail.getByTestId("nir-invoice-ref").innerText(), "AF-100 / 12.12.2026");
    await confirmNext("Ok");
    await detail.getByRole("button", { name: "Finalizează" }).click();
    await detail.getByRole("button", { name: "Finalizează" }).waitFor({ state: "detached" });
    // Newest date first: the proposal kept the invoice's date, 12 December.
    const notes = await ipc("list_nir", { companyId });
    assert.deepEqual(
      notes.map((d) => [d.nirNumber, d.nirDate, d.status, d.receivedInvoiceId]),
      [
        [1, notes[0].nirDate, "finalized", null],
        [2, "2026-12-12", "finalized", received],
      ],
    );
    assert.equal(sql(`SELECT stock_qty FROM products WHERE id = '${productId}'`), "30.000000");
  });

  test("a transfer between locations and its slip", async () => {
    await openNav("Bon de transfer", "stock-transfer");
    await page.getByTestId("transfer-empty").waitFor();
    const opened = calls.length;
    await page.getByRole("button", { name: "Transfer nou" }).click();
    const form = page.getByTestId("transfer-form");
    // The article is searched as its name is typed; the form reads no catalogue.
    await form.getByRole("combobox", { name: "Produs" }).fill("ciocan");
    await form.getByRole("option").filter({ hasText: "Ciocan de tâmplărie" }).click();
    await form.getByTestId("product-picker-card").getByText("Ciocan de tâmplărie").waitFor();
    assert.deepEqual(calls.slice(opened).filter((c) => c === "list_products"), []);
    await form.locator('select[name="fromGestiuneId"]').selectOption(mag1);
    await eventually(() => form.getByTestId("transfer-available").innerText(), "Stoc disponibil: 30,000");
    // The source is not offered as destination.
    await eventually(() => form.locator(`select[name="toGestiuneId"] option[value="${mag1}"]`).count(), 0);
    await form.locator('select[name="toGestiuneId"]').selectOption(dep2);
    await form.locator('input[name="qty"]').fill("4");
    await shot("transfer-form");
    await form.getByRole("button", { name: "Efectuează transferul" }).click();
    await toast("Transfer efectuat cu succes.").waitFor();
    const slip = page.getByTestId("transfer-slip");
    const [transfer] = await ipc("list_stock_transfers", { companyId });
    // A transfer made without a reference of its own is given the company's next number.
    assert.equal(transfer.transferRef, "TR-0001");
    await eventually(() => slip.getByTestId("transfer-slip-title").innerText(), "BON DE TRANSFER nr. TR-0001");
    await slip.getByText("Magazin central (MAG1)").waitFor();
    await slip.getByText("Depozit Someș (DEP2)").waitFor();
    const [ty, tm, td] = transfer.transferDate.split("-");
    await slip.getByText(`Data: ${td}.${tm}.${ty}`).waitFor();
    await countPrints();
    await page.getByRole("button", { name: "Tipărește bon" }).click();
    assert.equal(await prints(), 1);
    await shot("transfer-slip");
    await page.getByRole("button", { name: /Înapoi la listă/ }).click();
    await page.getByTestId("transfer-row").filter({ hasText: "Ciocan de tâmplărie" }).getByText("4,000").waitFor();

    // A cold load names the row's product from the list, and the slip from the row, without the catalogue.
    const from = calls.length;
    await page.reload();
    await passSignIn(page);
    await openNav("Bon de transfer", "stock-transfer");
    const row = page.getByTestId("transfer-row").filter({ hasText: "Ciocan de tâmplărie" });
    await row.getByText("4,000").waitFor({ timeout: limit(10_000) });
    await row.click();
    await eventually(() => slip.innerText(), /Ciocan de tâmplărie/);
    assert.ok(calls.slice(from).includes("list_stock_transfers"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_products"), []);
    await shot("transfer-slip-cold");
    await page.getByRole("button", { name: /Înapoi la listă/ }).click();
    assert.deepEqual(realErrors(errors), []);
  });

  test("a second note of the same invoice receives its goods again only when confirmed", async () => {
    await openNav("NIR Recepție", "nir");
    await page.getByRole("button", { name: "NIR nou" }).click();
    const form = page.getByTestId("nir-form");
    await form.getByLabel("Alegeți factura primită").selectOption(received);
    await form.getByRole("button", { name: "Completează", exact: true }).click();
    // The hammers, received whole by the first note, are not proposed again: only the nails are left.
    await eventually(() => form.getByTestId("nir-line").count(), 1);
    const line = form.getByTestId("nir-line").first();
    await eventually(() => line.getByLabel("Denumire").inputValue(), "Cuie 50 mm");
    await eventually(() => line.getByLabel("Cantitate recepționată").inputValue(), "2");
    // Typed over as the hammers by hand, they are received again only once confirmed.
    await pickProduct(form, 0);
    await eventually(() => line.getByLabel("Denumire").inputValue(), "Ciocan de tâmplărie");
    await line.getByLabel("Cantitate recepționată").fill("20");
    await form.getByLabel("Gestiune", { exact: true }).selectOption(mag1);
    await form.getByRole("button", { name: "Salvează" }).click();
    await toast("NIR salvat.").waitFor();
    const detail = page.getByTestId("nir-detail");
    // The finalisation asks twice: once for itself, once because the invoice's 20 were received already.
    await confirmNext("Ok");
    await confirmNext("Ok");
    const asked = calls.length;
    await detail.getByRole("button", { name: "Finalizează" }).click();
    await detail.getByRole("button", { name: "Finalizează" }).waitFor({ state: "detached" });
    assert.equal(sql(`SELECT stock_qty FROM products WHERE id = '${productId}'`), "50.000000");
    assert.deepEqual(calls.slice(asked).filter((c) => c === "finalize_nir").length, 2);
  });
});
