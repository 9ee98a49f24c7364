// The payroll page in the page served by the real program: an employee created, edited
// (end date cleared, two dependants, the gross typed "4.600"), given a timesheet row, deactivated and deleted; a
// medical leave certificate added (code 15 forces RM) and deleted; a secondary office added
// (the tab's badge counts it); the payroll settings saved and reset; 1024 and 1440 px wide;
// March run with its totals and note, D112 previewed, refused by the validator's stand-in and
// exported anyway (the month locked), the REGES register and the register's workbook written; the simulator both ways and
// the reports page's salary calculator with amounts typed the Romanian way, in a Chromium whose
// own locale is American.

import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { inflateRawSync } from "node:zlib";
import { after, before, describe, test } from "node:test";
import {
  activateCompany,
  answerConfirm,
  bridgePost,
  clearToasts,
  eventually,
  launchBrowser,
  limit,
  passSignIn,
  realErrors,
  startTavorin,
  toastOf,
  walkTools,
  watchErrors,
  walkNow,
} from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

/** One entry of a ZIP file (a workbook), found through its central directory, as text. */
function zipEntry(bytes, name) {
  let end = bytes.length - 22;
  while (end >= 0 && bytes.readUInt32LE(end) !== 0x06054b50) end -= 1;
  assert.ok(end >= 0, "not a ZIP file");
  let at = bytes.readUInt32LE(end + 16);
  for (let i = 0; i < bytes.readUInt16LE(end + 10); i += 1) {
    const method = bytes.readUInt16LE(at + 10);
    const size = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const skip = nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
    const local = bytes.readUInt32LE(at + 42);
    if (bytes.toString("utf8", at + 46, at + 46 + nameLength) === name) {
      const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
      const data = bytes.subarray(start, start + size);
      return (method === 8 ? inflateRawSync(data) : data).toString("utf8");
    }
    at += 46 + skip;
  }
  assert.fail(`${name} is not in the ZIP file`);
}

