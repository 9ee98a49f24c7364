// Stock-taking in the page served by the real program: a session of two committee members,
// filled from the stock at its reference date, counted quantities and causes typed in the
// table, finalised and posted through the shell's confirmations, then the inventory register
// of that year and its print view.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("stock-taking", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  const { ipc, sql, confirmNext, go } = walkTools(() => server);

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `inventory-${name}.png`), fullPage: true });
  const toast = (text) => toastOf(page, text);

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1400, height: 860 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    const product = async (name) => (await ipc("create_product", { companyId, input: { name, unit: "buc" } })).id;
    const receipt = (productId, entryDate, qty, unitCost) =>
      ipc("record_stock_receipt", { input: { companyId, productId, entryDate, qty, unitCost } });
    const ata = await product("Ață de cusut");
    const nasturi = await product("Nasturi sidef");
    await receipt(ata, "2026-11-10", "10", "12.50");
    await receipt(nasturi, "2026-11-12", "5", "10.00");
    // Bought after the reference date: not part of the count.
    await receipt(ata, "2027-01-04", "100", "13.00");
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("a count from a new session to the posted differences and the register", async () => {
    await go("/inventory");
    await page.getByTestId("inventory").waitFor({ timeout: limit(10_000) });
    await page.getByText("Nicio sesiune de inventariere.").waitFor();

    await page.getByRole("button", { name: "Sesiune nouă" }).click();
    const dialog = page.getByTestId("inventory-new-dialog");
    await dialog.locator('input[name="referenceDate"]').fill("2026-12-31");
    await dialog.getByLabel("Anul fiscal").fill("2026");
    await dialog.getByLabel("Membri comisie de inventariere").fill("Ioana Mureșan, , Radu Țurcanu,");
    await dialog.getByLabel("Observații").fill("Inventar anual la închiderea exercițiului");
    await shot("new-session");
    await dialog.getByRole("button", { name: "Creează sesiunea" }).click();
    await toast("Sesiunea de inventariere a fost creată.").waitFor();
    const view = page.getByTestId("inventory-session");
    await view.getByText("Sesiunea din 31.12.2026").waitFor();
    const [session] = await ipc("list_inventory_sessions", { companyId, fiscalYear: 2026 });
    assert.equal(session.comisieMembers, '["Ioana Mureșan","Radu Țurcanu"]');
    await view.getByText("Nicio linie.", { exact: false }).waitFor();

    await view.getByRole("button", { name: "Pre-completează din stoc" }).click();
    await toast("Sesiunea a fost pre-completată cu stocul curent.").waitFor();
    const lines = view.getByTestId("inventory-line");
    await eventually(() => lines.count(), 2);
    // The book side is the stock at the reference date: January's receipt is not in it.
    await eventually(() => page.getByTestId("inventory-total-book").innerText(), "175,00");

    const qty = view.getByLabel("Cant. faptică Ață de cusut");
    await qty.fill("8");
    await qty.blur();
    await eventually(() => lines.first().getByTestId("inventory-diff").innerText(), "-25,00");
    await view.getByLabel("Cauza diferenței Ață de cusut").selectOption("perisabilitati");
    const more = view.getByLabel("Cant. faptică Nasturi sidef");
    await more.fill("6");
    await more.blur();
    await eventually(() => page.getByTestId("inventory-total-diff").innerText(), "-15,00");
    // A negative count is refused and the figures stay.
    await more.fill("-1");
    await more.blur();
    await toast("Cantitatea faptică nu poate fi negativă.").waitFor();
    await eventually(() => page.getByTestId("inventory-total-diff").innerText(), "-15,00");
    await more.fill("6");
    await more.blur();
    await shot("counted");

    await confirmNext("Ok");
    await view.getByRole("button", { name: "Finalizează sesiunea" }).click();
    await toast("Sesiunea a fost finalizată și înregistrată în Registrul-inventar.").waitFor();
    await page.getByTestId("inventory-row").first().getByText("Finalizat").waitFor();
    await page.getByTestId("inventory-row").first().getByText("31.12.2026", { exact: true }).waitFor();
    await eventually(() => sql(`SELECT COUNT(*) FROM registru_inventar_entries WHERE source_session_id = '${session.id}'`), "1");

    await page.getByTestId("inventory-row").first().click();
    await page.getByTestId("inventory-deferred").waitFor();
    assert.equal(await page.getByRole("button", { name: "Pre-completează din stoc" }).count(), 0);
    await confirmNext("Ok");
    await page.getByRole("button", { name: "Postează diferențele în GL" }).click();
    await toast("Diferențele neimputabile au fost postate în GL (D 607 / stoc).").waitFor();
    await shot("posted");
    const note = sql(
      `SELECT e.account_code || ' ' || e.debit || ' ' || e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk ` +
        `WHERE j.source_type = 'INVENTORY' AND j.source_id = '${session.id}' ORDER BY e.record_id`,
    );
    assert.equal(note, "371 0.00 15.00\n607 15.00 0.00");
    assert.equal(sql(`SELECT COUNT(*) FROM stock_ledger WHERE source_type = 'INVENTORY' AND source_id = '${session.id}'`), "2");

    await go("/inventory-register");
    const register = page.getByTestId("inventory-register");
    await register.waitFor();
    await register.getByLabel("An fiscal").selectOption("2026");
    await register.getByText("Stoc ct. 371 (inventariere 2026-12-31)").waitFor();
    await eventually(() => register.getByTestId("register-footer").innerText(), "1 înregistrare · An fiscal 2026 · Ștefan Țesătorie SRL");
    await register.getByText("perisabilitati").waitFor();
    await shot("register");
    await page.emulateMedia({ media: "print" });
    await page.getByText("REGISTRU-INVENTAR — An fiscal 2026").waitFor();
    await eventually(() => page.locator(".sidebar").isVisible(), false);
    await shot("register-print");
    await page.emulateMedia({ media: "screen" });
    await register.getByLabel("An fiscal").selectOption("2025");
    await register.getByText("Registru-inventar gol.").waitFor();
    assert.deepEqual(realErrors(errors), []);
  });
});
