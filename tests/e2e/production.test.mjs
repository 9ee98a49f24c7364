// The production page in the real program: a bill of materials with two components made
// through its form; a planned order created and executed through the shell's confirmation;
// a one-step production with an overhead absorbed on the normal capacity, whose preview of
// the unabsorbed part matches what the order stores; the order's detail; and both printed
// notes captured from their new window, printed to PDF and read back as text.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, navTo, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("production", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let gestiuneId;
  const ids = {};
  const { ipc, sql, confirmNext } = walkTools(() => server);
  const calls = [];

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `production-${name}.png`), fullPage: true });
  const toast = (text) => toastOf(page, text);

  // Opens the note of the button in its new window (its print call stubbed), prints it to
  // PDF in Chromium and answers the text pdftotext reads from it.
  async function noteText(button, name) {
    await page.evaluate(() => {
      if (window.__stubbed) return;
      window.__stubbed = true;
      const open = window.open.bind(window);
      window.open = (...args) => {
        const w = open(...args);
        if (w) w.print = () => {};
        return w;
      };
    });
    const popupPromise = context.waitForEvent("page");
    await page.getByTestId(button).click();
    const popup = await popupPromise;
    await popup.waitForLoadState();
    await eventually(async () => (await popup.locator("table").count()) > 0, true);
    const pdf = path.join(ARTIFACTS, `production-${name}.pdf`);
    await popup.pdf({ path: pdf, format: "A4" });
    await popup.close();
    return execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
  }

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1360, height: 900 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push(match[1]);
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    ids.fg = (await ipc("create_product", { companyId, input: { name: "Masă <brad> & Co", unit: "buc", productType: "produs_finit" } })).id;
    ids.wood = (await ipc("create_product", { companyId, input: { name: "Lemn brad", unit: "kg", productType: "materie_prima" } })).id;
    ids.nails = (await ipc("create_product", { companyId, input: { name: "Cuie", unit: "buc", productType: "materie_prima" } })).id;
    // A bought part kept as merchandise, which a bill may take as a component too.
    ids.hinge = (await ipc("create_product", { companyId, input: { name: "Balama", unit: "buc", productType: "marfa" } })).id;
    gestiuneId = await ipc("get_default_gestiune_id", { companyId });
    for (const [product, qty, cost] of [
      [ids.wood, "300", "25"],
      [ids.nails, "400", "0.5"],
    ]) {
      await ipc("record_stock_receipt", { input: { companyId, productId: product, entryDate: "2026-12-01", qty, unitCost: cost, gestiuneId } });
    }
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("a bill of materials with two components", async () => {
    await navTo(page, "productie");
    await page.getByTestId("productie").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("bom-empty").waitFor();
    await page.getByRole("button", { name: "Rețetă nouă" }).click();
    const form = page.getByTestId("bom-form");
    await form.getByTestId("bom-name").fill("Masă de brad");
    // The products are searched as their names are typed: the form reads no catalogue.
    const opened = calls.length;
    const product = form.getByRole("combobox", { name: "Produs finit" });
    await product.fill("masă");
    await form.getByRole("option").filter({ hasText: "Masă <brad> & Co" }).waitFor();
    await shot("bom-form-search");
    // Taken by the keyboard: the only finished product found is the highlighted row.
    await product.press("Enter");
    await form.getByTestId("bom-product").getByTestId("product-picker-card").getByText("Masă <brad> & Co").waitFor();
    await form.getByTestId("bom-output").fill("3");
    await form.getByRole("combobox", { name: "Componente 1" }).fill("brad");
    await form.getByRole("option").filter({ hasText: "Lemn brad" }).click();
    await eventually(() => form.getByRole("textbox", { name: "U.M." }).first().inputValue(), "kg");
    await form.getByTestId("bom-line-qty").first().fill("10");
    await form.getByRole("button", { name: "+ Adaugă componentă" }).click();
    // A line without its component is said in Romanian, not by the browser.
    await form.getByRole("button", { name: "Salvează rețeta" }).click();
    await toast("Alegeți componenta de pe linia 2.").waitFor();
    const second = form.getByRole("combobox", { name: "Componente 2" });
    await second.fill("bal");
    await form.getByRole("option").filter({ hasText: "Balama" }).waitFor();
    await second.fill("cui");
    await form.getByRole("option").filter({ hasText: "Cuie" }).click();
    await eventually(() => form.getByTestId("bom-line-product").nth(1).innerText(), /Cuie/);
    assert.deepEqual(calls.slice(opened).filter((c) => c === "list_products"), []);
    await form.getByTestId("bom-line-qty").nth(1).fill("12");
    await shot("bom-form");
    await form.getByRole("button", { name: "Salvează rețeta" }).click();
    await toast("Rețetă salvată.").waitFor();
    await page.getByTestId("bom-row").filter({ hasText: "Masă de brad — Masă <brad> & Co" }).waitFor();
    const [bom] = await ipc("list_bom", { companyId });
    ids.bom = bom.id;
    assert.equal(bom.outputQty, "3.000000");
    // Each line measures its component as the catalogue does: wood in kg, nails by the piece.
    assert.equal(sql(`SELECT group_concat(line_no || ':' || qty || ' ' || um, ' ') FROM bom_lines WHERE bom_id = '${bom.id}'`), "1:10.000000 kg 2:12.000000 buc");
  });

  test("a planned order executed through the confirmation", async () => {
    await page.getByRole("tab", { name: /Ordine producție/ }).click();
    await page.getByTestId("order-empty").waitFor();
    await page.getByRole("button", { name: "Comandă planificată" }).click();
    const form = page.getByTestId("planned-form");
    await form.getByTestId("order-bom").selectOption(ids.bom);
    await form.getByTestId("bom-box").getByText("Lemn brad", { exact: false }).waitFor();
    await form.getByTestId("order-qty").fill("3");
    await form.getByRole("button", { name: "Planifică comanda" }).click();
    await toast("Comandă planificată creată.").waitFor();
    const row = page.getByTestId("order-row").first();
    await row.getByText("Planificat").waitFor();
    await row.getByText("(planif.)").waitFor();
    const [planned] = await ipc("list_productie", { companyId });
    assert.equal(planned.status, "planned");
    // Numbered when it is made, in the company's series of production orders.
    assert.equal(planned.fullNumber, "PRD-0001");
    await row.getByText("PRD-0001").waitFor();
    // No is no.
    await confirmNext("Cancel");
    await row.getByTestId("order-execute").click();
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(sql(`SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '${planned.id}'`), "0");
    await confirmNext("Ok");
    await row.getByTestId("order-execute").click();
    await toast("Ordin executat cu succes.").waitFor();
    await row.getByText("Finalizat").waitFor();
    await eventually(() => sql(`SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '${planned.id}' AND doc_type = 'PRODUCTION'`), "3");
    assert.equal(sql(`SELECT value FROM stock_ledger WHERE doc_ref = '${planned.id}' AND direction = 'IN'`), "256.00");
    await shot("orders");

    // A cold load names the bills' and the orders' products from their lists, without the catalogue.
    const from = calls.length;
    await page.reload();
    await passSignIn(page);
    await navTo(page, "productie");
    await page.getByTestId("bom-row").filter({ hasText: "Masă de brad — Masă <brad> & Co" }).waitFor({ timeout: limit(15_000) });
    await page.getByRole("tab", { name: /Ordine producție/ }).click();
    await eventually(() => page.getByTestId("order-row").first().innerText(), /Masă <brad> & Co/);
    assert.ok(calls.slice(from).includes("list_bom"));
    assert.ok(calls.slice(from).includes("list_productie"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_products"), []);
    await shot("orders-cold");
    // An edited bill names its products, read by their ids.
    await page.getByRole("tab", { name: /Rețete/ }).click();
    await page.getByTestId("bom-row").filter({ hasText: "Masă de brad" }).getByRole("button", { name: /Editează/ }).click();
    const bomForm = page.getByTestId("bom-form");
    await eventually(() => bomForm.getByTestId("bom-line-product").allInnerTexts(), ["Lemn brad\n—", "Cuie\n—"]);
    await shot("bom-form-edit");
    await bomForm.getByTestId("back-to-list").click();
    await page.getByRole("tab", { name: /Ordine producție/ }).click();
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_products"), []);
  });

  test("a direct production with overhead absorbed on the capacity, its detail and both notes", async () => {
    await page.getByRole("button", { name: "Lansare producție" }).click();
    const form = page.getByTestId("produce-form");
    await form.getByTestId("order-bom").selectOption(ids.bom);
    await form.getByTestId("bom-box").getByText("Cantitate produsă / rulare: 3,00").waitFor();
    await form.getByTestId("order-qty").fill("60");
    await form.getByTestId("order-labour").fill("100");
    await form.getByTestId("order-advanced").click();
    await form.getByTestId("order-fixed").fill("100");
    await form.getByTestId("order-capacity").fill("100");
    await form.getByTestId("unabsorbed-preview").getByText("Regie fixă neabsorbită (cheltuiala perioadei, NU în 345): 40,00 lei").waitFor();
    await shot("produce-form");
    await form.getByRole("button", { name: "Lansează producția" }).click();
    await toast("Producție lansată cu succes.").waitFor();
    const detail = page.getByTestId("order-view");
    // 200 kg × 25.00 + 240 × 0.50 = 5 120.00; + labour 100 + 60 % of the fixed 100.
    await eventually(() => detail.getByTestId("detail-full-cost").innerText(), "5.280,00 RON");
    await eventually(() => detail.getByTestId("detail-material").innerText(), "5.120,00 RON");
    await eventually(() => detail.getByTestId("detail-full-unit-cost").innerText(), "88,00 RON");
    await detail.getByTestId("detail-unabsorbed").getByText("40,00 RON", { exact: false }).waitFor();
    await eventually(() => detail.getByTestId("consumed-row").count(), 2);
    // The consumption note's values carry their currency; what was made and what it cost stand
    // side by side, so the card leaves no empty column beside them.
    await detail.getByTestId("consumed-row").filter({ hasText: "Lemn brad" }).getByText("5.000,00 RON", { exact: true }).waitFor();
    const [number, material] = await Promise.all(["detail-number", "detail-material"].map((id) => detail.getByTestId(id).boundingBox()));
    assert.equal(Math.round(number.y), Math.round(material.y), "the costs beside the order's facts");
    assert.ok(material.x > number.x + 200, "the costs in their own column");
    const orders = await ipc("list_productie_by_status", { companyId, status: "finalized" });
    const direct = orders.find((o) => o.qtyProduced === "60.000000");
    assert.equal(direct.overheadUnabsorbed, "40.00");
    assert.equal(sql(`SELECT value FROM stock_ledger WHERE doc_ref = '${direct.id}' AND direction = 'IN'`), "5280.00");
    await shot("detail");

    // The order is named by its number on the screen and on both notes.
    assert.equal(direct.fullNumber, "PRD-0002");
    await eventually(() => detail.getByTestId("detail-number").innerText(), "PRD-0002");
    const tail = direct.fullNumber;
    const consum = await noteText("print-consum", "bon-consum");
    assert.match(consum, /BON DE CONSUM \(cod 14-3-4A\)/);
    assert.match(consum, new RegExp(tail));
    const [y, m, d] = direct.productionDate.split("-");
    assert.match(consum, new RegExp(`Data: ${d}\\.${m}\\.${y}`));
    assert.match(consum, /Lemn brad\s.*200,000\s+25,00\s+5\.000,00/);
    assert.match(consum, /Cuie\s.*240,000\s+0,50\s+120,00/);
    assert.match(consum, /TOTAL\s+5\.120,00/);
    const predare = await noteText("print-predare", "bon-predare");
    assert.match(predare, /BON DE PREDARE PRODUSE \(cod 14-3-3A\)/);
    assert.match(predare, new RegExp(tail));
    assert.match(predare, /Masă <brad> & Co\s.*60,000\s+88,00\s+5\.280,00/);
    assert.match(predare, /TOTAL\s+5\.280,00/);

    // The executed planned order has its detail from the list.
    await detail.getByTestId("back-to-list").click();
    await page.getByTestId("order-row").filter({ hasText: "PRD-0002" }).getByText("5.280,00 RON", { exact: true }).waitFor();
    await page.getByTestId("order-row").filter({ hasText: "3,00" }).getByTestId("order-detail").click();
    await eventually(() => page.getByTestId("detail-full-cost").innerText(), "256,00 RON");
    assert.deepEqual(realErrors(errors), []);
  });
});
