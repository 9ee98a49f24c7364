// Advance settlements and the VAT-rate catalogue in the page served by the real program:
// an advance settled from an issued invoice's page with the base typed in the Romanian form,
// its card and its undo; the same on a received invoice; on "/vat-rates" a rate created,
// switched off and deleted. The issued invoices are made through the invoice commands, the
// received ones arrive through the fake ANAF's SPV inbox.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { answerConfirm, activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("advance settlements and VAT rates", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let client;
  let anaf;
  const ids = {};
  const { ipc, sql, go } = walkTools(() => server);
  const calls = [];

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `advances-${name}.png`), fullPage: true });
  }

  const sent = (name) => calls.filter((c) => c.command === name).map((c) => JSON.parse(c.body));
  const toast = (text) => toastOf(page, text);

  // An invoice of the client issued through the commands on 2 March and marked validated.
  async function issueInvoice({ kind, lines }) {
    const invoice = await ipc("create_invoice_draft", {
      input: { companyId: company.id, contactId: client.id, series: "FACT", issueDate: "2026-03-02", dueDate: "2026-04-01", currency: "RON", invoiceKind: kind, lines },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId: company.id, status, message: null });
    return invoice.id;
  }

  before(async () => {
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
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
    const line = (name, unitPrice) => ({ name, quantity: 1, unit: "buc", unitPrice, vatRate: 21, vatCategory: "S" });
    ids.advance = await issueInvoice({ kind: "advance", lines: [line("Avans lucrări", 2000)] });
    // The advance's VAT as an earlier version stored it, rounded per line: 420.15 on 2,000.00,
    // so its totals give 21.01 % while its line says 21. Today's commands store 420.00.
    sql(
      `UPDATE invoices SET vat_amount = '420.15', total_amount = '2420.15' WHERE id = '${ids.advance}';` +
        `UPDATE invoice_line_items SET vat_amount = '420.15', total_amount = '2420.15' WHERE invoice_id = '${ids.advance}';`,
    );
    ids.final = await issueInvoice({ kind: "standard", lines: [line("Lucrări", 5000)] });
    // Alfa Furnizor's advance AF-11 of 1,000.00 + 190.00 and its final AF-12 of 3,000.00 + 630.00, approved.
    const spv = await spvInbox(server, anaf, company);
    const received = async (number, net, rate) => {
      const made = await spv.receive(
        supplierInvoice({ id: `AF-${number}`, issueDate: "2026-03-05", supplier: { cui: "RO44556610", name: "Alfa Furnizor SRL" }, buyer: { cui: company.cui, name: company.legalName }, lines: [{ name: "Materiale", net, rate }] }),
      );
      await ipc("update_received_status", { id: made.id, companyId: company.id, status: "APPROVED" });
      return made.id;
    };
    ids.receivedAdvance = await received(11, "1000.00", 19);
    await ipc("set_received_advance_flag", { receivedInvoiceId: ids.receivedAdvance, companyId: company.id, isAdvance: true });
    ids.receivedFinal = await received(12, "3000.00", 21);
    const advance = (await ipc("get_invoice", { id: ids.advance, companyId: company.id })).invoice;
    assert.deepEqual([advance.fullNumber, advance.vatAmount], ["FACT-0001", "420.15"]);
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("an advance settled from an issued invoice's page, shown on its card and undone", async () => {
    await go(`/invoices/${ids.final}`);
    await page.getByTestId("invoice-number").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("regularize-advance").click();
    const dialog = page.getByTestId("regularize-advance-dialog");
    await dialog.waitFor();
    await eventually(() => dialog.getByRole("heading").innerText(), "Regularizare avans");
    await eventually(() => dialog.innerText(), /FACT-0002 · leagă un avans de această factură finală \(art\. 282 CF\)/);
    const go_ = dialog.getByTestId("regularize-advance-go");
    await eventually(() => go_.isDisabled(), true);
    await dialog.getByTestId("advance-select").selectOption({ label: "FACT-0001 · 2.420,15" });
    // The advance's base as the invoice commands store it (a whole amount without its decimals).
    await eventually(() => dialog.getByTestId("advance-base").inputValue(), "2.000,00");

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
      { companyId: company.id, finalInvoiceId: ids.final, advanceInvoiceId: ids.advance, advanceBase: "1234.56", advanceVat: "259.26", advanceVatRate: "21.00" },
    ]);
    const card = page.getByTestId("settled-advances");
    await card.waitFor();
    await eventually(() => card.innerText(), /Avansuri regularizate/);
    await eventually(() => card.getByTestId("settled-advance").innerText(), /Bază 1\.234,56 · TVA 259,26 \(21%\)/);
    await eventually(() => card.getByTestId("settled-advance").innerText(), /\d{2}\.\d{2}\.\d{4}, \d{2}:\d{2}/);
    await card.scrollIntoViewIfNeeded();
    await shot("invoice-card");

    // A second settlement of the same pair is refused in words, and the first one stays as it was.
    await page.getByTestId("regularize-advance").click();
    await dialog.waitFor();
    await dialog.getByTestId("advance-select").selectOption({ label: "FACT-0001 · 2.420,15" });
    await dialog.getByTestId("advance-base").fill("800");
    await dialog.getByTestId("regularize-advance-go").click();
    await toast("Avansul a fost deja regularizat pe această factură finală — ștergeți regularizarea existentă pentru a o înlocui.").first().waitFor();
    await eventually(() => sql("SELECT count(*) || ' ' || advance_base FROM advance_invoice_settlements"), "1 1234.56");
    await dialog.getByRole("button", { name: "Anulează" }).click();
    await dialog.waitFor({ state: "detached" });

    // Undo, after the confirmation.
    await card.getByRole("button", { name: "Anulează regularizarea" }).click();
    assert.equal(await answerConfirm(page), "Anulați regularizarea avansului? Storno-ul aferent va fi eliminat.");
    await toast("Regularizare anulată.").waitFor();
    await card.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT count(*) FROM advance_invoice_settlements"), "0");
    assert.deepEqual(realErrors(errors), []);
  });

  test("an advance deducted on a final invoice's draft from its editor, before validation", async () => {
    const draft = await ipc("create_invoice_draft", {
      input: {
        companyId: company.id, contactId: client.id, series: "FACT", issueDate: "2026-03-02", dueDate: "2026-04-01", currency: "RON",
        lines: [{ name: "Lucrări finale", quantity: 1, unit: "buc", unitPrice: 9000, vatRate: 21, vatCategory: "S" }],
      },
    });
    await go(`/invoices/${draft.id}/edit`);
    await page.getByTestId("invoice-edit-page").waitFor({ timeout: limit(10_000) });
    const card = page.getByTestId("deducted-advance-card");
    await card.waitFor();
    await eventually(() => page.getByTestId("total-pay").innerText(), "10.890,00 RON");
    const go_ = card.getByTestId("deduct-advance-go");
    await eventually(() => go_.isDisabled(), true);
    await card.getByTestId("deduct-advance-select").selectOption({ label: "FACT-0001 · 2.420,15" });
    await go_.click();
    await toast("Avansul a fost dedus din factură.").waitFor();
    // The advance's own base at its line's rate.
    assert.deepEqual(sent("create_advance_settlement").at(-1).input, {
      companyId: company.id, finalInvoiceId: draft.id, advanceInvoiceId: ids.advance, advanceBase: "2000.00", advanceVat: "420.00", advanceVatRate: "21.00",
    });
    await eventually(() => card.getByTestId("deducted-advance").innerText(), /FACT-0001 · bază 2\.000,00 · TVA 420,00 \(21%\)/);
    // Cod fiscal art. 287: 9.000 + 1.890 less 2.000 + 420.
    await eventually(() => page.getByTestId("total-subtotal").innerText(), "7.000,00 RON");
    await eventually(() => page.getByTestId("total-vat").innerText(), "1.470,00 RON");
    await eventually(() => page.getByTestId("total-pay").innerText(), "8.470,00 RON");
    await eventually(() => sql(`SELECT subtotal_amount || ' ' || vat_amount || ' ' || total_amount FROM invoices WHERE id = '${draft.id}'`), "7000.00 1470.00 8470.00");
    // The advance is no longer offered, and the page keeps the draft's unsaved edits.
    await eventually(() => card.getByTestId("deduct-advance-select").locator("option").count(), 1);
    await card.scrollIntoViewIfNeeded();
    await shot("editor-deducted");

    // Taken off again while the invoice is a draft.
    await card.getByTestId("deducted-advance-remove").click();
    await toast("Avansul a fost scos de pe factură.").waitFor();
    await eventually(() => page.getByTestId("total-pay").innerText(), "10.890,00 RON");
    await eventually(() => sql(`SELECT count(*) FROM advance_invoice_settlements WHERE final_invoice_id = '${draft.id}'`), "0");
    await ipc("delete_invoice", { id: draft.id, companyId: company.id });
    assert.deepEqual(realErrors(errors), []);
  });

  test("the same on a received invoice", async () => {
    await go(`/received/${ids.receivedFinal}`);
    await page.getByTestId("regularize-received-advance").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("regularize-received-advance").click();
    const dialog = page.getByTestId("regularize-received-dialog");
    await dialog.waitFor();
    await eventually(() => dialog.getByRole("heading").innerText(), "Regularizare avans furnizor");
    await eventually(() => dialog.innerText(), /AF-12 · leagă un avans primit de această factură finală/);
    await dialog.getByTestId("received-advance-select").selectOption({ label: "AF-11 · 1.190,00" });
    await eventually(() => dialog.getByTestId("received-advance-base").inputValue(), "1.000,00");
    await dialog.getByTestId("received-advance-base").fill("500,50");
    await dialog.getByTestId("regularize-received-go").click();
    await toast("Avansul a fost regularizat.").waitFor();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(sent("create_advance_received_settlement").map((b) => b.input), [
      { companyId: company.id, finalReceivedId: ids.receivedFinal, advanceReceivedId: ids.receivedAdvance, advanceBase: "500.50", advanceVat: "95.10", advanceVatRate: "19.00" },
    ]);
    const card = page.getByTestId("settled-received-advances");
    await card.waitFor();
    await eventually(() => card.getByTestId("settled-advance").innerText(), /Bază 500,50 · TVA 95,10 \(19%\)/);
    await card.scrollIntoViewIfNeeded();
    await shot("received-card");

    // Escape closes the dialog without sending anything.
    await page.getByTestId("regularize-received-advance").click();
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(sent("create_advance_received_settlement").length, 1);

    await card.getByRole("button", { name: "Anulează regularizarea" }).click();
    await answerConfirm(page);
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
    await eventually(() => page.getByTestId("vat-law-banner").innerText(), /^Legea 141\/2025: cotele 19% \/ 9% \/ 5% se aplică până la 31\.07\.2025; de la 01\.08\.2025 cotele standard sunt 21% \/ 11%\. Excepție/);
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

    await mine.getByRole("button", { name: "Șterge" }).click();
    assert.equal(await answerConfirm(page), 'Șterge cota "Redus special 5,5% (5.5%)"? Această acțiune nu poate fi anulată.');
    await toast("Cotă TVA ștearsă.").waitFor();
    await mine.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT count(*) FROM vat_rates"), "6");
    assert.deepEqual(realErrors(errors), []);
  });
});
