// The issued-invoice screens (editor, list, detail, credited list) and the received-invoice
// inbox, in the page served by the real program. The received invoices arrive through the
// fake ANAF's SPV inbox, as a supplier's e-Factura reaches the company.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const ARTIFACTS = path.join(here, "artifacts");

describe("issued and received invoices", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let customer;
  let anaf;
  let spv;
  const calls = [];

  function sql(statement) {
    return execFileSync("sqlite3", ["-cmd", ".timeout 5000", path.join(server.dataDir, "data.db"), statement], { encoding: "utf8" }).trim();
  }

  const command = walkTools(() => server).ipc;

  async function shot(name) {
    await page.screenshot({ path: path.join(ARTIFACTS, `invoices-${name}.png`), fullPage: true });
  }

  const sent = (name) => calls.filter((c) => c.command === name).map((c) => JSON.parse(c.body));

  before(async () => {
    await mkdir(ARTIFACTS, { recursive: true });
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

    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT", iban: "RO49AAAA1B31007593840000" },
    });
    customer = await command("create_contact", {
      input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca", email: "office@alfa.example", paymentTermDays: 15 },
    });
    await command("create_contact", { input: { companyId: company.id, contactType: "SUPPLIER", legalName: "Alfa Furnizor SRL", cui: "RO44556610", country: "RO" } });
    spv = await spvInbox(server, anaf, company);

    // The company becomes the active one the way the sidebar keeps it, then the page starts over.
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  async function openIssued() {
    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByRole("heading", { name: "Facturi emise", level: 2 }).waitFor({ timeout: limit(10_000) });
  }

  async function fillLine(n, { name, quantity, price, rate, category }) {
    await page.getByLabel(`Descriere ${n}`, { exact: true }).fill(name);
    await page.getByLabel(`Cant. ${n}`, { exact: true }).fill(String(quantity));
    await page.getByLabel(`Preț unitar ${n}`, { exact: true }).fill(String(price));
    if (rate !== undefined) await page.getByLabel(`TVA % ${n}`, { exact: true }).selectOption(String(rate));
    if (category !== undefined) await page.getByLabel(`Categorie ${n}`, { exact: true }).selectOption(category);
  }

  const text = async (testId) => (await page.getByTestId(testId).first().innerText()).trim();

  test("a draft with several lines and rates: live totals, page checks, save", async () => {
    await openIssued();
    await page.getByText("Nicio factură emisă. Creați prima factură cu butonul „Factură nouă”.").waitFor();
    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor();
    await eventually(() => page.getByLabel("Serie", { exact: true }).inputValue(), "FACT");
    await eventually(() => page.getByLabel("Număr", { exact: true }).inputValue(), "0001");

    // Saving without a buyer and with an empty line is stopped by the page's own checks.
    await page.getByLabel("Cant. 1", { exact: true }).fill("0");
    await page.getByTestId("save-invoice").click();
    await eventually(() => text("form-error"), "Selectați un client.");

    await page.getByPlaceholder("Caută client (nume sau CUI)…").fill("Alfa");
    await page.getByRole("option", { name: /Alfa Construcții SA/ }).click();
    await page.getByTestId("save-invoice").click();
    await eventually(() => text("form-error"), "Linia 1: denumirea este obligatorie\nLinia 1: cantitatea trebuie > 0");
    assert.equal(sent("create_invoice_draft").length, 0);

    await fillLine(1, { name: "Servicii consultanță", quantity: 2, price: 25.5, rate: 21 });
    await page.getByRole("button", { name: "Adaugă linie" }).click();
    await fillLine(2, { name: "Carte tehnică", quantity: 3, price: 10, rate: 11 });
    await page.getByRole("button", { name: "Adaugă linie" }).click();
    await fillLine(3, { name: "Montaj taxare inversă", quantity: 1, price: 100, category: "AE" });
    await eventually(() => page.getByLabel("TVA % 3", { exact: true }).inputValue(), "0");
    await eventually(() => page.getByTestId("line-total").allInnerTexts(), ["61,71", "33,30", "100,00"]);
    await eventually(() => text("total-subtotal"), "181,00 RON");
    await eventually(() => text("total-vat"), "14,01 RON");
    await eventually(() => text("total-pay"), "195,01 RON");
    await shot("new-draft");

    await page.getByTestId("save-invoice").click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("invoice-number").getByText("FACT-0001").waitFor();
    const [input] = sent("create_invoice_draft").map((b) => b.input);
    assert.equal(input.contactId, customer.id);
    assert.deepEqual(
      input.lines.map((l) => [l.name, l.quantity, l.unitPrice, l.vatRate, l.vatCategory]),
      [
        ["Servicii consultanță", 2, 25.5, 21, "S"],
        ["Carte tehnică", 3, 10, 11, "S"],
        ["Montaj taxare inversă", 1, 100, 0, "AE"],
      ],
    );
    // The stored totals are the backend's and agree with what the form showed.
    await eventually(() => text("detail-total"), "195,01 RON");
    await eventually(() => text("detail-vat"), "14,01");
    await eventually(() => page.getByTestId("detail-line-vat").allInnerTexts(), ["21% · S", "11% · S", "0% · AE"]);
    await shot("detail-draft");
  });

  test("reopening the draft keeps the stored categories; an edit is saved", async () => {
    await page.getByRole("button", { name: "Mai multe acțiuni" }).click();
    await page.getByRole("menuitem", { name: "Editează" }).click();
    await page.getByTestId("invoice-edit-page").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByLabel("Număr", { exact: true }).inputValue(), "0001");
    await eventually(() => page.getByLabel("Categorie 3", { exact: true }).inputValue(), "AE");
    await eventually(async () => (await page.getByTestId("invoice-edit-page").innerText()).includes("Alfa Construcții SA"), true);

    await page.getByLabel("Cant. 2", { exact: true }).fill("4");
    await eventually(() => text("total-pay"), "206,11 RON");
    await shot("edit-draft");
    await page.getByTestId("save-invoice").click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("detail-total").getByText("206,11 RON").waitFor();
    const [update] = sent("update_invoice_draft");
    assert.equal(update.input.lines[2].vatCategory, "AE");
  });

  test("duplicating opens the new draft with the next number", async () => {
    await page.getByRole("button", { name: "Mai multe acțiuni" }).click();
    await page.getByRole("menuitem", { name: "Duplică" }).click();
    await page.getByTestId("invoice-number").getByText("FACT-0002").waitFor({ timeout: limit(10_000) });
    await eventually(() => text("detail-notes"), "Duplicat din FACT-0001");
    await eventually(() => text("detail-total"), "206,11 RON");
  });

  test("a catalogue product fills a new line of the duplicated draft", async () => {
    await command("create_product", {
      companyId: company.id,
      input: { name: "Licență software anuală", unit: "an", unitPrice: "300.00", vatRate: "21", vatCategory: "S", code: "LIC-01", isService: true, productType: "serviciu" },
    });
    await page.getByRole("button", { name: "Mai multe acțiuni" }).click();
    await page.getByRole("menuitem", { name: "Editează" }).click();
    await page.getByTestId("invoice-edit-page").waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: "Adaugă linie" }).click();
    await page.getByTestId("line-row").nth(3).getByRole("button", { name: "Alege din catalog" }).click();
    await page.getByPlaceholder("Caută articol…").fill("Lic");
    await page.getByRole("option", { name: /Licență software anuală/ }).click();
    await eventually(() => page.getByLabel("Descriere 4", { exact: true }).inputValue(), "Licență software anuală");
    await eventually(() => page.getByLabel("Preț unitar 4", { exact: true }).inputValue(), "300,00");
    await eventually(() => page.getByLabel("UM 4", { exact: true }).inputValue(), "an");
    await eventually(() => page.getByLabel("Cod 4", { exact: true }).inputValue(), "LIC-01");
    await eventually(() => text("total-pay"), "569,11 RON");
    await page.getByTestId("save-invoice").click();
    await page.getByTestId("detail-total").getByText("569,11 RON").waitFor({ timeout: limit(10_000) });
    const last = sent("update_invoice_draft").pop();
    assert.deepEqual([last.input.lines[3].revenueKind, last.input.lines[3].cpvCode, last.input.lines[3].vatCategory], ["service", "LIC-01", "S"]);
  });

  test("a validated invoice is credited; the credit note and the credited list show it", async () => {
    // The draft of the first test goes to ANAF and comes back validated.
    const first = sql("SELECT id FROM invoices WHERE full_number = 'FACT-0001'");
    for (const status of ["QUEUED", "VALIDATED"]) await command("set_invoice_status", { id: first, companyId: company.id, status, message: null });
    await openIssued();
    await page.getByRole("button", { name: "Reîncarcă" }).click();
    await page.getByTestId("invoice-row").filter({ hasText: "FACT-0001" }).click();
    await page.getByTestId("invoice-detail-page").waitFor();
    await page.getByTestId("status-chip").getByText("Validată ANAF").waitFor();
    await eventually(() => page.getByRole("button", { name: "Devalidează" }).count(), 1);
    await page.getByRole("button", { name: "Storno", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Stornare factură" });
    await eventually(() => dialog.getByRole("button", { name: "Stornează" }).isDisabled(), true);
    await dialog.getByLabel("Motivul stornării").fill("  Retur marfă  ");
    await shot("storno-dialog");
    await dialog.getByRole("button", { name: "Stornează" }).click();

    await page.getByTestId("invoice-number").getByText("SFACT-0003").waitFor({ timeout: limit(10_000) });
    assert.equal(sent("storno_invoice")[0].reason, "Retur marfă");
    await page.getByTestId("credit-draft-banner").waitFor();
    await eventually(() => text("detail-notes"), "Storno pentru factura FACT-0001. Motiv: Retur marfă");
    await eventually(() => text("detail-total"), "-206,11 RON");
    await shot("credit-note");

    await page.locator("[data-nav=stornate]").click();
    await page.getByTestId("credited-row").first().waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("credited-row").allInnerTexts().then((rows) => rows.map((r) => r.split("\t")[0].trim())), ["FACT-0001"]);
    await eventually(async () => (await page.getByTestId("credited-row").innerText()).includes("206,11 RON"), true);
    await eventually(async () => (await page.getByTestId("credited-row").innerText()).includes("Alfa Construcții SA"), true);
    await shot("credited");
  });

  test("the list filters by tab, search, period and amount", async () => {
    const from = calls.length;
    await openIssued();
    await page.getByTestId("invoice-row").first().waitFor();
    // Each row names its client as the list answers it, without the company's partners.
    await eventually(async () => (await page.getByTestId("invoice-row").allInnerTexts()).every((row) => row.includes("Alfa Construcții SA")), true);
    assert.deepEqual(calls.slice(from).filter((c) => c.command === "list_contacts"), []);
    const numbers = async () => (await page.getByTestId("invoice-row").locator("td:nth-child(2)").allInnerTexts()).map((s) => s.trim()).sort();
    const shows = (expected) => eventually(numbers, expected);
    await shows(["FACT-0001", "FACT-0002", "SFACT-0003"]);
    await eventually(() => text("invoices-subtitle"), /^3 facturi · Ștefan Țesătorie SRL$/);

    await page.getByRole("tab", { name: /Ciorne/ }).click();
    await shows(["FACT-0002", "SFACT-0003"]);
    await eventually(() => text("invoices-subtitle"), /^2 din 3 facturi/);
    await page.getByPlaceholder("Caută după număr sau client…").fill("sfact");
    await shows(["SFACT-0003"]);
    await page.getByPlaceholder("Caută după număr sau client…").fill("alfa cons");
    await shows(["FACT-0002", "SFACT-0003"]);
    await page.getByPlaceholder("Caută după număr sau client…").fill("99887760");
    await shows(["FACT-0002", "SFACT-0003"]);
    await page.getByPlaceholder("Caută după număr sau client…").fill("RO4455");
    await page.getByText("Nicio înregistrare pentru filtrele aplicate.").waitFor();
    await page.getByPlaceholder("Caută după număr sau client…").fill("");

    await page.getByRole("tab", { name: /Stornate/ }).click();
    await shows(["FACT-0001"]);
    await page.getByRole("tab", { name: /Toate/ }).click();
    await page.getByRole("button", { name: "Filtre" }).click();
    await page.getByLabel("Min", { exact: true }).fill("0");
    // Escape closes the filters and keeps what was set in them.
    await page.keyboard.press("Escape");
    await page.getByRole("menu", { name: "Filtre avansate" }).waitFor({ state: "detached" });
    await shows(["FACT-0001", "FACT-0002"]);
    await page.getByRole("button", { name: "Filtre" }).click();
    await page.getByLabel("Min", { exact: true }).fill("100000");
    await page.getByText("Nicio înregistrare pentru filtrele aplicate.").waitFor();
    await page.getByRole("menuitem", { name: "Resetează filtrele" }).click();
    await page.mouse.click(5, 5);
    await shows(["FACT-0001", "FACT-0002", "SFACT-0003"]);

    // The row menu offers only what the row allows: a draft is edited or sent to ANAF (the
    // submission builds its XML itself), never credited.
    await page.getByRole("button", { name: "Mai multe FACT-0002" }).click();
    const menu = page.getByRole("menu");
    await eventually(() => menu.getByRole("menuitem", { name: "Editează" }).count(), 1);
    assert.equal(await menu.getByRole("menuitem", { name: "Storno" }).count(), 0);
    await eventually(() => menu.getByRole("menuitem", { name: "Descarcă PDF" }).isDisabled(), false);
    await eventually(() => menu.getByRole("menuitem", { name: "Descarcă XML (UBL)" }).isDisabled(), false);
    await eventually(() => menu.getByRole("menuitem", { name: "Trimite la ANAF" }).isDisabled(), false);
    await shot("list");
    await page.mouse.click(5, 5);
  });

  test("the detail page generates the PDF, stores it on the invoice and shows it in the viewer", async () => {
    await openIssued();
    await page.getByTestId("invoice-row").filter({ hasText: "FACT-0001" }).first().click();
    await page.getByTestId("invoice-detail-page").waitFor();
    await page.getByTestId("invoice-number").getByText("FACT-0001").waitFor();
    await page.getByTestId("invoice-pdf").click();
    const viewer = page.getByTestId("pdf-viewer");
    await viewer.waitFor({ timeout: limit(15_000) }).catch(async (e) => {
      await shot("pdf-failure");
      throw e;
    });
    await viewer.locator("canvas.pdf-page").first().waitFor({ timeout: limit(15_000) });
    await viewer.getByText("FACT-0001.pdf").first().waitFor();
    await page.getByText("PDF generat.").waitFor();
    await page.waitForTimeout(300);
    await shot("pdf-viewer");

    const [request] = sent("generate_invoice_pdf");
    assert.deepEqual([request.invoiceId, request.companyId], [sql("SELECT id FROM invoices WHERE full_number = 'FACT-0001'"), company.id]);
    const stored = sql("SELECT pdf_path FROM invoices WHERE full_number = 'FACT-0001'");
    assert.match(stored, /\.pdf$/);
    assert.equal(execFileSync("head", ["-c", "4", stored], { encoding: "utf8" }), "%PDF");
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    // The refreshed invoice lists its PDF among the attachments.
    await page.getByText("FACT-0001.pdf · PDF A4").waitFor({ timeout: limit(10_000) });
  });

  test("the detail page generates the UBL XML and lists it among the attachments", async () => {
    await page.getByTestId("invoice-number").getByText("FACT-0001").waitFor();
    await page.getByTestId("invoice-xml").click();
    await page.getByText("XML UBL generat.").waitFor({ timeout: limit(15_000) });
    await page.getByText("FACT-0001.xml · UBL 2.1 CIUS-RO").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("invoice-xml").innerText(), "XML");
    const stored = sql("SELECT xml_path FROM invoices WHERE full_number = 'FACT-0001'");
    assert.match(execFileSync("head", ["-c", "200", stored], { encoding: "utf8" }), /<Invoice|<CreditNote/);
  });

  test("„Vezi XML” shows the file in the page: indented, searchable, downloadable, closed with Escape", async () => {
    const opener = page.getByTestId("invoice-view-xml");
    await opener.click();
    const viewer = page.getByTestId("xml-viewer");
    await viewer.waitFor({ timeout: limit(15_000) });
    await eventually(() => viewer.getAttribute("aria-label"), "FACT-0001.xml");
    // The invoice drawn as an invoice first; the file's text a click away.
    await viewer.getByTestId("xml-doc-invoice").getByText("Factură electronică (RO e-Factura) · FACT-0001").waitFor();
    await viewer.getByTestId("xml-doc-invoice").getByText("VÂNZĂTOR").waitFor();
    await viewer.getByTestId("xml-view-xml").click();
    const xml = page.getByTestId("xml-text");
    // One element a line, indented by its depth.
    await xml.getByText("<cbc:ID>FACT-0001</cbc:ID>", { exact: true }).first().waitFor();
    const idLine = await xml.getByText("<cbc:ID>FACT-0001</cbc:ID>", { exact: true }).first().evaluate((el) => el.closest("span").textContent);
    assert.match(idLine, /^ {2}<cbc:ID>FACT-0001<\/cbc:ID>$/);
    // Search: case and diacritics aside, every occurrence marked, Enter steps on.
    const search = viewer.getByLabel("Caută în XML");
    assert.equal(await search.evaluate((el) => el === document.activeElement), true);
    await search.fill("stefan tesatorie");
    await eventually(async () => (await viewer.locator("mark").count()) >= 1, true);
    const count = await viewer.locator("mark").count();
    assert.ok(count >= 1, `marks: ${count}`);
    await eventually(() => page.getByTestId("xml-matches").innerText(), `1 din ${count}`);
    await eventually(() => viewer.locator("mark[data-current]").innerText(), "Ștefan Țesătorie");
    await search.fill("nu-există-așa-ceva");
    await eventually(() => page.getByTestId("xml-matches").innerText(), "Niciun rezultat");
    // The download is the file as written.
    const [download] = await Promise.all([page.waitForEvent("download"), viewer.getByTestId("xml-download").click()]);
    assert.equal(download.suggestedFilename(), "FACT-0001.xml");
    const saved = await download.path();
    const storedPath = sql("SELECT xml_path FROM invoices WHERE full_number = 'FACT-0001'");
    assert.equal(execFileSync("cat", [saved], { encoding: "utf8" }), execFileSync("cat", [storedPath], { encoding: "utf8" }));
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    assert.equal(await opener.evaluate((el) => el === document.activeElement), true);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the stored VAT of a group is its base taxed once, and the form showed the same", async () => {
    await openIssued();
    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor();
    await page.getByPlaceholder("Caută client (nume sau CUI)…").fill("Alfa");
    await page.getByRole("option", { name: /Alfa Construcții SA/ }).click();
    // Three lines of 0.07 at 21 %: 0.0147 each; the group's 0.0441 is 0.04, not 3 × 0.01.
    for (let n = 1; n <= 3; n++) {
      if (n > 1) await page.getByRole("button", { name: "Adaugă linie" }).click();
      await fillLine(n, { name: `Șurub ${n}`, quantity: 1, price: 0.07, rate: 21 });
    }
    await eventually(() => page.getByTestId("line-total").allInnerTexts(), ["0,09", "0,08", "0,08"]);
    await eventually(() => text("total-vat"), "0,04 RON");
    await eventually(() => text("total-pay"), "0,25 RON");
    await page.getByTestId("save-invoice").click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("detail-total").getByText("0,25 RON").waitFor({ timeout: limit(10_000) });
    await eventually(() => text("detail-vat"), "0,04");
    await eventually(() => sql("SELECT group_concat(vat_amount, ',') FROM (SELECT vat_amount FROM invoice_line_items WHERE name LIKE 'Șurub %' ORDER BY position)"), "0.02,0.01,0.01");
  });

  test("the received list shows the invoices from the SPV and their review statuses change", async () => {
    const buyer = { cui: company.cui, name: company.legalName };
    // Beta's FB-120 of 1,000.00 + 190.00; Gama's 77 of 420.17 + 79.83 EUR, already reviewed;
    // Delta's document of 238.00 with neither a number nor a VAT breakdown.
    const r1 = await spv.receive(
      supplierInvoice({ id: "FB-120", issueDate: "2026-03-05", supplier: { cui: "RO445566", name: "Beta Distribuție SRL" }, buyer, lines: [{ name: "Marfă", net: "1000.00", rate: 19 }] }),
    );
    const r2 = await spv.receive(
      supplierInvoice({ id: "77", issueDate: "2026-03-04", currency: "EUR", supplier: { cui: "RO778899", name: "Gama Servicii SRL" }, buyer, lines: [{ name: "Servicii", net: "420.17", rate: 19 }] }),
    );
    await command("update_received_status", { id: r2.id, companyId: company.id, status: "REVIEWED" });
    const r3 = await spv.receive(supplierInvoice({ issueDate: "2026-02-20", supplier: { cui: "RO121212", name: "Delta Trade SRL" }, buyer, total: "238.00" }));
    assert.deepEqual(
      [r1, r2, r3].map((r) => [r.series, r.number, r.totalAmount, r.netAmount, r.vatAmount]),
      [["FB", "120", "1190.00", "1000.00", "190.00"], [null, "77", "500.00", "420.17", "79.83"], [null, null, "238.00", null, null]],
    );
    await page.locator("[data-nav=facturi-primite]").click();
    const inbox = async () => (await page.getByTestId("received-row").allInnerTexts()).map((r) => r.split("\t").map((c) => c.trim()));
    // A document without a number is listed by its SPV message.
    await eventually(async () => (await inbox()).map((r) => r[2]), ["FB-120", "77", r3.anafDownloadId]);
    await eventually(() => page.getByTestId("incomplete-banner").innerText(), /1 factură cu defalcare TVA incompletă din XML\./);
    await eventually(async () => {
      const footer = await text("received-footer");
      return ["net 1.000,00", "1 factură în altă monedă exclusă din totaluri"].filter((part) => !footer.includes(part));
    }, []);
    await shot("received-list");

    await page.getByTestId("received-row").filter({ hasText: "Beta Distribuție" }).getByRole("button", { name: "Aprobă" }).click();
    await page.getByTestId("received-row").filter({ hasText: "Beta Distribuție" }).getByTestId("received-status").getByText("Aprobată").waitFor({ timeout: limit(10_000) });
    await eventually(() => sql(`SELECT status FROM received_invoices WHERE id = '${r1.id}'`), "APPROVED");

    await page.getByRole("tab", { name: /De revizuit/ }).click();
    await eventually(async () => (await inbox()).map((r) => r[1].split("\n").slice(-2)[0]), ["Gama Servicii SRL"]);
    await page.getByRole("tab", { name: /Toate/ }).click();

    // Bulk: archive two selected rows whatever their status.
    await page.getByLabel("Selectează FB-120").check();
    await page.getByLabel(`Selectează ${r3.anafDownloadId}`).check();
    await page.getByTestId("received-bulk").getByRole("button", { name: "Arhivează" }).click();
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=received-status]").length === 3 && [...document.querySelectorAll("[data-testid=received-status]")].filter((e) => e.textContent === "Arhivată").length === 2);
    await eventually(() => sql("SELECT group_concat(status, ',') FROM (SELECT status FROM received_invoices ORDER BY issue_date DESC)"), "ARCHIVED,REVIEWED,ARCHIVED");

    // The detail page: reject locally, analyse again, approve, mark as advance, set services.
    await page.getByTestId("received-row").filter({ hasText: "Gama Servicii" }).click();
    await page.getByTestId("received-detail-page").waitFor();
    await page.getByRole("button", { name: "Respinge local" }).click();
    await eventually(() => page.getByTestId("status-confirmation").innerText(), /Factura a fost marcată ca respinsă\./);
    await page.getByRole("button", { name: "Reanalizează" }).click();
    await page.getByRole("button", { name: "Aprobă local" }).click();
    await page.getByRole("button", { name: "Marchează ca avans" }).click();
    await page.getByTestId("advance-chip").waitFor({ timeout: limit(10_000) });
    // A Romanian supplier's invoice is no intra-Community purchase: no card offers to call it one.
    assert.equal(await page.getByRole("tab", { name: "Servicii" }).count(), 0);
    await eventually(() => sql(`SELECT status || ',' || is_advance FROM received_invoices WHERE id = '${r2.id}'`), "APPROVED,1");
    // A euro invoice without a rate says so, and takes the one typed (a comma for the point).
    const rateCard = page.getByTestId("received-exchange-rate");
    await rateCard.getByTestId("received-rate-missing").waitFor({ timeout: limit(10_000) });
    await rateCard.getByTestId("received-rate-input").fill("4,9750");
    await rateCard.getByTestId("received-rate-save").click();
    await eventually(() => sql(`SELECT exchange_rate FROM received_invoices WHERE id = '${r2.id}'`), "4.975");
    await rateCard.getByTestId("received-rate-missing").waitFor({ state: "detached", timeout: limit(10_000) });
    assert.deepEqual(sent("set_received_exchange_rate").map((b) => b.exchangeRate), [4.975]);
    assert.deepEqual(
      sent("update_received_status").filter((b) => b.id === r2.id).map((b) => b.status),
      ["REJECTED", "REVIEWED", "APPROVED"],
    );
    await shot("received-detail");

  });

  test("a received invoice's XML opens in the page's viewer", async () => {
    await spv.receive(
      supplierInvoice({ id: "G-77", issueDate: "2026-03-06", supplier: { cui: "RO343434", name: "Epsilon Vest SRL" }, buyer: { cui: company.cui, name: company.legalName }, lines: [{ name: "Servicii", net: "100.00", rate: 19 }] }),
    );
    // The invoice came in behind the page's back: the page starts over to read it.
    await page.reload();
    await passSignIn(page);
    await page.locator("[data-nav=facturi-primite]").click();
    await page.getByTestId("received-row").filter({ hasText: "Epsilon Vest" }).click();
    await page.getByTestId("received-detail-page").waitFor();
    await page.getByTestId("received-open-xml").click();
    const viewer = page.getByTestId("xml-viewer");
    await viewer.waitFor({ timeout: limit(10_000) });
    await eventually(() => viewer.getAttribute("aria-label"), "G-77.xml");
    await viewer.getByTestId("xml-doc-invoice").waitFor();
    await viewer.getByTestId("xml-view-xml").click();
    await viewer.getByText("<cbc:ID>G-77</cbc:ID>", { exact: true }).waitFor();
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    assert.equal(await page.getByTestId("received-open-xml").evaluate((el) => el === document.activeElement), true);
  });

  test("the payment method chosen on a new invoice is the payment means it stores", async () => {
    await openIssued();
    await page.getByRole("button", { name: /Factură nouă/ }).click();
    await page.getByTestId("invoice-new-page").waitFor();
    await page.getByPlaceholder("Caută client (nume sau CUI)…").fill("Alfa");
    await page.getByRole("option", { name: /Alfa Construcții SA/ }).click();
    await fillLine(1, { name: "Plată la livrare", quantity: 1, price: 50, rate: 21 });
    const means = page.getByLabel("Cod plată UBL", { exact: true });
    await eventually(() => means.inputValue(), "30");
    await page.getByLabel("Metodă de plată", { exact: true }).selectOption("cash");
    await eventually(() => means.inputValue(), "10");
    await page.getByLabel("Metodă de plată", { exact: true }).selectOption("comp");
    await eventually(() => means.inputValue(), "10");

    const before = sent("create_invoice_draft").length;
    await page.getByTestId("save-invoice").click();
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    const input = sent("create_invoice_draft")[before].input;
    assert.equal(input.paymentMeansCode, "10");
    assert.equal(sql("SELECT payment_means_code FROM invoices WHERE notes LIKE '%Metodă plată: comp%'"), "10");
  });

  test("no errors in the page", () => {
    assert.deepEqual(realErrors(errors), []);
  });
});
