// Capital goods, provisions and accruals in the page served by the real program: a good
// with a VAT adjustment previewed and posted, a provision constituted once its three
// conditions are ticked, reversed and deleted through the shell's confirmations, and an
// accrual typed in the Romanian number form, recognised for a month and deleted.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, pickMonth, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("capital goods, provisions and accruals", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  const { ipc, sql, confirmNext, go } = walkTools(() => server);

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `period-documents-${name}.png`) });
  const toast = (text) => toastOf(page, text);

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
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

  test("a capital good, its adjustment previewed and posted, then deleted with its note", async () => {
    await go("/capital-goods");
    const view = page.getByTestId("capital-goods");
    await view.waitFor({ timeout: limit(10_000) });
    await view.getByTestId("capital-goods-empty").getByText("Niciun bun de capital.").waitFor();

    await view.getByRole("button", { name: "Adaugă bun" }).click();
    const form = page.getByTestId("cg-create-form");
    await form.getByLabel("Descriere").fill("Utilaj CNC");
    await form.getByLabel("Tip").selectOption("movable");
    await form.getByLabel("TVA dedusă (lei)").fill("210.000,00");
    await form.getByRole("button", { name: "Adaugă", exact: true }).click();
    await toast("Bun de capital înregistrat.").waitFor();
    await form.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT vat_deducted || '|' || adjustment_years || '|' || kind FROM capital_goods"), "210000.00|5|movable");

    const row = page.getByTestId("capital-good-row").first();
    await row.getByText("mobil · 5 ani").waitFor();
    await row.getByText("210.000,00").waitFor();
    await row.getByRole("button", { name: "Utilaj CNC" }).click();
    const panel = page.getByTestId("cg-adjustments");
    await panel.getByText("Nicio ajustare — bunul își păstrează utilizarea inițială.").waitFor();
    await panel.getByRole("button", { name: "Înregistrează ajustare" }).click();

    const record = page.getByTestId("cg-record-form");
    await record.getByLabel("% deducere nou").fill("50");
    await pickMonth(record, "Perioadă (decont)", "2025-06");
    await eventually(() => record.getByTestId("cg-preview-amount").innerText(), "-21.000,00");
    await record.getByText("Clawback — D 635 / C 4426 (TVA dedusă devine cost).").waitFor();
    await shot("adjustment");
    await record.getByRole("button", { name: "Înregistrează + postează" }).click();
    await toast("Ajustare înregistrată și postată în GL.").waitFor();
    const adjustment = panel.getByTestId("cg-adjustment-row").first();
    await adjustment.getByText("postat").waitFor();
    await adjustment.getByText("2/5").waitFor();
    await eventually(
      () => sql("SELECT j.transaction_date || '|' || e.account_code || '|' || e.debit FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id WHERE j.source_type = 'CAPGOOD_ADJ' AND e.record_id = 1"),
      "2025-06-30|635|21000.00",
    );
    await shot("register");

    await confirmNext("Ok");
    await row.getByRole("button", { name: "Șterge" }).click();
    await toast("Bun de capital șters.").waitFor();
    await view.getByTestId("capital-goods-empty").waitFor();
    await eventually(() => sql("SELECT (SELECT count(*) FROM capital_goods) || '|' || (SELECT count(*) FROM gl_journal)"), "0|0");
  });

  test("a provision on 1516: submit held until the three conditions, reversed and deleted after confirming", async () => {
    await go("/provisions");
    const view = page.getByTestId("provisions");
    await view.waitFor({ timeout: limit(10_000) });
    await view.getByTestId("provisions-empty").getByText("Niciun provizion.").waitFor();
    await view.getByRole("button", { name: "Constituie" }).click();

    const form = page.getByTestId("provision-form");
    await form.getByLabel("Cont provizion").selectOption("1516");
    await form.getByLabel("Sumă (lei)").fill("1.500,00");
    await form.getByLabel("Descriere").fill("Impozit contestat");
    await pickMonth(form, "Luna constituirii", "2025-03");
    const submit = form.getByRole("button", { name: "Constituie" });
    await eventually(() => submit.isDisabled(), true);
    await form.getByLabel("Obligație actuală dintr-un eveniment trecut").check();
    await form.getByLabel("Ieșire probabilă de resurse").check();
    await eventually(() => submit.isDisabled(), true);
    await form.getByLabel("Estimare credibilă a valorii").check();
    await eventually(() => submit.isDisabled(), false);
    await shot("provision-form");
    await submit.click();
    await toast("Provizion constituit (D 6812 / C 15x).").waitFor();
    await form.waitFor({ state: "detached" });
    const row = page.getByTestId("provision-row").first();
    await row.getByText("1.500,00").waitFor();
    await row.getByText("1516").waitFor();
    await eventually(() => sql("SELECT amount || '|' || status || '|' || created_period FROM provisions"), "1500.00|active|2025-03");

    await pickMonth(view, "Luna pentru reluare", "2025-06");
    await confirmNext("Ok");
    await row.getByRole("button", { name: "Reluare în 2025-06" }).click();
    await toast("Provizion reluat (D 15x / C 7812).").waitFor();
    await row.getByText("reluat 2025-06").waitFor();
    await eventually(() => sql("SELECT group_concat(source_type || '@' || transaction_date, ' ') FROM (SELECT * FROM gl_journal ORDER BY transaction_date)"), "PROVISION@2025-03-31 PROVISION_REVERSE@2025-06-30");
    await shot("provisions");

    await confirmNext("Ok");
    await row.getByRole("button", { name: "Șterge" }).click();
    await toast("Provizion șters.").waitFor();
    await view.getByTestId("provisions-empty").waitFor();
    await eventually(() => sql("SELECT (SELECT count(*) FROM provisions) || '|' || (SELECT count(*) FROM gl_journal)"), "0|0");
  });

  test("an accrual typed as 1.200,00, recognised for a month, then deleted", async () => {
    await go("/accruals");
    const view = page.getByTestId("accruals");
    await view.waitFor({ timeout: limit(10_000) });
    await view.getByTestId("accruals-empty").getByText("Nicio cheltuială/venit în avans.").waitFor();
    await view.getByRole("button", { name: "Adaugă" }).click();

    const form = page.getByTestId("accrual-form");
    await form.getByLabel("Cont cheltuială (6xx)").fill("613");
    await form.getByLabel("Descriere").fill("Asigurare RCA 12 luni");
    await form.getByLabel("Sumă totală (lei)").fill("1.200,00");
    await pickMonth(form, "Lună de start", "2025-01");
    await form.getByLabel("Eșalonare (luni)").fill("12");
    await form.getByRole("button", { name: "Înregistrează" }).click();
    await toast("Accrual înregistrat — constituirea a fost postată.").waitFor();
    await form.waitFor({ state: "detached" });
    const row = page.getByTestId("accrual-row").first();
    await row.getByText("1.200,00").waitFor();
    await row.getByText("Cheltuială").waitFor();
    await eventually(() => sql("SELECT total_amount || '|' || start_period || '|' || months FROM accruals"), "1200.00|2025-01|12");

    await pickMonth(view, "Luna de recunoscut", "2025-01");
    await view.getByRole("button", { name: "Recunoaște luna" }).click();
    await toast("Recunoaștere 2025-01: 100,00 RON postați.").waitFor();
    await pickMonth(view, "Luna de recunoscut", "2024-12");
    await view.getByRole("button", { name: "Recunoaște luna" }).click();
    await toast("Nicio tranșă activă în 2024-12.").waitFor();
    await eventually(() => sql("SELECT count(*) FROM gl_journal WHERE source_type = 'ACCRUAL' AND source_id = '2025-01'"), "1");
    await shot("accruals");

    await confirmNext("Ok");
    await row.getByRole("button", { name: "Șterge" }).click();
    await toast("Accrual șters.").waitFor();
    await view.getByTestId("accruals-empty").waitFor();
    // The month already run is rebuilt without it: nothing of it stays in the books.
    await eventually(() => sql("SELECT (SELECT count(*) FROM accruals) || '|' || (SELECT count(*) FROM gl_journal)"), "0|0");
    assert.deepEqual(realErrors(errors), []);
  });
});
