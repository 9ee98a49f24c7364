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
];
const SIZES = [1024, 1280, 1440];

describe("the screens of payments to stock in an English browser", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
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
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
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
    await ipc("create_product", { companyId, input: { name: "Ciment Portland", unit: "sac", vatRate: "21", code: "CIM-42" } });
    sql(`INSERT INTO gestiune (id, company_id, cod, denumire) VALUES ('gest-mag1', '${companyId}', 'MAG1', 'Magazin central')`);
    // A received invoice as the intake stores it: an id of the program's own form, the supplier's number, its lines.
    const ri = "01a27e2e-5b1c-7d2e-9f3a-4b5c6d7e8f90";
    sql(
      "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, total_amount, net_amount, vat_amount, currency, issue_date, due_date, xml_path, status) VALUES " +
        `('${ri}', '${companyId}', '4100000001', 'RO44556610', 'Beta Materiale SRL', 'BM', '2041', '145.20', '120.00', '25.20', 'RON', '2026-12-02', '2027-01-01', '/nu/exista.xml', 'APPROVED')`,
    );
    sql(`INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, vat_amount) VALUES ('rv-1', '${ri}', '21', 'S', '120.00', '25.20')`);
    sql(
      "INSERT INTO received_invoice_lines (id, received_invoice_id, position, name, seller_code, quantity, unit_code, unit_price, line_amount, vat_rate) VALUES " +
        `('rl-1', '${ri}', 1, 'Ciment CEM II 40kg', 'CIM-42', '4', 'H87', '25', '100.00', '21'), ('rl-2', '${ri}', 2, 'Transport', NULL, '1', 'C62', '20', '20.00', '21')`,
    );
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  /** Types each case into the field and saves: a read value is what the command got, a refused one sends nothing. */
  async function eachTyped({ field, save, command, read, reopen, cases = TYPED }) {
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
      assert.equal(await day.inputValue(), "2026-12-01");
    };
    // A note by hand: its location, day and line named; from the list when a note is shown.
    const open = async () => {
      if (await form.isVisible()) return;
      const back = page.getByRole("button", { name: "Înapoi la listă" });
      if (await back.isVisible()) await back.click();
      await opener.click();
      await form.waitFor();
      await form.getByLabel("Gestiune", { exact: true }).selectOption("gest-mag1");
      await typeDay();
      await form.getByTestId("nir-line").first().getByLabel("Denumire").fill("Marfă");
      await form.getByTestId("nir-line").first().getByLabel("Preț unitar").fill("10");
    };
    await opener.click();
    await form.waitFor();
    await form.getByLabel("Gestiune", { exact: true }).selectOption("gest-mag1");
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
    assert.equal(await first.getByLabel("Denumire").inputValue(), "Ciment Portland");
    assert.equal(await first.getByLabel("U.M.").inputValue(), "sac");
    assert.equal(await first.getByLabel("Preț unitar").inputValue(), "25,00");
    assert.equal(await form.getByTestId("nir-line").nth(1).getByLabel("Denumire").inputValue(), "Transport");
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
      assert.equal(await day.inputValue(), "2026-12-01");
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
      assert.equal(await start.inputValue(), "2026-12-01");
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
    assert.equal(await next.inputValue(), "2026-12-01");
    const from = sent.length;
    await dialog.getByRole("button", { name: "Creează șablon" }).click();
    await page.getByTestId("recurring-row").filter({ hasText: "Abonament" }).waitFor();
    assert.equal(sentTo("create_recurring_invoice", from)[0]?.nextIssueDate ?? JSON.stringify(sentTo("create_recurring_invoice", from)[0]).match(/2026-12-01/)?.[0], "2026-12-01");
    // Escape closes the template dialog too.
    await page.getByTestId("recurring-row").filter({ hasText: "Abonament" }).getByRole("button", { name: "Editează" }).click();
    await dialog.waitFor();
    assert.equal(await dialog.getByText("Alfa Construcții SA").count() > 0, true);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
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
