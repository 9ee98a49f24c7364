// Integrations and exchange in the page served by the real program: the SmartBill card
// saved and reloaded (the token as bullets), an invoice pushed to a local SmartBill
// stand-in from the invoice menu and a second push refused, pushes whose answer was lost
// settled from the invoice page, the CSV import dialog
// (template, validation, import, re-import), a received XML invoice imported after its
// preview, and the SAGA file saved from the accounting-export tab.

import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, holdAnswers, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

/** SmartBill's invoice resource: each accepted request gets the next number of its series;
 *  `mode` "lost" issues it and answers an HTML page, "stall" answers nothing in time. Its
 *  look-ups (the series' next numbers, an invoice's payment state) answer whatever the mode. */
function smartbillFake() {
  const requests = [];
  const lookups = [];
  const issued = [];
  const fake = { requests, lookups, issued, mode: "issue" };
  let next = 100;
  const json = (res, status, body) => {
    res.writeHead(status, { "Content-Type": "application/json" });
    res.end(JSON.stringify(body));
  };
  fake.server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (c) => (body += c));
    req.on("end", () => {
      const url = new URL(req.url, "http://fake");
      if (req.method === "GET") {
        lookups.push(req.url);
        if (url.pathname.endsWith("/series")) return json(res, 200, { errorText: "", list: [{ name: "FACT", nextNumber: String(next + 1), type: "f" }] });
        const found = issued.find((i) => i.series === url.searchParams.get("seriesname") && i.number === url.searchParams.get("number"));
        return found ? json(res, 200, { errorText: "", number: found.number, series: found.series, invoiceTotalAmount: found.total }) : json(res, 400, { errorText: "Factura nu exista." });
      }
      requests.push({ path: req.url, auth: req.headers.authorization, body });
      const invoice = JSON.parse(body);
      if (fake.mode === "stall") {
        setTimeout(() => json(res, 503, { errorText: "Indisponibil" }), 6_000);
        return;
      }
      next += 1;
      const total = invoice.products.reduce((sum, p) => sum + Math.round(Number(p.quantity) * Number(p.price) * (100 + Number(p.taxPercentage))) / 100, 0);
      issued.push({ series: invoice.seriesName, number: String(next), total });
      if (fake.mode === "lost") {
        res.writeHead(200, { "Content-Type": "text/html" });
        return res.end("<html><body>OK</body></html>");
      }
      json(res, 200, { number: String(next), series: invoice.seriesName, url: `https://cloud.smartbill.ro/f/${invoice.seriesName}${next}` });
    });
  });
  return fake;
}

const XML = (id) =>
  `<?xml version="1.0" encoding="UTF-8"?><Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" ` +
  `xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" ` +
  `xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"><cbc:ID>${id}</cbc:ID>` +
  `<cbc:IssueDate>2026-12-10</cbc:IssueDate><cac:AccountingSupplierParty><cac:Party><cac:PartyTaxScheme>` +
  `<cbc:CompanyID>RO18547290</cbc:CompanyID></cac:PartyTaxScheme><cac:PartyLegalEntity><cbc:RegistrationName>Furnizor Nord SRL` +
  `</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty><cac:LegalMonetaryTotal>` +
  `<cbc:PayableAmount currencyID="RON">1234.565</cbc:PayableAmount></cac:LegalMonetaryTotal></Invoice>`;

