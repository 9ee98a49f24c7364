// The reports page served by the real program: the month popover moves the VAT summary to
// February 2028 and the CSV export proposes that month's name and writes its bytes; the
// register workbook; the aged balance of both directions and its CSV; a tab that is not
// built yet shows the common hint.

import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors, walkNow } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");
mkdirSync(ARTIFACTS, { recursive: true });

describe("reports page", () => {
  let server;
  let browser;
  let page;
  let errors;
  let companyId;
  let anaf;
  const proposed = [];
  const calls = [];
  // The filter of each list_invoices the page sends, of each list_received_invoices and the
  // arguments of each archive check.
  const invoiceFilters = [];
  const receivedFilters = [];
  const integrityChecks = [];
  const files = mkdtempSync(path.join(tmpdir(), "tavorin-reports-"));
  const { ipc, confirmNext, go } = walkTools(() => server);

  const invoice = async (contactId, issueDate, dueDate, unitPrice, status) => {
    const id = (
      await ipc("create_invoice_draft", {
        input: { companyId, contactId, series: "FACT", issueDate, dueDate, lines: [{ name: "Servicii", quantity: 1, unit: "buc", unitPrice, vatRate: 21, vatCategory: "S" }] },
      })
    ).id;
    const road = { DRAFT: [], VALIDATED: ["QUEUED", "VALIDATED"] }[status];
    for (const next of road) await ipc("set_invoice_status", { id, companyId, status: next, message: null });
    return id;
  };

  before(async () => {
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    await bridgePost(server, "/test/opener", { record: true });
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (r) => {
      if (r.url().includes("/plugin/dialog/save")) proposed.push(JSON.parse(r.postData() ?? "{}"));
      const match = /\/ipc\/(\w+)$/.exec(r.url());
      if (match) calls.push(match[1]);
      if (match?.[1] === "list_invoices") invoiceFilters.push(JSON.parse(r.postData() ?? "{}").filter);
      if (match?.[1] === "list_received_invoices") receivedFilters.push(JSON.parse(r.postData() ?? "{}").filter);
      if (match?.[1] === "verify_archive_integrity") integrityChecks.push(JSON.parse(r.postData() ?? "{}"));
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    companyId = (await ipc("create_company", { input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" } })).id;
    const client = (await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "=HYPERLINK(\"http://x\")", cui: "RO18547290" } })).id;
    // Open since the middle of November: 31 to 60 days past due today. Made first: a series
    // dates its invoices in the order of their numbers.
    const today = walkNow();
    const past = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), today.getUTCDate() - 45));
    const day = past.toISOString().slice(0, 10);
    await invoice(client, day, day, 50, "VALIDATED");
    await invoice(client, "2028-02-10", "2028-03-10", 100, "VALIDATED");
    await invoice(client, "2028-02-15", "2028-03-15", 999, "DRAFT");
    await invoice(client, "2028-02-29", "2028-03-29", 200, "VALIDATED");
    const supplier = "Furnizor <b>Nord</b> SRL";
    // The supplier's R-7 of 80.00 to pay, from the SPV, as open as the first invoice.
    const spv = await spvInbox(server, anaf, { id: companyId, cui: "RO12345674" });
    await spv.receive(supplierInvoice({ id: "R-7", issueDate: day, supplier: { cui: "RO18547290", name: supplier }, total: "80.00" }));
    // And one of February 2028, the month the VAT summary moves to.
    await spv.receive(supplierInvoice({ id: "R-8", issueDate: "2028-02-20", dueDate: "2028-03-20", supplier: { cui: "RO18547290", name: supplier }, total: "50.00" }));
    await activateCompany(page, companyId);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("the month popover moves the VAT summary to February 2028 and its CSV is that month's", async () => {
    const filtersFrom = invoiceFilters.length;
    const receivedFrom = receivedFilters.length;
    await go("/reports");
    const tab = page.getByTestId("tva-tab");
    await tab.waitFor({ timeout: limit(10_000) });
    await page.getByTestId("reports-period").click();
    const pop = page.getByTestId("reports-period-pop");
    const yearNow = walkNow().getFullYear();
    for (let y = yearNow; y < 2028; y++) await pop.getByRole("button", { name: "Anul următor" }).click();
    await pop.getByTitle("Februarie 2028").click();
    await eventually(async () => (await page.getByTestId("reports-period").innerText()).trim(), "Perioada: Februarie 2028");
    // Two validated invoices of 100 and 200 lei at 21 % (stored without decimals, written so): one
    // group; the draft is listed but not counted.
    await eventually(() => page.getByTestId("tva-group").count(), 1);
    await eventually(() => page.getByTestId("tva-group").innerText(), /21%\s+S — Standard\s+300,00\s+63,00\s+363,00/);
    await eventually(() => page.getByTestId("tva-figure-invoices").getByTestId("figure-value").innerText(), "2");
    await eventually(() => page.getByTestId("tva-invoice").count(), 3);
    await eventually(() => page.getByTestId("tva-invoices").innerText(), /29\.02\.2028/);
    // The invoices name their client as the invoice list answers it: the company's partners are not read.
    await eventually(async () => (await page.getByTestId("tva-invoice").allInnerTexts()).every((row) => row.includes('=HYPERLINK("http://x")')), true);
    assert.ok(calls.includes("list_invoices"));
    assert.deepEqual(calls.filter((c) => c === "list_contacts"), []);
    // Only the months shown are read (this one and the month the page opened on), each by its
    // issue dates: never the company's whole list to be cut to the month.
    const asked = invoiceFilters.slice(filtersFrom);
    assert.ok(asked.length > 0);
    for (const f of asked) assert.ok(f.dateFrom && f.dateTo && f.dateFrom.slice(0, 7) === f.dateTo.slice(0, 7), JSON.stringify(f));
    assert.ok(asked.some((f) => f.dateFrom === "2028-02-01" && f.dateTo === "2028-02-29"));
    // A busy month holds thousands of invoices: the page asks the backend to count them (pages of
    // no rows) and its table reads one page of 50, never the month's whole list.
    for (const f of asked) assert.ok(f.page && f.page.limit >= 0 && f.page.limit <= 50, JSON.stringify(f));
    assert.ok(asked.some((f) => f.page.limit === 0 && JSON.stringify(f.statuses) === JSON.stringify(["QUEUED", "SUBMITTED", "VALIDATED", "STORNED"])), JSON.stringify(asked));
    // The purchases journal's card counts the month's received invoices, which it asks as a
    // count of those days alone; the archive check names a few missing files, not all.
    await eventually(() => page.getByTestId("tva-card-purchaseJournal").innerText(), /\b1 document\b/);
    const receivedAsked = receivedFilters.slice(receivedFrom);
    assert.ok(receivedAsked.some((f) => f.dateFrom === "2028-02-01" && f.dateTo === "2028-02-29"), JSON.stringify(receivedAsked));
    for (const f of receivedAsked) assert.deepEqual([f.dateFrom.slice(0, 7) === f.dateTo.slice(0, 7), f.page], [true, { offset: 0, limit: 0 }], JSON.stringify(f));
    assert.ok(integrityChecks.length > 0);
    for (const args of integrityChecks) assert.deepEqual(args, { companyId, pathsLimit: 4 });

    const target = path.join(files, "raport-tva.csv");
    await confirmNext(target);
    await page.getByTestId("tva-export").click();
    await toastOf(page, `Raport TVA salvat: ${target}`).waitFor({ timeout: limit(10_000) });
    assert.equal(proposed.at(-1)?.defaultPath, "raport-tva-2028-02.csv");
    await eventually(() => existsSync(target), true);
    assert.equal(readFileSync(target, "utf8"), "\uFEFFCotă TVA,Bază impozabilă,TVA,Nr. Facturi\r\n21%,300.00,63.00,2\r\nTOTAL,300.00,63.00,2\r\n");
  });

  test("the register workbook is saved from its card", async () => {
    const target = path.join(files, "facturi.xlsx");
    await confirmNext(target);
    await page.getByTestId("tva-card-xlsx").click();
    await toastOf(page, `Export salvat: ${target}`).waitFor({ timeout: limit(10_000) });
    assert.equal(proposed.at(-1)?.defaultPath, "facturi.xlsx");
    await eventually(() => existsSync(target) && readFileSync(target).subarray(0, 2).toString(), "PK");
  });

  test("the archive card writes the company's invoice files as a ZIP and the check reads them", async () => {
    await page.getByTestId("tva-card-archive").click();
    const toast = toastOf(page, /Arhivă exportată: /);
    await toast.waitFor({ timeout: limit(10_000) });
    const written = (await toast.innerText()).replace(/^[\s\S]*Arhivă exportată: /, "").trim();
    assert.match(path.basename(written), /^export_\d{8}_\d{6}\.zip$/);
    await eventually(() => existsSync(written) && readFileSync(written).subarray(0, 2).toString(), "PK");
    await page.getByTestId("tva-archive-verify").click();
    // The check as its four rows: archived, (missing,) missing within the retention term, the term.
    const table = page.getByTestId("archive-integrity-table");
    await table.waitFor({ timeout: limit(10_000) });
    await eventually(() => table.getByTestId("integrity-archived").innerText(), /\d+ \/ \d+/);
    await table.getByTestId("integrity-under-retention").getByText("Lipsă sub termenul de păstrare").waitFor();
    await table.getByTestId("integrity-retention").getByText("de la sfârșitul exercițiului financiar (L82/1991)").waitFor();
    const [, archived, checked] = /(\d+) \/ (\d+)/.exec(await table.getByTestId("integrity-archived").innerText()).map(Number);
    assert.equal(archived, checked);

    // The two received invoices' files gone: the check names both, and counts them in each row.
    const gone = (await ipc("list_received_invoices", { filter: { companyId } })).items.map((r) => r.xmlPath);
    assert.equal(gone.length, 2);
    for (const file of gone) rmSync(file);
    await page.getByTestId("tva-archive-verify").click();
    const missing = table.getByTestId("integrity-missing");
    await missing.waitFor({ timeout: limit(10_000) });
    for (const file of gone) await missing.getByText(file, { exact: true }).waitFor();
    assert.match(await missing.innerText(), /Fișiere lipsă/);
    await eventually(() => table.getByTestId("integrity-archived").innerText(), new RegExp(`\\b${checked - 2} / ${checked}\\b[\\s\\S]*2 lipsă`));
    await eventually(() => table.getByTestId("integrity-under-retention").innerText(), /\b2\b[\s\S]*Acțiune necesară/);
    await page.getByTestId("tva-archive-check").getByText("2 fișiere lipsă").waitFor();
    await page.getByTestId("tva-archive-check").screenshot({ path: path.join(ARTIFACTS, "reports-archive-integrity.png") });
  });

  test("the aged balance of both directions and its CSV", async () => {
    await page.getByRole("tab", { name: "Vechime sold" }).click();
    const tab = page.getByTestId("aging-tab");
    await tab.waitFor({ timeout: limit(10_000) });
    await eventually(() => tab.getByTestId("aging-row").count(), 1);
    const row = tab.getByTestId("aging-row").first();
    await eventually(() => row.getByTestId("aging-d3160").innerText(), "60,50");
    await eventually(() => row.getByTestId("aging-current").innerText(), "—");
    await eventually(() => row.innerText(), /=HYPERLINK\("http:\/\/x"\)/);

    const target = path.join(files, "balanta.csv");
    await confirmNext(target);
    await tab.getByTestId("aging-export").click();
    await toastOf(page, `Balanță salvată: ${target}`).waitFor({ timeout: limit(10_000) });
    assert.match(proposed.at(-1)?.defaultPath ?? "", /^balanta-clienti-\d{4}-\d{2}-\d{2}\.csv$/);
    await eventually(() => existsSync(target), true);
    const lines = readFileSync(target, "utf8").split("\r\n");
    assert.equal(lines[2], `RO18547290,"'=HYPERLINK(""http://x"")",60.50,0.00,0.00,60.50,0.00,0.00`);

    await tab.getByTestId("aging-payable").click();
    await eventually(async () => /Furnizor <b>Nord<\/b> SRL/.test(await tab.getByTestId("aging-row").first().innerText()), true);
    await eventually(() => tab.getByTestId("aging-row").first().getByTestId("aging-d3160").innerText(), "80,00");
  });

  test("the last tab built, D406, opens on the monthly file with its three cadences", async () => {
    await page.getByRole("tab", { name: "D406 SAF-T" }).click();
    await page.getByTestId("saft-tab").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("saft-cadence-monthly").isChecked(), true);
    await eventually(() => page.locator("[data-testid^=saft-cadence-]").count(), 3);
    assert.equal(await page.getByTestId("reports-later").count(), 0);
    assert.deepEqual(realErrors(errors), []);
  });
});
