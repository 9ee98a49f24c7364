// Delivery notes and disassemblies in the real program: a note made through its form with two
// catalogue products and a free line, issued (its two product lines leave stock), printed as
// form 14-3-6A to PDF and read back as text, then converted through the picker of the
// client's validated invoices; a disassembly with two components made through its dialog,
// its GL preview, its posting and the detail's banner naming the expense account.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { answerConfirm, activateCompany, eventually, launchBrowser, limit, navTo, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("stock documents", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let clientId;
  let coveringId;
  const ids = {};
  const { ipc, sql } = walkTools(() => server);
  const calls = [];

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `stock-documents-${name}.png`), fullPage: true });
  const toast = (text) => toastOf(page, text);

  async function pick(form, index, name) {
    await form.getByRole("button", { name: "Alege din catalog" }).nth(index).click();
    await form.getByPlaceholder("Caută articol…").fill(name);
    await page.getByRole("option").filter({ hasText: name }).first().click();
  }

  /** Takes a partner or an article in a search picker: part of its name typed, its row clicked. */
  async function choose(form, label, typed, name) {
    await form.getByRole("combobox", { name: label, exact: true }).fill(typed);
    await form.getByRole("option").filter({ hasText: name }).first().click();
    await form.getByRole("group", { name: label, exact: true }).getByText(name).waitFor();
  }

  async function menuOf(testId, rowText, item) {
    await page.getByTestId(testId).filter({ hasText: rowText }).getByRole("button", { name: "Acțiuni" }).click();
    await page.getByRole("menu").getByText(item, { exact: true }).click();
  }

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1360, height: 900 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push(match[1]);
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    companyId = (
      await ipc("create_company", {
        input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
      })
    ).id;
    clientId = (await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Client Ăsta SRL", cui: "RO1234565" } })).id;
    for (const [key, name, price] of [
      ["aparat", "Aparat", "100"],
      ["motor", "Motor", "40"],
      ["carcasa", "Carcasă", "15"],
    ]) {
      ids[key] = (await ipc("create_product", { companyId, input: { name, unit: "buc", unitPrice: price, vatRate: "21" } })).id;
    }
    const gestiuneId = await ipc("get_default_gestiune_id", { companyId });
    for (const key of ["aparat", "motor"])
      await ipc("record_stock_receipt", { input: { companyId, productId: ids[key], entryDate: "2026-12-01", qty: "10", unitCost: "30", gestiuneId } });
    // The invoice that covers the note, as ANAF validated it. Its lines are the note's: a link
    // needs the invoice to say what the note says.
    const covering = await ipc("create_invoice_draft", {
      input: {
        companyId,
        contactId: clientId,
        series: "F",
        issueDate: "2026-12-15",
        dueDate: "2026-12-30",
        currency: "RON",
        lines: [
          { name: "Aparat", quantity: 2, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" },
          { name: "Motor", quantity: 1, unit: "buc", unitPrice: 40, vatRate: 21, vatCategory: "S" },
          { name: "Transport", quantity: 1, unit: "buc", unitPrice: 50, vatRate: 21, vatCategory: "S" },
        ],
      },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: covering.id, companyId, status, message: null });
    coveringId = covering.id;
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("a delivery note with two catalogue products and a free line: issued, printed, converted", async () => {
    await navTo(page, "avize");
    await page.getByTestId("avize-page").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("avize-empty").waitFor();
    await page.getByRole("button", { name: "Aviz nou" }).click();
    const form = page.getByTestId("aviz-form");
    await choose(form, "Client", "Ăsta", "Client Ăsta SRL");
    await form.getByLabel("Mijloc de transport").fill("Auto");
    await form.getByLabel("Nr. înmatriculare").fill("CJ 01 ABC");
    await pick(form, 0, "Aparat");
    await form.getByLabel("Cant. 1").fill("2");
    await form.getByRole("button", { name: "Adaugă linie" }).click();
    await pick(form, 1, "Motor");
    await form.getByRole("button", { name: "Adaugă linie" }).click();
    await form.getByLabel("Descriere 3").fill("Transport");
    await form.getByLabel("Preț unitar 3").fill("50");
    await shot("aviz-form");
    await form.getByRole("button", { name: "Creează aviz" }).click();
    await toast("Aviz creat.").waitFor();
    await form.waitFor({ state: "detached" });
    const row = page.getByTestId("aviz-row").filter({ hasText: "AVZ-0001" });
    await row.getByText("Client Ăsta SRL").waitFor();
    await row.getByText("Ciornă").waitFor();
    // The total carries its currency, lei included, as the invoice list's does: 242,00 + 48,40 + 60,50.
    await row.getByText("350,90 RON", { exact: true }).waitFor();
    const [stored] = await ipc("list_avize", { companyId });
    const detail = await ipc("get_aviz", { companyId, avizId: stored.id });
    assert.deepEqual(
      detail.lines.map((l) => [l.productId, l.quantity, l.totalAmount]),
      [
        [ids.aparat, "2.000000", "242.00"],
        [ids.motor, "1.000000", "48.40"],
        [null, "1.000000", "60.50"],
      ],
    );
    assert.equal(stored.totalAmount, "350.90");

    await menuOf("aviz-row", "AVZ-0001", "Emite aviz");
    await answerConfirm(page, { message: "Emiteți avizul AVZ-0001" });
    await toast("Aviz emis. GL și stoc actualizate.").waitFor();
    await row.getByText("Emis").waitFor();
    await eventually(() => sql(`SELECT COUNT(*) FROM stock_ledger WHERE aviz_id = '${stored.id}'`), "2");
    assert.equal(sql(`SELECT stock_qty FROM products WHERE id = '${ids.aparat}'`), "8.000000");
    assert.equal(sql(`SELECT COUNT(*) FROM gl_journal WHERE source_id = '${stored.id}' AND source_type IN ('AVIZ', 'AVIZ_COGS')`), "2");

    await menuOf("aviz-row", "AVZ-0001", "Tipărește");
    const print = page.getByTestId("aviz-print");
    await print.getByText("Formular 14-3-6A").waitFor();
    await shot("aviz-print");
    const pdf = path.join(ARTIFACTS, "stock-documents-aviz.pdf");
    await page.emulateMedia({ media: "print" });
    await page.pdf({ path: pdf, format: "A4" });
    await page.emulateMedia({ media: "screen" });
    const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
    for (const expected of ["Aviz de însoțire a mărfii nr. AVZ-0001", "Formular 14-3-6A", "290,00", "60,90", "350,90", "Semnătură transportator"])
      assert.ok(text.includes(expected), `${expected} in\n${text}`);
    await print.getByRole("button", { name: "Închide" }).click();
    await print.waitFor({ state: "detached" });

    await menuOf("aviz-row", "AVZ-0001", "Convertește în factură");
    const dialog = page.getByTestId("aviz-convert");
    await dialog.getByLabel("Factura clientului").selectOption(coveringId);
    await dialog.getByRole("button", { name: "Convertește" }).click();
    await toast("Aviz convertit în factură.").waitFor();
    await eventually(() => page.evaluate(() => document.querySelector("[data-testid=avize-page]") === null), true);
    assert.equal(sql(`SELECT status || ' ' || invoice_id FROM avize WHERE id = '${stored.id}'`), `INVOICED ${coveringId}`);
    assert.equal(sql(`SELECT aviz_id FROM invoices WHERE id = '${coveringId}'`), stored.id);
    assert.equal(
      sql(`SELECT group_concat(x, ', ') FROM (SELECT e.account_code || ' ' || e.debit AS x FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'AVIZ_RECLASS' ORDER BY e.record_id)`),
      "4111 350.90, 418 0.00, 4428 60.90, 4427 0.00",
    );
  });

  test("Facturează avizul: the invoice made from the note's lines, opened as a draft", async () => {
    const gestiuneId = await ipc("get_default_gestiune_id", { companyId });
    const made = await ipc("create_aviz", {
      input: {
        companyId, contactId: clientId, series: "AVZ", avizDate: "2026-12-16", gestiuneId,
        lines: [{ productId: ids.motor, name: "Motor", quantity: 2, unit: "buc", unitPrice: 40, vatRate: 21, vatCategory: "S" }],
      },
    });
    await ipc("issue_aviz", { companyId, avizId: made.aviz.id });
    // Made behind the page's back: the page reads its lists again.
    await page.reload();
    await passSignIn(page);
    await navTo(page, "avize");
    await page.getByTestId("avize-page").waitFor({ timeout: limit(15_000) });
    await menuOf("aviz-row", made.aviz.fullNumber, "Convertește în factură");
    const dialog = page.getByTestId("aviz-convert");
    await dialog.getByTestId("aviz-invoice-note").waitFor();
    await shot("aviz-invoice-note");
    await dialog.getByTestId("aviz-invoice-note").click();
    await toast(/a fost creată din aviz/).waitFor({ timeout: limit(10_000) });
    await page.getByText(`Conform aviz de însoțire ${made.aviz.fullNumber} din 16.12.2026.`).first().waitFor({ timeout: limit(15_000) });
    await shot("aviz-invoice-draft");
    assert.equal(sql(`SELECT status || ' ' || subtotal_amount || ' ' || aviz_id FROM invoices WHERE aviz_id = '${made.aviz.id}'`), `DRAFT 80 ${made.aviz.id}`);
    // The note is invoiced with it: its list shows so, and offers no second invoice.
    const invoiceId = sql(`SELECT id FROM invoices WHERE aviz_id = '${made.aviz.id}'`);
    assert.equal(sql(`SELECT status || ' ' || invoice_id FROM avize WHERE id = '${made.aviz.id}'`), `INVOICED ${invoiceId}`);
    await navTo(page, "avize");
    await page.getByTestId("avize-page").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("aviz-row").filter({ hasText: made.aviz.fullNumber }).getByText("Facturat").waitFor();
  });

  test("a cold load names each note's client from the list, without the company's partners, and the form searches them", async () => {
    // Renamed behind the page's back: the list names the partner as it is named now.
    await ipc("update_contact", { id: clientId, companyId, input: { legalName: "Client Redenumit SRL" } });
    const from = calls.length;
    await page.reload();
    await passSignIn(page);
    await navTo(page, "avize");
    await page.getByTestId("avize-page").waitFor({ timeout: limit(15_000) });
    const rows = page.getByTestId("aviz-row");
    await eventually(() => rows.count(), 2);
    await eventually(async () => (await rows.allInnerTexts()).every((r) => r.includes("Client Redenumit SRL")), true);
    assert.ok(calls.slice(from).includes("list_avize"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_contacts"), []);
    // The search finds a note by its client's name, without diacritics.
    await page.getByPlaceholder("Caută aviz…").fill("redenumit");
    await eventually(() => rows.count(), 2);
    await page.getByPlaceholder("Caută aviz…").fill("alt client");
    await eventually(() => rows.count(), 0);
    await page.getByPlaceholder("Caută aviz…").fill("");
    await eventually(() => rows.count(), 2);
    await shot("avize-cold");

    await page.getByRole("button", { name: "Aviz nou" }).click();
    const form = page.getByTestId("aviz-form");
    const opened = calls.length;
    const client = form.getByRole("combobox", { name: "Client", exact: true });
    await eventually(() => client.getAttribute("placeholder"), "Selectați clientul…");
    await client.fill("redenumit");
    await eventually(() => form.getByRole("listbox").getByRole("option").allInnerTexts(), ["Client Redenumit SRL\nRO1234565"]);
    await shot("aviz-form-client-search");
    assert.ok(calls.slice(opened).includes("search_contacts"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_contacts" || c === "list_products"), []);
    await form.getByRole("button", { name: "Închide" }).first().click();
    await form.waitFor({ state: "detached" });
  });

  test("a disassembly with two components: GL preview, posting, the detail's banner", async () => {
    await navTo(page, "dezmembrari");
    await page.getByTestId("dezmembrari-page").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("dezmembrari-empty").waitFor();
    await page.getByRole("button", { name: "Dezmembrare nouă" }).click();
    const form = page.getByTestId("dezmembrare-form");
    await choose(form, "Produs dezmembrat", "apar", "Aparat");
    await form.getByLabel("Cantitate dezmembrată").fill("5");
    await choose(form, "Produs 1", "moto", "Motor");
    await form.getByLabel("Cantitate 1").fill("4");
    await form.getByLabel("Valoare justă / buc (RON) 1").fill("20");
    await form.getByRole("button", { name: "+ Adaugă componentă" }).click();
    await choose(form, "Produs 2", "carc", "Carcasă");
    await form.getByLabel("Cantitate 2").fill("3");
    await form.getByLabel("Valoare justă / buc (RON) 2").fill("10");
    const preview = form.getByTestId("dz-gl-preview");
    await preview.getByText("Diferență valoare").waitFor();
    await eventually(
      () => preview.getByTestId("dz-gl-row").evaluateAll((rows) => rows.map((r) => [...r.children].map((c) => c.textContent.trim()).join(" | "))),
      [
        "607 | 371 | Aparat (cost de achiziție) | — (calculat la postare)",
        "371 |  | Motor | 80,00 RON",
        "371 |  | Carcasă | 30,00 RON",
        " | 7588 | Diferență valoare | 110,00 RON",
      ],
    );
    await shot("dezmembrare-form");
    await form.getByRole("button", { name: "Creează", exact: true }).click();
    await toast("Dezmembrare creată.").waitFor();
    await form.waitFor({ state: "detached" });
    const row = page.getByTestId("dezmembrare-row").filter({ hasText: "Aparat" });
    await row.getByText("Ciornă").waitFor();

    await menuOf("dezmembrare-row", "Aparat", "Postează (GL + stoc)");
    await toast("Dezmembrare postată. GL și stoc actualizate.").waitFor();
    await row.getByText("Postată").waitFor();
    await row.getByText("150,00 RON").waitFor();
    assert.equal(
      sql(`SELECT group_concat(x, ', ') FROM (SELECT e.account_code || ' ' || e.debit || ' ' || e.credit AS x FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'DEZMEMBRARE' ORDER BY e.record_id)`),
      "607 150.00 0.00, 371 0.00 150.00, 371 80.00 0.00, 371 30.00 0.00, 7588 0.00 110.00",
    );

    // A cold load names the row's product from the list, without the catalogue; the detail reads it when it opens.
    const from = calls.length;
    await page.reload();
    await passSignIn(page);
    await navTo(page, "dezmembrari");
    await page.getByTestId("dezmembrari-page").waitFor({ timeout: limit(15_000) });
    await row.getByText("Postată").waitFor({ timeout: limit(10_000) });
    assert.ok(calls.slice(from).includes("list_dezmembrari"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_products"), []);
    await page.getByPlaceholder("Caută dezmembrare…").fill("aparat");
    await eventually(() => page.getByTestId("dezmembrare-row").count(), 1);
    await page.getByPlaceholder("Caută dezmembrare…").fill("");
    await shot("dezmembrari-cold");
    await menuOf("dezmembrare-row", "Aparat", "Detalii");
    const detail = page.getByTestId("dezmembrare-detail");
    await detail.getByTestId("dezmembrare-banner").getByText("Cost contabil debit 607: 150,00 RON.").waitFor();
    await detail.getByText("110,00 RON").waitFor();
    await detail.getByText("Carcasă").waitFor();
    await shot("dezmembrare-detail");
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_products"), []);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the disassembly's product picker asks for goods only and says when more match than it shows", async () => {
    // Services sort before the goods: a page cut before its filter would offer them in the goods' place.
    for (let i = 0; i < 5; i++) await ipc("create_product", { companyId, input: { name: `Zz Abonament ${String(i).padStart(2, "0")}`, unit: "luna", unitPrice: "10", vatRate: "21", isService: true, productType: "serviciu" } });
    for (let i = 0; i < 51; i++) await ipc("create_product", { companyId, input: { name: `Zz Marfă ${String(i).padStart(2, "0")}`, unit: "buc", unitPrice: "5", vatRate: "21" } });
    // The last walk left a disassembly's detail open.
    await page.keyboard.press("Escape");
    await page.getByTestId("dezmembrare-detail").waitFor({ state: "detached" });
    await navTo(page, "dezmembrari");
    await page.getByTestId("dezmembrari-page").waitFor({ timeout: limit(15_000) });
    await page.getByRole("button", { name: "Dezmembrare nouă" }).click();
    const form = page.getByTestId("dezmembrare-form");
    const box = form.getByRole("combobox", { name: "Produs dezmembrat", exact: true });
    const sent = calls.length;
    await box.fill("zz");
    const more = form.getByTestId("picker-more");
    await more.waitFor({ timeout: limit(10_000) });
    assert.equal(await more.innerText(), "Mai sunt rezultate: scrieți mai multe litere.");
    const options = form.getByRole("listbox").getByRole("option");
    await eventually(() => options.count(), 50);
    assert.deepEqual((await options.allInnerTexts()).filter((t) => t.includes("Abonament")), []);
    await eventually(() => options.first().innerText(), /^Zz Marfă 00/);
    await shot("picker-more");
    assert.ok(calls.slice(sent).includes("search_products"));
    // Typed on, the matches fit the list: the line goes.
    await box.fill("zz marfă 5");
    await eventually(() => options.count(), 1);
    await eventually(() => more.count(), 0);
    await options.filter({ hasText: "Zz Marfă 50" }).click();
    await form.getByRole("group", { name: "Produs dezmembrat", exact: true }).getByText("Zz Marfă 50").waitFor();
    assert.deepEqual(realErrors(errors), []);
  });
});
