// The screens of payments, receipts, bank, ledger, orders and quotes, contracts and recurring
// invoices, Z reports and stock as an accountant uses them, in a Chromium whose own locale is
// English (its date boxes take MM/DD): numbers typed in the Romanian form are sent as read and
// an ambiguous or refused one sends nothing, a day typed 01122026 is sent as 2026-12-01, every
// dialog takes the focus and gives it back, no page shows a record id, a raw code or an English
// word, and no cell is cut at 1024, 1280 and 1440 px, light or dark. One program, one browser.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, measureCuts, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

// What is typed and what the field reads: plain decimal text, or null when the field refuses it.
const TYPED = [
  ["1.234,56", "1234.56"],
  ["0,125", "0.125"],
  ["2.000", null], // two thousand, or two: refused rather than guessed
  ["100,00", "100.00"],
];

// Words and codes no screen shows: record ids, raw status codes, English words.
const ID = /\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b|#[0-9a-f]{8}\b/i;
const CODES = /\b(CREATED|SUBMITTED_TO_ANAF|VALIDATED|POSTED|DRAFT|Draft|LOW|HIGH|APPROVED|REJECTED|RECEIVED_INVOICE|PAYMENT|INVOICE)\b/;
const ENGLISH = /\b(Prefill|Qty|n\/a|Dashboard|de-dup|Save|Cancel|Delete|Edit|Loading|Search|Settings|Invoice|Payment|Amount|Submit|Close|None|Unknown|Received|Issued|Balance)\b/;

const PAGES = [
  ["/payments", "Plăți"],
  ["/receipts", "Chitanțe"],
  ["/bank", "Casă și bancă"],
  ["/bank-import", "Import extras"],
  ["/ledger", "Registru-jurnal"],
  ["/quotes", "Oferte"],
  ["/orders", "Comenzi"],
  ["/contracts", "Contracte"],
  ["/recurring", "Facturi recurente"],
  ["/fiscal-receipts", "Rapoarte Z"],
  ["/gestiuni", "Gestiuni"],
  ["/inventory", "Inventariere"],
  ["/nir", "NIR"],
  ["/stock-transfer", "Transfer"],
  ["/received", "Facturi primite"],
  ["/etransport", "e-Transport"],
];
const SIZES = [1024, 1280, 1440];

