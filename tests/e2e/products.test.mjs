// The products screen and the two product cards of the settings page, in the page served
// by the real program: create, edit, search and delete products; set and reset the
// accounts of a product type; add a product group.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { bridgePost, eventually, launchBrowser, limit, measureCuts, passSignIn, realErrors, startTavorin, watchErrors } from "./harness.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("products", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;

  async function ipc(command, args) {
    const answer = await bridgePost(server, `/ipc/${command}`, args);
    assert.equal(answer.status, 200, `${command}: ${answer.body}`);
    return JSON.parse(answer.body);
  }

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `products-${name}.png`), fullPage: true });
  }

  async function openNav(label) {
    await page.locator(".sidebar").getByText(label, { exact: true }).first().click();
  }

  const rows = () => page.getByTestId("product-row");
  const rowNames = async () => rows().evaluateAll((all) => all.map((r) => r.getAttribute("data-name")));

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    // The company becomes the active one, as the company switcher would make it.
    await page.evaluate((id) => {
      const key = "varnesta-app-state";
      const stored = JSON.parse(localStorage.getItem(key) ?? '{"state":{},"version":0}');
      stored.state.activeCompanyId = id;
      localStorage.setItem(key, JSON.stringify(stored));
    }, companyId);
    await page.reload();
    await page.locator(".sidebar").waitFor({ timeout: limit(15_000) });
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("an empty catalogue, then a new product through the form", async () => {
    await openNav("Articole & stocuri");
    await page.getByTestId("products-empty").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("products-sub").innerText(), /^0 articole · evaluare stoc FIFO\/CMP per articol · Ștefan Țesătorie SRL/);

    await page.getByRole("button", { name: "Articol nou" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("heading", { name: "Articol nou" }).waitFor();
    await dialog.getByRole("button", { name: "Adaugă" }).click();
    await eventually(() => page.getByTestId("name-error").innerText(), "Denumirea este obligatorie.");

    await dialog.getByPlaceholder("ex. Servicii consultanță").fill("  Servicii consultanță IT ");
    await dialog.getByPlaceholder("ex. SVC-001").fill(" SVC-001 ");
    await dialog.getByPlaceholder("0,00").fill("250.5");
    await dialog.locator("select").nth(2).selectOption("serviciu");
    await eventually(() => dialog.getByPlaceholder("—").count(), 0, { message: "a service has no stock field" });
    await shot("form");
    await dialog.getByRole("button", { name: "Adaugă" }).click();
    await page.getByText("Articol adăugat.").waitFor();
    await dialog.waitFor({ state: "detached" });

    const [stored] = await ipc("list_products", { companyId, query: null });
    assert.equal(stored.name, "Servicii consultanță IT");
    assert.equal(stored.code, "SVC-001");
    assert.equal(stored.unitPrice, "250.5");
    assert.equal(stored.productType, "serviciu");
    assert.equal(stored.isService, true);
    assert.equal(stored.stockQty, null);
    await page.getByText("250,50").waitFor();
  });

  test("a duplicate code shows the backend's text in the form", async () => {
    await page.getByRole("button", { name: "Articol nou" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByPlaceholder("ex. Servicii consultanță").fill("Altul");
    await dialog.getByPlaceholder("ex. SVC-001").fill("SVC-001");
    await dialog.getByRole("button", { name: "Adaugă" }).click();
    await eventually(() => page.getByTestId("form-error").innerText(), "Există deja un produs cu codul 'SVC-001' pentru această companie.");
    await dialog.getByRole("button", { name: "Anulează" }).click();
    await dialog.waitFor({ state: "detached" });
  });

  test("edit, search and the stock card of a stocked product", async () => {
    // An initial quantity is an opening receipt at its unit cost; a negative stock comes from an issue.
    await ipc("create_product", {
      companyId,
      input: { name: "Cafea boabe", code: "CAF-1", unit: "kg", unitPrice: "80", stockQty: "12.5", stockUnitCost: "40", stockDate: "2026-12-01" },
    });
    const tea = await ipc("create_product", { companyId, input: { name: "Ceai verde", unit: "cutie", unitPrice: "15", vatRate: "11" } });
    await ipc("record_stock_issue", { input: { companyId, productId: tea.id, entryDate: "2026-12-02", qty: "2" } });
    await ipc("create_product", { companyId, input: { name: "Fier vechi", vatCategory: "AE", art331Code: "22", active: false } });
    await page.getByRole("button", { name: "Reîmprospătează" }).click();
    await page.getByTestId("negative-stock").waitFor();
    await eventually(() => page.getByTestId("negative-stock").innerText(), /^Stoc negativ: Ceai verde \(-2 cutie\)\. Ieșirile depășesc/);
    await eventually(() => rowNames(), ["Cafea boabe", "Ceai verde", "Fier vechi", "Servicii consultanță IT"]);
    await page.getByTestId("stock-card").waitFor();
    await eventually(() => page.getByTestId("stock-card").innerText(), /Fișa de magazie \(gestiune\) — Cafea boabe/);
    // Goods never moved have their method and account from creation; a service has neither.
    const cells = (name) => page.locator(`[data-testid="product-row"][data-name="${name}"] td`).allInnerTexts();
    await eventually(async () => (await cells("Fier vechi")).slice(-4, -2), ["CMP", "371"]);
    await eventually(async () => (await cells("Servicii consultanță IT")).slice(-4, -2), ["—", "—"]);
    await shot("list");

    // The search and the tabs are answered by the backend, a page at a time.
    await page.getByPlaceholder("Caută articol sau cod…").fill("caf");
    await eventually(rowNames, ["Cafea boabe"]);
    await eventually(() => page.getByTestId("products-sub").innerText(), /^1 din 4 articole/);
    await page.getByPlaceholder("Caută articol sau cod…").fill("svc");
    await eventually(rowNames, ["Servicii consultanță IT"]);
    await page.getByPlaceholder("Caută articol sau cod…").fill("nimic");
    await page.getByTestId("products-no-results").waitFor();
    await page.getByPlaceholder("Caută articol sau cod…").fill("");
    await page.getByRole("tab", { name: "Active 3" }).click();
    await eventually(rowNames, ["Cafea boabe", "Ceai verde", "Servicii consultanță IT"]);
    await page.getByRole("tab", { name: "Toate 4" }).click();
    await eventually(rowNames, ["Cafea boabe", "Ceai verde", "Fier vechi", "Servicii consultanță IT"]);

    const row = rows().filter({ hasText: "Cafea boabe" });
    await row.getByRole("button", { name: "Editează" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("heading", { name: "Editează: Cafea boabe" }).waitFor();
    const name = dialog.getByPlaceholder("ex. Servicii consultanță");
    await eventually(() => name.inputValue(), "Cafea boabe");
    await name.fill("Cafea boabe Arabica");
    // A cleared code is left out of the input, so the stored code stays.
    await dialog.getByPlaceholder("ex. SVC-001").fill("");
    await dialog.getByRole("button", { name: "Salvează" }).click();
    await page.getByText("Articol salvat.").waitFor();
    await rows().filter({ hasText: "Cafea boabe Arabica" }).waitFor();
    const edited = (await ipc("list_products", { companyId, query: "Arabica" }))[0];
    assert.equal(edited.code, "CAF-1");
    assert.equal(edited.stockQty, "12.500000");
  });

  test("delete only after the confirmation", async () => {
    const row = rows().filter({ hasText: "Fier vechi" });
    const deletedId = (await ipc("list_products", { companyId, query: "Fier" }))[0].id;
    // Cancel in the confirmation sends nothing.
    await bridgePost(server, "/test/dialog", { answers: ["Cancel"] });
    await row.getByRole("button", { name: "Șterge" }).click();
    await page.waitForTimeout(300);
    assert.equal((await ipc("list_products", { companyId, query: "Fier" })).length, 1);

    await bridgePost(server, "/test/dialog", { answers: ["Ok"] });
    await row.getByRole("button", { name: "Șterge" }).click();
    await page.getByText("Articol șters.").waitFor();
    await row.waitFor({ state: "detached" });
    assert.equal((await ipc("list_products", { companyId, query: "Fier" })).length, 0);

    // A second delete of the same product answers NotFound through the bridge.
    const answer = await bridgePost(server, "/ipc/delete_product", { id: deletedId, companyId });
    assert.equal(answer.status, 400, answer.body);
    assert.equal(JSON.parse(answer.body).kind, "NotFound");
    assert.deepEqual(realErrors(errors), []);
  });

  test("settings: set and reset the accounts of a type, add and remove a group", async () => {
    // A mapping names an account of the company's chart: the standard chart, and the analytic
    // account of the shop's sales the accountant adds to it.
    await ipc("seed_standard_accounts", { companyId });
    await ipc("create_account", { companyId, input: { accountCode: "7071", accountName: "Venituri din vânzarea mărfurilor — magazin", accountClass: 7 } });
    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name: "Setări" }).click();
    const card = page.getByTestId("account-mapping-card");
    await card.waitFor({ timeout: limit(10_000) });
    const marfa = card.locator('[data-type="marfa"]');
    await marfa.getByText("Marfă (371)").waitFor();
    assert.equal(await card.getByTestId("override-chip").count(), 0);

    await marfa.getByRole("button", { name: "Suprascrie" }).click();
    const panel = card.getByTestId("mapping-panel");
    await panel.getByText("Marfă (371) — Suprascrie").waitFor();
    await panel.getByLabel("Cont venit").fill("7071");
    await panel.getByLabel("Cont cheltuială").fill("");
    await panel.getByRole("button", { name: "Suprascrie" }).click();
    await page.getByText("Mapare cont salvată.").waitFor();
    await marfa.getByTestId("override-chip").waitFor();
    await eventually(() => marfa.innerText(), /371\s+—\s+7071/);
    // Half a row of the settings at 1280 px, the override's chip and reset button shown: the
    // table fits its card, no cell cut and nothing scrolling sideways.
    assert.deepEqual(await page.evaluate(measureCuts, '[data-testid="account-mapping-card"]'), []);
    assert.deepEqual(await ipc("resolve_accounts", { companyId, productType: "marfa" }), {
      stockAccount: "371",
      expenseAccount: null,
      incomeAccount: "7071",
      usesStock: true,
      retailCapable: true,
    });

    const groups = page.getByTestId("product-groups-card");
    await groups.getByText("Nicio grupă definită.").waitFor();
    const add = groups.getByRole("button", { name: "Grupă nouă" });
    await groups.getByPlaceholder("ex. Electronice, Alimente…").fill("   ");
    await eventually(() => add.isDisabled(), true);
    await groups.getByPlaceholder("ex. Electronice, Alimente…").fill("  Băuturi ");
    await add.click();
    await page.getByText("Grupă adăugată.").waitFor();
    await groups.getByTestId("group-row").filter({ hasText: "Băuturi" }).waitFor();
    assert.deepEqual((await ipc("list_product_groups", { companyId })).map((g) => g.name), ["Băuturi"]);
    await card.scrollIntoViewIfNeeded();
    await shot("settings");

    await marfa.getByRole("button", { name: "Resetează la implicit" }).click();
    await page.getByText("Mapare cont resetată la valorile implicite.").waitFor();
    await marfa.getByTestId("override-chip").waitFor({ state: "detached" });
    await eventually(() => marfa.innerText(), /371\s+607\s+707/);

    await groups.getByRole("button", { name: 'Șterge grupa "Băuturi"?' }).click();
    await page.getByText("Grupă ștearsă.").waitFor();
    await groups.getByText("Nicio grupă definită.").waitFor();
    assert.deepEqual(realErrors(errors), []);
  });
});
