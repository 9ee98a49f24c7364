// The reports page's D406 tab: the file of each cadence in the XML viewer under its
// name, the preview's refusal of a file above 25 MB, an official export the validator
// (its stand-in) refuses and the user exports anyway (filed, the month locked, the file
// opened), and the simple extract of the month's invoices through the save dialog. A quarter's
// view first posts its months to the ledger, the line under the buttons telling each.

import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, clearToasts, eventually, limit, realErrors, startDeclarationWalk, toastOf, walkTools, walkNow } from "./harness.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("D406 SAF-T", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let out;
  let invoice;
  const { ipc, sql, go, confirmNext, dukStandIn } = walkTools(() => server);

  const now = walkNow();
  const year = now.getFullYear();
  const mm = String(now.getMonth() + 1).padStart(2, "0");
  const month = `${year}-${mm}`;
  const quarter = Math.ceil((now.getMonth() + 1) / 3);

  before(async () => {
    ({ out, server, browser, page, errors, company } = await startDeclarationWalk("saft"));
    const co = company.id;
    await ipc("update_company", { id: co, input: { legalRepLastName: "Popescu", legalRepFirstName: "Ana", legalRepFunction: "Administrator" } });
    const client = await ipc("create_contact", { input: { companyId: co, contactType: "CUSTOMER", legalName: "Client & Fiii SRL", cui: "RO18547290", country: "RO" } });
    // A validated service of 1,000.00 + 210.00 this month.
    invoice = await ipc("create_invoice_draft", {
      input: { companyId: co, contactId: client.id, series: "FACT", issueDate: `${month}-02`, dueDate: `${month}-20`, currency: "RON", lines: [{ name: "Servicii", quantity: 1, unit: "H87", unitPrice: 1000, vatRate: 21, vatCategory: "S" }] },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId: co, status, message: null });
    await dukStandIn(out, "D406", "errors");
    await activateCompany(page, co);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `saft-${name}.png`), fullPage: true });
  }

  test("a quarter's view tells each month posted to the ledger while it goes", async () => {
    await go("/reports?view=saft");
    await page.getByTestId("saft-tab").waitFor({ timeout: limit(10_000) });
    const hook = async (route, name) => {
      const reply = await bridgePost(server, route, { name, timeoutMs: limit(15_000) });
      assert.equal(reply.status, 200, reply.body);
      return JSON.parse(reply.body);
    };
    const WRITTEN = "ledger.generate.month_written";
    const READING = "ledger.generate.after_sales";
    const progress = page.getByTestId("saft-progress");
    const view = page.getByTestId("saft-view");
    await page.getByTestId("saft-cadence-quarterly").check();

    // Held after a month is written, before it is told; then held again in a later month's reading.
    await hook("/test/pause", WRITTEN);
    await view.click();
    assert.equal((await hook("/test/pause/wait", WRITTEN)).reached, true);
    assert.equal(await progress.innerText(), "");
    await hook("/test/pause", READING);
    await hook("/test/release", WRITTEN);
    assert.equal((await hook("/test/pause/wait", READING)).reached, true);
    // The quarter's months are posted two at a time: one or two of them told by now.
    await eventually(() => progress.innerText(), /^Luna \d{4}-\d{2} înregistrată în contabilitate \([12] din 3\)…$/);
    await eventually(async () => (await view.innerText()).trim(), "Se generează…");
    await shot("progress");

    // Let go: the file in the viewer, the line gone.
    await hook("/test/release", READING);
    const viewer = page.getByTestId("xml-viewer");
    await viewer.waitFor({ timeout: limit(15_000) });
    await eventually(() => progress.innerText(), "");
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
  });

  test("three cadences viewed, the 25 MB refusal, a refused export exported anyway, the extract", async () => {
    await go("/reports?view=saft");
    await page.getByTestId("saft-tab").waitFor({ timeout: limit(10_000) });
    const viewer = page.getByTestId("xml-viewer");

    // Each cadence in the viewer, under its own name, with its bounds.
    for (const [cadence, tag, comment] of [
      ["quarterly", `T${quarter}`, "L"],
      ["annual", "anual", "A"],
      ["monthly", mm, "L"],
    ]) {
      await page.getByTestId(`saft-cadence-${cadence}`).check();
      // The bounds written as the page writes its days.
      const first = cadence === "annual" ? "01" : cadence === "quarterly" ? String(quarter * 3 - 2).padStart(2, "0") : mm;
      const last = cadence === "monthly" ? mm : "(?:03|06|09|12)";
      await eventually(() => page.getByTestId("saft-period").innerText(), new RegExp(`· 01\\.${first}\\.${year} – \\d{2}\\.${cadence === "annual" ? "12" : last}\\.${year}$`));
      await page.getByTestId("saft-view").click();
      await viewer.waitFor({ timeout: limit(15_000) });
      await eventually(() => viewer.getAttribute("aria-label"), `d406-${year}-${tag}.xml`);
      await viewer.getByTestId("saft-verdict").waitFor();
      await viewer.getByTestId("xml-view-xml").click();
      await eventually(() => page.getByTestId("xml-text").innerText(), new RegExp(`<HeaderComment>${comment}</HeaderComment>`));
      const xml = await page.getByTestId("xml-text").innerText();
      assert.match(xml, /<LastName>Popescu<\/LastName>/);
      if (cadence !== "annual") assert.match(xml, new RegExp(`<InvoiceNo>${invoice.fullNumber}</InvoiceNo>`));
      await page.keyboard.press("Escape");
      await viewer.waitFor({ state: "detached" });
    }

    // A month of some 40 000 ledger lines is beyond the preview: a volume fixture written at
    // once, where the ledger's commands would take a note of 40 000 lines.
    const co = company.id;
    sql(
      `INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, description, source_type, source_id) VALUES ('big', '${co}', 'NC', 'NC', 'NC-1', '${month}-10', 'Nota', 'TEST', 'big');` +
        `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) SELECT 'e' || i, 'big', i, '5121', '1.00', '0.00', '000', '000000' FROM n;`,
    );
    await page.getByTestId("saft-view").click();
    await toastOf(page, "Fișierul D406 depășește 25 MB și nu poate fi previzualizat — folosiți exportul oficial.").waitFor({ timeout: limit(30_000) });
    sql(`DELETE FROM gl_entry WHERE journal_pk = 'big'; DELETE FROM gl_journal WHERE id = 'big';`);
    await eventually(() => sql(`SELECT COUNT(*) FROM gl_entry WHERE journal_pk = 'big'`), "0");

    // The official export: the stand-in refuses; nothing is written or filed.
    await clearToasts(page);
    const target = path.join(out, `d406-oficial-${year}-${mm}.xml`);
    await confirmNext(target);
    await page.getByTestId("saft-official").click();
    await toastOf(page, "DUKIntegrator a găsit erori. Corectați-le sau exportați oricum.").waitFor({ timeout: limit(20_000) });
    await page.getByTestId("saft-duk-issues").getByText("E: cif invalid in campul cui").waitFor();
    assert.equal(existsSync(target), false);
    assert.equal(sql(`SELECT COUNT(*) FROM declaration_filings WHERE company_id = '${co}'`), "0");

    // Export anyway: written with the errors it was told of, filed, the month locked, the file opened.
    await clearToasts(page);
    await confirmNext(target);
    await page.getByTestId("saft-export-anyway").click();
    await toastOf(page, `D406 oficial salvat cu erorile găsite de validatorul DUK — corectați-le înainte de depunere: ${target}`).waitFor({ timeout: limit(20_000) });
    await eventually(() => sql(`SELECT kind || ' ' || period FROM declaration_filings WHERE company_id = '${co}'`), `SAFT ${month}`);
    await eventually(() => sql(`SELECT source FROM period_locks WHERE company_id = '${co}' AND period = '${month}'`), "declaration:SAFT");
    await eventually(() => existsSync(target) && readFileSync(target, "utf8").endsWith("</AuditFile>\n"), true);
    await eventually(() => existsSync(path.join(out, "opened.txt")) && readFileSync(path.join(out, "opened.txt"), "utf8").includes(target), true);

    // The simple extract of the month's invoices.
    await clearToasts(page);
    const extract = path.join(out, `saft-d406-${year}-${mm}.xml`);
    await confirmNext(extract);
    await page.getByTestId("saft-extract").click();
    await toastOf(page, `SAF-T D406 salvat: ${extract}`).waitFor({ timeout: limit(10_000) });
    await eventually(() => existsSync(extract) && readFileSync(extract, "utf8").includes("</AuditFile>"), true);
    const text = readFileSync(extract, "utf8");
    assert.ok(text.startsWith("\uFEFF<?xml"), text.slice(0, 20));
    assert.match(text, /<CustomerName>Client &amp; Fiii SRL<\/CustomerName>/);
    assert.deepEqual(realErrors(errors), []);
  });
});