describe("the screens of payments to stock in an English browser", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let anaf;
  let cement;
  let mag1;
  let scr1;
  let scr2;
  let plt1;
  const sent = [];
  const { ipc, sql, go } = walkTools(() => server);

  const toast = (text) => toastOf(page, text);
  // The bodies the page sent to a command since `from`.
  const sentTo = (command, from) => sent.slice(from).filter((s) => s.command === command).map((s) => s.body);

  /** The page's visible text, with what a rule forbids in it. */
  async function forbiddenText(where) {
    const text = await page.evaluate(() => {
      const parts = [document.querySelector(".content")?.innerText ?? "", ...[...document.querySelectorAll('[role="dialog"]')].map((d) => d.innerText)];
      for (const box of document.querySelectorAll(".content input:not([type=date]):not([type=hidden]), [role=dialog] input:not([type=date])")) parts.push(box.value);
      for (const select of document.querySelectorAll(".content select, [role=dialog] select")) parts.push(select.options[select.selectedIndex]?.text ?? "");
      return parts.join("\n");
    });
    const found = [];
    for (const [name, rule] of [["id", ID], ["code", CODES], ["English", ENGLISH]]) {
      const match = text.match(rule);
      if (match) found.push(`${where}: ${name} "${match[0]}" in …${text.slice(Math.max(0, match.index - 40), match.index + 40).replace(/\s+/g, " ")}…`);
    }
    return found;
  }

  async function settled() {
    await page.waitForFunction(() => !/Se încarcă/.test(document.querySelector(".content")?.innerText ?? ""), null, { timeout: limit(10_000) }).catch(() => {});
    await page.waitForTimeout(150);
  }

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser({ args: ["--lang=en-US"] });
    context = await browser.newContext({ locale: "en-US", viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const at = request.url().indexOf("/ipc/");
      if (at < 0 || request.method() !== "POST") return;
      let body = null;
      try {
        body = JSON.parse(request.postData() ?? "null");
      } catch {
        body = request.postData();
      }
      sent.push({ command: request.url().slice(at + 5).split("?")[0], body });
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "SCR" },
    });
    companyId = company.id;
    await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca" } });
    cement = (await ipc("create_product", { companyId, input: { name: "Ciment Portland", unit: "sac", vatRate: "21", code: "CIM-42" } })).id;
    mag1 = (await ipc("create_gestiune", { companyId, input: { cod: "MAG1", denumire: "Magazin central" } })).id;
    // Beta Materiale's BM-2041 of 120.00 + 25.20 from the SPV, approved: the cement by the
    // seller's code of the catalogue, and its transport.
    const spv = await spvInbox(server, anaf, company);
    const received = await spv.receive(
      supplierInvoice({
        id: "BM-2041",
        issueDate: "2026-12-02",
        dueDate: "2027-01-01",
        supplier: { cui: "RO44556610", name: "Beta Materiale SRL" },
        buyer: { cui: company.cui, name: company.legalName },
        lines: [
          { name: "Ciment CEM II 40kg", sellerCode: "CIM-42", quantity: 4, unit: "H87", price: "25", net: "100.00", rate: 21 },
          { name: "Transport", quantity: 1, unit: "C62", price: "20", net: "20.00", rate: 21 },
        ],
      }),
    );
    await ipc("update_received_status", { id: received.id, companyId, status: "APPROVED" });
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  /** Types each case into the field and saves: a read value is what the command got, a refused one sends nothing. */
  async function eachTyped({ field, save, command, read, reopen, closes, afterSave, cases = TYPED }) {
    for (const [typed, expected] of cases) {
      await reopen?.();
      const box = field();
      await box.fill(typed);
      const from = sent.length;
      await save();
      if (expected === null) {
        await box.locator("xpath=..").getByTestId("number-error").waitFor({ timeout: limit(5_000) });
        await page.waitForTimeout(300);
        assert.deepEqual(sentTo(command, from), [], `"${typed}" was refused at the field and sent nothing`);
      } else {
        await eventually(() => sentTo(command, from).length > 0, true, { message: `"${typed}" was sent` });
        assert.equal(read(sentTo(command, from)[0]), expected, `"${typed}" was sent as ${expected}`);
        // A form that closes once saved is gone before the next case opens it again.
        await closes?.waitFor({ state: "detached", timeout: limit(10_000) });
        // A form that stays open is reset by the saved answer: the next case waits for it.
        await afterSave?.();
      }
    }
  }

  test("a reception note from the received invoice: picked from the list, one line per invoice line, its figures as typed", async () => {
    await go("/nir");
    await page.getByTestId("nir").waitFor({ timeout: limit(10_000) });
    const opener = page.getByRole("button", { name: "NIR nou" });
    const form = page.getByTestId("nir-form");
    const typeDay = async () => {
      const day = form.getByLabel("Data recepției");
      await day.click();
      await page.keyboard.type("01122026");
      await eventually(() => day.inputValue(), "2026-12-01");
    };
    // A note by hand: its location, day and line named; from the list when a note is shown.
    const open = async () => {
      if (await form.isVisible()) return;
      // A saved note shows its own page, which reads the note first and only then shows
      // its way back: wait for that or for the list.
      const back = page.getByRole("button", { name: "Înapoi la listă" });
      await opener.or(back).first().waitFor();
      if (await back.isVisible()) await back.click();
      await opener.click();
      await form.waitFor();
      await form.getByLabel("Gestiune", { exact: true }).selectOption(mag1);
      await typeDay();
      await form.getByTestId("nir-line").first().getByLabel("Denumire").fill("Marfă");
      await form.getByTestId("nir-line").first().getByLabel("Preț unitar").fill("10");
    };
    await opener.click();
    await form.waitFor();
    await form.getByLabel("Gestiune", { exact: true }).selectOption(mag1);
    // The dialog took the focus; Tab stays inside it.
    assert.equal(await page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]'))), true);
    for (let i = 0; i < 40; i++) await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]'))), true);

    const choice = form.getByLabel("Alegeți factura primită");
    await eventually(() => choice.locator("option").nth(1).innerText(), "Beta Materiale SRL · nr. BM-2041 · 02.12.2026 · 145,20 RON");
    await choice.selectOption({ index: 1 });
    await form.getByRole("button", { name: "Completează", exact: true }).click();
    await toast("Liniile au fost completate din factură.").waitFor();
    await eventually(() => form.getByTestId("nir-line").count(), 2);
    const first = form.getByTestId("nir-line").first();
    await eventually(() => first.getByLabel("Denumire").inputValue(), "Ciment Portland");
    await eventually(() => first.getByLabel("U.M.").inputValue(), "sac");
    await eventually(() => first.getByLabel("Preț unitar").inputValue(), "25,00");
    await eventually(() => form.getByTestId("nir-line").nth(1).getByLabel("Denumire").inputValue(), "Transport");
    assert.deepEqual(await forbiddenText("reception note form"), []);

    // The day typed day first, whatever the browser's own order.
    await typeDay();
    // The first figure saves the note made from the invoice; it names the invoice by the supplier's number.
    await eachTyped({
      cases: TYPED.slice(0, 1),
      field: () => form.getByTestId("nir-line").first().getByLabel("Cantitate recepționată"),
      save: () => form.getByRole("button", { name: "Salvează" }).click(),
      command: "create_nir",
      read: (body) => body.input.lines[0].qty,
      closes: form,
    });
    await eventually(() => page.getByTestId("nir-invoice-ref").innerText(), "BM-2041 / 02.12.2026", { timeout: limit(15_000) });
    assert.deepEqual(await forbiddenText("reception note"), []);
    await eachTyped({
      cases: TYPED.slice(1),
      reopen: open,
      field: () => form.getByTestId("nir-line").first().getByLabel("Cantitate recepționată"),
      save: () => form.getByRole("button", { name: "Salvează" }).click(),
      command: "create_nir",
      read: (body) => body.input.lines[0].qty,
      closes: form,
    });
    await page.getByTestId("nir-detail").waitFor();
    assert.deepEqual(
      sql("SELECT l.qty FROM nir_lines l JOIN nir_documents d ON d.id = l.nir_id WHERE l.line_no = 1 ORDER BY d.nir_number").split("\n").map(Number),
      [1234.56, 0.125, 100],
    );
    assert.deepEqual(sql("SELECT DISTINCT nir_date FROM nir_documents").split("\n"), ["2026-12-01"]);
    assert.equal(sql("SELECT COUNT(*) FROM nir_lines l JOIN nir_documents d ON d.id = l.nir_id WHERE d.nir_number = 1"), "2");
  });

  test("a receipt: its amount as typed, its day typed day first, Escape closes it and the focus goes back", async () => {
    await go("/receipts");
    await page.getByTestId("receipts").waitFor({ timeout: limit(10_000) });
    const opener = page.getByRole("button", { name: "Chitanță nouă" });
    const form = page.getByTestId("receipt-form");
    await opener.click();
    await form.waitFor();
    assert.equal(await page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]'))), true);
    await page.keyboard.press("Escape");
    await form.waitFor({ state: "detached" });
    await eventually(() => opener.evaluate((button) => button === document.activeElement), true);

    const open = async () => {
      if (await form.isVisible()) return;
      await opener.click();
      await form.waitFor();
      await form.getByPlaceholder("Nume plătitor (dacă nu e în contacte)").fill("Client la ghișeu");
      const day = form.getByLabel("Data emiterii");
      await day.click();
      await page.keyboard.type("01122026");
      await eventually(() => day.inputValue(), "2026-12-01");
    };
    // Two decimals at most: 0,125 lei is refused at the field.
    const cases = TYPED.map(([typed, expected]) => [typed, typed === "0,125" ? null : expected]);
    for (const [typed, expected] of cases) {
      await open();
      const box = form.getByLabel("Sumă");
      await box.fill(typed);
      const from = sent.length;
      await form.getByRole("button", { name: "Emite chitanță" }).click();
      if (expected === null) {
        await form.getByTestId("number-error").waitFor();
        await page.waitForTimeout(300);
        assert.deepEqual(sentTo("create_receipt", from), [], `"${typed}" sent nothing`);
      } else {
        await eventually(() => sentTo("create_receipt", from).length > 0, true);
        const body = sentTo("create_receipt", from)[0];
        assert.equal(JSON.stringify(body).includes(`"${expected}"`), true, `"${typed}" sent as ${expected}: ${JSON.stringify(body)}`);
        assert.equal(JSON.stringify(body).includes('"2026-12-01"'), true);
        await form.waitFor({ state: "detached" });
      }
    }
    assert.deepEqual(sql("SELECT amount FROM receipts ORDER BY rowid").split("\n").map(Number), [1234.56, 100]);
    assert.deepEqual(await forbiddenText("receipts"), []);
  });

  test("a contract and a recurring template: the value as typed, the days typed day first, the client picked moves the focus on", async () => {
    await go("/contracts");
    await page.getByTestId("contracts-page").waitFor({ timeout: limit(10_000) });
    const form = page.getByTestId("contract-form");
    const open = async () => {
      if (await form.isVisible()) return;
      await page.getByRole("button", { name: "Contract nou" }).click();
      await form.waitFor();
      await form.getByLabel("Titlu").fill("Mentenanță anuală");
      const start = form.getByLabel("Data de start");
      await start.click();
      await page.keyboard.type("01122026");
      await eventually(() => start.inputValue(), "2026-12-01");
    };
    await open();
    // After the partner is picked the focus is on the next field.
    await form.getByPlaceholder(/Caută/).first().fill("Alfa");
    await page.getByRole("option", { name: /Alfa Construcții SA/ }).first().click();
    await eventually(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Obiect");
    const cases = TYPED.map(([typed, expected]) => [typed, typed === "0,125" ? null : expected]);
    for (const [typed, expected] of cases) {
      await open();
      const box = form.getByLabel("Valoare");
      await box.fill(typed);
      const from = sent.length;
      await form.getByRole("button", { name: "Salvează" }).click();
      if (expected === null) {
        await form.getByTestId("number-error").waitFor();
        await page.waitForTimeout(300);
        assert.deepEqual(sentTo("create_contract", from), []);
      } else {
        await eventually(() => sentTo("create_contract", from).length > 0, true);
        const body = JSON.stringify(sentTo("create_contract", from)[0]);
        assert.ok(body.includes(`"${expected}"`) && body.includes('"2026-12-01"'), body);
        await form.waitFor({ state: "detached" });
      }
    }
    assert.deepEqual(sql("SELECT value FROM contracts ORDER BY rowid").split("\n").map(Number), [1234.56, 100]);
    assert.deepEqual(sql("SELECT DISTINCT start_date FROM contracts").split("\n"), ["2026-12-01"]);

    await go("/recurring");
    await page.getByTestId("recurring-page").waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: "Șablon nou" }).click();
    const dialog = page.getByTestId("recurring-dialog");
    await dialog.getByLabel("Nume șablon").fill("Abonament");
    await dialog.getByPlaceholder("— Selectați client —").fill("Alfa");
    await page.getByRole("option", { name: /Alfa Construcții SA/ }).first().click();
    const next = dialog.getByLabel("Prima / urm. emitere");
    await next.click();
    await page.keyboard.type("01122026");
    await eventually(() => next.inputValue(), "2026-12-01");
    // A quantity that reads two ways ("1.000": one thousand, or one) stops the save; it is never kept as 0.
    await dialog.getByLabel("Descriere 1").fill("Abonament lunar");
    await dialog.getByLabel("Cant. 1").fill("1.000");
    const refusedFrom = sent.length;
    await dialog.getByRole("button", { name: "Creează șablon" }).click();
    await dialog.getByTestId("number-error").first().waitFor({ timeout: limit(5_000) });
    await dialog.getByTestId("recurring-line-error").getByText("Linia 1: cantitatea scrisă nu poate fi citită").waitFor();
    await page.waitForTimeout(300);
    assert.deepEqual(sentTo("create_recurring_invoice", refusedFrom), []);
    await dialog.getByLabel("Cant. 1").fill("1.000,5");
    const from = sent.length;
    await dialog.getByRole("button", { name: "Creează șablon" }).click();
    await page.getByTestId("recurring-row").filter({ hasText: "Abonament" }).waitFor();
    assert.equal(sentTo("create_recurring_invoice", from)[0]?.nextIssueDate ?? JSON.stringify(sentTo("create_recurring_invoice", from)[0]).match(/2026-12-01/)?.[0], "2026-12-01");
    assert.match(JSON.stringify(sentTo("create_recurring_invoice", from)[0]), /\\?"quantity\\?":1000\.5\b/);
    // Escape closes the template dialog too.
    await page.getByTestId("recurring-row").filter({ hasText: "Abonament" }).getByRole("button", { name: "Editează" }).click();
    await dialog.waitFor();
    await eventually(async () => (await dialog.getByText("Alfa Construcții SA").count()) > 0, true);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  /** A day typed day first, as 01122026, whatever the browser's own order. */
  async function typeDay(box) {
    await box.click();
    await page.keyboard.type("01122026");
    await eventually(() => box.inputValue(), "2026-12-01");
  }

  test("a Z report: its takings and VAT lines as typed, the live total what the fields read, the day typed day first", async () => {
    await go("/fiscal-receipts");
    await page.getByTestId("fiscal-receipts").waitFor({ timeout: limit(10_000) });
    const form = page.getByTestId("fiscal-form");
    let nrZ = 40;
    const open = async () => {
      if (await form.isVisible()) return;
      await page.getByRole("button", { name: "Raport Z nou" }).click();
      await form.waitFor();
      // Pre-filled in the Romanian form.
      await eventually(() => form.getByLabel("Card (RON)").inputValue(), "0,00");
      // One report per register and day: each case on a register of its own.
      await form.getByLabel("Nr. Z").fill(String(++nrZ));
      await form.getByLabel("Serie casă").fill(`ZS${nrZ}`);
      await typeDay(form.locator('input[name="reportDate"]'));
      await form.getByLabel("Card (RON)").fill("605,00");
    };
    // Two decimals at most for lei: 0,125 is refused at the field.
    const cases = TYPED.map(([typed, expected]) => [typed, typed === "0,125" ? null : expected]);
    await eachTyped({
      cases,
      reopen: open,
      field: () => form.getByLabel("Numerar (RON)"),
      save: async () => {
        if ((await form.getByLabel("Numerar (RON)").inputValue()) === "1.234,56")
          await eventually(() => form.getByTestId("fiscal-total").innerText(), "1.839,56");
        await form.getByRole("button", { name: "Creează bon" }).click();
      },
      command: "create_fiscal_receipt",
      closes: form,
      read: (body) => {
        assert.equal(body.input.reportDate, "2026-12-01");
        return body.input.numerar;
      },
    });
    await form.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT numerar || '|' || card || '|' || total || '|' || report_date FROM fiscal_receipts WHERE serie_casa LIKE 'ZS%' ORDER BY nr_z"), "1234.56|605.00|1839.56|2026-12-01\n100.00|605.00|705.00|2026-12-01");

    // The VAT lines of the first: a refused base sends nothing, the read ones are saved as read.
    await page.getByTestId("fiscal-row").filter({ hasText: "1.839,56" }).click();
    const vat = page.getByTestId("fiscal-drawer").getByTestId("fiscal-vat");
    await vat.getByTitle("Adaugă cotă").click();
    await eventually(() => vat.getByLabel("Bază").inputValue(), "0,00");
    await vat.getByLabel("TVA", { exact: true }).fill("319,26");
    await eachTyped({
      cases: [["2.000", null], ["1.520,30", "1520.30"]],
      field: () => vat.getByLabel("Bază"),
      save: () => vat.getByRole("button", { name: "Salvează linii TVA" }).click(),
      command: "set_fiscal_receipt_vat_lines",
      read: (body) => {
        assert.equal(body.lines[0].tva, "319.26");
        return body.lines[0].baza;
      },
    });
    await eventually(() => sql("SELECT l.baza || '|' || l.tva FROM fiscal_receipt_vat_lines l JOIN fiscal_receipts r ON r.id = l.receipt_id WHERE r.total = '1839.56'"), "1520.30|319.26");
    assert.deepEqual(await forbiddenText("Z report"), []);
    await page.keyboard.press("Escape");
  });

  test("a stock-taking count as typed, its day typed day first, its lines fitting 1024 px", async () => {
    await ipc("record_stock_receipt", { input: { companyId, productId: cement, entryDate: "2026-11-10", qty: "2000", unitCost: "10.00" } });
    await go("/inventory");
    await page.getByTestId("inventory").waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: "Sesiune nouă" }).click();
    const dialog = page.getByTestId("inventory-new-dialog");
    await typeDay(dialog.locator('input[name="referenceDate"]'));
    await dialog.getByLabel("Anul fiscal").fill("2026");
    const from = sent.length;
    await dialog.getByRole("button", { name: "Creează sesiunea" }).click();
    await eventually(() => sentTo("create_inventory_session", from).length, 1);
    assert.equal(sentTo("create_inventory_session", from)[0].input.referenceDate, "2026-12-01");
    const view = page.getByTestId("inventory-session");
    await view.getByRole("button", { name: "Pre-completează din stoc" }).click();
    const count = () => view.getByLabel("Cant. faptică Ciment Portland");
    await count().waitFor({ timeout: limit(10_000) });
    for (const [typed, expected] of TYPED) {
      const before = sent.length;
      await count().fill(typed);
      await count().blur();
      if (expected === null) {
        await view.getByTestId("number-error").waitFor({ timeout: limit(5_000) });
        await page.waitForTimeout(300);
        assert.deepEqual(sentTo("update_inventory_line_faptic", before), [], `"${typed}" sent nothing`);
      } else {
        await eventually(() => sentTo("update_inventory_line_faptic", before).length > 0, true, { message: `"${typed}" was sent` });
        assert.equal(sentTo("update_inventory_line_faptic", before)[0].input.qtyFaptic, expected);
        await eventually(() => sql("SELECT qty_faptic FROM inventory_lines WHERE item_name = 'Ciment Portland'").replace(/0+$/, "").replace(/\.$/, ""), expected.replace(/0+$/, "").replace(/\.$/, ""));
      }
    }
    // The count column and the cause column fit at 1024 px, the cause chosen or not.
    await page.setViewportSize({ width: 1024, height: 800 });
    await view.getByLabel("Cauza diferenței Ciment Portland").selectOption("imputabil");
    await page.waitForTimeout(200);
    assert.deepEqual(await page.evaluate(measureCuts, ".content"), []);
    assert.equal(await page.evaluate(() => { const box = document.querySelector("[data-testid=inventory-lines]")?.parentElement; return box ? box.scrollWidth <= box.clientWidth + 1 : false; }), true, "no hidden columns");
    await page.screenshot({ path: path.join(ARTIFACTS, "screens-inventory-session-1024.png") });
    assert.deepEqual(await forbiddenText("stock-taking"), []);
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test("a quote: its lines' quantities as typed, a refused one sends nothing, its day typed day first", async () => {
    await go("/quotes");
    await page.getByTestId("quotes-page").waitFor({ timeout: limit(10_000) });
    const form = page.getByTestId("quotes-form");
    const open = async () => {
      if (await form.isVisible()) return;
      await page.getByRole("button", { name: "Ofertă nouă" }).click();
      await form.waitFor();
      await typeDay(form.getByLabel("Data emiterii"));
      await form.getByLabel("Descriere 1").fill("Ciment");
      await form.getByLabel("Preț unitar 1").fill("0,125");
    };
    await eachTyped({
      cases: TYPED.map(([typed, expected]) => [typed, expected === null ? null : String(Number(expected))]),
      reopen: open,
      field: () => form.getByLabel("Cant. 1"),
      save: () => form.getByRole("button", { name: "Creează oferta" }).click(),
      command: "create_quote",
      closes: form,
      read: (body) => {
        assert.equal(body.args.issueDate, "2026-12-01");
        // A price with three decimals is sent with them.
        assert.equal(body.args.lines[0].unitPrice, 0.125);
        return String(body.args.lines[0].quantity);
      },
    });
    await form.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT quantity FROM quote_lines ORDER BY rowid").split("\n").map(Number), [1234.56, 0.125, 100]);
    assert.deepEqual(await forbiddenText("quotes"), []);
  });

  test("a payment: its amount as typed, a refused one sends nothing, its day typed day first", async () => {
    const alfa = sql(`SELECT id FROM contacts WHERE legal_name = 'Alfa Construcții SA' AND company_id = '${companyId}'`);
    // An invoice of 5,000.00 (4,132.23 + 21 % VAT), issued and validated through the commands.
    const issued1 = await ipc("create_invoice_draft", {
      input: { companyId, contactId: alfa, series: "PLT", issueDate: "2026-11-20", dueDate: "2026-12-20", currency: "RON", lines: [{ name: "Lucrări", quantity: 1, unit: "buc", unitPrice: 4132.23, vatRate: 21, vatCategory: "S" }] },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: issued1.id, companyId, status, message: null });
    scr1 = issued1.id;
    plt1 = issued1.fullNumber;
    await go("/payments");
    const row = page.locator(`[data-testid=payment-row][data-number="${plt1}"]`);
    await row.waitFor({ timeout: limit(10_000) });
    const dialog = page.getByTestId("payment-dialog");
    const open = async () => {
      if (await dialog.isVisible()) return;
      await row.getByRole("button", { name: "Adaugă plată" }).click();
      await dialog.waitFor();
      await typeDay(dialog.locator("input[type=date]").first());
    };
    await eachTyped({
      // Two decimals at most for an amount: 0,125 is refused at the field.
      cases: TYPED.map(([typed, expected]) => [typed, typed === "0,125" ? null : expected]),
      reopen: open,
      field: () => dialog.getByLabel(/^Suma \(/),
      save: () => dialog.getByTestId("save-payment").click(),
      command: "add_payment",
      closes: dialog,
      read: (body) => {
        assert.equal(body.args.paidAt, "2026-12-01");
        return body.args.amount;
      },
    });
    await dialog.waitFor({ state: "detached" });
    await eventually(() => sql(`SELECT amount || '|' || paid_at FROM payments WHERE invoice_id = '${scr1}' ORDER BY rowid`), "1234.56|2026-12-01\n100.00|2026-12-01");
    assert.deepEqual(await forbiddenText("payments"), []);
  });

  test("the stock card: a receipt's quantity and cost as typed, a refused one sends nothing, its day typed day first", async () => {
    await go("/products");
    const product = page.getByTestId("product-row").filter({ hasText: "Ciment Portland" });
    await product.waitFor({ timeout: limit(10_000) });
    await product.getByRole("button", { name: "Gestiune (fișa de magazie)" }).click();
    const card = page.getByTestId("stock-card");
    await card.waitFor();
    await typeDay(card.getByLabel("Data", { exact: true }));
    await card.getByLabel("Cost unitar (lei)").fill("12,5");
    await eachTyped({
      field: () => card.getByLabel("Cantitate", { exact: true }),
      save: () => card.getByRole("button", { name: "Înregistrează" }).click(),
      command: "record_stock_receipt",
      read: (body) => {
        assert.equal(body.input.entryDate, "2026-12-01");
        assert.equal(body.input.unitCost, "12.5");
        // The fields are emptied after a saved receipt: the next case types them again.
        return body.input.qty;
      },
      // The saved receipt empties the card's fields once its answer is in.
      afterSave: () => eventually(() => card.getByLabel("Cantitate", { exact: true }).inputValue(), ""),
      reopen: async () => {
        if ((await card.getByLabel("Cost unitar (lei)").inputValue()) === "") await card.getByLabel("Cost unitar (lei)").fill("12,5");
      },
    });
    await eventually(
      () => sql(`SELECT qty FROM stock_ledger WHERE product_id = '${cement}' AND entry_date = '2026-12-01' ORDER BY rowid`).split("\n").map(Number),
      [1234.56, 0.125, 100],
    );
    assert.deepEqual(await forbiddenText("stock card"), []);
  });

  test("a transfer between locations: its quantity as typed, a refused one sends nothing, its day typed day first", async () => {
    // The stock card's receipts above went to the default location: the transfer takes from there.
    const from = sql(`SELECT DISTINCT gestiune_id FROM stock_ledger WHERE product_id = '${cement}' AND entry_date = '2026-12-01'`);
    let to = mag1;
    if (from === to) to = (await ipc("create_gestiune", { companyId, input: { cod: "DEP2", denumire: "Depozit 2" } })).id;
    await go("/stock-transfer");
    const newButton = page.getByRole("button", { name: "Transfer nou" });
    await newButton.waitFor({ timeout: limit(10_000) });
    const form = page.getByTestId("transfer-form");
    const open = async () => {
      if (await form.isVisible()) return;
      // A saved transfer shows its slip: back to the list for the next one.
      const slip = page.getByTestId("transfer-detail");
      if (await slip.isVisible()) await slip.getByRole("button", { name: /Înapoi/ }).click();
      await newButton.click();
      await form.waitFor();
      await form.getByRole("combobox", { name: "Produs" }).fill("CIM-42");
      await form.getByRole("option").filter({ hasText: "Ciment Portland" }).click();
      await form.locator("select[name=fromGestiuneId]").selectOption(from);
      await form.locator("select[name=toGestiuneId]").selectOption(to);
      await typeDay(form.locator("input[type=date]").first());
    };
    await eachTyped({
      // A quantity keeps up to six decimals: 0,125 is a quantity like any other.
      reopen: open,
      field: () => form.locator("input[name=qty]"),
      save: () => form.getByRole("button", { name: "Efectuează transferul" }).click(),
      command: "transfer_stock",
      closes: form,
      read: (body) => {
        assert.equal(body.input.transferDate, "2026-12-01");
        return body.input.qty;
      },
    });
    await eventually(
      () => sql(`SELECT qty FROM stock_ledger WHERE product_id = '${cement}' AND gestiune_id = '${to}' AND qty > 0 AND entry_date = '2026-12-01' ORDER BY rowid`).split("\n").map(Number),
      [1234.56, 0.125, 100],
    );
    assert.deepEqual(await forbiddenText("stock transfer"), []);
  });

  test("a manual journal: debit and credit as typed, a refused one keeps the note from being saved", async () => {
    await ipc("seed_standard_accounts", { companyId });
    await go("/ledger");
    await page.getByRole("tab", { name: "Note contabile" }).click();
    const newNote = page.getByRole("button", { name: "Notă contabilă nouă" });
    await newNote.waitFor({ timeout: limit(10_000) });
    const dialog = page.getByTestId("nc-dialog");
    // Two decimals at most for an amount: 0,125 is refused at the field.
    for (const [typed, expected] of TYPED.map(([typed, expected]) => [typed, typed === "0,125" ? null : expected])) {
      if (!(await dialog.isVisible())) {
        await newNote.click();
        await dialog.waitFor();
        await typeDay(dialog.locator("input[type=date]").first());
        await dialog.getByPlaceholder("ex. Diferență de curs valutar").fill(`Depunere ${typed}`);
        await dialog.getByLabel("Cont 1", { exact: true }).selectOption("5121");
        await dialog.getByLabel("Cont 2", { exact: true }).selectOption("5311");
      }
      const debit = dialog.getByLabel("Debit 1", { exact: true });
      const from = sent.length;
      await debit.fill(typed);
      await dialog.getByLabel("Credit 2", { exact: true }).fill(typed);
      await dialog.getByLabel("Credit 2", { exact: true }).blur();
      const save = dialog.getByRole("button", { name: "Înregistrează nota" });
      if (expected === null) {
        await debit.locator("xpath=..").getByTestId("number-error").waitFor({ timeout: limit(5_000) });
        await eventually(() => save.isDisabled(), true, { message: `"${typed}" keeps the note from being saved` });
        assert.deepEqual(sentTo("create_manual_journal", from), []);
        continue;
      }
      await save.click();
      await eventually(() => sentTo("create_manual_journal", from).length > 0, true, { message: `"${typed}" was sent` });
      const [body] = sentTo("create_manual_journal", from);
      assert.equal(body.date, "2026-12-01");
      assert.deepEqual([body.lines[0].accountCode, body.lines[0].debit, body.lines[1].accountCode, body.lines[1].credit], ["5121", expected, "5311", expected]);
      await dialog.waitFor({ state: "detached", timeout: limit(10_000) });
    }
    const notes = await ipc("list_manual_journals", { companyId, periodFrom: "2026-12-01", periodTo: "2026-12-31" });
    assert.deepEqual(notes.map((n) => n.totalDebit).sort(), ["100.00", "1234.56"]);
  });

  test("an invoice's own payment and a supplier's: the amount as typed, a refused one sends nothing, the day typed day first", async () => {
    const alfa = sql(`SELECT id FROM contacts WHERE legal_name = 'Alfa Construcții SA' AND company_id = '${companyId}'`);
    // An invoice of 5,000.00 (4,132.23 + 21 % VAT), issued and validated through the commands.
    const issued2 = await ipc("create_invoice_draft", {
      input: { companyId, contactId: alfa, series: "PLT", issueDate: "2026-11-21", dueDate: "2026-12-21", currency: "RON", lines: [{ name: "Lucrări", quantity: 1, unit: "buc", unitPrice: 4132.23, vatRate: 21, vatCategory: "S" }] },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: issued2.id, companyId, status, message: null });
    scr2 = issued2.id;
    const amountCases = TYPED.map(([typed, expected]) => [typed, typed === "0,125" ? null : expected]);
    await go(`/invoices/${scr2}`);
    const record = page.getByTestId("record-payment").first();
    await record.waitFor({ timeout: limit(10_000) });
    const dialog = page.getByTestId("record-payment-dialog");
    await eachTyped({
      cases: amountCases,
      reopen: async () => {
        if (await dialog.isVisible()) return;
        await record.click();
        await dialog.waitFor();
        await typeDay(dialog.locator("input[type=date]").first());
      },
      field: () => dialog.getByLabel(/^Suma încasată/),
      save: () => dialog.getByTestId("record-payment-save").click(),
      command: "add_payment",
      closes: dialog,
      read: (body) => {
        assert.equal(body.args.paidAt, "2026-12-01");
        return body.args.amount;
      },
    });
    await eventually(() => sql(`SELECT amount || '|' || paid_at FROM payments WHERE invoice_id = '${scr2}' ORDER BY rowid`), "1234.56|2026-12-01\n100.00|2026-12-01");

    const ri = sql(`SELECT id FROM received_invoices WHERE company_id = '${companyId}' AND number = '2041'`);
    await go(`/received/${ri}`);
    const card = page.getByTestId("supplier-add").locator("xpath=ancestor::*[contains(@class,'card')][1]");
    await page.getByTestId("supplier-add").waitFor({ timeout: limit(10_000) });
    await eachTyped({
      cases: amountCases,
      // A saved payment starts the form again on today: the day is typed for each one.
      reopen: async () => {
        const day = card.locator("input[type=date]").first();
        if ((await day.inputValue()) !== "2026-12-01") await typeDay(day);
      },
      field: () => card.getByLabel(/^Sumă \(/),
      save: () => card.getByTestId("supplier-add").click(),
      command: "add_received_payment",
      read: (body) => {
        assert.equal(body.args.paidAt, "2026-12-01");
        return body.args.amount;
      },
      // The saved payment empties the amount once its answer is in.
      afterSave: () => eventually(() => card.getByLabel(/^Sumă \(/).inputValue(), ""),
    });
    await eventually(() => sql(`SELECT amount || '|' || paid_at FROM received_invoice_payments WHERE received_invoice_id = '${ri}' ORDER BY rowid`), "1234.56|2026-12-01\n100.00|2026-12-01");
    assert.deepEqual(await forbiddenText("received invoice"), []);
  });

  test("the e-Transport goods: quantity and weights as typed, a refused one sends nothing to the checks", async () => {
    await go("/etransport");
    const good = page.getByTestId("et-good").first();
    await good.waitFor({ timeout: limit(10_000) });
    await good.getByLabel("Denumire marfă").fill("Ciment Portland");
    await good.getByLabel("Greut. brută (kg)").fill("1.020,5");
    await eachTyped({
      // Two decimals at most for a quantity there: 0,125 is refused at the field.
      cases: [
        ["1.234,56", "1234.56"],
        ["0,125", null],
        ["2.000", null],
        ["100,00", "100"],
      ],
      field: () => good.getByLabel("Cantitate"),
      save: () => page.getByRole("button", { name: "Validează" }).click(),
      command: "etransport_validate",
      read: (body) => {
        assert.equal(body.declaration.goods[0].greutateBruta, 1020.5);
        return String(body.declaration.goods[0].cantitate);
      },
    });
  });

  test("Escape closes the Z report, quote, order and payment dialogs, the focus inside while open and back on the opener after", async () => {
    const dialogs = [
      ["/fiscal-receipts", () => page.getByRole("button", { name: "Raport Z nou" }), "fiscal-form"],
      ["/quotes", () => page.getByRole("button", { name: "Ofertă nouă" }), "quotes-form"],
      ["/orders", () => page.getByRole("button", { name: "Comandă nouă" }), "orders-form"],
      ["/payments", () => page.locator(`[data-testid=payment-row][data-number="${plt1}"]`).getByRole("button", { name: "Adaugă plată" }), "payment-dialog"],
    ];
    for (const [route, opener, testId] of dialogs) {
      await go(route);
      const button = opener();
      await button.waitFor({ timeout: limit(10_000) });
      await button.click();
      const dialog = page.getByTestId(testId);
      await dialog.waitFor();
      await eventually(() => page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]'))), true, { message: `${testId}: the focus moved inside` });
      // Tab from the last control comes round to the first, never out of the dialog.
      for (let i = 0; i < 40; i++) await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]'))), true, `${testId}: Tab stays inside`);
      // On a search picker (a form's partner) the first Escape closes only its open list.
      if (await page.evaluate(() => document.activeElement?.getAttribute("aria-expanded") === "true")) {
        await page.keyboard.press("Escape");
        await eventually(() => page.evaluate(() => document.activeElement?.getAttribute("aria-expanded")), "false");
        assert.equal(await page.getByTestId(testId).count(), 1, `${testId}: the list's Escape leaves the dialog open`);
      }
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached", timeout: limit(5_000) });
      await eventually(() => button.evaluate((b) => b === document.activeElement), true, { message: `${testId}: the focus went back` });
    }
  });

  test("the journal register names the documents by their numbers", async () => {
    await ipc("generate_gl_entries", { companyId, periodFrom: "2026-12-01", periodTo: "2026-12-31" });
    const register = await ipc("journal_register", { companyId, periodFrom: "2026-12-01", periodTo: "2026-12-31" });
    const purchase = register.rows.find((r) => r.document.startsWith("CUMPARARI"));
    assert.ok(purchase, JSON.stringify(register.rows));
    assert.equal(purchase.document, "CUMPARARI BM-2041");
    assert.equal(purchase.documentDate, "2026-12-02");
    assert.equal(purchase.partner, "Beta Materiale SRL");
    for (const row of register.rows) assert.doesNotMatch(`${row.document} ${row.explanation}`, ID);
  });

  test("every page: no id, code or English word on screen, no cell cut at 1024, 1280 and 1440 px, light and dark", async () => {
    const found = [];
    for (const theme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: theme });
      for (const width of SIZES) {
        await page.setViewportSize({ width, height: 800 });
        for (const [route, name] of PAGES) {
          await go(route);
          await settled();
          if (theme === "light" && width === 1280) found.push(...(await forbiddenText(name)));
          const cuts = await page.evaluate(measureCuts, ".content");
          for (const cut of cuts) found.push(`${name} ${width} ${theme}: ${cut}`);
          await page.screenshot({ path: path.join(ARTIFACTS, `screens-${route.slice(1)}-${width}-${theme}.png`) });
        }
      }
    }
    assert.deepEqual(found, []);
    assert.deepEqual(realErrors(errors), []);
  });
});
