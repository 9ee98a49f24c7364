// Advance settlements and the VAT-rate catalogue in the page served by the real program:
// an advance settled from an issued invoice's page with the base typed in the Romanian form,
// its card and its undo; the same on a received invoice; on "/vat-rates" a rate created,
// switched off and deleted. Invoices the screens cannot make themselves are written into
// the database.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("advance settlements and VAT rates", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let client;
  const { ipc, sql, go } = walkTools(() => server);
  const calls = [];

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `advances-${name}.png`), fullPage: true });
  }

  const sent = (name) => calls.filter((c) => c.command === name).map((c) => JSON.parse(c.body));
  const toast = (text) => toastOf(page, text);

  function insertInvoice({ id, number, kind, subtotal, vat, status = "VALIDATED" }) {
    const total = (Number(subtotal) + Number(vat)).toFixed(2);
    sql(
      "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, currency, subtotal_amount, vat_amount, total_amount, status, invoice_kind) VALUES " +
        `('${id}', '${company.id}', '${client.id}', 'FACT', ${number}, 'FACT-${String(number).padStart(4, "0")}', '2026-03-02', '2026-04-01', 'RON', '${subtotal}', '${vat}', '${total}', '${status}', '${kind}')`,
    );
  }

  function insertReceived({ id, number, advance, net, vat }) {
    const total = (Number(net) + Number(vat)).toFixed(2);
    sql(
      "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, net_amount, vat_amount, total_amount, currency, issue_date, xml_path, status, is_advance) VALUES " +
        `('${id}', '${company.id}', 'dl-${id}', 'RO44556610', 'Alfa Furnizor SRL', 'AF', '${number}', '${net}', '${vat}', '${total}', 'RON', '2026-03-05', 'x.xml', 'APPROVED', ${advance ? 1 : 0})`,
    );
  }

  before(async () => {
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
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT" },
    });
    client = await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO" } });
    // The advance's VAT was rounded per line, so its totals give 21.01 %; its lines say 21.
    insertInvoice({ id: "inv-advance", number: 1, kind: "advance", subtotal: "2000.00", vat: "420.15" });
    sql(
      "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, vat_category, subtotal_amount, vat_amount, total_amount) VALUES " +
        "('ln-1', 'inv-advance', 1, 'Avans lucrări', '1', 'buc', '2000.00', '21', 'S', '2000.00', '420.15', '2420.15')",
    );
    insertInvoice({ id: "inv-final", number: 2, kind: "standard", subtotal: "5000.00", vat: "1050.00" });
    insertReceived({ id: "ri-advance", number: "11", advance: true, net: "1000.00", vat: "190.00" });
    insertReceived({ id: "ri-final", number: "12", advance: false, net: "3000.00", vat: "630.00" });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("an advance settled from an issued invoice's page, shown on its card and undone", async () => {
    await go("/invoices/inv-final");
    await page.getByTestId("invoice-number").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("regularize-advance").click();
    const dialog = page.getByTestId("regularize-advance-dialog");
    await dialog.waitFor();
    await eventually(() => dialog.getByRole("heading").innerText(), "Regularizare avans");
    await eventually(() => dialog.innerText(), /FACT-0002 · leagă un avans de această factură finală \(art\. 282 CF\)/);
    const go_ = dialog.getByTestId("regularize-advance-go");
    await eventually(() => go_.isDisabled(), true);
    await dialog.getByTestId("advance-select").selectOption({ label: "FACT-0001 · 2.420,15" });
    await eventually(() => dialog.getByTestId("advance-base").inputValue(), "2000.00");

    // A base that is no number is shown at the field and nothing is sent.
    await dialog.getByTestId("advance-base").fill("12,3,4");
    await go_.click();
    await dialog.getByText("Baza regularizată nu este un număr valid (ex. 1.234,56).").waitFor();
    assert.equal(sent("create_advance_settlement").length, 0);

    await dialog.getByTestId("advance-base").fill("1.234,56");
    await shot("invoice-dialog");
    await go_.click();
    await toast("Avansul a fost regularizat.").waitFor();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(sent("create_advance_settlement").map((b) => b.input), [
      { companyId: company.id, finalInvoiceId: "inv-final", advanceInvoiceId: "inv-advance", advanceBase: "1234.56", advanceVat: "259.26", advanceVatRate: "21.00" },
    ]);
    const card = page.getByTestId("settled-advances");
    await card.waitFor();
    await eventually(() => card.innerText(), /Avansuri regularizate/);
    await eventually(() => card.getByTestId("settled-advance").innerText(), /Bază 1\.234,56 · TVA 259,26 \(21\.00%\)/);
    await eventually(() => card.getByTestId("settled-advance").innerText(), /\d{2} (ian|feb|mar|apr|mai|iun|iul|aug|sep|oct|nov|dec) \d{4}, \d{2}:\d{2}/);
    await card.scrollIntoViewIfNeeded();
    await shot("invoice-card");

    // A second settlement of the same pair answers the first one, unchanged.
    await page.getByTestId("regularize-advance").click();
    await dialog.waitFor();
    await dialog.getByTestId("advance-select").selectOption({ label: "FACT-0001 · 2.420,15" });
    await dialog.getByTestId("advance-base").fill("800");
    await dialog.getByTestId("regularize-advance-go").click();
    await toast("Avansul a fost regularizat.").last().waitFor();
    await eventually(() => sql("SELECT advance_base FROM advance_invoice_settlements"), "1234.56");

    // Undo, after the confirmation.
    page.once("dialog", (d) => {
      assert.equal(d.message(), "Anulați regularizarea avansului? Storno-ul aferent va fi eliminat.");
      void d.accept();
    });
    await card.getByRole("button", { name: "Anulează regularizarea" }).click();
    await toast("Regularizare anulată.").waitFor();
    await card.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT count(*) FROM advance_invoice_settlements"), "0");
    assert.deepEqual(realErrors(errors), []);
  });

  test("the same on a received invoice", async () => {
    await go("/received/ri-final");
    await page.getByTestId("regularize-received-advance").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("regularize-received-advance").click();
    const dialog = page.getByTestId("regularize-received-dialog");
    await dialog.waitFor();
    await eventually(() => dialog.getByRole("heading").innerText(), "Regularizare avans furnizor");
    await eventually(() => dialog.innerText(), /AF-12 · leagă un avans primit de această factură finală/);
    await dialog.getByTestId("received-advance-select").selectOption({ label: "AF-11 · 1.190,00" });
    await eventually(() => dialog.getByTestId("received-advance-base").inputValue(), "1000.00");
    await dialog.getByTestId("received-advance-base").fill("500,50");
    await dialog.getByTestId("regularize-received-go").click();
    await toast("Avansul a fost regularizat.").waitFor();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(sent("create_advance_received_settlement").map((b) => b.input), [
      { companyId: company.id, finalReceivedId: "ri-final", advanceReceivedId: "ri-advance", advanceBase: "500.50", advanceVat: "95.10", advanceVatRate: "19.00" },
    ]);
    const card = page.getByTestId("settled-received-advances");
    await card.waitFor();
    await eventually(() => card.getByTestId("settled-advance").innerText(), /Bază 500,50 · TVA 95,10 \(19\.00%\)/);
    await card.scrollIntoViewIfNeeded();
    await shot("received-card");

    // Escape closes the dialog without sending anything.
    await page.getByTestId("regularize-received-advance").click();
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(sent("create_advance_received_settlement").length, 1);

    page.once("dialog", (d) => void d.accept());
    await card.getByRole("button", { name: "Anulează regularizarea" }).click();
    await toast("Regularizare anulată.").waitFor();
    await card.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT count(*) FROM advance_received_settlements"), "0");
    assert.deepEqual(realErrors(errors), []);
  });

  test("a VAT rate created, switched off and deleted on /vat-rates", async () => {
    await go("/vat-rates");
    await page.getByRole("heading", { name: "Cote TVA", level: 2 }).waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("vat-rate-row").count(), 6);
    await eventually(() => page.getByTestId("vat-rates-page").innerText(), /Catalog național, comun tuturor companiilor · cotele se aleg pe linia de factură · 6 cote \(4 active\)/);
    await eventually(() => page.getByTestId("vat-law-banner").innerText(), /^Legea 141\/2025: cotele 19% \/ 9% \/ 5% se aplică până la 31 iul 2025; de la 01 aug 2025 cotele standard sunt 21% \/ 11%\. Excepție/);
    const rates = await page.getByTestId("vat-rate-row").evaluateAll((rows) => rows.map((r) => r.querySelector("td").textContent));
    assert.deepEqual(rates, ["21%", "11%", "9%", "0%", "19%", "5%"]);

    await page.getByTestId("vat-rate-new").click();
    const modal = page.getByTestId("vat-rate-modal");
    await modal.waitFor();
    await eventually(() => modal.getByRole("heading").innerText(), "Cotă TVA nouă");
    // The page's checks, in order, before anything is sent.
    await modal.getByTestId("vat-rate-save").click();
    await eventually(() => modal.getByTestId("vat-rate-error").innerText(), "Cota TVA este obligatorie.");
    await modal.getByTestId("vat-rate-rate").fill("150");
    await modal.getByTestId("vat-rate-save").click();
    await eventually(() => modal.getByTestId("vat-rate-error").innerText(), "Eticheta este obligatorie.");
    await modal.getByTestId("vat-rate-label").fill("  Redus special 5,5%  ");
    await modal.getByTestId("vat-rate-save").click();
    await eventually(() => modal.getByTestId("vat-rate-error").innerText(), "Cota TVA trebuie să fie un număr între 0 și 100.");
    assert.equal(sent("create_vat_rate").length, 0);
    await modal.getByTestId("vat-rate-rate").fill("5.5");
    await shot("vat-modal");
    await modal.getByTestId("vat-rate-save").click();
    await toast("Cotă TVA adăugată.").waitFor();
    await modal.waitFor({ state: "detached" });
    assert.deepEqual(sent("create_vat_rate").map((b) => b.input), [{ rate: "5.5", label: "Redus special 5,5%", active: true, sortOrder: 0 }]);
    const mine = page.getByTestId("vat-rate-row").filter({ hasText: "Redus special 5,5%" });
    await mine.waitFor();
    // Order 0 ties with 21 %; 5.5 sorts before it.
    await eventually(() => page.getByTestId("vat-rate-row").first().innerText().then((t) => t.split(/\s+/)[0]), "5.5%");

    // Switched off: drawn dimmed, its switch now offers to switch it on.
    await mine.getByRole("switch", { name: "Dezactivează cota" }).click();
    await mine.getByRole("switch", { name: "Activează cota" }).waitFor();
    await eventually(() => sql("SELECT active FROM vat_rates WHERE label = 'Redus special 5,5%'"), "0");
    // The switch turns at once; the row is dimmed once the list is read again.
    await eventually(async () => /opacity-65/.test((await mine.getAttribute("class")) ?? ""), true);
    await shot("vat-page");

    page.once("dialog", (d) => {
      assert.equal(d.message(), 'Șterge cota "Redus special 5,5% (5.5%)"? Această acțiune nu poate fi anulată.');
      void d.accept();
    });
    await mine.getByRole("button", { name: "Șterge" }).click();
    await toast("Cotă TVA ștearsă.").waitFor();
    await mine.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT count(*) FROM vat_rates"), "6");
    assert.deepEqual(realErrors(errors), []);
  });
});
