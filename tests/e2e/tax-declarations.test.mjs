// The reports page's tax returns: D100 computed for the quarter, previewed as a page and
// exported after the confirmation; D101 exported as rectificative; D700 with its section A
// from the company's legal representative, the review tick cleared by an edit and section B
// disabled with its hint; D710 with its initial amount taken from D100; the salary
// calculator.

import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { activateCompany, answerConfirm, bridgePost, clearToasts, eventually, limit, realErrors, startDeclarationWalk, toastOf, walkTools, walkNow } from "./harness.mjs";

describe("Tax returns", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;
  let out;
  const { ipc, sql, go } = walkTools(() => server);
  const answerDialog = async (answer) => {
    const reply = await bridgePost(server, "/test/dialog", { answers: [answer] });
    assert.equal(reply.status, 200, reply.body);
  };
  const now = walkNow();
  const year = now.getFullYear();
  const month = now.getMonth() + 1;
  const quarter = Math.ceil(month / 3);
  const day = `${year}-${String(month).padStart(2, "0")}-02`;
  const opened = () => (existsSync(path.join(out, "opened.txt")) ? readFileSync(path.join(out, "opened.txt"), "utf8") : "");

  before(async () => {
    ({ out, server, browser, page, errors, company } = await startDeclarationWalk("tax"));
    const co = company.id;
    await ipc("update_company", { id: co, input: { taxRegime: "micro", legalRepLastName: "Popescu", legalRepFirstName: "Ana", legalRepFunction: "Administrator" } });
    // The month's revenue of 248,300.00, recorded as a note of the ledger on the standard chart.
    await ipc("seed_standard_accounts", { companyId: co });
    await ipc("create_manual_journal", {
      companyId: co, date: day, description: "Venituri din vânzări",
      lines: [{ accountCode: "4111", debit: "248300", credit: "" }, { accountCode: "704", debit: "", credit: "248300" }],
    });
    await activateCompany(page, co);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  test("D100, D101, D700, D710 and the salary calculator", async () => {
    // D100: the quarter's micro-enterprise tax.
    await go("/reports?view=d100");
    await page.getByTestId("d100-tab").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("d100-compute").click();
    await eventually(() => page.getByTestId("d100-to-pay").innerText(), "2.483");
    await page.getByTestId("d100-preview").click();
    await eventually(() => opened().includes("d100.xml.html"), true);
    await eventually(() => page.getByTestId("d100-export").isDisabled(), true);
    await page.getByTestId("d100-confirm").check();
    const d100 = path.join(out, `d100_${year}_${quarter}.xml`);
    await answerDialog(d100);
    await page.getByTestId("d100-export").click();
    // The quarter the walk runs in is not over: the export asks first, naming the months it locks.
    await answerConfirm(page, { message: `Exportul înregistrează declarația D100 ca depusă și blochează lunile` });
    await toastOf(page, "XML D100 salvat (validatorul DUK nu a fost disponibil)").waitFor({ timeout: limit(15_000) });
    await eventually(() => sql(`SELECT kind || ' ' || period FROM declaration_filings WHERE company_id = '${company.id}'`), `D100 ${year}-${String(quarter * 3).padStart(2, "0")}`);
    assert.match(readFileSync(d100, "utf8"), /nume_declar="Popescu" prenume_declar="Ana" functie_declar="Administrator"/);
    await clearToasts(page);

    // D101: rectificative, filed for the year.
    await go("/reports?view=d101");
    await page.getByTestId("d101-tab").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("d101-priorLoss").fill("5000");
    await page.getByTestId("d101-compute").click();
    await eventually(() => page.getByTestId("d101-accountingResult").innerText(), "248.300,00");
    await page.getByTestId("d101-rect").check();
    await page.getByTestId("d101-confirm").check();
    const d101 = path.join(out, `d101_${year}.xml`);
    await answerDialog(d101);
    await page.getByTestId("d101-export").click();
    await answerConfirm(page, { message: "Exportul înregistrează declarația D101 ca depusă" });
    await toastOf(page, "XML D101 salvat").waitFor({ timeout: limit(15_000) });
    await eventually(() => sql(`SELECT is_rectificative FROM declaration_filings WHERE company_id = '${company.id}' AND kind = 'D101'`), "1");
    await clearToasts(page);

    // D700: section A only; an edit clears the tick; section B waits with its hint.
    await go("/reports?view=D700");
    await page.getByTestId("d700-tab").waitFor({ timeout: limit(15_000) });
    await eventually(() => page.getByTestId("d700-tva").isDisabled(), true);
    await eventually(() => page.getByTestId("d700-later-hint").innerText(), /nu sunt încă scrise în XML/);
    await page.getByTestId("d700-confirm").check();
    await page.getByTestId("d700-judet").fill("bv");
    await eventually(() => page.getByTestId("d700-judet").inputValue(), "BV");
    await eventually(() => page.getByTestId("d700-confirm").isChecked(), false);
    await page.getByTestId("d700-preview").click();
    await page.getByTestId("xml-viewer").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("xml-view-xml").click();
    await eventually(() => page.getByTestId("xml-text").innerText(), /Bifa_A="1"/);
    const xml = await page.getByTestId("xml-text").innerText();
    assert.match(xml, /totalPlata_A="1"/);
    await page.keyboard.press("Escape");
    await page.getByTestId("xml-viewer").waitFor({ state: "detached" });

    // D710: the initial amount from D100.
    await go("/reports?view=D710");
    await page.getByTestId("d710-tab").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("d710-from-d100").click();
    await toastOf(page, "Suma inițială pentru codul 121 pre-completată din D100.").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("d710-dati-0").inputValue(), "2483");
    await page.getByTestId("d710-missing").waitFor();
    await page.getByTestId("d710-datc-0").fill("2600");
    await page.getByTestId("d710-preview").click();
    await page.getByTestId("xml-viewer").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("xml-view-xml").click();
    await eventually(() => page.getByTestId("xml-text").innerText(), /suma_dat_C="2600"/);
    await page.keyboard.press("Escape");

    // The salary calculator.
    await go("/reports?view=salariu");
    await page.getByTestId("salary-tab").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("salary-gross").fill("5000");
    await page.getByTestId("salary-compute").click();
    await eventually(() => page.getByTestId("salary-result-net").innerText(), "2.925,00");
    await eventually(() => page.getByTestId("salary-result-totalEmployerCost").innerText(), "5.113,00");

    assert.equal(sql(`SELECT COUNT(*) FROM declaration_filings WHERE company_id = '${company.id}'`), "2");
    assert.deepEqual(realErrors(errors), []);
  });
});
