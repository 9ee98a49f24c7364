// The contracts and recurring-template pages in the real program: a contract is
// created, activated, terminated, edited and deleted with two clicks, its linked
// templates open empty; a template with an AE line and a 21 % line reopens with the
// AE line kept, its switches are saved, the proposed date follows the browser clock,
// and an invoice is saved as a template.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, navTo, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

describe("contracts and recurring templates", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let customer;

  function sql(statement) {
    return execFileSync("sqlite3", ["-cmd", ".timeout 5000", path.join(server.dataDir, "data.db"), statement], { encoding: "utf8" }).trim();
  }

  const command = walkTools(() => server).ipc;

  before(async () => {
    server = await startTavorin();
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    page = await context.newPage();
    // The proposed dates are read against a fixed browser clock: 2026-12-15 10:00 local.
    await page.clock.setFixedTime(new Date(2026, 11, 15, 10, 0));
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT" },
    });
    customer = await command("create_contact", {
      input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca" },
    });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("a contract from creation to a two-click delete", async () => {
    await navTo(page, "contracte");
    await page.getByTestId("contracts-page").waitFor();
    await page.getByText("0 contracte").waitFor();
    await page.getByRole("button", { name: "Contract nou" }).click();
    const form = page.getByTestId("contract-form");
    await form.getByLabel("Titlu").fill("Mentenanță anuală");
    await form.getByLabel("Număr").fill("C-12");
    await form.getByLabel("Status").selectOption("draft");
    await form.getByRole("button", { name: "Salvează" }).click();
    const row = page.getByTestId("contract-row").filter({ hasText: "Mentenanță anuală" });
    await row.getByTestId("contract-status").getByText("Ciornă").waitFor();
    await page.getByText("1 contract", { exact: true }).waitFor();

    await row.getByRole("button", { name: "Activează" }).click();
    await row.getByTestId("contract-status").getByText("Activ").waitFor();
    await row.getByRole("button", { name: "Reziliază" }).click();
    await row.getByTestId("contract-status").getByText("Reziliat").waitFor();
    assert.equal(await row.getByRole("button", { name: "Activează" }).count(), 0);
    await eventually(() => sql("SELECT group_concat(metadata, ',') FROM (SELECT metadata FROM audit_log WHERE action = 'contract_status_changed' ORDER BY rowid)"), "active,terminated");

    await row.getByRole("button", { name: "Editează" }).click();
    await form.getByLabel("Titlu").fill("Mentenanță 2027");
    await form.getByRole("button", { name: "Salvează" }).click();
    const edited = page.getByTestId("contract-row").filter({ hasText: "Mentenanță 2027" });
    await edited.waitFor();

    await edited.getByRole("button", { name: "Șabloane legate" }).click();
    await page.getByTestId("linked-empty").waitFor();

    await edited.getByRole("button", { name: "Șterge" }).click();
    await edited.getByRole("button", { name: "Confirmă ștergerea" }).click();
    await page.getByTestId("contracts-empty").waitFor();
    await eventually(() => sql("SELECT COUNT(*) FROM contracts"), "0");
    assert.deepEqual(realErrors(errors), []);
  });

  test("a template keeps its AE line, its switches are saved and its date is proposed", async () => {
    await navTo(page, "facturi-recurente");
    await page.getByTestId("recurring-page").waitFor();
    await page.getByRole("button", { name: "Șablon nou" }).click();
    const dialog = page.getByTestId("recurring-dialog");
    await dialog.getByLabel("Nume șablon").fill("Abonament UE");
    await dialog.getByPlaceholder("— Selectați client —").fill("Alfa");
    await page.getByRole("option", { name: /Alfa Construcții SA/ }).first().click();
    // The day proposes the next date against the browser clock.
    await dialog.getByLabel("Ziua lunii (1–28)").fill("20");
    await eventually(() => dialog.getByLabel("Prima / urm. emitere").inputValue(), "2026-12-20");
    await dialog.getByLabel("Ziua lunii (1–28)").fill("5");
    await eventually(() => dialog.getByLabel("Prima / urm. emitere").inputValue(), "2027-01-05");
    await dialog.getByRole("button", { name: "Creează șablon" }).click();
    await page.getByTestId("recurring-row").filter({ hasText: "Abonament UE" }).waitFor();

    // The lines as the screen would store an AE line and a 21 % line.
    const id = sql("SELECT id FROM recurring_invoices");
    const lines = JSON.stringify([
      { name: "Servicii UE", quantity: 2, unit: "ora", unitPrice: 75, vatRate: 0, vatCategory: "AE" },
      { name: "Suport", quantity: 1, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" },
    ]);
    const stored = (await command("list_recurring_invoices", { companyId: company.id })).find((r) => r.id === id);
    await command("update_recurring_invoice", { args: { ...stored, linesJson: lines } });
    await page.reload();
    await passSignIn(page);
    await navTo(page, "facturi-recurente");
    const row = page.getByTestId("recurring-row").filter({ hasText: "Abonament UE" });
    await row.getByRole("button", { name: "Editează" }).click();
    await dialog.getByRole("button", { name: "Salvează modificările" }).click();
    await eventually(() => sql(`SELECT lines_json FROM recurring_invoices WHERE id = '${id}'`), lines);

    await row.getByRole("switch", { name: "Trimitere automată la ANAF" }).click();
    await eventually(() => sql(`SELECT auto_submit_anaf FROM recurring_invoices WHERE id = '${id}'`), "1");
    await row.getByRole("switch", { name: "Dezactivează șablon" }).click();
    await eventually(() => sql(`SELECT active FROM recurring_invoices WHERE id = '${id}'`), "0");
    await row.getByRole("switch", { name: "Activează șablon" }).waitFor();
    assert.deepEqual(realErrors(errors), []);
  });

  test("an invoice is saved as a template", async () => {
    const invoice = await command("create_invoice_draft", {
      input: {
        companyId: company.id, contactId: customer.id, series: "FACT", issueDate: "2026-12-10", dueDate: "2027-01-10",
        lines: [{ name: "Consultanță", quantity: 1, unit: "ora", unitPrice: 200, vatRate: 0, vatCategory: "AE" }],
      },
    });
    await navTo(page, "facturi-emise");
    await page.getByTestId("invoice-row").filter({ hasText: invoice.fullNumber }).click();
    await page.getByTestId("invoice-detail-page").waitFor();
    await page.getByRole("button", { name: "Mai multe acțiuni" }).click();
    await page.getByRole("menuitem", { name: "Șablon recurent" }).click();
    const dialog = page.getByTestId("recurring-dialog");
    await dialog.getByRole("button", { name: "Creează șablon" }).click();
    // The template proposes the company's series, as the one made by hand above does.
    const fromInvoice = "FROM recurring_invoices WHERE series = 'FACT' AND lines_json LIKE '%Consultanță%'";
    await eventually(() => sql(`SELECT COUNT(*) ${fromInvoice}`), "1");
    assert.match(sql(`SELECT lines_json ${fromInvoice}`), /"vatCategory":"AE"/);
    assert.deepEqual(realErrors(errors), []);
  });
});
