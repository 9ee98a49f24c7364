// A fixed asset bought on a received invoice (through the fake ANAF's SPV inbox): its line
// booked on 2131 offers the card made from it, the card is tied to the line and books no
// second acquisition; a card typed on the assets page for the same cost on the same account
// is stopped with the invoice line named and tied to it from there. An opening stock takes
// the first day of the books, and the balance sheet says that 891 holds it.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("a fixed asset bought on a received invoice", () => {
  let server;
  let browser;
  let page;
  let errors;
  let anaf;
  let company;
  let first;
  let second;
  const { ipc, sql, go } = walkTools(() => server);
  const buyer = { cui: "RO12345674", name: "Ștefan Țesătorie SRL" };
  const supplier = { cui: "RO18547290", name: "Utilaje Industriale SRL" };
  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `assets-from-invoice-${name}.png`) });

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await ipc("create_company", {
      input: { cui: buyer.cui, legalName: buyer.name, address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT" },
    });
    await ipc("seed_standard_accounts", { companyId: company.id });
    const inbox = await spvInbox(server, anaf, company);
    const lathe = (id, day) =>
      supplierInvoice({ id, issueDate: day, supplier, buyer, lines: [{ name: "Strung CNC", quantity: 1, unit: "C62", price: "30000.00", net: "30000.00" }] });
    first = await inbox.receive(lathe("UI-204", "2026-12-03"));
    second = await inbox.receive(lathe("UI-205", "2026-12-07"));
    for (const r of [first, second]) await ipc("set_received_line_account", { companyId: company.id, id: r.id, position: 1, account: "2131" });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("the line on 2131 offers its card, which books nothing of its own", async () => {
    await go(`/received/${first.id}`);
    await page.getByTestId("received-detail-page").waitFor({ timeout: limit(15_000) });
    const offer = page.getByTestId("line-asset-1");
    await eventually(() => offer.innerText(), "Fișă de mijloc fix din linie");
    await eventually(() => offer.isEnabled(), true);
    await offer.click();
    const form = page.getByTestId("asset-form");
    await form.waitFor();
    await eventually(() => form.getByTestId("asset-line").innerText(), /factura primită UI-204 din 03\.12\.2026, linia 1 „Strung CNC” — contul 2131, 30\.000,00 lei/);
    assert.equal(await form.getByLabel("Cont (21x)").inputValue(), "2131");
    assert.equal(await form.getByLabel("Furnizor").inputValue(), "Utilaje Industriale SRL");
    await form.getByLabel("Cod", { exact: true }).fill("MF-10");
    await form.getByLabel("Durată (luni)").fill("30");
    await shot("form");
    await form.getByRole("button", { name: "Adaugă" }).click();
    await toastOf(page, "Fișa de mijloc fix a fost salvată: factura înregistrează intrarea, fișa nu înregistrează a doua.").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("line-asset-1").innerText(), "Fișa de mijloc fix MF-10");
    await eventually(
      () => sql("SELECT asset_code || '|' || account_id || '|' || acquisition_cost || '|' || acquisition_source || '|' || received_line_position FROM fixed_assets"),
      "MF-10|2131|30000.00|factura|1",
    );
    assert.equal(sql("SELECT COUNT(*) FROM gl_journal WHERE source_type = 'ASSET_ACQ'"), "0");
  });

  test("a card typed for the same cost on the same account is stopped and tied to the invoice's line", async () => {
    await go("/assets");
    await page.getByTestId("assets").waitFor({ timeout: limit(15_000) });
    await page.getByRole("button", { name: "Mijloc fix nou" }).click();
    const form = page.getByTestId("asset-form");
    await form.getByLabel("Descriere", { exact: true }).fill("Strung CNC 2");
    await form.getByLabel("Cod", { exact: true }).fill("MF-11");
    await form.getByLabel("Cont (21x)").fill("2131");
    await form.getByLabel("Furnizor").fill("Utilaje Industriale SRL");
    await form.getByLabel("Data punerii în funcțiune (PIF)").fill("2026-12-07");
    await form.getByLabel("Cost (lei)").fill("30000");
    await form.getByLabel("Durată (luni)").fill("30");
    await form.getByRole("button", { name: "Adaugă" }).click();
    const repeat = form.getByTestId("asset-repeat");
    await eventually(() => repeat.innerText(), /Achiziția este deja în contabilitate: linia 1 „Strung CNC” a facturii primite UI-205 din 07\.12\.2026/);
    await shot("repeat");
    assert.equal(sql("SELECT COUNT(*) FROM fixed_assets WHERE asset_code = 'MF-11'"), "0");
    await repeat.getByRole("button", { name: "Leagă de linia facturii" }).click();
    await eventually(() => form.getByTestId("asset-line").innerText(), /UI-205/);
    await form.getByRole("button", { name: "Adaugă" }).click();
    await form.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT acquisition_source || '|' || received_invoice_id FROM fixed_assets WHERE asset_code = 'MF-11'"), `factura|${second.id}`);
    assert.equal(sql("SELECT COUNT(*) FROM gl_journal WHERE source_type = 'ASSET_ACQ'"), "0");
    await ipc("generate_gl_entries", { companyId: company.id, periodFrom: "2026-12-01", periodTo: "2026-12-31" });
    assert.equal(sql("SELECT printf('%.2f', SUM(CAST(debit AS REAL) - CAST(credit AS REAL))) FROM gl_entry WHERE account_code = '2131'"), "60000.00");
    assert.equal(sql("SELECT COUNT(*) FROM gl_entry WHERE account_code = '404'"), "0");
  });

  test("an opening stock takes the books' first day and the balance sheet names 891 with its amount", async () => {
    await go("/products");
    await page.getByRole("button", { name: "Articol nou" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(/^Denumire/).first().fill("Făină");
    await dialog.getByLabel(/^Stoc \(cantitate\)/).fill("50");
    await dialog.getByText("Cost unitar stoc inițial").waitFor();
    const day = page.getByTestId("product-stock-date");
    await eventually(() => day.inputValue(), "2026-12-01");
    await shot("product-opening");
    await page.keyboard.press("Escape");
    await ipc("create_product", { companyId: company.id, input: { name: "Făină", productType: "materie_prima", unit: "kg", stockQty: "50", stockUnitCost: "4.20" } });
    assert.equal(sql("SELECT entry_date || '|' || value FROM stock_ledger WHERE doc_type = 'STOC_INITIAL'"), "2026-12-01|210.00");

    const answer = await bridgePost(server, "/plugin/event/emit", { event: "tray_navigate", payload: "/ledger" });
    assert.equal(answer.status, 200, answer.body);
    await page.getByTestId("ledger-page").waitFor({ timeout: limit(10_000) });
    await page.getByRole("tab", { name: "Bilanț XML", exact: true }).click();
    const card = page.getByTestId("bilant-entity-card");
    await eventually(() => card.getByTestId("bilant-opening-891").innerText(), /Contul 891 „Bilanț de deschidere” are un sold creditor de 210,00 lei/);
    await eventually(() => card.getByTestId("bilant-imbalance").innerText(), /Diferența: 210,00 lei\./);
    await card.scrollIntoViewIfNeeded();
    await shot("bilant");
    assert.deepEqual(realErrors(errors), []);
  });
});
