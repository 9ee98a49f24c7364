// The SPV synchronisation from the top bar against the fake ANAF program: a supplier's invoice
// waiting in the SPV arrives in the received-invoices list with the supplier's number, due date
// and lines, and its notification opens that list.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";
import { UBL_INVOICE_OPEN, fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";

const SUPPLIER_INVOICE = `<?xml version="1.0" encoding="UTF-8"?>
${UBL_INVOICE_OPEN}
  <cbc:ID>BF-2041</cbc:ID><cbc:IssueDate>2026-12-10</cbc:IssueDate><cbc:DueDate>2027-01-09</cbc:DueDate>
  <cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>
  <cac:AccountingSupplierParty><cac:Party><cac:PartyTaxScheme><cbc:CompanyID>RO99887760</cbc:CompanyID></cac:PartyTaxScheme>
  <cac:PartyLegalEntity><cbc:RegistrationName>Beta Furnizori SRL</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>
  <cac:TaxTotal><cbc:TaxAmount currencyID="RON">42.00</cbc:TaxAmount>
  <cac:TaxSubtotal><cbc:TaxableAmount currencyID="RON">200.00</cbc:TaxableAmount><cbc:TaxAmount currencyID="RON">42.00</cbc:TaxAmount>
  <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>
  <cac:LegalMonetaryTotal><cbc:TaxExclusiveAmount currencyID="RON">200.00</cbc:TaxExclusiveAmount>
  <cbc:PayableAmount currencyID="RON">242.00</cbc:PayableAmount></cac:LegalMonetaryTotal>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="H87">1600</cbc:InvoicedQuantity>
  <cbc:LineExtensionAmount currencyID="RON">200.00</cbc:LineExtensionAmount>
  <cac:Item><cbc:Name>Șurub M8 zincat</cbc:Name><cac:SellersItemIdentification><cbc:ID>SR-8</cbc:ID></cac:SellersItemIdentification>
  <cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent></cac:ClassifiedTaxCategory></cac:Item>
  <cac:Price><cbc:PriceAmount currencyID="RON">0.125</cbc:PriceAmount></cac:Price></cac:InvoiceLine>
</Invoice>`;

describe("the SPV synchronisation", () => {
  let anaf;
  let server;
  let browser;
  let page;
  let errors;
  let company;

  const command = walkTools(() => server).ipc;

  before(async () => {
    anaf = await startFakeAnaf();
    server = await startTavorin({
      extraArgs: ["--test-hooks"],
      env: fakeAnafEnv(anaf),
    });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT" },
    });
    const seeded = await bridgePost(server, "/test/anaf/tokens", { companyId: company.id, expiresIn: 30 * 86400 });
    assert.equal(seeded.status, 200, seeded.body);
    // The fake honours only refresh tokens it issued: this one as from an earlier sign-in.
    await anaf.control("/refresh-token", { token: `test-refresh-${company.id}` });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("the top bar's sync brings the invoice into /received and its notification opens the list", async () => {
    await anaf.control("/received", { cif: "12345674", xml: SUPPLIER_INVOICE });
    await page.locator("[data-spv-sync]").click();
    // The page keeps its route in memory, so the list is recognised by its heading.
    await page.getByRole("heading", { name: "Facturi primite" }).waitFor({ timeout: limit(15_000) });
    await page.getByText("Beta Furnizori SRL").first().waitFor({ timeout: limit(15_000) });
    await eventually(async () => (await command("anaf_sync_spv", { companyId: company.id, testMode: false })), 0);

    // Away from the list, the notification brings it back.
    await page.getByRole("link", { name: "Privire generală" }).first().click();
    await page.getByRole("heading", { name: "Facturi primite" }).waitFor({ state: "detached", timeout: limit(10_000) });
    await page.getByRole("button", { name: /Notificări/ }).first().click();
    await page.getByText("Factură primită de la Beta Furnizori SRL").first().click();
    await page.getByRole("heading", { name: "Facturi primite" }).waitFor({ timeout: limit(10_000) });
    await page.getByText("Beta Furnizori SRL").first().waitFor({ timeout: limit(10_000) });

    // A product of the catalogue the first line can be matched to on the page.
    const product = await command("create_product", { companyId: company.id, input: { name: "Șuruburi M8", unit: "buc", unitPrice: "0.20", vatRate: "21" } });

    // The supplier's own number, due date and lines, as its document has them.
    await page.getByTestId("received-row").filter({ hasText: "Beta Furnizori SRL" }).first().click();
    const detail = page.getByTestId("received-detail-page");
    await detail.getByRole("heading", { name: /BF-2041/ }).waitFor({ timeout: limit(10_000) });
    await detail.getByText("scadentă la 09.01.2027").waitFor({ timeout: limit(10_000) });
    const lines = page.getByTestId("received-lines");
    await lines.getByText("Șurub M8 zincat").waitFor({ timeout: limit(10_000) });
    await eventually(async () => (await lines.locator("tbody tr").first().innerText()).replace(/\s+/g, " "), /1\.600 buc 0,125 21% 200,00 RON/);
    await eventually(() => lines.innerText(), /Cod furnizor: SR-8/);
    const stored = await command("list_received_invoices", { filter: { companyId: company.id } });
    assert.equal(stored.items[0].series, "BF");
    assert.equal(stored.items[0].number, "2041");
    assert.equal(stored.items[0].dueDate, "2027-01-09");

    // The line matched to the product on the page: booked on the product's account, the journal made again.
    // The article is searched as its name is typed: the card reads no catalogue.
    const picker = lines.getByTestId("line-product-1");
    await picker.getByRole("combobox", { name: "Articol" }).fill("suruburi");
    await picker.getByRole("option").filter({ hasText: "Șuruburi M8" }).click();
    await page.getByText("Articolul liniei a fost salvat; nota contabilă a facturii a fost refăcută.").first().waitFor({ timeout: limit(10_000) });
    await lines.getByTestId("line-account-1").getByText("din articol").waitFor({ timeout: limit(10_000) });
    const [line] = await command("list_received_invoice_lines", { id: stored.items[0].id, companyId: company.id });
    assert.equal(line.productId, product.id);
    assert.equal(line.account, "607");
    assert.equal(line.accountSource, "product");
    // Set free again, the line falls back to what the page or the supplier say.
    await eventually(() => picker.getByTestId("product-picker-card").innerText(), /Șuruburi M8/);
    await picker.getByRole("button", { name: "Șterge selecția" }).click();
    await eventually(async () => (await command("list_received_invoice_lines", { id: stored.items[0].id, companyId: company.id }))[0].productId ?? null, null);
    assert.deepEqual(realErrors(errors), []);
  });
});
