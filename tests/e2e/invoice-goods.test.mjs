// The goods of a sales invoice in the real program: 40 crates received on a NIR, an invoice
// made through its form with the crates picked from the catalogue, validated; its page says
// the goods are still in stock and discharges them in one step; the stock card then shows
// the movement under the invoice's number; the settings page keeps the company's choice to
// discharge at validation.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { NOTICES, activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("an invoice's goods leave the stock", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let crates;
  let invoiceId;
  const calls = [];
  const { ipc } = walkTools(() => server);

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `invoice-goods-${name}.png`), fullPage: true });
  const toast = (text) => page.locator(NOTICES).filter({ hasText: text }).first().waitFor({ timeout: limit(10_000) });
  const sent = (name) => calls.filter((c) => c.command === name).map((c) => JSON.parse(c.body));

  before(async () => {
    await mkdir(ARTIFACTS, { recursive: true });
    server = await startTavorin();
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push({ command: match[1], body: request.postData() });
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Livada Verde SRL", address: "Str. Merilor 2", city: "Bistrița", county: "Bistrița-Năsăud", vatPayer: true, invoiceSeries: "FACT" },
    });
    await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Market SRL", cui: "RO99887760", country: "RO" } });
    crates = await ipc("create_product", { companyId: company.id, input: { name: "Lădiță mere", unit: "H87", unitPrice: "25.00", vatRate: "21", productType: "marfa" } });
    const gestiuneId = await ipc("get_default_gestiune_id", { companyId: company.id });
    const nir = await ipc("create_nir", {
      companyId: company.id,
      input: { gestiuneId, nirDate: "2026-12-01", lines: [{ productId: crates.id, denumire: "Lădiță mere", qty: "40", unitCost: "15.00", vatRate: "21", lineNo: 1 }] },
    });
    await ipc("finalize_nir", { companyId: company.id, nirId: nir.id });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("the invoice made with the crates from the catalogue, validated, discharges them in one step", async () => {
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor({ timeout: limit(10_000) });
    await page.getByPlaceholder("Caută client (nume sau CUI)…").fill("Alfa");
    await page.getByRole("option", { name: /Alfa Market SRL/ }).click();
    await page.getByTestId("line-row").first().getByRole("button", { name: "Alege din catalog" }).click();
    await page.getByPlaceholder("Caută articol…").fill("Lăd");
    await page.getByRole("option", { name: /Lădiță mere/ }).click();
    await page.getByLabel("Cant. 1", { exact: true }).fill("40");
    await page.getByTestId("save-invoice").click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    const [input] = sent("create_invoice_draft").map((b) => b.input);
    assert.equal(input.lines[0].productId, crates.id);
    invoiceId = (await ipc("list_invoices", { filter: { companyId: company.id } })).items[0].id;

    // A draft moves nothing and shows no goods.
    assert.equal(await page.getByTestId("detail-goods").count(), 0);
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoiceId, companyId: company.id, status, message: null });
    // Opened again from the list, the page reads the validated invoice afresh.
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByRole("button", { name: "Reîncarcă" }).click();
    await page.getByTestId("invoice-row").filter({ hasText: "FACT-0001" }).click();
    await page.getByTestId("status-chip").getByText("Validată ANAF").waitFor({ timeout: limit(10_000) });
    const card = page.getByTestId("detail-goods");
    await card.getByTestId("goods-pending").waitFor({ timeout: limit(10_000) });
    await eventually(() => card.getByTestId("goods-line").allInnerTexts(), ["Lădiță mere\t40\t40"]);
    await shot("pending");

    await card.getByTestId("goods-discharge").click();
    await toast("Mărfurile facturii au fost descărcate din gestiune.");
    await card.getByTestId("goods-done").waitFor();
    await eventually(() => card.getByTestId("goods-done").innerText(), /Mărfurile au ieșit din gestiune pe 31\.12\.2026/);
    await eventually(() => card.getByTestId("goods-row").allInnerTexts(), ["Lădiță mere\t40\t600,00"]);
    assert.equal(await card.getByTestId("goods-discharge").count(), 0);
    await shot("discharged");
  });

  test("the stock card shows the movement under the invoice's number", async () => {
    await page.locator("[data-nav=articole]").click();
    const stockCard = page.getByTestId("stock-card");
    await stockCard.waitFor({ timeout: limit(10_000) });
    await eventually(() => stockCard.innerText(), /FACT-0001/);
    await eventually(() => stockCard.innerText(), /Lădiță mere/);
    await shot("stock-card");
  });

  test("the settings page keeps the choice to discharge at validation", async () => {
    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name: "Setări" }).click();
    const box = page.getByTestId("discharge-at-validation");
    await box.waitFor({ timeout: limit(10_000) });
    assert.equal(await box.isChecked(), false);
    await box.click();
    await toast("Setarea stocului a fost salvată.");
    assert.deepEqual(await ipc("get_stock_settings", { companyId: company.id }), { dischargeAtValidation: true });
    await page.getByTestId("stock-settings-card").screenshot({ path: path.join(ARTIFACTS, "invoice-goods-setting.png") });
    assert.deepEqual(realErrors(errors), []);
  });
});
