// A bakery's month as a new accountant types it, in a Chromium whose own locale is English and
// whose zone is Romania's: three supplier invoices come through the SPV inbox and are counted
// beside "Mesaje SPV" until each is processed; a received invoice's lines, their units and the
// account each is booked on read whole at 1280 px; a reception note offers only what no
// finalised note received; the partner card names the invoice made from a delivery note by its
// own number; and the month's D300, once filed, shows the figure it was filed with.

import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, measureCuts, passSignIn, realErrors, startTavorin, toastOf, walkTools, sidebarBadge, watchErrors } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("a bakery's month in an English browser", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let anaf;
  let company;
  let mag1;
  let flourProduct;
  // The three supplier invoices as the program made them: flour, yeast, paper bags.
  let flour;
  let yeast;
  let bags;
  const { ipc, go } = walkTools(() => server);

  const badge = () => sidebarBadge(page, "Mesaje SPV");

  /** A note made from the received invoice's proposal, `qty` of its first line, finalised. */
  async function receive(invoice, qty) {
    const proposal = await ipc("nir_from_received_invoice", { companyId: company.id, receivedInvoiceId: invoice.id });
    const lines = proposal.lines.map((l, i) => (i === 0 && qty !== undefined ? { ...l, qty } : l));
    const note = await ipc("create_nir", { companyId: company.id, input: { gestiuneId: mag1, receivedInvoiceId: invoice.id, nirDate: "2026-12-07", lines } });
    await ipc("finalize_nir", { companyId: company.id, nirId: note.id });
    return note;
  }

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser({ args: ["--lang=en-US"] });
    context = await browser.newContext({ locale: "en-US", timezoneId: "Europe/Bucharest", viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Brutăria Spicul SRL", address: "Str. Morii 3", city: "Sibiu", county: "Sibiu", vatPayer: true, invoiceSeries: "SPC" },
    });
    await ipc("update_company", {
      id: company.id,
      input: { legalRepLastName: "Popa", legalRepFirstName: "Ioana", legalRepFunction: "Administrator", caenCode: "1071", iban: "RO49AAAA1B31007593840000", bankName: "Banca Transilvania" },
    });
    // The chart the first run's wizard lays out.
    await ipc("seed_standard_accounts", { companyId: company.id });
    for (const name of ["Făină albă 000", "Drojdie proaspătă"]) {
      const made = await ipc("create_product", { companyId: company.id, input: { name, productType: "materie_prima", unit: "kg", vatRate: "11" } });
      flourProduct ??= made.id;
    }
    mag1 = (await ipc("create_gestiune", { companyId: company.id, input: { cod: "MAG1", denumire: "Magazie materii prime" } })).id;
    const spv = await spvInbox(server, anaf, company);
    const buyer = { cui: company.cui, name: company.legalName };
    // Hand figures: flour 500 kg × 2.40 = 1,200.00 and yeast 20 kg × 10.00 = 200.00 at 11 %
    // (154.00 VAT), bags 1,000 × 0.20 = 200.00 at 21 % (42.00 VAT): 196.00 deductible.
    flour = await spv.receive(
      supplierInvoice({
        id: "MF-101",
        issueDate: "2026-12-02",
        supplier: { cui: "RO44556610", name: "Moara Făinii SRL" },
        buyer,
        lines: [{ name: "Făină albă 000", quantity: 500, unit: "KGM", price: "2.40", net: "1200.00", rate: 11 }],
      }),
    );
    yeast = await spv.receive(
      supplierInvoice({
        id: "DR-55",
        issueDate: "2026-12-03",
        supplier: { cui: "RO16341004", name: "Drojdieria Carpați SRL" },
        buyer,
        lines: [{ name: "Drojdie proaspătă", quantity: 20, unit: "KGM", price: "10.00", net: "200.00", rate: 11 }],
      }),
    );
    bags = await spv.receive(
      supplierInvoice({
        id: "AMB-9",
        issueDate: "2026-12-04",
        supplier: { cui: "RO18547290", name: "Ambalaje Sibiu SRL" },
        buyer,
        lines: [{ name: "Pungi hârtie kraft 2 kg", quantity: 1000, unit: "C62", price: "0.20", net: "200.00", rate: 21 }],
      }),
    );
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("the count beside \"Mesaje SPV\" is what is left to process, and falls as each invoice is approved", async () => {
    await go("/");
    await eventually(badge, 3, { message: "the three SPV messages are counted" });
    let left = 3;
    for (const invoice of [flour, yeast, bags]) {
      await go(`/received/${invoice.id}`);
      await page.getByRole("button", { name: "Aprobă local" }).click();
      left -= 1;
      await eventually(badge, left, { message: `${invoice.documentNumber ?? invoice.number}: approved, ${left} left to process` });
    }
    await go("/");
    await page.waitForTimeout(300);
    assert.equal(await badge(), 0);
    assert.deepEqual(realErrors(errors), []);
  });

  test("a received invoice's lines at 1024, 1280 and 1440 px: units in words, the account read whole, no sideways scroll", async () => {
    await go(`/received/${bags.id}`);
    const lines = page.getByTestId("received-lines");
    await lines.getByTestId("line-account-1").waitFor({ timeout: limit(10_000) });
    const account = lines.getByTestId("line-account-1").getByRole("combobox", { name: "Cont" });
    await eventually(() => account.evaluate((s) => s.options[s.selectedIndex].text), /^607 Cheltuieli privind mărfurile/);
    await eventually(() => lines.innerText(), /1\.000 buc/);
    const text = await lines.innerText();
    assert.doesNotMatch(text, /\b(C62|KGM)\b/);
    // A supplier of Romania: no intra-community card.
    assert.doesNotMatch(await page.locator(".content").innerText(), /Achiziție intra-UE/);
    for (const width of [1024, 1280, 1440]) {
      await page.setViewportSize({ width, height: 800 });
      await page.waitForTimeout(100);
      assert.deepEqual(await page.evaluate(measureCuts, '[data-testid="received-lines"]'), [], `the lines at ${width} px`);
      assert.deepEqual(
        (await page.evaluate(measureCuts, ".content")).filter((c) => c.startsWith("scrolls sideways")),
        [],
        `the page at ${width} px`,
      );
    }
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: path.join(ARTIFACTS, "bakery-received-lines.png"), fullPage: true });
  });

  test("a reception note offers only what no finalised note received", async () => {
    await receive(flour);
    await receive(yeast, "12");
    await go("/nir");
    await page.getByTestId("nir").waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: "NIR nou" }).click();
    const form = page.getByTestId("nir-form");
    await form.waitFor();
    const choice = form.getByLabel("Alegeți factura primită");
    await eventually(async () => (await choice.locator("option").allInnerTexts()).slice(1).map((o) => o.split(" · ")[1]).sort(), ["nr. AMB-9", "nr. DR-55"]);
    await choice.selectOption({ label: (await choice.locator("option").allInnerTexts()).find((o) => o.includes("DR-55")) });
    await form.getByRole("button", { name: "Completează", exact: true }).click();
    await toastOf(page, "Liniile au fost completate din factură.").waitFor();
    await eventually(() => form.getByTestId("nir-line").count(), 1);
    const line = form.getByTestId("nir-line").first();
    await eventually(() => line.getByLabel("Denumire").inputValue(), "Drojdie proaspătă");
    await eventually(() => line.getByLabel("Cantitate recepționată").inputValue(), /^8(,0+)?$/);
    // The flour, received whole, is refused by name of the note that took it.
    const refused = await walkTools(() => server)
      .ipc("nir_from_received_invoice", { companyId: company.id, receivedInvoiceId: flour.id })
      .then(
        () => null,
        (error) => String(error.message),
      );
    assert.match(refused ?? "", /Marfa facturii primite a fost recepționată integral pe NIR .*1 din 07\.12\.2026/);
    await page.keyboard.press("Escape");
  });

  test("the partner card lists the invoice made from a delivery note by the invoice's own number", async () => {
    const client = (await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Cafeneaua Boemă SRL", cui: "RO99887760", country: "RO", city: "Sibiu" } })).id;
    // 10 kg of flour at 4.00 lei, 11 %: 40.00 + 4.40, delivered on a note, then invoiced.
    const made = await ipc("create_aviz", {
      input: {
        companyId: company.id, contactId: client, series: "AVZ", avizDate: "2026-12-10", gestiuneId: mag1,
        lines: [{ productId: flourProduct, name: "Făină albă 000", quantity: 10, unit: "kg", unitPrice: 4, vatRate: 11, vatCategory: "S" }],
      },
    });
    await ipc("issue_aviz", { companyId: company.id, avizId: made.aviz.id });
    const invoice = await ipc("invoice_from_aviz", { companyId: company.id, avizId: made.aviz.id });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId: company.id, status, message: null });
    await ipc("generate_gl_entries", { companyId: company.id, periodFrom: "2026-12-01", periodTo: "2026-12-31" });

    await go("/ledger");
    await page.getByRole("tab", { name: "Fișă partener", exact: true }).click();
    await page.getByTestId("partner-select").getByRole("combobox", { name: "Selectați un partener (furnizor / client)…" }).fill("Boem");
    await page.getByRole("option").filter({ hasText: "Cafeneaua Boemă SRL" }).click();
    const card = page.getByTestId("tab-partner");
    await eventually(() => card.innerText(), new RegExp(`Vânzări ${invoice.fullNumber}`));
    const text = await card.innerText();
    // The invoice's booking (4111 and the 418 it clears) by the invoice's number; the note's own
    // 418 by the note's.
    assert.equal(text.split(`Vânzări ${invoice.fullNumber}`).length - 1, 2, text);
    assert.equal(text.split(`Vânzări ${made.aviz.fullNumber}`).length - 1, 1, text);
    assert.deepEqual(realErrors(errors), []);
  });

  // The bags' line on a fixed-asset account a while, given back to its own before the month is filed.
  test("a line booked on a fixed-asset account at 1024, 1280 and 1440 px: its card offer read whole, two cards of distinct titles, the card's commissioning day the invoice's", async () => {
    await ipc("set_received_line_account", { companyId: company.id, id: bags.id, position: 1, account: "2131" });
    // Read afresh: the page's lines were read before the account was changed behind it. The
    // reloaded page takes the navigation once it listens for it again.
    await page.reload();
    const lines = page.getByTestId("received-lines");
    await eventually(async () => {
      if ((await lines.count()) === 0) await go(`/received/${bags.id}`);
      return lines.count();
    }, 1);
    const offer = lines.getByTestId("line-asset-1");
    await eventually(() => offer.innerText(), "Fișă de mijloc fix din linie");
    // The figures' card and the VAT lines' card say what each holds.
    const totals = page.getByTestId("received-breakdown");
    const vatLines = page.getByTestId("received-vat-lines");
    await eventually(() => vatLines.innerText(), /Defalcare TVA/);
    assert.match(await totals.innerText(), /^Totalurile facturii/);
    assert.doesNotMatch(await totals.innerText(), /Defalcare TVA/);
    for (const width of [1024, 1280, 1440]) {
      await page.setViewportSize({ width, height: 800 });
      await page.waitForTimeout(100);
      assert.deepEqual(await page.evaluate(measureCuts, '[data-testid="received-lines"]'), [], `the lines with the card offer at ${width} px`);
    }
    await page.setViewportSize({ width: 1280, height: 800 });
    await eventually(() => offer.isEnabled(), true);
    await offer.click();
    const form = page.getByTestId("asset-form");
    await form.waitFor();
    // The day the card is stored with and the list shows: the invoice's, 04.12.2026.
    await eventually(() => form.getByLabel("Data punerii în funcțiune (PIF)").inputValue(), /^(04\.12\.2026|2026-12-04)$/);
    await page.keyboard.press("Escape");
    await ipc("set_received_line_account", { companyId: company.id, id: bags.id, position: 1, account: null });
    assert.deepEqual(realErrors(errors), []);
  });

  test("the filed D300 shows the VAT it was filed with", async () => {
    const filed = await ipc("export_d300_official", {
      companyId: company.id,
      periodFrom: "2026-12-01",
      periodTo: "2026-12-31",
      submission: { numeDeclar: "Popa", prenumeDeclar: "Ioana", functieDeclar: "Administrator", caen: "1071", banca: "Banca Transilvania", cont: "RO49AAAA1B31007593840000", tipDecont: "L", solicitRamb: false },
      destPath: path.join(mkdtempSync(path.join(tmpdir(), "tavorin-bakery-")), "d300-2026-12.xml"),
      skipDukOverride: false,
      confirmOpenPeriod: true,
    });
    assert.equal(filed.written, true, JSON.stringify(filed));
    await go("/declarations");
    const card = page.getByTestId("card-d300");
    await card.waitFor({ timeout: limit(10_000) });
    // Rows 41/42 of the return in whole lei: 196 deductible against the flour sold on the note's
    // invoice, 4 (4.40 at 11 %): 192 of negative VAT, nothing to pay.
    await eventually(() => card.getByTestId("d300-balance").innerText(), "192,00 RON");
    assert.match(await card.innerText(), /TVA de recuperat/);
    assert.deepEqual(realErrors(errors), []);
  });

});
