// The fixed-assets page in the page served by the real program: register an asset through
// the form, run June's depreciation and read its toast and run card, revalue and dispose of
// the asset, have its deletion refused, delete another one through the shell's
// confirmation, and move between the tabs and the search.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors, walkNow } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("fixed assets", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  const { ipc, sql, confirmNext, go } = walkTools(() => server);

  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `assets-${name}.png`) });
  const toast = (text) => toastOf(page, text);
  const rows = () => page.getByTestId("asset-row");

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
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("an asset registered, depreciated for June, revalued, disposed of; deletions", async () => {
    const year = walkNow().getFullYear();
    // The page sits among the stock group's further entries; the tray's navigation opens it.
    await go("/assets");
    await page.getByTestId("assets").waitFor({ timeout: limit(15_000) });
    await page.getByTestId("assets-empty").getByText(/Niciun mijloc fix/).waitFor();

    // The form: a blank description stops in the dialog; the backend's refusal shows in it.
    // Escape closes the form like its Cancel button; the focus starts inside it.
    await page.getByRole("button", { name: "Mijloc fix nou" }).click();
    const form = page.getByTestId("asset-form");
    await form.waitFor();
    assert.equal(await form.evaluate((el) => el.contains(document.activeElement)), true);
    await page.keyboard.press("Escape");
    await form.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Mijloc fix nou" }).click();
    await form.getByRole("button", { name: "Adaugă" }).click();
    await form.getByTestId("asset-form-error").getByText("Descrierea e obligatorie.").waitFor();
    await form.getByLabel("Descriere", { exact: true }).fill("Strung CNC");
    await form.getByLabel("Cod", { exact: true }).fill("MF-001");
    await form.getByLabel("Cont (21x)").fill("2131");
    await form.getByLabel("Data punerii în funcțiune (PIF)").fill(`${year}-05-10`);
    await form.getByLabel("Cost (lei)").fill("10000");
    await form.getByRole("button", { name: "Adaugă" }).click();
    await form.getByTestId("asset-form-error").getByText("Durata de amortizare trebuie să fie de cel puțin 1 lună.").waitFor();
    await form.getByLabel("Durată (luni)").fill("60");
    await shot("form");
    await form.getByRole("button", { name: "Adaugă" }).click();
    await form.waitFor({ state: "detached" });
    await rows().first().getByText("Strung CNC").waitFor();
    await eventually(
      () => sql("SELECT asset_code || '|' || account_id || '|' || date_of_acquisition || '|' || start_up_date || '|' || acquisition_cost || '|' || life_months FROM fixed_assets"),
      `MF-001|2131|${year}-05-10|${year}-05-10|10000|60`,
    );
    await rows().first().getByText(`10.05.${year}`).waitFor();

    // June's run: the preview, the toast, the run card and the journal.
    await page.getByRole("button", { name: /^Rulează amortizarea — / }).click();
    const run = page.getByTestId("asset-run-dialog");
    await run.waitFor();
    await page.keyboard.press("Escape");
    await run.waitFor({ state: "detached" });
    await page.getByRole("button", { name: /^Rulează amortizarea — / }).click();
    await run.getByLabel("Luna").selectOption("6");
    await run.getByLabel("Anul").selectOption(String(year));
    await run.getByRole("heading", { name: `Rulează amortizarea — Iunie ${year}` }).waitFor();
    await run.getByTestId("asset-run-preview").getByText("6811 = 2813").waitFor();
    await shot("run-dialog");
    await run.getByRole("button", { name: "Rulează amortizarea" }).click();
    await toast("Amortizare postată — total 166,67 lei (6811 = 281x).").waitFor();
    await run.waitFor({ state: "detached" });
    const card = page.getByTestId("assets-run");
    await card.getByText(`Rulare amortizare — stare per activ (iunie ${year})`).waitFor();
    await card.getByTestId("asset-run-row").getByText("9.833,33").waitFor();
    await card.getByText("Postată").waitFor();
    await eventually(
      () => sql(`SELECT source_id || '|' || transaction_date FROM gl_journal WHERE source_type = 'DEPREC'`),
      `${year}-06-01_${year}-06-30|${year}-06-30`,
    );
    await shot("after-run");

    // At 1024 the register keeps within its card: no sideways scroll, the row's button inside the window.
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.waitForTimeout(300);
    const fit = await page.getByTestId("assets-table").evaluate((table) => {
      const box = table.parentElement;
      const button = table.querySelector('[data-testid="asset-row"] button');
      return { table: table.scrollWidth, room: box.clientWidth, right: Math.round(button.getBoundingClientRect().right), window: window.innerWidth };
    });
    assert.ok(fit.table <= fit.room + 1 && fit.right <= fit.window, JSON.stringify(fit));
    await shot("register-1024");
    await page.setViewportSize({ width: 1280, height: 900 });

    // Revaluation at the end of the selected month.
    await rows().first().getByRole("button", { name: "Acțiuni" }).click();
    await page.getByTestId("asset-menu").getByRole("menuitem", { name: "Reevaluează" }).click();
    const revalue = page.getByTestId("asset-revalue-dialog");
    const confirmRevalue = revalue.getByRole("button", { name: "Reevaluează" });
    await eventually(() => confirmRevalue.isDisabled(), true);
    await revalue.getByLabel("Valoarea justă (lei)").fill("9500,50");
    await revalue.getByLabel("Data reevaluării").evaluate((el) => el.value).then((v) => assert.equal(v, `${year}-06-30`));
    await confirmRevalue.click();
    await toast("Mijloc fix reevaluat (notă ASSET_REVAL postată).").waitFor();
    await revalue.waitFor({ state: "detached" });
    await eventually(() => sql("SELECT fair_value || '|' || revaluation_date FROM asset_revaluations"), `9500.50|${year}-06-30`);

    // Disposal: the asset moves to its tab, faded, with its chip.
    await rows().first().getByRole("button", { name: "Acțiuni" }).click();
    await page.getByTestId("asset-menu").getByRole("menuitem", { name: "Scoate din funcțiune (6583)" }).click();
    const dispose = page.getByTestId("asset-dispose-dialog");
    await dispose.getByRole("button", { name: "Scoate din funcțiune" }).click();
    await toast("Mijloc fix scos din funcțiune (281x + 6583 / 21x).").waitFor();
    await dispose.waitFor({ state: "detached" });
    await page.getByTestId("assets-empty").getByText("Nicio înregistrare pentru filtrele aplicate.").waitFor();
    await page.getByRole("tab", { name: /Scoase din funcțiune/ }).click();
    await rows().first().getByText("Scos din funcțiune · 6583").waitFor();
    await eventually(() => sql("SELECT disposal_date || '|' || active FROM fixed_assets"), `${year}-06-30|0`);
    await eventually(() => sql("SELECT COUNT(*) FROM gl_journal WHERE source_type = 'DISPOSAL'"), "1");

    // A disposed asset offers edit, history and delete; its deletion is refused.
    await rows().first().getByRole("button", { name: "Acțiuni" }).click();
    const menu = page.getByTestId("asset-menu");
    await eventually(() => menu.getByRole("menuitem").allInnerTexts(), ["Istoric amortizare", "Editează", "Șterge"]);
    await confirmNext("Ok");
    await menu.getByRole("menuitem", { name: "Șterge" }).click();
    await toast("Mijlocul fix are înregistrări contabile (amortizări, reevaluări sau casare) — folosiți casarea, nu ștergerea.").waitFor();
    assert.equal(sql("SELECT COUNT(*) FROM fixed_assets"), "1");

    // Another asset, found by the search, deleted after the confirmation.
    await ipc("create_fixed_asset", { companyId, input: { assetCode: "MF-003", description: "Imprimantă", dateOfAcquisition: `${year}-03-01`, acquisitionCost: "1200", lifeMonths: 24 } });
    // Only the commissioning date given: it fills both dates.
    await page.getByRole("button", { name: "Mijloc fix nou" }).click();
    await form.getByLabel("Descriere", { exact: true }).fill("Laptop Dell");
    await form.getByLabel("Cod", { exact: true }).fill("MF-002");
    await form.getByLabel("Data punerii în funcțiune (PIF)").fill(`${year}-03-01`);
    await form.getByLabel("Cost (lei)").fill("4800");
    await form.getByLabel("Durată (luni)").fill("36");
    await form.getByRole("radio", { name: /^Accelerată/ }).check();
    await form.getByRole("button", { name: "Adaugă" }).click();
    await form.waitFor({ state: "detached" });
    await page.getByRole("tab", { name: /În funcțiune/ }).click();
    await eventually(() => rows().count(), 2);
    await page.getByRole("textbox", { name: "Caută activ…" }).fill("laptop");
    await eventually(() => rows().count(), 1);
    await shot("search");
    await rows().first().getByRole("button", { name: "Acțiuni" }).click();
    await confirmNext("Ok");
    await page.getByTestId("asset-menu").getByRole("menuitem", { name: "Șterge" }).click();
    await page.getByTestId("assets-empty").waitFor();
    await eventually(() => sql("SELECT group_concat(asset_code) FROM (SELECT asset_code FROM fixed_assets ORDER BY asset_code)"), "MF-001,MF-003");
    assert.deepEqual(realErrors(errors), []);
  });
});