describe("integrations and exchange", () => {
  let server;
  let browser;
  let page;
  let errors;
  let companyId;
  let invoiceId;
  let clientId;
  const fake = smartbillFake();
  const files = mkdtempSync(path.join(tmpdir(), "tavorin-exchange-"));
  const { ipc, sql, confirmNext, go } = walkTools(() => server);
  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `integrations-${name}.png`) });

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    await new Promise((resolve) => fake.server.listen(0, "127.0.0.1", resolve));
    const base = `http://127.0.0.1:${fake.server.address().port}/SBORO/api`;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: { TAVORIN_SMARTBILL_BASE_URL: base, TAVORIN_SMARTBILL_TIMEOUT_MS: "3000" } });
    await bridgePost(server, "/test/opener", { record: true });
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    companyId = (await ipc("create_company", { input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" } })).id;
    clientId = (await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Beta Comerț SA", cui: "RO18547290" } })).id;
    invoiceId = (
      await ipc("create_invoice_draft", {
        input: { companyId, contactId: clientId, series: "FACT", issueDate: "2026-12-15", dueDate: "2026-12-30", lines: [{ name: "Servicii", quantity: 1, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" }] },
      })
    ).id;
    await activateCompany(page, companyId);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    fake.server.close();
  });

  test("the SmartBill card keeps the token as bullets; an invoice goes to SmartBill once", async () => {
    // The stored status is held back on its way to the page: until it is in the fields
    // they take no typing, or its arrival would replace what was typed.
    const status = await holdAnswers(page, "**/ipc/get_smartbill_credentials");
    await go("/settings");
    const card = page.getByTestId("smartbill-card");
    await card.waitFor({ timeout: limit(10_000) });
    await status.asked;
    assert.equal(await card.getByTestId("smartbill-user").isEditable(), false);
    assert.equal(await card.getByTestId("smartbill-token").isEditable(), false);
    await status.release();
    await card.getByText("Neconfigurat").waitFor();
    await card.getByTestId("smartbill-user").fill("ana@tesatorie.ro");
    await card.getByTestId("smartbill-token").fill("sb-token-1");
    await card.getByRole("button", { name: "Salvează credențiale" }).click();
    await card.getByText("Salvat").waitFor();
    await card.getByText("Configurat", { exact: true }).waitFor();
    await page.reload();
    await passSignIn(page);
    await go("/settings");
    await card.waitFor({ timeout: limit(10_000) });
    await eventually(() => card.getByTestId("smartbill-token").inputValue(), "••••••••");
    await eventually(() => card.getByTestId("smartbill-user").inputValue(), "ana@tesatorie.ro");
    await shot("settings-card");
    // Saving again without touching the bullets keeps the stored token.
    await card.getByRole("button", { name: "Salvează credențiale" }).click();
    await card.getByText("Salvat").waitFor();

    await go(`/invoices/${invoiceId}`);
    const more = page.getByRole("button", { name: "Mai multe acțiuni" });
    await more.waitFor({ timeout: limit(10_000) });
    await more.click();
    await page.getByRole("menuitem", { name: "Trimite în SmartBill" }).click();
    await page.getByText("Factură trimisă în SmartBill: https://cloud.smartbill.ro/f/FACT101").waitFor({ timeout: limit(10_000) });
    assert.equal(fake.requests.length, 1);
    assert.equal(fake.requests[0].auth, `Basic ${Buffer.from("ana@tesatorie.ro:sb-token-1").toString("base64")}`);
    await more.click();
    await page.getByRole("menuitem", { name: "Trimite în SmartBill" }).click();
    await page.getByTestId("detail-error").getByText(/deja trimisă în SmartBill/).waitFor({ timeout: limit(10_000) });
    await shot("second-push");
    assert.equal(fake.requests.length, 1);
  });

  test("a push whose answer was lost is settled from the page: SmartBill asked first, else the user's word", async () => {
    const draft = async () =>
      (
        await ipc("create_invoice_draft", {
          input: { companyId, contactId: clientId, series: "FACT", issueDate: "2026-12-16", dueDate: "2026-12-30", lines: [{ name: "Servicii", quantity: 1, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" }] },
        })
      ).id;
    const more = page.getByRole("button", { name: "Mai multe acțiuni" });
    const pushFromMenu = async () => {
      await more.waitFor({ timeout: limit(10_000) });
      await more.click();
      await page.getByRole("menuitem", { name: "Trimite în SmartBill" }).click();
    };
    const notice = page.getByTestId("smartbill-unconfirmed");

    // SmartBill took it, its answer did not read: asked, SmartBill holds it under 102.
    fake.mode = "lost";
    await go(`/invoices/${await draft()}`);
    await pushFromMenu();
    await page.getByTestId("detail-error").getByText(/nu a putut fi confirmat/).waitFor({ timeout: limit(10_000) });
    await notice.waitFor({ timeout: limit(10_000) });
    await shot("smartbill-unconfirmed");
    const posted = fake.requests.length;
    await notice.getByRole("button", { name: "Verifică în SmartBill" }).click();
    await page.getByText("SmartBill are factura: seria FACT, numărul 102. Trimiterea este confirmată.").waitFor({ timeout: limit(10_000) });
    await notice.waitFor({ state: "detached", timeout: limit(10_000) });
    assert.equal(fake.requests.length, posted, "asking sends nothing");
    assert.equal(fake.issued.filter((i) => i.number === "102").length, 1);

    // SmartBill never answered: the user says it is not there, and the invoice goes again, once.
    fake.mode = "stall";
    await go(`/invoices/${await draft()}`);
    await pushFromMenu();
    await notice.waitFor({ timeout: limit(20_000) });
    fake.mode = "issue";
    await confirmNext("Ok");
    await notice.getByRole("button", { name: "Nu este în SmartBill" }).click();
    await page.getByText("Factura nu este în SmartBill: o puteți trimite din nou din meniu.").waitFor({ timeout: limit(10_000) });
    await notice.waitFor({ state: "detached", timeout: limit(10_000) });
    await pushFromMenu();
    await page.getByText("Factură trimisă în SmartBill: https://cloud.smartbill.ro/f/FACT103").waitFor({ timeout: limit(10_000) });
  });

  test("CSV dialog: validation lists the first errors, the import stores the file, a re-import stores nothing", async () => {
    await go("/invoices");
    const exportMenu = page.getByRole("button", { name: "Export", exact: true });
    await exportMenu.waitFor({ timeout: limit(10_000) });
    await exportMenu.click();
    await page.getByRole("menuitem", { name: "Import CSV" }).click();
    const dialog = page.getByTestId("csv-import");
    await dialog.waitFor();
    await dialog.getByRole("button", { name: "Descarcă template CSV" }).click();
    const header = "company_cui;customer_cui;customer_name;series;number;issue_date;due_date;item_name;qty;unit;unit_price;vat_rate";
    const bad = Array.from({ length: 12 }, (_, i) => `RO12345674;;Client ${i};IMP;${i + 1};2026-12-01;;Servicii;1,5;buc;10;21`);
    await dialog.getByTestId("csv-file").setInputFiles({ name: "facturi.csv", mimeType: "text/csv", buffer: Buffer.from([header, ...bad].join("\n")) });
    await dialog.getByTestId("csv-preview").waitFor();
    await dialog.getByRole("button", { name: "Validează înainte de import →" }).click();
    const dry = dialog.getByTestId("csv-dry-run");
    await dry.getByText("…și încă 7 erori.").waitFor({ timeout: limit(10_000) });
    await dry.getByText("• Linia 2: cantitate invalidă '1,5'").waitFor();
    await shot("csv-dry-run");

    const good = Array.from({ length: 3 }, (_, i) => `RO12345674;;Client Nou SRL;IMP;${i + 1};2026-12-01;;Servicii;2;buc;10.005;21`);
    const file = { name: "facturi-bune.csv", mimeType: "text/csv", buffer: Buffer.from([header, ...good].join("\n")) };
    await dialog.getByTestId("csv-file").setInputFiles(file);
    await dialog.getByRole("button", { name: "Importă" }).click();
    await dialog.waitFor({ state: "detached", timeout: limit(10_000) });
    await eventually(() => sql(`SELECT COUNT(*) FROM invoices WHERE series = 'IMP'`), "3");
    await page.getByText("IMP-0003").first().waitFor({ timeout: limit(10_000) });

    await exportMenu.click();
    await page.getByRole("menuitem", { name: "Import CSV" }).click();
    await dialog.getByTestId("csv-file").setInputFiles(file);
    await dialog.getByRole("button", { name: "Importă" }).click();
    const result = dialog.getByTestId("csv-result");
    await result.getByText("0 înregistrări importate.").waitFor({ timeout: limit(10_000) });
    await result.getByText("Linia 4: factura IMP-3 există deja — nu a fost importată din nou.").waitFor();
    await shot("csv-reimport");
    await dialog.getByRole("button", { name: "Închide" }).last().click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(sql(`SELECT COUNT(*) FROM invoices WHERE series = 'IMP'`), "3");
  });

  test("a received XML invoice is shown before it is imported", async () => {
    const xmlPath = path.join(files, "factura.xml");
    writeFileSync(xmlPath, XML("FN-77"));
    await go("/received");
    const button = page.getByRole("button", { name: "Import XML" });
    await button.waitFor({ timeout: limit(10_000) });
    await confirmNext(xmlPath);
    await button.click();
    const preview = page.getByTestId("xml-import-preview");
    await preview.waitFor({ timeout: limit(10_000) });
    await preview.getByText("FN-77").waitFor();
    await preview.getByText("Furnizor Nord SRL").waitFor();
    assert.equal(sql(`SELECT COUNT(*) FROM received_invoices`), "0");
    await shot("xml-preview");
    await page.getByRole("dialog").getByRole("button", { name: "Importă" }).click();
    await toastOf(page, "Factură importată: FN-77 — Furnizor Nord SRL").waitFor({ timeout: limit(10_000) });
    await eventually(() => sql(`SELECT number || ' ' || total_amount FROM received_invoices`), "77 1234.57");
    // The same file again is refused before anything is shown.
    await confirmNext(xmlPath);
    await button.click();
    await toastOf(page, "a fost deja importată (același fișier XML)").waitFor({ timeout: limit(10_000) });
  });

  test("the SAGA file of the month is saved from the accounting-export tab", async () => {
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoiceId, companyId, status, message: null });
    // The month's invoices are held back: until the page has read them, the export waits
    // instead of telling a quick click that the month has no data.
    const invoices = await holdAnswers(page, "**/ipc/list_invoices");
    await go("/reports?view=accounting-export");
    const tab = page.getByTestId("accounting-export-tab");
    await tab.waitFor({ timeout: limit(10_000) });
    const button = tab.getByRole("button", { name: "Export SAGA (CSV)" });
    await eventually(() => button.isDisabled(), true);
    await invoices.release();
    const target = path.join(files, "saga.csv");
    await confirmNext(target);
    await button.click();
    await toastOf(page, `Export SAGA salvat: ${target}`).waitFor({ timeout: limit(10_000) });
    await shot("saga");
    assert.ok(existsSync(target));
    const text = readFileSync(target, "utf8");
    assert.ok(text.startsWith('\uFEFF"TIP";"SERIE";"NUMAR"'), text.slice(0, 40));
    assert.match(text, /\r\n"FC";"FACT";"0000001";"15\.12\.2026";"RO18547290";"Beta Comerț SA"/);
    assert.deepEqual(realErrors(errors), []);
  });
});
