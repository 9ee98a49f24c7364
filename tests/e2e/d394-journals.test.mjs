// The reports page's D394 tab and VAT journals: the month's sales per customer with the
// reverse-charge intra-Community row dimmed, the declarant dialog (a three-digit CAEN code
// stops both buttons, a padded one is sent trimmed), the preview in the XML viewer with the
// classification's notes, an official export the validator (its stand-in) refuses and the
// user exports anyway, and both journals through the save dialog.

import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { UBL_INVOICE_OPEN } from "./fake-anaf-program.mjs";
import { activateCompany, clearToasts, eventually, limit, realErrors, startDeclarationWalk, toastOf, walkTools, walkNow } from "./harness.mjs";

describe("D394 and the VAT journals", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let out;
  const { ipc, sql, go, confirmNext, dukStandIn } = walkTools(() => server);

  const now = walkNow();
  const month = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;
  const lastDay = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
  const from = `${month}-01`;
  const to = `${month}-${String(lastDay).padStart(2, "0")}`;

  before(async () => {
    ({ out, server, browser, page, errors, company } = await startDeclarationWalk("d394"));
    const co = company.id;
    await ipc("update_company", { id: co, input: { legalRepLastName: "Popescu", legalRepFirstName: "Ana", legalRepFunction: "Administrator" } });
    const client = (await ipc("create_contact", { input: { companyId: co, contactType: "CUSTOMER", legalName: "Client SRL", cui: "RO18547290", country: "RO" } })).id;
    const kunde = (await ipc("create_contact", { input: { companyId: co, contactType: "CUSTOMER", legalName: "Kunde GmbH", cui: "DE123456789", country: "DE" } })).id;
    // A validated service of 1,000.00 + 210.00 and an intra-Community delivery of 5,000.00.
    for (const [d, contactId, name, price, vatRate, vatCategory] of [
      ["02", client, "Servicii", 1000, 21, "S"],
      ["03", kunde, "Marfă", 5000, 0, "K"],
    ]) {
      const invoice = await ipc("create_invoice_draft", {
        input: { companyId: co, contactId, series: "FACT", issueDate: `${month}-${d}`, dueDate: `${month}-20`, currency: "RON", lines: [{ name, quantity: 1, unit: "H87", unitPrice: price, vatRate, vatCategory }] },
      });
      for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId: co, status, message: null });
    }
    // A purchase of 100.00 + 21.00, imported from its e-Factura XML and approved.
    const amount = (v) => `currencyID="RON">${v}`;
    const purchase =
      `<?xml version="1.0" encoding="UTF-8"?>${UBL_INVOICE_OPEN}<cbc:ID>A7</cbc:ID><cbc:IssueDate>${month}-05</cbc:IssueDate>` +
      `<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode><cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>` +
      `<cac:AccountingSupplierParty><cac:Party><cac:PartyTaxScheme><cbc:CompanyID>RO18547290</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>` +
      `<cac:PartyLegalEntity><cbc:RegistrationName>Furnizor SRL</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>` +
      `<cac:AccountingCustomerParty><cac:Party><cac:PartyTaxScheme><cbc:CompanyID>RO12345674</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>` +
      `<cac:PartyLegalEntity><cbc:RegistrationName>Ștefan Țesătorie SRL</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingCustomerParty>` +
      `<cac:TaxTotal><cbc:TaxAmount ${amount("21.00")}</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxableAmount ${amount("100.00")}</cbc:TaxableAmount><cbc:TaxAmount ${amount("21.00")}</cbc:TaxAmount>` +
      `<cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>` +
      `<cac:LegalMonetaryTotal><cbc:LineExtensionAmount ${amount("100.00")}</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount ${amount("100.00")}</cbc:TaxExclusiveAmount>` +
      `<cbc:TaxInclusiveAmount ${amount("121.00")}</cbc:TaxInclusiveAmount><cbc:PayableAmount ${amount("121.00")}</cbc:PayableAmount></cac:LegalMonetaryTotal>` +
      `<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="H87">1</cbc:InvoicedQuantity><cbc:LineExtensionAmount ${amount("100.00")}</cbc:LineExtensionAmount>` +
      `<cac:Item><cbc:Name>Materiale</cbc:Name><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item>` +
      `<cac:Price><cbc:PriceAmount ${amount("100.00")}</cbc:PriceAmount></cac:Price></cac:InvoiceLine></Invoice>`;
    await ipc("import_invoice_xml", { xmlContent: purchase, companyId: co, dryRun: false });
    await dukStandIn(out, "D394", "errors");
    await activateCompany(page, co);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  test("summary, dialog, preview with notes, a refused export exported anyway, both journals", async () => {
    await go("/reports?view=d394");
    const tab = page.getByTestId("d394-tab");
    await tab.waitFor({ timeout: limit(10_000) });
    const rows = page.getByTestId("d394-sales-row");
    await eventually(() => rows.count(), 2);
    // The intra-Community sale is shown for the reconciliation only, dimmed.
    const k = rows.filter({ hasText: "Kunde GmbH" });
    await eventually(() => k.getAttribute("data-dimmed"), "true");
    await k.getByTestId("d394-not-declared").waitFor();
    await eventually(() => rows.filter({ hasText: "Client SRL" }).getAttribute("data-dimmed"), null);

    // The dialog: the representative proposed; a three-digit CAEN stops both buttons.
    await page.getByTestId("d394-preview").click();
    const dialog = page.getByTestId("d394-dialog");
    await dialog.waitFor();
    await eventually(() => page.getByTestId("d394-den-r").inputValue(), "Ana Popescu");
    await eventually(() => page.getByTestId("d394-function").inputValue(), "Administrator");
    // The declared period written as the page writes its days.
    const [yyyy, mm] = month.split("-");
    await eventually(() => page.getByTestId("d394-declared-period").innerText(), new RegExp(`: 01\\.${mm}\\.${yyyy} – \\d{2}\\.${mm}\\.${yyyy}$`));
    await page.getByTestId("d394-caen").fill("620");
    await page.getByTestId("d394-caen-error").getByText("Codul CAEN trebuie să aibă exact 4 cifre.").waitFor();
    await eventually(() => page.getByTestId("d394-dialog-preview").isDisabled(), true);
    await eventually(() => page.getByTestId("d394-dialog-export").isDisabled(), true);
    await page.getByTestId("d394-caen").fill(" 6201");
    await eventually(() => page.getByTestId("d394-dialog-preview").isDisabled(), false);
    await page.getByTestId("d394-dialog-preview").click();

    // The preview in the viewer, the code sent trimmed; the K sale is one of the notes.
    const viewer = page.getByTestId("xml-viewer");
    await viewer.waitFor({ timeout: limit(10_000) });
    await viewer.getByTestId("xml-doc-d394").waitFor();
    await viewer.getByTestId("xml-view-xml").click();
    await eventually(() => page.getByTestId("xml-text").innerText(), /caen="6201"/);
    const xml = await page.getByTestId("xml-text").innerText();
    assert.match(xml, /denR="Ana Popescu"/);
    assert.match(xml, /<op1 tip="L" tip_partener="1" cota="21" cuiP="18547290"/);
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    await page.getByTestId("d394-warnings").getByText("categoria K", { exact: false }).waitFor();
    await page.getByTestId("d394-dialog-cancel").click();
    await dialog.waitFor({ state: "detached" });

    // The official export: the stand-in refuses; nothing is written or filed.
    const target = path.join(out, `d394-oficial-${from}-${to}.xml`);
    await page.getByTestId("d394-official").click();
    await dialog.waitFor();
    await eventually(() => page.getByTestId("d394-caen").inputValue(), " 6201");
    // The running month: asked first (yes).
    await confirmNext(target);
    await confirmNext("Ok");
    await page.getByTestId("d394-dialog-export").click();
    await toastOf(page, "DUKIntegrator a găsit erori. Corectați-le sau exportați oricum.").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("d394-duk-issues").getByText("E: cif invalid in campul cui").waitFor();
    assert.equal(existsSync(target), false);
    assert.equal(sql(`SELECT COUNT(*) FROM declaration_filings WHERE company_id = '${company.id}'`), "0");

    // Export anyway: written, filed, the month locked, the file opened.
    await clearToasts(page);
    await confirmNext(target);
    await page.getByTestId("d394-export-anyway").click();
    await toastOf(page, `D394 oficial salvat cu erorile găsite de validatorul DUK: ${target}`).waitFor({ timeout: limit(15_000) });
    await eventually(() => sql(`SELECT kind || ' ' || period FROM declaration_filings WHERE company_id = '${company.id}'`), `D394 ${month}`);
    await eventually(() => sql(`SELECT source FROM period_locks WHERE company_id = '${company.id}' AND period = '${month}'`), "declaration:D394");
    assert.match(readFileSync(target, "utf8"), /totalPlata_A="/);
    await eventually(() => existsSync(path.join(out, "opened.txt")) && readFileSync(path.join(out, "opened.txt"), "utf8").includes(target), true);

    // The sales journal.
    await clearToasts(page);
    await go("/reports?view=sales-journal");
    await page.getByTestId("sales-journal-table").waitFor({ timeout: limit(10_000) });
    const sales = path.join(out, "vanzari.csv");
    await confirmNext(sales);
    await page.getByTestId("sales-journal-export").click();
    await toastOf(page, `Jurnal vânzări salvat: ${sales}`).waitFor({ timeout: limit(10_000) });
    await eventually(() => existsSync(sales), true);
    const salesText = readFileSync(sales, "utf8");
    assert.ok(salesText.startsWith("\uFEFFNumar,Data,Client,CUI,Net,TVA,Total,Moneda,Moneda factura,Curs,Total in moneda facturii,Status\r\n"), salesText.slice(0, 120));
    assert.match(salesText, /FACT-0001,.*,Client SRL,RO18547290,1000\.00,210\.00,1210\.00,RON,RON,,,VALIDATED/);

    // The purchase journal.
    await clearToasts(page);
    await go("/reports?view=purchase-journal");
    await page.getByTestId("purchase-journal-table").waitFor({ timeout: limit(10_000) });
    const purchases = path.join(out, "cumparari.csv");
    await confirmNext(purchases);
    await page.getByTestId("purchase-journal-export").click();
    await toastOf(page, `Jurnal cumpărări salvat: ${purchases}`).waitFor({ timeout: limit(10_000) });
    await eventually(() => existsSync(purchases), true);
    const p = readFileSync(purchases, "utf8");
    assert.ok(p.startsWith("\uFEFF# JURNAL CUMPARARI"), p.slice(0, 40));
    assert.match(p, /\r\nTOTAL PERIOADA,,,,,121\.00,100\.00,21\.00,/);
    assert.deepEqual(realErrors(errors), []);
  });
});
