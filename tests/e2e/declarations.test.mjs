// The Declarations page: the month's D300 computed from the books, the official dialog with
// the company's legal representative proposed, the preview in the XML viewer and its table
// workbook, an official export the validator (its stand-in) refuses and the user exports
// anyway, the history entry with the file it keeps saved again and then deleted, the
// pre-filing warning of an invoice still at ANAF and the Intrastat check.

import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, answerConfirm, bridgePost, clearToasts, eventually, limit, passSignIn, realErrors, startDeclarationWalk, toastOf, walkTools, walkNow } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("Declarations", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let out;
  const { ipc, sql, go, dukStandIn } = walkTools(() => server);
  const answerDialogs = async (answers) => {
    const reply = await bridgePost(server, "/test/dialog", { answers });
    assert.equal(reply.status, 200, reply.body);
  };
  const answerDialog = (answer) => answerDialogs([answer]);

  const now = walkNow();
  const month = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;

  before(async () => {
    ({ out, server, browser, page, errors, company } = await startDeclarationWalk("decl"));
    const co = company.id;
    await ipc("update_company", {
      id: co,
      input: { legalRepLastName: "Popescu", legalRepFirstName: "Ana", legalRepFunction: "Administrator", caenCode: "6201", iban: "RO49AAAA1B31007593840000", bankName: "Banca Transilvania" },
    });
    const client = (await ipc("create_contact", { input: { companyId: co, contactType: "CUSTOMER", legalName: "Client SRL", cui: "RO18547290", country: "RO" } })).id;
    // A validated service of 1,000.00 + 210.00, one of 100.00 + 21.00 still at ANAF, an
    // intra-community delivery of goods of 5,000.00.
    for (const [d, name, price, vatRate, vatCategory, revenueKind, road] of [
      ["02", "Servicii", 1000, 21, "S", "service", ["QUEUED", "VALIDATED"]],
      ["03", "Servicii", 100, 21, "S", "service", ["QUEUED", "SUBMITTED"]],
      ["04", "Marfă", 5000, 0, "K", "goods", ["QUEUED", "VALIDATED"]],
    ]) {
      const invoice = await ipc("create_invoice_draft", {
        input: { companyId: co, contactId: client, series: "FACT", issueDate: `${month}-${d}`, dueDate: `${month}-20`, currency: "RON", lines: [{ name, quantity: 1, unit: "H87", unitPrice: price, vatRate, vatCategory, revenueKind }] },
      });
      for (const status of road) await ipc("set_invoice_status", { id: invoice.id, companyId: co, status, message: null });
    }
    // The validator's stand-in, set up as the user sets up the kit.
    await dukStandIn(out, "D300", "errors");
    await activateCompany(page, co);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  test("compute, dialog, preview and its workbook, a refused export exported anyway, the history, the checks", async () => {
    await go("/declarations");
    await page.getByTestId("card-d300").waitFor({ timeout: limit(10_000) });

    // The pre-filing checks of the month: one invoice is still at ANAF, declared from its issue.
    const preflight = page.getByTestId("preflight-panel");
    await preflight.getByText("1 factură(i) din perioadă sunt încă la ANAF; decontul le cuprinde la data emiterii.").waitFor({ timeout: limit(10_000) });

    // A month with VAT documents, due and not filed, reads as the other returns' cards do, before any computation.
    await eventually(() => page.getByTestId("d300-chip").innerText(), "De depus");
    await eventually(() => page.getByTestId("d394-chip").innerText(), "De depus");
    // The month holds an intra-Community delivery: its D390 is to file too.
    await eventually(() => page.getByTestId("d390-chip").innerText(), "De depus");

    // Compute: the month's sales by rate (the invoice still at ANAF among them) and the VAT payable.
    await page.getByTestId("d300-compute").click();
    const collected = page.getByTestId("d300-collected");
    await collected.getByText("21%").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("d300-balance").innerText(), "231,00 RON");
    await eventually(() => collected.innerText(), /1\.100,00/);

    // The official dialog proposes the company's legal representative and bank.
    await page.getByTestId("d300-preview").click();
    const dialog = page.getByTestId("d300-dialog");
    await dialog.waitFor();
    await eventually(() => page.getByTestId("rep-last").inputValue(), "Popescu");
    await eventually(() => page.getByTestId("rep-first").inputValue(), "Ana");
    await eventually(() => page.getByTestId("rep-function").inputValue(), "Administrator");
    await eventually(() => page.getByTestId("bank").inputValue(), "Banca Transilvania");
    await eventually(() => page.getByTestId("caen").inputValue(), "6201");
    await page.getByTestId("d300-dialog-submit").click();

    // The preview in the viewer, then its tables as a workbook.
    const viewer = page.getByTestId("xml-viewer");
    await viewer.waitFor({ timeout: limit(10_000) });
    // The return drawn as its labelled sections, re-validated by the validator's stand-in.
    const drawn = viewer.getByTestId("xml-doc-d300");
    await drawn.getByText("Decont de taxă pe valoarea adăugată (D300)").waitFor();
    await drawn.getByText("Nume declarant").first().waitFor();
    await drawn.getByText("Livrări taxabile cotă standard 21% — TVA colectată").waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, "declarations-xml-viewer-d300.png") });
    await viewer.getByTestId("xml-revalidate").click();
    await viewer.getByTestId("xml-validation").waitFor({ timeout: limit(15_000) });
    await viewer.getByTestId("xml-view-xml").click();
    await eventually(() => page.getByTestId("xml-text").innerText(), /nume_declar="Popescu"/);
    const xml = await page.getByTestId("xml-text").innerText();
    assert.match(xml, /R9_2="231"/);
    assert.match(xml, /R1_1="5000"/);
    const workbook = path.join(out, `d300-${month}.xlsx`);
    await answerDialog(workbook);
    await page.getByTestId("xml-xlsx").click();
    await toastOf(page, "Tabel XLSX salvat.").waitFor({ timeout: limit(10_000) });
    assert.equal(readFileSync(workbook).subarray(0, 2).toString(), "PK");
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    await clearToasts(page);

    // The official export of the running month asks first, saying what filing it locks
    // (yes), then the stand-in validator refuses; nothing is written or filed.
    const target = path.join(out, `d300-${month}.xml`);
    await page.getByTestId("d300-official").click();
    await dialog.waitFor();
    await answerDialogs([target]);
    await page.getByTestId("d300-dialog-submit").click();
    const question = await answerConfirm(page, { message: "Exportul înregistrează declarația D300 ca depusă și blochează luna" });
    assert.match(question, /niciun document și nicio notă contabilă a lunii \(facturi emise și primite, plăți, stocuri, salarii, amortizare, note contabile\) nu mai pot fi adăugate, modificate sau postate/);
    await toastOf(page, "DUKIntegrator a găsit erori. Corectați-le sau exportați oricum.").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("duk-panel").getByText("E: cif invalid in campul cui").waitFor();
    assert.equal(existsSync(target), false);
    assert.equal(sql(`SELECT COUNT(*) FROM declaration_filings WHERE company_id = '${company.id}'`), "0");

    // Export anyway (the yes to the running month kept): written, filed, the month
    // locked, and said to be saved over the validator's errors.
    await clearToasts(page);
    await answerDialog(target);
    await page.getByTestId("export-anyway").click();
    await toastOf(page, "D300 oficial salvat cu erorile găsite de validatorul DUK").waitFor({ timeout: limit(15_000) });
    await eventually(() => sql(`SELECT kind || ' ' || period || ' ' || anaf_status FROM declaration_filings WHERE company_id = '${company.id}'`), `D300 ${month} EXPORTED`);
    await eventually(() => sql(`SELECT source FROM period_locks WHERE company_id = '${company.id}' AND period = '${month}'`), "declaration:D300");
    await eventually(() => page.getByTestId("d300-chip").innerText(), "Exportată");
    assert.match(readFileSync(target, "utf8"), /totalPlata_A="/);
    await eventually(() => existsSync(path.join(out, "opened.txt")) && readFileSync(path.join(out, "opened.txt"), "utf8").includes(target), true);

    // The history after the page is read again, and its entry deleted.
    await page.reload();
    await passSignIn(page);
    await go("/declarations");
    const row = page.getByTestId("filing-row");
    await row.first().waitFor({ timeout: limit(10_000) });
    const [yyyy, mm] = month.split("-");
    await eventually(() => row.first().innerText(), new RegExp(`D300\\s+${mm}\\.${yyyy}[\\s\\S]*Exportată`));
    // The card says the month is filed, as its history does; the D394 of the month is still to file.
    await eventually(() => page.getByTestId("d300-chip").innerText(), "Exportată");
    await eventually(() => page.getByTestId("d394-chip").innerText(), "De depus");
    // The filing keeps the file it was filed with: the user's copy gone, the register saves it again.
    const filed = readFileSync(target, "utf8");
    rmSync(target);
    const kept = sql(`SELECT file_path FROM declaration_filings WHERE company_id = '${company.id}'`);
    assert.match(kept, new RegExp(`/archive/declarations/[^/]+/${month}/D300_[^/]+\\.xml$`));
    assert.equal(readFileSync(kept, "utf8"), filed);
    const again = path.join(out, `d300-${month}-copie.xml`);
    await clearToasts(page);
    await answerDialog(again);
    await row.first().getByTestId("filing-save-file").click();
    await toastOf(page, "Fișierul declarației a fost salvat").waitFor({ timeout: limit(10_000) });
    assert.equal(readFileSync(again, "utf8"), filed);
    await answerDialog("Ok");
    await row.first().getByRole("button", { name: "Șterge" }).click();
    await eventually(() => sql(`SELECT COUNT(*) FROM declaration_filings WHERE company_id = '${company.id}'`), "0");
    await page.getByText("Nicio declarație exportată încă.").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("d300-chip").innerText(), "De depus");

    // A month with no intra-Community operation (January of the year before): its D390 is not
    // filed, and the card says why; then back to the walk's month.
    const names = ["Ianuarie", "Februarie", "Martie", "Aprilie", "Mai", "Iunie", "Iulie", "August", "Septembrie", "Octombrie", "Noiembrie", "Decembrie"];
    const pop = page.getByTestId("period-pop");
    // The period button is the other pickers' own: the month, then the chevron icon (no text triangle).
    const periodButton = page.getByTestId("period-button");
    assert.equal((await periodButton.innerText()).trim(), `${names[Number(mm) - 1]} ${yyyy}`);
    assert.equal(await periodButton.locator("svg").count(), 2);
    assert.equal(await periodButton.getAttribute("aria-expanded"), "false");
    await page.getByTestId("period-button").click();
    await pop.getByRole("button", { name: "Anul precedent" }).click();
    await pop.getByTitle(`Ianuarie ${Number(yyyy) - 1}`).click();
    await eventually(() => page.getByTestId("d390-chip").innerText(), "Nu se depune");
    await page.getByTestId("d390-why").getByText("(art. 325 Cod fiscal)", { exact: false }).waitFor({ timeout: limit(10_000) });
    await page.getByTestId("period-button").click();
    await pop.getByRole("button", { name: "Anul următor" }).click();
    await pop.getByTitle(`${names[Number(mm) - 1]} ${yyyy}`).click();
    await eventually(() => page.getByTestId("d390-chip").innerText(), "De depus");
    // The month stays locked: the history is not the lock.
    assert.equal(sql(`SELECT COUNT(*) FROM period_locks WHERE company_id = '${company.id}'`), "1");

    // Intrastat: the year's dispatches of goods.
    await page.getByTestId("intrastat-check").click();
    await toastOf(page, "Praguri Intrastat actualizate.").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("intrastat-dispatches").innerText(), "5.000,00 lei");
    await eventually(() => page.getByTestId("intrastat-chip").innerText(), "Sub prag");

    // The returns computed on the reports page: D100 by its quarter, D101 by the income year,
    // and each card leads to its tab there, the month kept as the frame's own.
    const [y, m] = month.split("-").map(Number);
    await eventually(() => page.getByTestId("d100-quarter").innerText(), `T${Math.ceil(m / 3)} ${y}`);
    await eventually(() => page.getByTestId("card-d101").innerText(), new RegExp(`An ${y - 1}`));
    await page.getByTestId("card-d390").getByRole("button", { name: "Calculează" }).click();
    await page.getByTestId("reports-tabs").getByRole("tab", { name: "D390", selected: true }).waitFor({ timeout: limit(10_000) });
    await page.getByTestId("reports-tab-d390").waitFor();
    assert.deepEqual(realErrors(errors), []);
  });
});
