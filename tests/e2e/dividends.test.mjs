// The dividends page served by the real program: two distributions recorded through the
// form (one to a non-resident), the non-resident's country completed in the editor, the
// D205 previewed in the viewer, its export stopped by the validator's stand-in and then
// written with the override, the D207 card's export with its "not validated" toast, and a
// distribution deleted with its journal after the shell's confirmation.

import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const CNP = "1800101123450";

describe("dividends", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let out;
  const { ipc, sql, confirmNext, go, dukStandIn } = walkTools(() => server);
  const toast = (text) => toastOf(page, text);

  before(async () => {
    out = mkdtempSync(path.join(tmpdir(), "tavorin-dividends-"));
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
    await ipc("update_company", { id: companyId, input: { legalRepLastName: "Popescu", legalRepFirstName: "Maria", legalRepFunction: "Administrator" } });
    // The validator's kit as the user installs it, run by the stand-in for Java.
    await dukStandIn(out, "D205", "errors");
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  test("record, correct, declare and delete distributions", async () => {
    await go("/dividends");
    const view = page.getByTestId("dividends");
    await view.waitFor({ timeout: limit(10_000) });
    await view.getByTestId("dividends-empty").getByText("Nicio distribuire de dividende.").waitFor();
    await view.getByTestId("dividends-count").getByText("0 distribuiri", { exact: false }).waitFor();

    const form = page.getByTestId("dividend-create");
    const add = form.getByRole("button", { name: "Adaugă dividend" });
    await eventually(() => add.isDisabled(), true);
    await form.getByLabel("Data distribuirii").fill("2025-03-10");
    await form.getByLabel("Sumă brută (lei)").fill("1.000,00");
    await form.getByLabel("Beneficiar — nume (opțional)").fill("Ion Popescu");
    await form.getByLabel("CNP beneficiar (D205)").fill(CNP);
    await add.click();
    await toast("Dividend înregistrat + notă contabilă postată.").waitFor();
    await eventually(() => sql("SELECT gross_amount || '|' || tax_amount || '|' || beneficiary_cnp FROM dividends"), "1000.00|100.00|" + CNP);
    await eventually(() => sql("SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'DIVIDEND'"), "3");

    // The second to a non-resident: the date stays, the resident box is cleared.
    await form.getByLabel("Sumă brută (lei)").fill("500");
    await form.getByLabel("Beneficiar — nume (opțional)").fill("Hans Müller");
    await form.getByText("Beneficiar rezident fiscal în România").click();
    await add.click();
    await eventually(() => sql("SELECT COUNT(*) FROM dividends WHERE beneficiary_resident = 0 AND distribution_date = '2025-03-10'"), "1");
    await view.getByTestId("dividends-count").getByText("2 distribuiri", { exact: false }).waitFor();
    await page.getByTestId("d205-nonresident-warn").waitFor();
    await page.getByTestId("d207-card").waitFor();

    // The editor completes the non-resident's country, typed in lower case.
    const hans = page.getByTestId("dividend-row").filter({ hasText: "Hans Müller" });
    await hans.getByText("D207").waitFor();
    await hans.getByRole("button", { name: "Editează beneficiarul" }).click();
    const editor = page.getByTestId("dividend-editor");
    await editor.getByLabel("Țara de rezidență (D207)").fill("de");
    await eventually(() => editor.getByLabel("Țara de rezidență (D207)").inputValue(), "DE");
    await editor.getByRole("button", { name: "Salvează" }).click();
    await toast("Beneficiar actualizat.").waitFor();
    await editor.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT beneficiary_country FROM dividends WHERE beneficiary_resident = 0"), "DE");

    // D205 of 2025 in the viewer.
    const d205 = page.getByTestId("d205-card");
    await d205.getByLabel("An de venit").fill("2025");
    await d205.getByRole("button", { name: "Vizualizează / Editează XML" }).click();
    const viewer = page.getByTestId("xml-viewer");
    await viewer.waitFor({ timeout: limit(10_000) });
    await eventually(() => viewer.getAttribute("aria-label"), "d205-2025.xml");
    // The document is drawn first; its text is the other tab.
    await viewer.getByTestId("xml-view-xml").click();
    await viewer.getByText(`cifR="${CNP}"`).first().waitFor();
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });

    // The stand-in reports errors: nothing written, the issues and the override shown.
    const d205Path = path.join(out, "d205-2025.xml");
    await confirmNext(d205Path);
    await d205.getByRole("button", { name: "Export D205 (XML)" }).click();
    await toast("DUKIntegrator a găsit erori. Corectați-le sau exportați oricum.").waitFor();
    await page.getByTestId("d205-issues").getByText("E: cif invalid in campul cui").waitFor();
    assert.equal(existsSync(d205Path), false);
    await eventually(() => sql("SELECT COUNT(*) FROM declaration_filings"), "0");
    await confirmNext(d205Path);
    await d205.getByRole("button", { name: "Exportă oricum (ignoră DUK)" }).click();
    await toast(`D205 salvat cu erorile găsite de validatorul DUK — corectați-le înainte de depunere: ${d205Path}`).waitFor();
    await page.getByTestId("d205-issues").waitFor({ state: "detached" });
    await eventually(() => sql("SELECT kind || '|' || period FROM declaration_filings"), "D205|2025");
    assert.match(readFileSync(d205Path, "utf8"), /<declaratie205 xmlns="mfp:anaf:dgti:d205:declaratie:v3"/);

    // D207: written without a validation, and the toast says so.
    const d207 = page.getByTestId("d207-card");
    await d207.getByLabel("An de venit").fill("2025");
    const d207Path = path.join(out, "d207-2025.xml");
    await confirmNext(d207Path);
    await d207.getByRole("button", { name: "Export D207 (XML)" }).click();
    await toast(`D207 salvat (nevalidat — verificați înainte de depunere): ${d207Path}`).waitFor();
    await eventually(() => sql("SELECT COUNT(*) FROM declaration_filings WHERE kind = 'D207' AND period = '2025'"), "1");
    assert.match(readFileSync(d207Path, "utf8"), /Stat_R="DE"/);
    await eventually(() => sql("SELECT COUNT(*) FROM period_locks"), "0");

    // Delete after the confirmation: Cancel keeps it, OK removes it with its journal.
    const ion = page.getByTestId("dividend-row").filter({ hasText: "Ion Popescu" });
    await confirmNext("Cancel");
    await ion.getByRole("button", { name: "Șterge" }).click();
    await eventually(() => sql("SELECT COUNT(*) FROM dividends"), "2");
    await confirmNext("Ok");
    await ion.getByRole("button", { name: "Șterge" }).click();
    await eventually(() => sql("SELECT COUNT(*) FROM dividends"), "1");
    await eventually(() => sql("SELECT COUNT(*) FROM gl_journal WHERE source_type = 'DIVIDEND'"), "1");
    await eventually(() => page.getByTestId("dividend-row").count(), 1);

    assert.deepEqual(realErrors(errors), []);
  });
});
