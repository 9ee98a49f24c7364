// The bank screens in the page served by the real program: on "/bank-import" the BRD MT940
// fixture imported with the file button and the camt.053.001.08 one dropped on the panel, a
// statement opened, the suggestion naming the invoice's number and amount rated strongest,
// confirmed and undone, a line ignored, the same file again answered as a duplicate, a CSV
// export with a "Sold" column read by its content with its balances; on "/bank" the cash register of a month of journals, the
// foreign-currency tab and the printed register (an HTML file written and opened).

import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const artifacts = path.join(here, "artifacts");
const fixtures = path.join(here, "..", "fixtures", "bank");
const mt940Path = path.join(fixtures, "brd_mt940.sta");
const camtPath = path.join(fixtures, "camt053_v08.xml");

describe("bank statements and the cash register", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  const { ipc, sql, go } = walkTools(() => server);
  const calls = [];
  const invoiceIds = [];

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `bank-${name}.png`), fullPage: true });
  }

  async function opened() {
    const response = await fetch(new URL("/test/opener", server.baseUrl), { headers: { "X-Tavorin-Token": server.token } });
    assert.equal(response.status, 200);
    return response.json();
  }

  const sent = (name) => calls.filter((c) => c.command === name).map((c) => JSON.parse(c.body));
  const toast = (text) => toastOf(page, text);

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    assert.equal((await bridgePost(server, "/test/opener", { record: true })).status, 200);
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
    company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", firstInvoiceNumber: 42 },
    });
    const alfa = await ipc("create_contact", { input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO" } });
    // FACT-0042 and FACT-0043, 600.00 each (504.20 + 19 % VAT), as the statements name them.
    for (const [issueDate, dueDate] of [["2025-02-20", "2025-03-20"], ["2025-02-21", "2025-03-21"]]) {
      const invoice = await ipc("create_invoice_draft", {
        input: { companyId: company.id, contactId: alfa.id, series: "FACT", issueDate, dueDate, currency: "RON", lines: [{ name: "Lucrări", quantity: 1, unit: "buc", unitPrice: 504.2, vatRate: 19, vatCategory: "S" }] },
      });
      for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: invoice.id, companyId: company.id, status, message: null });
      invoiceIds.push(invoice.id);
    }
    await activateCompany(page, company.id);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("an MT940 file by the button, its format read from it, the exact suggestion confirmed and undone, a line ignored", async () => {
    await go("/bank-import");
    await page.getByRole("heading", { name: "Import extras bancar", level: 2 }).waitFor({ timeout: limit(10_000) });
    await page.getByText("Niciun extras importat.").waitFor();
    await eventually(() => page.getByTestId("bank-import-sub").innerText(), /^0 import extras bancar · Ștefan Țesătorie SRL$/);
    await shot("empty");

    const chooser = page.waitForEvent("filechooser");
    await page.getByTestId("bank-pick-file").click();
    await (await chooser).setFiles(mt940Path);
    await toast("6 tranzacții importate").waitFor();
    // No format chosen: the program reads it from the file.
    assert.equal(sent("import_bank_statement")[0].sourceFormat, "AUTO");
    await eventually(() => sql("SELECT source_format FROM bank_statements"), "MT940");
    assert.equal(sent("import_bank_statement")[0].bankAccountId, null);
    await page.getByTestId("bank-statement-card").waitFor();
    await eventually(() => page.getByTestId("bank-integrity").innerText(), "✓ OK");
    await eventually(() => page.getByTestId("bank-opening").innerText(), "10.000,00 RON");
    await eventually(() => page.getByTestId("bank-closing").innerText(), "12.000,00 RON");
    // Its days are its lines' (1 to 5 March), not the day of the balance it opens with (29 February).
    await eventually(() => page.getByTestId("bank-statement-days").innerText(), "01.03.2024 – 05.03.2024");
    await eventually(async () => (await page.getByTestId("bank-counters").innerText()).replace(/\s+/g, " "), "0 Potrivite 6 Nepotrivite 0 Ignorate");

    const credit = page.getByTestId("bank-line").filter({ hasText: "plata fact 42 GAMA SRL" });
    await eventually(() => credit.innerText(), /2 sugestii/);
    await eventually(async () => (await credit.getByTestId("bank-line-amount").innerText()).trim(), "+600,00 RON");
    await credit.click();
    const detail = page.getByTestId("bank-line-detail");
    await detail.waitFor();
    // The line names FACT-0042 and pays its open amount: the strongest of the two.
    await eventually(() => detail.getByTestId("bank-suggestion").first().getAttribute("data-confidence"), "EXACT");
    await eventually(() => detail.getByTestId("bank-suggestion").first().innerText(), /4111\s+FACT-0042\s+Alfa Construcții SA\s+600,00\s+număr și sumă exacte/);
    await eventually(() => detail.getByTestId("bank-suggestion").nth(1).getAttribute("data-confidence"), "LOW");
    await shot("suggestions");
    await detail.getByTestId("bank-suggestion").first().getByTestId("bank-confirm").click();
    await toast("Potrivire confirmată și plată înregistrată.").waitFor();
    assert.deepEqual(sent("match_bank_txn").map((b) => Object.keys(b.args).sort()), [["companyId", "direction", "invoiceId", "txnId"]]);
    assert.equal(sent("match_bank_txn")[0].args.invoiceId, invoiceIds[0]);
    await eventually(() => page.locator("[data-testid=bank-line][data-status=MATCHED]").count(), 1);
    await eventually(() => sql("SELECT amount || '|' || paid_at || '|' || method FROM payments"), "600.00|2024-03-04|transfer");

    await page.getByTestId("bank-unmatch").click();
    await toast("Potrivire anulată.").waitFor();
    await eventually(() => page.locator("[data-testid=bank-line][data-status=MATCHED]").count(), 0);
    await eventually(() => sql("SELECT COUNT(*) FROM payments"), "0");

    const fee = page.getByTestId("bank-line").filter({ hasText: "COMISION ADMINISTRARE CONT" });
    await eventually(async () => (await fee.getByTestId("bank-line-amount").innerText()).trim(), /^-100,00 RON$/);
    await fee.click();
    const feeDetail = page.getByTestId("bank-line-detail").filter({ hasText: "Nicio sugestie de potrivire găsită." });
    await feeDetail.waitFor();
    await feeDetail.getByTestId("bank-ignore").click();
    await toast("Tranzacție marcată ca ignorată.").waitFor();
    await eventually(async () => (await page.getByTestId("bank-counters").innerText()).replace(/\s+/g, " "), "0 Potrivite 5 Nepotrivite 1 Ignorate");
    await shot("statement");
  });

  test("the same file again is a duplicate; a CAMT.053 file dropped on the panel", async () => {
    const chooser = page.waitForEvent("filechooser");
    await page.getByTestId("bank-pick-file").click();
    await (await chooser).setFiles(mt940Path);
    await toast("Extras deja importat (fișier identic).").waitFor();
    await page.getByTestId("bank-warnings").getByText("⚠ Extrasul a fost deja importat (fișier identic).").waitFor();
    await eventually(() => page.getByTestId("bank-integrity").innerText(), "fără solduri de verificat");

    await page.getByTestId("bank-back").click();
    await page.getByTestId("bank-format").selectOption("CAMT053");
    const bytes = [...readFileSync(camtPath)];
    const transfer = await page.evaluateHandle((data) => {
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(data)], "extras.xml", { type: "text/xml" }));
      return dt;
    }, bytes);
    await page.getByTestId("bank-drop-zone").dispatchEvent("drop", { dataTransfer: transfer });
    await toast("12 tranzacții importate").waitFor();
    assert.equal(sent("import_bank_statement").at(-1).sourceFormat, "CAMT053");
    await eventually(() => page.getByTestId("bank-line").count(), 12);
    await page.getByTestId("bank-back").click();
    await eventually(() => page.getByTestId("bank-statement-row").count(), 2);
    await eventually(() => page.getByTestId("bank-import-sub").innerText(), /^2 import extras bancar/);
  });

  test("a CSV export with a Sold column and no format chosen: read by its content, its balances shown", async () => {
    await page.getByTestId("bank-format").selectOption("AUTO");
    const csv = path.join(artifacts, "extras-sold.csv");
    await mkdir(artifacts, { recursive: true });
    // Newest first, as several banks export it; the balance after each line.
    writeFileSync(
      csv,
      "Data;Descriere;Suma;Sold\n07.03.2025;Plata FACT-0043 Alfa Constructii;600,00;2.140,00\n05.03.2025;Comision pachet;-10,00;1.540,00\n04.03.2025;Incasare avans;50,00;1.550,00\n",
    );
    const chooser = page.waitForEvent("filechooser");
    await page.getByTestId("bank-pick-file").click();
    await (await chooser).setFiles(csv);
    await toast("3 tranzacții importate").waitFor();
    assert.equal(sent("import_bank_statement").at(-1).sourceFormat, "AUTO");
    await eventually(() => page.getByTestId("bank-opening").innerText(), "1.500,00 RON");
    await eventually(() => page.getByTestId("bank-closing").innerText(), "2.140,00 RON");
    await eventually(() => page.getByTestId("bank-integrity").innerText(), "✓ OK");
    await eventually(() => sql("SELECT source_format || '|' || opening_balance || '|' || closing_balance FROM bank_statements ORDER BY rowid DESC LIMIT 1"), "CSV|1500.00|2140.00");
    // The bank's description is the line's text.
    const paid = page.getByTestId("bank-line").filter({ hasText: "Plata FACT-0043 Alfa Constructii" });
    await eventually(() => paid.innerText(), /2 sugestii/);
    await paid.click();
    const first = page.getByTestId("bank-line-detail").getByTestId("bank-suggestion").first();
    await eventually(() => first.getAttribute("data-confidence"), "EXACT");
    await eventually(() => first.innerText(), /FACT-0043/);
    await shot("csv-sold");
    await page.getByTestId("bank-back").click();
  });

  test("the cash register of a month, the foreign-currency tab and its print", async () => {
    const lines = (account, debit, credit) => [
      { accountCode: account, debit, credit: "" },
      { accountCode: "5121", debit: "", credit: debit },
    ];
    await ipc("seed_standard_accounts", { companyId: company.id });
    await ipc("create_manual_journal", { companyId: company.id, date: "2025-03-05", description: "Alimentare casierie", lines: lines("5311", "500.00") });
    await ipc("create_manual_journal", {
      companyId: company.id,
      date: "2025-03-07",
      description: "Plată furnizor numerar",
      lines: [
        { accountCode: "401", debit: "120.00", credit: "" },
        { accountCode: "5311", debit: "", credit: "120.00" },
      ],
    });
    await ipc("create_manual_journal", { companyId: company.id, date: "2025-03-10", description: "Depunere valută", lines: lines("5314", "995.00") });

    await go("/bank");
    await page.getByRole("heading", { name: "Registru de casă", level: 2 }).waitFor({ timeout: limit(10_000) });
    await page.getByTestId("cash-period").click();
    const picker = page.getByTestId("month-picker");
    await picker.waitFor();
    while (!(await picker.innerText()).includes("2025")) await picker.getByRole("button", { name: "Anul precedent" }).click();
    await picker.getByRole("button", { name: "Mar", exact: true }).click();
    await eventually(() => page.getByTestId("cash-period").innerText(), /Martie 2025/);
    // The month's entries come when its ledger is read, after the table is drawn.
    await eventually(() => page.getByTestId("cash-entry").count(), 2);
    await eventually(() => page.getByTestId("cash-entry").first().innerText(), /^05.03.2025/);
    await eventually(async () => /Sold final 380,00/.test((await page.getByTestId("cash-closing").innerText()).replace(/\s+/g, " ")), true);
    const gl = sent("general_ledger").at(-1);
    assert.deepEqual([gl.periodFrom, gl.periodTo], ["2025-03-01", "2025-03-31"]);
    // Only the two cash accounts are read, never the month's whole general ledger.
    assert.deepEqual([...new Set(sent("general_ledger").map((call) => call.accountCode))].sort(), ["5311", "5314"]);
    await shot("register");

    await page.getByRole("tab", { name: "Valută (5314)" }).click();
    await eventually(() => page.getByTestId("cash-entry").count(), 1);
    await eventually(() => page.getByTestId("cash-table").locator("thead").innerText(), /Sumă valută\s+Curs/);
    await page.getByTestId("cash-print").click();
    await eventually(async () => (await opened()).length, 1);
    const [file] = await opened();
    assert.match(file, /registru-casa-5314-2025-03\.html$/);
    const html = readFileSync(file, "utf8");
    assert.match(html, /^<!doctype html>\n<html lang="ro">/);
    assert.match(html, /<title>Registru de casă<\/title>/);
    assert.match(html, /5314 — Casa în valută · Martie 2025/);
    assert.match(html, /995,00/);
    assert.deepEqual(realErrors(errors), []);
  });
});
