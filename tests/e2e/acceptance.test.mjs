// The accountant's walk: in Chromium (en-US) a manufacturer made in the first-run wizard and a
// merchant made on the company form, each with its legal representative and CAEN typed on the
// screens, a month of documents, then every page of the sidebar at 1024, 1280 and 1440 px,
// each looked at in a screenshot: no internal id on any of them, no page error, no sideways
// scroll of the page itself.

import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts", "acceptance");
const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/i;
const PAGES = [
  "/", "/invoices", "/received", "/quotes", "/orders", "/stornate", "/contacts", "/receipts", "/payments", "/payroll", "/products",
  "/gestiuni", "/nir", "/avize", "/stock-transfer", "/inventory", "/inventory-register", "/productie", "/dezmembrari", "/assets",
  "/accounts", "/ledger", "/reports", "/declarations", "/etransport", "/bank", "/bank-import", "/fiscal-receipts", "/deconturi",
  "/payment-instruments", "/dividends", "/accruals", "/provisions", "/capital-goods", "/recurring", "/contracts", "/documents",
  "/vat-rates", "/companies", "/notifications", "/users", "/settings", "/help",
];

describe("the accountant's walk", () => {
  let server;
  let browser;
  let page;
  let errors;
  const tools = walkTools(() => server);
  const { ipc } = tools;
  const found = { ids: [], scrolls: [] };
  const failed = [];
  let maker;
  let merchant;

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    // What the program opens (the exported files) is recorded instead of shown.
    const scratch = mkdtempSync(path.join(tmpdir(), "tavorin-acceptance-"));
    mkdirSync(path.join(scratch, "bin"));
    writeFileSync(path.join(scratch, "bin", "xdg-open"), `#!/bin/sh\necho "$1" >> "${path.join(scratch, "opened.txt")}"\n`, { mode: 0o755 });
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: { PATH: `${path.join(scratch, "bin")}:${process.env.PATH}` } });
    browser = await launchBrowser();
    page = await (await browser.newContext({ locale: "en-US", viewport: { width: 1280, height: 860 } })).newPage();
    errors = watchErrors(page);
    page.on("response", (r) => {
      if (r.status() >= 500) failed.push(`${r.status()} ${r.url().replace(/token=[^&]+/, "token=…")}`);
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
  // The month of the walk is Romania's current one (the screens open on it), its documents
  // dated up to today: day(n) is the n-th of the month, or today before it.
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Bucharest" }).format(new Date());
  const month = today.slice(0, 7);
  const day = (n) => `${month}-${String(Math.min(n, Number(today.slice(8)))).padStart(2, "0")}`;
  const [yy, mm] = month.split("-").map(Number);
  const monthEnd = `${month}-${String(new Date(Date.UTC(yy, mm, 0)).getUTCDate()).padStart(2, "0")}`;
  const due = `${mm === 12 ? yy + 1 : yy}-${String((mm % 12) + 1).padStart(2, "0")}-25`;

  test("the manufacturer through the first-run wizard, its representative and CAEN typed", async () => {
    await page.getByRole("button", { name: "Începe configurarea" }).click();
    await page.getByPlaceholder("ex. RO12345678").fill("RO12345674");
    await page.getByPlaceholder("S.C. Exemplu S.R.L.").fill("Mobila Brad Producție SRL");
    await page.getByPlaceholder("Str. Exemplu nr. 1").fill("Str. Fabricii 12");
    await page.getByPlaceholder("București").fill("Brașov");
    await page.getByPlaceholder("B", { exact: true }).fill("BV");
    await page.getByLabel("Nume", { exact: true }).fill("Brad");
    await page.getByLabel("Prenume", { exact: true }).fill("Ioana");
    await page.getByLabel("Funcție", { exact: true }).fill("Administrator");
    await page.getByLabel("Cod CAEN principal").fill("3109");
    await shot("01-wizard-company");
    await page.getByRole("button", { name: "Continuă" }).click();
    await page.getByRole("button", { name: /Poți face asta mai târziu/ }).click();
    await page.getByTestId("onboarding-first-number").fill("41");
    await page.getByRole("button", { name: "Continuă" }).click();
    await page.getByRole("heading", { name: "Gata de pornire" }).waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: /Intră în aplicație/ }).click();
    await page.locator(".sidebar").waitFor({ timeout: limit(15_000) });
    [maker] = await ipc("list_companies", {});
    assert.deepEqual([maker.legalRepLastName, maker.legalRepFirstName, maker.caenCode, maker.lastInvoiceNumber], ["Brad", "Ioana", "3109", 40]);
  });

  test("the merchant on the company form, with its representative, CAEN and first number", async () => {
    await tools.go("/companies/new");
    await page.getByTestId("company-new").waitFor({ timeout: limit(10_000) });
    await page.getByLabel("CUI", { exact: true }).fill("RO18547290");
    await page.getByLabel("Denumire legală").fill("Magazin Lânii SRL");
    await page.getByLabel("Adresă", { exact: true }).fill("Bd. Eroilor 5");
    await page.getByLabel("Localitate").fill("Cluj-Napoca");
    await page.getByLabel("Județ").selectOption("Cluj");
    await page.getByLabel("Nume reprezentant legal", { exact: true }).fill("Pop");
    await page.getByLabel("Prenume reprezentant legal", { exact: true }).fill("Mihai");
    await page.getByLabel("Funcție", { exact: true }).fill("Administrator");
    await page.getByLabel("Cod CAEN principal").fill("4751");
    await page.getByLabel("Serie facturi").fill("MLN");
    await page.getByLabel("Primul număr de factură").fill("1200");
    await shot("02-company-form");
    await page.getByRole("button", { name: "Salvează compania" }).click();
    await page.getByTestId("company-detail").waitFor({ timeout: limit(10_000) });
    await shot("03-company-detail");
    merchant = (await ipc("list_companies", {})).find((c) => c.cui === "RO18547290");
    assert.equal(merchant.caenCode, "4751");
  });

  test("a month of documents for both", async () => {
    for (const co of [maker, merchant]) {
      const companyId = co.id;
      const client = (await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Ștand Expo SRL", cui: "RO16341004", country: "RO", address: "Str. Mare 1", city: "Iași", county: "Iași" } })).id;
      const supplier = (await ipc("create_contact", { input: { companyId, contactType: "SUPPLIER", legalName: "Lemnul Verde SA", cui: "RO1234565", country: "RO", address: "Str. Pădurii 3", city: "Suceava", county: "Suceava" } })).id;
      const goods = (await ipc("create_product", { companyId, input: { name: "Masă de lucru", unit: "buc", unitPrice: "450", vatRate: "21", productType: "marfa" } })).id;
      const wood = (await ipc("create_product", { companyId, input: { name: "Scândură brad", unit: "buc", unitPrice: "30", vatRate: "21", productType: "materie_prima" } })).id;
      const gestiuneId = await ipc("get_default_gestiune_id", { companyId });
      const nir = await ipc("create_nir", {
        companyId,
        input: { gestiuneId, nirDate: day(2), supplierName: "Lemnul Verde SA", supplierCui: "RO1234565", lines: [
          { productId: goods, denumire: "Masă de lucru", qty: "10", unitCost: "300", vatRate: "21", lineNo: 1 },
          { productId: wood, denumire: "Scândură brad", qty: "100", unitCost: "20", vatRate: "21", lineNo: 2 },
        ] },
      });
      await ipc("finalize_nir", { companyId, nirId: nir.id });
      for (const [date, qty] of [[day(5), 2], [day(12), 3]]) {
        const inv = await ipc("create_invoice_draft", { input: { companyId, contactId: client, series: co.invoiceSeries, issueDate: date, dueDate: due, currency: "RON", lines: [{ name: "Masă de lucru", quantity: qty, unit: "H87", unitPrice: 450, vatRate: 21, vatCategory: "S", revenueKind: "goods" }] } });
        for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: inv.id, companyId, status, message: null });
        if (qty === 2) await ipc("add_payment", { args: { invoiceId: inv.id, companyId, amount: "1089.00", paidAt: day(15), method: "transfer" } });
      }
      await ipc("create_invoice_draft", { input: { companyId, contactId: client, series: co.invoiceSeries, issueDate: day(20), dueDate: due, currency: "EUR", exchangeRate: 5.0985, lines: [{ name: "Masă de lucru", quantity: 1, unit: "H87", unitPrice: 100, vatRate: 21, vatCategory: "S" }] } });
      const aviz = await ipc("create_aviz", { input: { companyId, contactId: client, series: "AVZ", avizDate: day(18), gestiuneId, lines: [{ productId: goods, name: "Masă de lucru", quantity: 1, unit: "buc", unitPrice: 450, vatRate: 21, vatCategory: "S" }] } });
      await ipc("issue_aviz", { companyId, avizId: aviz.aviz.id });
      await ipc("create_employee", { input: { companyId, cnp: "1800101221144", fullName: "Ion Vasile", grossSalary: "5000", employmentDate: "2026-01-05" } });
      await ipc("run_payroll", { companyId, periodFrom: day(1), periodTo: monthEnd });
      await ipc("generate_gl_entries", { companyId, periodFrom: day(1), periodTo: monthEnd });
      void supplier;
    }
    await activateCompany(page, maker.id);
  });

  test("the overview's VAT position is the ledger's 4427 and 4426 of the month", async () => {
    await activateCompany(page, maker.id);
    await tools.go("/");
    const detail = page.getByTestId("card-vat").getByTestId("vat-detail");
    await detail.waitFor({ timeout: limit(15_000) });
    const tb = await ipc("trial_balance", { companyId: maker.id, periodFrom: `${month}-01`, periodTo: monthEnd, excludeSourceTypes: ["VAT_CLOSE"] });
    const turnover = (code, side) => Number(tb.rows.find((r) => r.accountCode === code)?.[side] ?? "0");
    const lei = (v) => new Intl.NumberFormat("ro-RO", { maximumFractionDigits: 0, useGrouping: true }).format(Math.round(v));
    const collected = turnover("4427", "periodCredit");
    const deductible = turnover("4426", "periodDebit");
    assert.ok(collected > 0, JSON.stringify(tb.rows.map((r) => r.accountCode)));
    assert.equal((await detail.innerText()).trim(), `Colectată ${lei(collected)} · Deductibilă ${lei(deductible)} RON`);
    // The figure counts up to the position: collected less deductible.
    const figure = page.getByTestId("card-vat").getByTestId("figure");
    await eventually(async () => (await figure.innerText()).replace(/\s+/g, " ").trim(), `${lei(Math.abs(collected - deductible))} RON`);
    await shot("04-overview-vat");
  });

  test("D112 and D406 of the manufacturer export with what was typed on the screens", async () => {
    const out = path.join(path.dirname(server.dataDir), "exporturi");
    mkdirSync(out, { recursive: true });
    await activateCompany(page, maker.id);
    await tools.go("/payroll");
    await page.getByTestId("payroll").waitFor({ timeout: limit(10_000) });
    await page.getByRole("tab", { name: "Stat de salarii" }).click();
    await page.getByRole("button", { name: "Export D112 (XML)" }).click();
    const d112 = page.getByTestId("d112-dialog");
    // The dialog proposes the company's own CAEN once the company is read.
    await eventually(() => d112.getByTestId("d112-caen").inputValue(), "3109");
    await shot("04-d112-dialog");
    const d112File = path.join(out, "d112.xml");
    await tools.confirmNext(d112File);
    await d112.getByRole("button", { name: "Generează XML" }).click();
    await toastOf(page, "D112 (XML) exportat").waitFor({ timeout: limit(20_000) });
    const d112Xml = readFileSync(d112File, "utf8");
    assert.match(d112Xml, /caen="3109"/);
    assert.match(d112Xml, /nume_declar="Brad" prenume_declar="Ioana" functie_declar="Administrator"/);

    await tools.go("/reports?view=saft");
    await page.getByTestId("saft-tab").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("saft-cadence-monthly").check();
    const d406File = path.join(out, "d406.xml");
    await tools.confirmNext(d406File);
    await page.getByTestId("saft-official").click();
    await toastOf(page, "D406 oficial salvat").waitFor({ timeout: limit(30_000) });
    await shot("05-d406-exported");
    const d406Xml = readFileSync(d406File, "utf8");
    assert.match(d406Xml, /<LastName>Brad<\/LastName>/);
    assert.match(d406Xml, /<FirstName>Ioana<\/FirstName>/);
  });

  test("every dialog opened from a page takes focus, keeps Tab inside and closes on Escape", async () => {
    await page.setViewportSize({ width: 1280, height: 860 });
    const opener = /(^|\s)[Nn]ou[ăa]?(\s|$)|^(\+\s*)?(Adaugă|Înregistrează|Import)/;
    const checked = [];
    const faults = [];
    for (const route of PAGES) {
      await tools.go(route);
      await page.waitForTimeout(300);
      const names = await page.locator("main button:visible").evaluateAll((els) => els.map((e) => (e.getAttribute("aria-label") || e.textContent || "").trim()));
      for (const name of [...new Set(names)].filter((n) => opener.test(n)).slice(0, 6)) {
        await tools.go(route);
        const button = page.locator("main button:visible").filter({ hasText: name }).first();
        if (!(await button.count())) continue;
        await button.click().catch(() => undefined);
        const dialog = page.locator('[role="dialog"]:visible, [role="alertdialog"]:visible').last();
        if (!(await dialog.waitFor({ timeout: 2_000 }).then(() => true, () => false))) continue;
        const where = `${route} · ${name}`;
        const inside = () => dialog.evaluate((d) => d.contains(document.activeElement));
        await page.waitForTimeout(200);
        if (!(await inside())) faults.push(`${where}: focus not in the dialog`);
        for (let i = 0; i < 25; i++) {
          await page.keyboard.press(i % 5 === 4 ? "Shift+Tab" : "Tab");
          if (!(await inside())) {
            faults.push(`${where}: Tab left the dialog`);
            break;
          }
        }
        // Escape closes the topmost layer: a picker's open list first, then the dialog.
        let closed = false;
        for (let i = 0; i < 3 && !closed; i++) {
          await page.keyboard.press("Escape");
          closed = await dialog.waitFor({ state: "hidden", timeout: 1_000 }).then(() => true, () => false);
        }
        if (!closed) faults.push(`${where}: Escape did not close it`);
        checked.push(where);
      }
    }
    console.log(`dialogs checked: ${JSON.stringify(checked, null, 1)}`);
    assert.deepEqual(faults, []);
    assert.ok(checked.length >= 15, `only ${checked.length} dialogs found`);
  });

  for (const width of [1024, 1280, 1440]) {
    test(`every page of the sidebar at ${width} px`, async () => {
      await page.setViewportSize({ width, height: 860 });
      for (const route of PAGES) {
        await tools.go(route);
        // The page has drawn when nothing says it still loads.
        await eventually(async () => (await page.locator("text=/Se încarcă|Loading…/").count()) === 0, true, { timeout: limit(15_000) }).catch(() => undefined);
        if (route === "/") await page.waitForTimeout(1_500);
        const name = `${width}-${route === "/" ? "overview" : route.slice(1).replace(/\//g, "-")}`;
        await shot(name);
        const text = await page.locator("main, .content, body").first().innerText();
        const id = UUID.exec(text);
        if (id) found.ids.push(`${name}: ${text.slice(Math.max(0, id.index - 60), id.index + 40).replace(/\s+/g, " ")}`);
        const sideways = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth + 1);
        if (sideways) found.scrolls.push(name);
      }
    });
  }

  test("what the walk found", () => {
    console.log(`ids: ${JSON.stringify(found.ids, null, 1)}\nsideways: ${JSON.stringify(found.scrolls)}`);
    assert.deepEqual(found.ids, []);
    assert.deepEqual(found.scrolls, []);
    assert.deepEqual(failed, []);
    assert.deepEqual(realErrors(errors), []);
  });
});
