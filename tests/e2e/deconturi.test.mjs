// Treasury advances and expense reports in the page served by the real program: an advance
// typed in the Romanian number form, returned, and another deleted through the shell's
// confirmation; a report with the employee picked from the company's employees, its days
// filled from the dates, its per-diem preview, its lines, saved as a draft with the taxable
// badge, approved against nothing and printed to PDF.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("expense reports and treasury advances", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let employeeId;
  const { ipc, sql, confirmNext, go } = walkTools(() => server);

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `deconturi-${name}.png`), fullPage: true });
  const toast = (text) => toastOf(page, text);

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    const employee = await ipc("create_employee", { input: { companyId, cnp: "", fullName: "Ion Popescu", grossSalary: "4400" } });
    employeeId = employee.id;
    // Cash drawn from the bank: an advance paid in cash leaves the cash box.
    await ipc("seed_standard_accounts", { companyId });
    await ipc("create_manual_journal", {
      companyId,
      date: "2026-01-02",
      description: "Numerar din bancă",
      lines: [
        { accountCode: "5311", debit: "5000.00", credit: "" },
        { accountCode: "5121", debit: "", credit: "5000.00" },
      ],
    });
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("an advance granted, returned, and another deleted after confirming", async () => {
    await go("/deconturi");
    const view = page.getByTestId("deconturi");
    await view.waitFor({ timeout: limit(10_000) });
    await view.getByText("Avansuri acordate angajaților și deconturi de cheltuieli · Ștefan Țesătorie SRL").waitFor();
    await view.getByTestId("advances-empty").getByText("Niciun avans acordat.").waitFor();

    const form = page.getByTestId("grant-form");
    await form.getByLabel("Angajat").selectOption({ label: "Ion Popescu" });
    await form.getByLabel("Suma (RON)").fill("1.500,00");
    await form.getByLabel("Scop").fill("Deplasare Cluj");
    await form.getByLabel("Data").fill("2026-05-04");
    await form.getByTestId("grant-submit").click();
    await toast("Avans acordat și înregistrat în GL (542).").waitFor();
    await eventually(
      () => sql("SELECT amount || '|' || employee_id || '|' || method || '|' || status FROM treasury_advances"),
      `1500.00|${employeeId}|cash|granted`,
    );
    const row = page.getByTestId("advance-row").first();
    await row.getByText("04.05.2026").waitFor();
    await row.getByText("Ion Popescu").waitFor();
    await eventually(() => row.getByText("1.500,00").count(), 2);
    await row.getByText("Acordat").waitFor();
    await shot("advances");

    await row.getByRole("button", { name: "Restituie" }).click();
    const back = page.getByTestId("return-form");
    await back.getByLabel("Data restituire").fill("2026-05-10");
    await back.getByRole("button", { name: "Confirmă restituire" }).click();
    await toast("Avans restituit. Nota GL (5311/542) înregistrată.").waitFor();
    await row.getByText("Restituit").waitFor();
    assert.equal(await row.getByRole("button", { name: "Restituie" }).count(), 0);
    await eventually(
      () => sql("SELECT e.account_code || ':' || e.debit || ':' || e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'AVANS_RETURN' ORDER BY e.record_id"),
      "5311:1500.00:0.00\n542:0.00:1500.00",
    );

    await form.getByLabel("Suma (RON)").fill("200");
    await page.getByTestId("grant-head").click();
    await toast("Avans acordat și înregistrat în GL (542).").waitFor();
    await eventually(() => page.getByTestId("advance-row").count(), 2);
    const fresh = page.getByTestId("advance-row").filter({ hasText: "Acordat" });
    await confirmNext("Cancel");
    await fresh.getByRole("button", { name: "Șterge" }).click();
    await eventually(() => sql("SELECT count(*) FROM treasury_advances"), "2");
    await confirmNext("Ok");
    await fresh.getByRole("button", { name: "Șterge" }).click();
    await toast("Avans șters.").waitFor();
    await eventually(() => sql("SELECT count(*) FROM treasury_advances"), "1");
    await eventually(() => sql("SELECT count(*) FROM gl_journal WHERE source_type = 'AVANS_TREZORERIE'"), "1");
  });

  test("a report with its preview and lines, saved, approved and printed", async () => {
    await page.getByTestId("tab-deconturi").click();
    const form = page.getByTestId("report-form");
    await form.waitFor();
    await page.getByTestId("reports-empty").getByText("Niciun decont înregistrat.").waitFor();
    await form.getByLabel("Angajat (opțional)").selectOption({ label: "Ion Popescu" });
    await form.getByLabel("Destinație").fill("Brașov");
    await form.getByLabel("De la").fill("2026-03-02");
    await form.getByLabel("Până la").fill("2026-03-04");
    await form.getByTestId("days-span-hint").getByText("Interval calendaristic: 3 zile (inclusiv)").waitFor();
    await eventually(() => form.getByLabel("Zile delegare").inputValue(), "3");
    await form.getByLabel("Diurnă acordată (RON)").fill("300");
    await form.getByLabel("Salariu brut bază (RON) — plafonul B").fill("4400");
    await form.getByLabel("Data decont").fill("2026-03-05");
    await form.getByTestId("compute-cap").click();
    const preview = form.getByTestId("diurna-preview");
    await preview.getByText("172,50", { exact: true }).waitFor();
    await preview.getByText("127,50", { exact: true }).waitFor();
    await preview.getByText("Plafon A (2,5×23 lei):").waitFor();
    await preview.getByText("Plafon B (sal×3/22 zile luc.):").waitFor();
    await preview.getByText("Atenție:").waitFor();

    const submit = form.getByTestId("report-submit");
    await eventually(() => submit.isDisabled(), true);
    const first = form.getByTestId("report-line").first();
    await first.getByLabel("Categorie").selectOption({ label: "Transport" });
    await first.getByLabel("Descriere").fill("Tren");
    await first.getByLabel("Sumă (RON)").fill("120,50");
    await first.getByLabel("TVA ded.").fill("10");
    await form.getByRole("button", { name: "+ Linie nouă" }).click();
    await eventually(() => form.getByTestId("report-line").count(), 2);
    await shot("report-form");
    await submit.click();
    await toast("Decont creat (ciornă).").waitFor();
    await eventually(
      () => sql("SELECT employee_id || '|' || diurna_neimpozabila || '|' || diurna_impozabila || '|' || status FROM expense_reports"),
      `${employeeId}|172.50|127.50|draft`,
    );
    await eventually(() => sql("SELECT category || '|' || amount || '|' || vat_amount || '|' || account_code FROM expense_lines"), "transport|120.50|10|624");

    const row = page.getByTestId("report-row").first();
    await row.getByTestId("taxable-badge").waitFor();
    await row.getByText("Ciornă").waitFor();
    const detail = page.getByTestId("report-detail");
    await detail.getByText("Decont: Brașov · 05.03.2026").waitFor();

    await row.getByRole("button", { name: "Aprobă" }).click();
    const approve = page.getByTestId("approve-form");
    await approve.getByLabel("Data aprobare").fill("2026-03-06");
    await approve.getByRole("button", { name: "Confirmă aprobare + GL" }).click();
    await toast("Decont aprobat. Nota GL înregistrată.").waitFor();
    await row.getByText("Aprobat").waitFor();
    assert.equal(await row.getByRole("button", { name: "Aprobă" }).count(), 0);
    await eventually(
      () => sql("SELECT e.account_code || ':' || e.debit || ':' || e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'EXPENSE_REPORT' ORDER BY e.record_id"),
      // The train ticket's 120.50 holds its 10.00 of VAT.
      "625:300.00:0.00\n624:110.50:0.00\n4426:10.00:0.00\n5311:0.00:420.50",
    );
    await eventually(() => sql(`SELECT period || '|' || amount || '|' || period_lock_status FROM payroll_extra_income WHERE employee_id = '${employeeId}'`), "2026-03|127.50|open");
    await shot("report-approved");

    const pdf = path.join(ARTIFACTS, "deconturi-report.pdf");
    await page.emulateMedia({ media: "print" });
    await page.pdf({ path: pdf, format: "A4" });
    await page.emulateMedia({ media: "screen" });
    const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
    assert.match(text, /Decont: Brașov · 05.03.2026/);
    assert.match(text, /Angajat: Ion Popescu/);
    assert.match(text, /Tren/);
    assert.match(text, /120,50/);
    assert.doesNotMatch(text, /Decont nou/);
    assert.deepEqual(realErrors(errors), []);
  });
});
