// A received invoice's lines each take their account on the page: a raw-material supplier whose
// default account is 301 pre-fills every line, its transport line is chosen as 624 and booked
// there, the picker offers only accounts a purchase debits, and a transport bill is not offered
// for a reception note while the goods invoice is. The invoices come through the fake ANAF's
// SPV inbox.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("a received line's account", () => {
  let server;
  let browser;
  let page;
  let errors;
  let anaf;
  let company;
  let wood;
  let freight;
  const { ipc, sql, go } = walkTools(() => server);
  const buyer = { cui: "RO12345674", name: "Ștefan Țesătorie SRL" };

  const lineRows = () => page.getByTestId("received-lines").locator("tbody tr");
  const accountPicker = (position) => page.getByTestId(`line-account-${position}`).getByRole("combobox", { name: "Cont" });
  const optionCodes = async (position) =>
    (await accountPicker(position).locator("option").allInnerTexts()).slice(1).map((text) => text.trim().split(/\s+/)[0]);
  const booked = (id) =>
    sql(
      `SELECT group_concat(line, ', ') FROM (SELECT e.account_code || ' ' || e.debit || ' ' || e.credit AS line FROM gl_entry e ` +
        `JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'RECEIVED_INVOICE' AND j.source_id = '${id}' ORDER BY e.record_id)`,
    );
  const openReceived = async (id) => {
    await go(`/received/${id}`);
    await page.getByTestId("received-detail-page").waitFor({ timeout: limit(15_000) });
    await lineRows().first().waitFor({ timeout: limit(15_000) });
  };

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await ipc("create_company", {
      input: { cui: buyer.cui, legalName: buyer.name, address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT" },
    });
    // As a company made on the screens: the standard chart seeded.
    await ipc("seed_standard_accounts", { companyId: company.id });
    await ipc("create_contact", {
      input: { companyId: company.id, contactType: "SUPPLIER", legalName: "Depozit Lemn SRL", cui: "RO18547290", country: "RO", defaultExpenseAccount: "301" },
    });
    await ipc("create_product", { companyId: company.id, input: { name: "Lemn fag", unit: "kg", productType: "materie_prima" } });
    const inbox = await spvInbox(server, anaf, company);
    wood = await inbox.receive(
      supplierInvoice({
        id: "DL-41",
        issueDate: "2026-12-03",
        supplier: { cui: "RO18547290", name: "Depozit Lemn SRL" },
        buyer,
        lines: [
          { name: "Lemn fag", quantity: 100, unit: "KGM", price: "10.00", net: "1000.00" },
          { name: "Transport lemn", quantity: 1, unit: "C62", net: "450.00" },
        ],
      }),
    );
    freight = await inbox.receive(
      supplierInvoice({
        id: "CR-7",
        issueDate: "2026-12-04",
        supplier: { cui: "RO14399840", name: "Curierat Rapid SRL" },
        buyer,
        lines: [{ name: "Transport marfă Brașov", quantity: 1, unit: "C62", net: "200.00" }],
      }),
    );
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("every line has the picker, pre-filled by the product or the supplier, and the choice is booked", async () => {
    await openReceived(wood.id);
    // The product's 601 and the supplier's 301 pre-fill the two lines; both can be chosen.
    await eventually(() => accountPicker(1).locator("option").first().innerText(), /^601 .*\(precompletat\)$/);
    await eventually(() => accountPicker(2).locator("option").first().innerText(), /^301 .*\(precompletat\)$/);
    await eventually(() => page.getByTestId("line-account-1").innerText(), /din articol/);
    await eventually(() => page.getByTestId("line-account-2").innerText(), /implicit furnizor/);

    // Only accounts a purchase debits: no amortisation, exchange differences, income tax or payroll.
    const offered = await optionCodes(2);
    for (const code of ["601", "624", "301", "371", "4426", "213"]) assert.ok(offered.includes(code), `${code} in ${offered}`);
    for (const code of ["2803", "281", "2811", "2812", "2813", "2814", "665", "691", "698", "641", "401", "4427", "707"])
      assert.ok(!offered.includes(code), `${code} offered`);

    await accountPicker(2).selectOption("624");
    await toastOf(page, "Contul liniei a fost salvat; nota contabilă a facturii a fost refăcută.").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("line-account-2").innerText(), /ales/);
    assert.equal(await accountPicker(2).inputValue(), "624");
    const [first, second] = await ipc("list_received_invoice_lines", { id: wood.id, companyId: company.id });
    assert.deepEqual([first.account, first.accountSource, second.account, second.accountSource, second.prefillAccount], ["601", "product", "624", "chosen", "301"]);

    // Booked so: 1,000 of wood on 601, 450 of transport on 624, VAT 21 % of 1,450 = 304.50.
    await ipc("generate_gl_entries", { companyId: company.id, periodFrom: "2026-12-01", periodTo: "2026-12-31" });
    assert.equal(booked(wood.id), "601 1000.00 0.00, 624 450.00 0.00, 4426 304.50 0.00, 401 0.00 1754.50");
    await page.getByTestId("received-lines").scrollIntoViewIfNeeded();
    await page.getByTestId("received-lines").screenshot({ path: path.join(ARTIFACTS, "received-line-accounts.png") });
  });

  test("a transport bill is not offered for a reception note once its line is chosen as transport", async () => {
    await openReceived(freight.id);
    await eventually(() => accountPicker(1).locator("option").first().innerText(), /^607 .*\(precompletat\)$/);
    await accountPicker(1).selectOption("624");
    await toastOf(page, "Contul liniei a fost salvat; nota contabilă a facturii a fost refăcută.").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("line-account-1").innerText(), /ales/);

    await go("/nir");
    await page.getByRole("button", { name: "NIR nou" }).click();
    const choice = page.getByTestId("nir-form").getByLabel("Alegeți factura primită");
    await eventually(async () => (await choice.locator("option").allInnerTexts()).slice(1), ["Depozit Lemn SRL · nr. DL-41 · 03.12.2026 · 1.754,50 RON"]);
    assert.deepEqual(realErrors(errors), []);
  });
});