describe("payroll records", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  const { ipc, sql, confirmNext, go, dukStandIn } = walkTools(() => server);
  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `payroll-${name}.png`) });
  const rows = () => page.getByTestId("employee-row");

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser({ args: ["--lang=en-US"] });
    context = await browser.newContext({ locale: "en-US", viewport: { width: 1280, height: 860 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    assert.equal(await page.evaluate(() => navigator.language), "en-US");
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("employees, timesheet, certificates and offices of the month", async () => {
    await go("/payroll");
    await page.getByTestId("payroll").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("employees-empty").getByText("Niciun angajat — adăugați angajați pentru a calcula salariile.").waitFor();

    // The rules the D112 applies are one line; their legal detail opens under "Detalii" and closes again.
    const rules = page.getByTestId("payroll-rules");
    const more = rules.getByRole("button", { name: "Detalii" });
    await more.waitFor();
    assert.equal(await rules.getByTestId("payroll-rules-detail").count(), 0);
    assert.ok((await rules.boundingBox()).height < 60, "the notice is a single line");
    await more.click();
    await rules.getByTestId("payroll-rules-detail").getByText("validatorul oficial (DUKIntegrator)", { exact: false }).waitFor();
    assert.equal(await rules.getByRole("button", { name: "Mai puțin" }).getAttribute("aria-expanded"), "true");
    await rules.getByRole("button", { name: "Mai puțin" }).click();
    await rules.getByTestId("payroll-rules-detail").waitFor({ state: "detached" });

    // A new employee; the gross typed in the Romanian form.
    await page.getByRole("button", { name: "Angajat nou" }).click();
    let dialog = page.getByTestId("employee-dialog");
    // Escape closes the dialog like its Cancel button.
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Angajat nou" }).click();
    await dialog.getByRole("button", { name: "Salvează angajat" }).click();
    await dialog.getByTestId("employee-dialog-error").getByText("Numele e obligatoriu.").waitFor();
    await dialog.getByLabel("Nume complet").fill("Maria Popescu");
    await dialog.getByLabel("CNP").fill("1800101221143");
    await dialog.getByLabel("Salariu brut").fill("4.500,50");
    await dialog.getByLabel("Data încetării contractului").fill("2026-12-31");
    await dialog.getByRole("button", { name: "Salvează angajat" }).click();
    await dialog.getByTestId("employee-dialog-error").getByText("CNP invalid: trebuie 13 cifre cu cifra de control corectă.").waitFor();
    await dialog.getByLabel("CNP").fill("1800101221144");
    // The personal deduction is the payroll's, never a typed 0: without dependants too,
    // Cod fiscal art. 77(4), December 2026 (minimum wage 4.325): 4.500,50 is in the fourth
    // 50-lei step above it, 20% − 4 × 0,5% = 18% × 4.325 = 778,50, rounded up to 779 lei.
    await eventually(() => dialog.getByTestId("employee-deduction").innerText(), "779,00 lei / lună");
    await shot("employee-dialog");
    await dialog.getByRole("button", { name: "Salvează angajat" }).click();
    await dialog.waitFor({ state: "detached" });
    await rows().first().getByText("Maria Popescu").waitFor();
    await rows().first().getByText("4.500,50").waitFor();
    await rows().first().getByText("779,00").waitFor();
    assert.equal(sql("SELECT gross_salary || '|' || contract_end_date FROM employees"), "4500.50|2026-12-31");
    await eventually(() => page.getByTestId("payroll-subtitle").innerText(), /1 angajat activ · fond brut 4\.500,50 RON/);

    // Edit: the end date cleared, two dependants.
    await rows().first().getByRole("button", { name: "Editează" }).click();
    dialog = page.getByTestId("employee-dialog");
    await dialog.getByRole("heading", { name: "Editează: Maria Popescu" }).waitFor();
    await dialog.getByLabel("Data încetării contractului").fill("");
    await dialog.getByLabel("Persoane în întreținere").selectOption("2");
    // A sum of lei: "4.600" is four thousand six hundred, as everywhere on the page.
    await dialog.getByLabel("Salariu brut").fill("4.600");
    await dialog.getByRole("button", { name: "Salvează angajat" }).click();
    await dialog.waitFor({ state: "detached" });
    await eventually(
      () => sql("SELECT IFNULL(contract_end_date, 'NULL') || '|' || persoane_intretinere || '|' || gross_salary FROM employees"),
      "NULL|2|4600",
    );
    await rows().first().getByText("2 în întreținere").waitFor();

    // A timesheet row of the month; a fractional day count is refused at the field.
    await page.getByRole("tab", { name: /Pontaj/ }).click();
    const line = page.getByTestId("pontaj-row").first();
    await line.getByRole("button", { name: "Editează" }).click();
    await line.getByLabel("Zile lucrate").fill("21,5");
    await line.getByLabel("Ore suplimentare").click();
    await eventually(() => line.getByRole("button", { name: "Salvează pontaj" }).isDisabled(), true);
    await line.getByLabel("Zile lucrate").fill("21");
    await line.getByLabel("Ore suplimentare").fill("1.5");
    await line.getByRole("button", { name: "Salvează pontaj" }).click();
    await line.getByRole("button", { name: "Șterge" }).waitFor();
    assert.equal(sql("SELECT worked_days || '|' || overtime_hours FROM pontaje"), "21|1.5");

    // A secondary office: the badge counts it beside the main office.
    await page.getByRole("tab", { name: /Sedii secundare/ }).click();
    await eventually(() => page.getByTestId("tab-count-3").innerText(), "1");
    await page.getByRole("button", { name: "Adaugă sediu" }).click();
    dialog = page.getByTestId("office-dialog");
    await dialog.getByLabel("CIF sediu").fill("0123");
    await dialog.getByRole("button", { name: "Salvează sediu" }).click();
    await dialog.getByText("CIF sediu secundar invalid — verificați cifra de control.").waitFor();
    await dialog.getByLabel("CIF sediu").fill(" RO18547290 ");
    await dialog.getByLabel("Denumire (opțional)").fill("Punct Cluj");
    await dialog.getByRole("button", { name: "Salvează sediu" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByTestId("office-row").getByText("RO18547290").waitFor();
    await eventually(() => page.getByTestId("tab-count-3").innerText(), "2");
    await page.getByTestId("office-main").getByText("Ștefan Țesătorie SRL").waitFor();

    // A certificate of the month: code 15 sends RM whatever was typed.
    const month = `${walkNow().getFullYear()}-${String(walkNow().getMonth() + 1).padStart(2, "0")}`;
    await page.getByRole("tab", { name: /Concedii medicale/ }).click();
    await page.getByRole("button", { name: "Adaugă certificat" }).click();
    dialog = page.getByTestId("leave-dialog");
    await dialog.getByLabel("Angajat", { exact: true }).selectOption({ label: "Maria Popescu" });
    await dialog.getByLabel("Serie certificat").fill("CCMAH");
    await dialog.getByLabel("Număr certificat").fill("8841220");
    await dialog.getByLabel("Cod boală (D_23)").fill("a09");
    await dialog.getByLabel("Cod indemnizație (D_9)").selectOption("15");
    await eventually(() => dialog.getByLabel("Cod boală (D_23)").inputValue(), "RM");
    await dialog.getByLabel("Data început").fill(`${month}-02`);
    await dialog.getByLabel("Data sfârșit").fill(`${month}-06`);
    await dialog.getByLabel("Zile angajator").fill("5");
    await dialog.getByLabel("Indemnizație angajator").fill("250,50");
    await shot("leave-dialog");
    await dialog.getByRole("button", { name: "Salvează certificat" }).click();
    await dialog.waitFor({ state: "detached" });
    const leave = page.getByTestId("leave-row").first();
    await leave.getByText("CM seria CCMAH nr. 8841220").waitFor();
    await leave.getByText("250,50").waitFor();
    assert.equal(sql("SELECT cod_boala || '|' || cod_indemnizatie || '|' || procent || '|' || suma_angajator FROM medical_leaves"), "RM|15|75|250.50");
    await eventually(() => page.getByTestId("tab-count-2").innerText(), "1");
    await confirmNext("Ok");
    await leave.getByRole("button", { name: "Șterge" }).click();
    await eventually(() => sql("SELECT COUNT(*) FROM medical_leaves"), "0");
    await shot("leave-deleted");
    await page.getByTestId("leaves-tab").getByText(/Niciun concediu medical înregistrat pentru/).waitFor();

    // Deactivated: shown after the active ones, dimmed, with its chip; then deleted.
    await page.getByRole("tab", { name: /Angajați/ }).click();
    await rows().first().getByRole("button", { name: "Editează" }).click();
    dialog = page.getByTestId("employee-dialog");
    await dialog.getByLabel("Angajat activ (debifați la încetarea contractului)").uncheck();
    await dialog.getByRole("button", { name: "Salvează angajat" }).click();
    await dialog.waitFor({ state: "detached" });
    await rows().first().getByText("inactiv").waitFor();
    assert.equal(sql("SELECT active FROM employees"), "0");
    await shot("employees");
    // Cancel keeps the employee; OK deletes it with its timesheet.
    await confirmNext("Cancel");
    await rows().first().getByRole("button", { name: "Șterge" }).click();
    await page.waitForTimeout(300);
    assert.equal(sql("SELECT COUNT(*) FROM employees"), "1");
    await confirmNext("Ok");
    await rows().first().getByRole("button", { name: "Șterge" }).click();
    await page.getByTestId("employees-empty").waitFor();
    assert.equal(sql("SELECT (SELECT COUNT(*) FROM employees) || '|' || (SELECT COUNT(*) FROM pontaje)"), "0|0");

    // The month's exports are there to use.
    await eventually(() => page.getByRole("button", { name: "Export D112 (XML)" }).isDisabled(), false);
    await eventually(() => page.getByRole("button", { name: "Export Registru Salariați (REGES)" }).isDisabled(), false);

    for (const width of [1024, 1440]) {
      await page.setViewportSize({ width, height: 860 });
      await page.getByRole("button", { name: "Angajat nou" }).waitFor();
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      assert.ok(overflow <= 0, `${width} px: the page scrolls sideways by ${overflow} px`);
      await shot(`width-${width}`);
    }
    await page.setViewportSize({ width: 1280, height: 860 });
    assert.deepEqual(realErrors(errors), []);
  });

  test("the payroll settings saved and reset", async () => {
    await go("/settings");
    const card = page.getByTestId("payroll-config-card");
    await card.waitFor({ timeout: limit(10_000) });
    await card.getByLabel("CAS reținut (angajat)").fill("9999");
    await card.getByRole("button", { name: "Salvează", exact: true }).click();
    await toastOf(page, "Contul «9999» nu există în planul de conturi.").waitFor();
    assert.equal(sql("SELECT COUNT(*) FROM payroll_config"), "0");
    await card.getByLabel("CAS reținut (angajat)").fill("4316");
    await card.getByRole("button", { name: "Salvează", exact: true }).click();
    await toastOf(page, "Configurație salvată.").waitFor();
    await card.getByTestId("payroll-config-override").waitFor();
    assert.equal(sql("SELECT cont_cas || '|' || IFNULL(cont_cam, 'NULL') FROM payroll_config"), "4316|NULL");
    await card.scrollIntoViewIfNeeded();
    await shot("settings");
    await card.getByRole("button", { name: "Resetează la implicit" }).click();
    await toastOf(page, "Configurație resetată la valorile implicite.").waitFor();
    await card.getByTestId("payroll-config-override").waitFor({ state: "detached" });
    await eventually(() => card.getByLabel("CAS reținut (angajat)").inputValue(), "4315");
    assert.equal(sql("SELECT COUNT(*) FROM payroll_config"), "0");
    assert.deepEqual(realErrors(errors), []);
  });

  test("the month's run, D112 previewed, refused, exported anyway; REGES; the register's XLSX", async () => {
    await ipc("update_company", {
      id: companyId,
      input: { legalRepLastName: "Popescu", legalRepFirstName: "Ana", legalRepFunction: "Administrator" },
    });
    await ipc("create_employee", {
      input: { companyId, cnp: "1800101221144", fullName: "Ion Vasile", grossSalary: "7000", employmentDate: "2024-02-01" },
    });
    // The validator's stand-in, answering with errors.
    await dukStandIn(path.join(server.dataDir, ".."), "D112", "errors");

    await go("/payroll");
    await page.getByTestId("payroll").waitFor({ timeout: limit(10_000) });
    // The page opens on the current month.
    await page.getByRole("tab", { name: "Stat de salarii" }).click();
    const register = page.getByTestId("payroll-register");
    await register.getByRole("button", { name: "Rulează stat salarii" }).click();
    await answerConfirm(page, { message: "Rulați statul de salarii" });
    await toastOf(page, "Stat de salarii postat — net total").waitFor({ timeout: limit(10_000) });
    const total = register.getByTestId("payroll-register-total");
    // Above the minimum wage and 2,000 lei the month has no personal deduction (art. 77 Cod fiscal),
    // whichever month the run falls in: 7,000 − CAS 1,750 − CASS 700 − tax 455 = 4,095.
    await total.getByText("7.000,00").waitFor();
    await total.getByText("4.095,00").waitFor();
    await register.getByTestId("payroll-register-note").getByText("a fost postată în jurnal la").waitFor();
    const month = (() => {
      const d = walkNow();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}`;
    })();
    await eventually(
      () => sql(`SELECT COUNT(*) || '|' || MIN(transaction_id) FROM gl_journal WHERE source_type = 'PAYROLL' AND company_id = '${companyId}'`),
      `1|SAL-${month.slice(5)}.${month.slice(0, 4)}`,
    );
    await shot("register");

    // D112: a wrong CAEN stops at the dialog; the preview opens in the viewer.
    await page.getByRole("button", { name: "Export D112 (XML)" }).click();
    const d112 = page.getByTestId("d112-dialog");
    await d112.getByTestId("d112-caen").fill("62 01");
    await d112.getByRole("button", { name: "Vizualizează / Editează XML" }).click();
    await toastOf(page, "Cod CAEN invalid — 4 cifre (ex. 6201).").waitFor();
    await d112.getByTestId("d112-caen").fill("6201");
    await d112.getByRole("button", { name: "Vizualizează / Editează XML" }).click();
    await page.getByTestId("xml-doc-d112").getByText("Declarația 112 — contribuții sociale și impozit pe venit").waitFor({ timeout: limit(10_000) });
    // The first Escape closes the viewer only; the dialog stays for the export.
    await page.keyboard.press("Escape");
    await page.getByTestId("xml-viewer").waitFor({ state: "detached" });
    await eventually(() => d112.isVisible(), true);

    // The stand-in refuses: the issues and the override; nothing written, nothing locked.
    // The program writes no export into its own data folder: the files go beside it.
    const outDir = path.join(server.dataDir, "..", "exporturi");
    mkdirSync(outDir, { recursive: true });
    const target = path.join(outDir, "d112-luna.xml");
    // The file's place, then the yes to filing a month not over yet (the walk runs in it).
    await bridgePost(server, "/test/dialog", { answers: [target, "Ok"] });
    await d112.getByRole("button", { name: "Generează XML" }).click();
    await d112.getByTestId("d112-issues").waitFor({ timeout: limit(15_000) });
    assert.equal(sql(`SELECT COUNT(*) FROM period_locks WHERE company_id = '${companyId}'`), "0");
    await bridgePost(server, "/test/dialog", { answers: [target, "Ok"] });
    await d112.getByRole("button", { name: "Exportă oricum (ignoră DUK)" }).click();
    await toastOf(page, "D112 (XML) exportat").waitFor({ timeout: limit(15_000) });
    await eventually(() => sql(`SELECT period || '|' || source FROM period_locks WHERE company_id = '${companyId}'`), `${month}|declaration:D112`);
    await eventually(() => sql(`SELECT kind || '|' || period FROM declaration_filings WHERE company_id = '${companyId}'`), `D112|${month}`);
    assert.ok(readFileSync(target, "utf8").includes('cnpAsig="1800101221144"'));
    // The month is locked now: a second run is refused.
    await register.getByRole("button", { name: "Rulează stat salarii" }).click();
    await answerConfirm(page, { message: "Rulați statul de salarii" });
    await toastOf(page, "salariile nu pot fi repostate").waitFor({ timeout: limit(10_000) });

    // The employee register for REGES.
    const reges = path.join(outDir, "registru.csv");
    await bridgePost(server, "/test/dialog", { answers: [reges] });
    await page.getByRole("button", { name: "Export Registru Salariați (REGES)" }).click();
    await toastOf(page, "Registru Salariați exportat (REGES-Online).").waitFor({ timeout: limit(10_000) });
    assert.ok(readFileSync(reges, "utf8").startsWith("Nume,CNP,Funcția,Cod COR,"));

    // The register as a workbook, of a month already declared and locked: the month's rows as
    // the run gave them, and the note it is in the books with.
    const workbook = path.join(outDir, "stat-salarii.xlsx");
    await bridgePost(server, "/test/dialog", { answers: [workbook] });
    await register.getByRole("button", { name: "Export XLSX" }).click();
    await toastOf(page, "a fost salvat în").waitFor({ timeout: limit(10_000) });
    const texts = zipEntry(readFileSync(workbook), "xl/sharedStrings.xml");
    assert.ok(texts.includes("Stat de salarii — Ștefan Țesătorie SRL (RO12345674)"), texts);
    assert.ok(texts.includes("Ion Vasile"), texts);
    assert.ok(texts.includes("Înregistrat în contabilitate: nota SALARII din "), texts);
    await shot("register-xlsx");
  });

  test("a month past the constants table: the figures it reuses, on the run and before the D112", async () => {
    await clearToasts(page);
    await go("/payroll");
    await page.getByTestId("payroll").waitFor({ timeout: limit(10_000) });
    // January of the year after the walk's day, which the table of salary figures does not hold.
    const next = walkNow().getFullYear() + 1;
    await page.getByTestId("period-pill").click();
    const picker = page.getByTestId("month-picker");
    await picker.getByRole("button", { name: "Anul următor" }).click();
    await shot("month-picker");
    await picker.getByTitle(`Ianuarie ${next}`).click();
    await page.getByRole("tab", { name: "Stat de salarii" }).click();
    const register = page.getByTestId("payroll-register");
    await register.getByRole("button", { name: "Rulează stat salarii" }).click();
    await answerConfirm(page, { message: "Rulați statul de salarii" });
    await toastOf(page, "Stat de salarii postat — net total").waitFor({ timeout: limit(10_000) });
    const reused = register.getByTestId("payroll-reused-constants");
    await reused.getByText("Constante salariale reutilizate").waitFor();
    await reused.getByText("Salariul minim brut: 4.325 lei (2026 sem. II); actualizați cu noul salariu minim.").waitFor();
    await reused.getByText("Suma neimpozabilă pentru salariul minim: 200 lei, pentru un brut de cel mult 4.600 lei (2026 sem. II).").waitFor();
    await shot("register-reused");

    // The D112 dialog shows them, and the export asks about them before anything is written.
    await page.getByRole("button", { name: "Export D112 (XML)" }).click();
    const d112 = page.getByTestId("d112-dialog");
    await d112.getByTestId("d112-reused-constants").getByText("Salariul minim brut: 4.325 lei (2026 sem. II); actualizați cu noul salariu minim.").waitFor();
    await d112.getByTestId("d112-caen").fill("6201");
    await shot("d112-reused");
    await d112.getByRole("button", { name: "Generează XML" }).click();
    const asked = await answerConfirm(page, { yes: false, message: `D112 pentru Ianuarie ${next} se calculează cu cifre reutilizate` });
    assert.ok(asked.includes("• Salariul minim brut: 4.325 lei (2026 sem. II)"), asked);
    assert.ok(asked.includes("Exportați declarația cu aceste cifre?"), asked);
    await eventually(() => d112.isVisible(), true);
    assert.equal(sql(`SELECT COUNT(*) FROM declaration_filings WHERE company_id = '${companyId}' AND period = '${next}-01'`), "0");
    await page.keyboard.press("Escape");
    await d112.waitFor({ state: "detached" });
  });

  test("the simulator and the salary calculator read Romanian amounts", async () => {
    const asked = [];
    page.on("request", (request) => {
      const command = /\/ipc\/(simulate_salary|simulate_salary_from_net|compute_payroll)$/.exec(request.url());
      if (command) asked.push({ command: command[1], ...JSON.parse(request.postData()) });
    });
    await clearToasts(page);
    await go("/payroll");
    await page.getByTestId("payroll").waitFor({ timeout: limit(10_000) });
    await page.getByRole("tab", { name: "Simulator salariu" }).click();
    const sim = page.getByTestId("salary-simulator");
    const amount = sim.getByTestId("sim-amount");
    const result = sim.getByTestId("sim-result");
    const problem = sim.getByTestId("sim-error");
    const calc = () => sim.getByRole("button", { name: "Calculează" }).click();
    // The months by their names.
    await eventually(() => sim.getByTestId("sim-month").locator("option").allInnerTexts(), [
      "Ianuarie", "Februarie", "Martie", "Aprilie", "Mai", "Iunie", "Iulie", "August", "Septembrie", "Octombrie", "Noiembrie", "Decembrie",
    ]);
    await sim.getByTestId("sim-year").fill("2026");
    await sim.getByTestId("sim-month").selectOption({ label: "Martie" });

    // Nothing typed, a word after the amount, a minus sign: the tab's own messages, nothing sent.
    await calc();
    await problem.getByText("Introduceți un salariu.").waitFor();
    await amount.fill("5000 lei");
    await eventually(() => problem.count(), 0);
    await calc();
    await problem.getByText("Valoare invalidă — ex. 5000 sau 4050.50").waitFor();
    await shot("simulator-refused");
    await amount.fill("-5000");
    await calc();
    await problem.getByText("Valoare invalidă — ex. 5000 sau 4050.50").waitFor();
    assert.equal(asked.length, 0);

    // "4.325" is four thousand three hundred and twenty-five lei; "4050,50" and "4.050,50" are
    // 4050.50, sent as 4050.5.
    await amount.fill("4.325");
    await calc();
    await result.getByText("4.325,00 RON").first().waitFor({ timeout: limit(10_000) });
    assert.equal(asked.at(-1).grossStr, "4325");
    assert.equal(await problem.count(), 0);
    for (const typed of ["4050,50", "4.050,50"]) {
      await amount.fill(typed);
      // Another amount drops the figures of the last one.
      await result.waitFor({ state: "detached" });
      await amount.press("Enter");
      await result.getByText("4.050,50 RON").first().waitFor({ timeout: limit(10_000) });
      assert.equal(asked.at(-1).grossStr, "4050.5");
    }
    await eventually(() => amount.inputValue(), "4.050,50");
    // The month, the dependants, the box and the mode each drop the result.
    await sim.getByTestId("sim-month").selectOption({ label: "Aprilie" });
    await result.waitFor({ state: "detached" });
    await calc();
    await result.waitFor({ timeout: limit(10_000) });
    assert.equal(asked.at(-1).opts.month, 4);
    await sim.getByTestId("sim-dependents").selectOption("2");
    await result.waitFor({ state: "detached" });
    await amount.fill("4050");
    await calc();
    await result.getByText("Deducerea personală 1.215,00 lei / lună (2 persoane în întreținere)").waitFor({ timeout: limit(10_000) });
    await sim.getByTestId("sim-dependents").selectOption("0");
    await sim.getByTestId("sim-month").selectOption({ label: "Martie" });
    await sim.getByTestId("sim-beneficiary").check();
    await result.waitFor({ state: "detached" });
    await calc();
    await result.getByText("2.574,00 RON").waitFor({ timeout: limit(10_000) });
    await shot("simulator");
    await sim.getByRole("button", { name: "Net → Brut" }).click();
    await result.waitFor({ state: "detached" });
    await amount.fill("2574");
    await calc();
    await result.getByText("4.279,00 RON").first().waitFor({ timeout: limit(10_000) });
    await result.getByText("Salariu brut (lei) (calculat)").waitFor();
    assert.equal(asked.at(-1).command, "simulate_salary_from_net");
    assert.equal(asked.at(-1).targetNetStr, "2574");
    await shot("simulator-net");

    // The reports page's calculator: its banner, the amounts read the same way and shown in the
    // Romanian form; a text that is not an amount is refused at its field and sends nothing.
    await go("/reports?view=salariu");
    const tab = page.getByTestId("salary-tab");
    await tab.waitFor({ timeout: limit(15_000) });
    await tab.getByText("Ratele 2026:").waitFor();
    await tab.getByText("Deducerea personală se preia din tabelul ANAF.", { exact: false }).waitFor();
    const sentBefore = asked.length;
    await tab.getByTestId("salary-gross").fill("6.500 lei");
    await tab.getByTestId("salary-compute").click();
    await tab.getByText("Număr nerecunoscut. Scrieți, de exemplu, 1.234,56 sau 1234.56.").waitFor();
    await shot("salary-calculator-refused");
    assert.equal(asked.length, sentBefore);
    await tab.getByTestId("salary-gross").fill("6.500");
    await tab.getByTestId("salary-compute").click();
    // 6500: CAS 1625, CASS 650, tax round(422.5) = 423, net 3802, CAM round(146.25) = 146.
    await eventually(() => tab.getByTestId("salary-gross").inputValue(), "6500");
    await eventually(() => tab.getByTestId("salary-result-net").innerText(), "3.802,00");
    await eventually(() => tab.getByTestId("salary-result-cas").innerText(), "1.625,00");
    await eventually(() => tab.getByTestId("salary-result-incomeTax").innerText(), "423,00");
    await eventually(() => tab.getByTestId("salary-result-cam").innerText(), "146,00");
    await eventually(() => tab.getByTestId("salary-result-totalEmployerCost").innerText(), "6.646,00");
    assert.deepEqual(asked.at(-1), { command: "compute_payroll", input: { gross: "6500", personalDeduction: "0" } });
    await tab.getByTestId("salary-gross").fill("5000");
    await tab.getByTestId("salary-deduction").fill("425,00");
    await tab.getByTestId("salary-compute").click();
    await eventually(() => tab.getByTestId("salary-result-net").innerText(), "2.967,00");
    assert.equal(asked.at(-1).input.personalDeduction, "425.00");
    await shot("salary-calculator");
    assert.deepEqual(realErrors(errors), []);
  });
});
