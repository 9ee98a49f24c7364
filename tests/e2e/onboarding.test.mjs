// The first-run wizard against the ANAF register fake: the company it saves keeps what the
// lookup returned, the fields the form shows and those it has no field for.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { startFakeRegisters } from "./fake-anaf.mjs";
import { eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

const REGISTER = [
  {
    cui: 12345674,
    name: "Ștefan Țesătorie SRL",
    address: "Str. Lânii 4",
    city: "Brașov",
    county: "BV",
    regCom: "J08/123/2010",
    phone: "0268 000 111",
    postalCode: "500001",
    vatPayer: true,
  },
];

describe("first-run wizard", () => {
  let fake;
  let server;
  let browser;
  let page;
  let errors;
  const calls = [];

  before(async () => {
    fake = await startFakeRegisters({ anaf: REGISTER });
    server = await startTavorin({ env: { TAVORIN_ANAF_WS_BASE_URL: fake.baseUrl } });
    browser = await launchBrowser();
    page = await (await browser.newContext()).newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push({ command: match[1], body: request.postData() });
    });
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    await fake?.stop();
  });

  const sql = (statement) =>
    execFileSync("sqlite3", ["-cmd", ".timeout 5000", path.join(server.dataDir, "data.db"), statement], { encoding: "utf8" }).trim();

  test("the company found in the register is saved with its trade-register number, postal code and phone", async () => {
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    await page.getByRole("heading", { name: "Bun venit la Tavorin" }).waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: "Începe configurarea" }).click();
    await page.getByPlaceholder("ex. RO12345678").fill("RO12345674");
    await page.getByRole("button", { name: "Caută la ANAF" }).click();
    await page.getByText("Date preluate din registrul ANAF").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByPlaceholder("S.C. Exemplu S.R.L.").inputValue(), "Ștefan Țesătorie SRL");

    // Who signs the declarations and the main activity, typed here: D112 and D406 need them.
    await page.getByLabel("Nume", { exact: true }).fill("Ionescu");
    await page.getByLabel("Prenume", { exact: true }).fill("Maria");
    await page.getByLabel("Funcție", { exact: true }).fill("Administrator");
    await page.getByLabel("Cod CAEN principal").fill("471");
    await page.getByRole("button", { name: "Continuă" }).click();
    await page.getByText("Cod CAEN invalid — introduceți 4 cifre (ex. 6201).").waitFor();
    await page.getByLabel("Cod CAEN principal").fill("1392");
    mkdirSync(ARTIFACTS, { recursive: true });
    await page.screenshot({ path: path.join(ARTIFACTS, "onboarding-company.png"), fullPage: true });

    await page.getByRole("button", { name: "Continuă" }).click();
    await page.getByRole("heading", { name: "Conectare ANAF SPV" }).waitFor({ timeout: limit(10_000) });
    // The authorisation is offered, without the hint of a later version.
    await eventually(() => page.getByRole("button", { name: /Conectează-te la ANAF/ }).isDisabled(), false);
    assert.equal(await page.getByTestId("later-hint").count(), 0);

    const [sent] = calls.filter((c) => c.command === "create_company").map((c) => JSON.parse(c.body).input);
    assert.equal(sent.registryNumber, "J08/123/2010");
    assert.equal(sent.postalCode, "500001");
    assert.equal(sent.phone, "0268 000 111");
    assert.equal(sql("SELECT legal_name || '|' || registry_number || '|' || postal_code || '|' || phone || '|' || county FROM companies"), "Ștefan Țesătorie SRL|J08/123/2010|500001|0268 000 111|BV");
    assert.equal(sql("SELECT legal_rep_last_name || '|' || legal_rep_first_name || '|' || legal_rep_function || '|' || caen_code FROM companies"), "Ionescu|Maria|Administrator|1392");

    // The numbering continues the series the company had in its previous program.
    await page.getByRole("button", { name: /Poți face asta mai târziu/ }).click();
    await page.getByRole("heading", { name: "Serie și numerotare facturi" }).waitFor();
    await page.getByTestId("onboarding-first-number").fill("125");
    await page.getByText("FAC-0125").waitFor();
    // The list of companies read again (the window focused, as a busy machine's slow answers
    // made happen in the whole run of the walks) now holds the new company: the wizard stays
    // until its last step.
    await page.evaluate(() => {
      window.dispatchEvent(new Event("visibilitychange"));
      window.dispatchEvent(new Event("focus"));
    });
    await page.getByRole("heading", { name: "Serie și numerotare facturi" }).waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, "onboarding-numbering.png"), fullPage: true });
    await page.getByRole("button", { name: "Continuă" }).click();
    await page.getByRole("heading", { name: "Gata de pornire" }).waitFor({ timeout: limit(10_000) });
    assert.equal(sql("SELECT invoice_series || '|' || last_invoice_number FROM companies"), "FAC|124");
    assert.deepEqual(realErrors(errors), []);
  });
});
