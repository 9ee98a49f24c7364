// The sign-in screens, the users page, the notifications inbox and the settings cards of
// users and system, in the page served by the real program.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  ADMIN,
  activateCompany,
  bridgePost,
  eventually,
  fakeCompanies,
  launchBrowser,
  limit,
  passSignIn,
  realErrors,
  signIn,
  startTavorin,
  watchErrors,
} from "./harness.mjs";

describe("sign-in, users and settings", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  const calls = [];

  before(async () => {
    server = await startTavorin();
    browser = await launchBrowser();
    context = await browser.newContext();
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push({ command: match[1], body: request.postData() });
    });
    await fakeCompanies(page);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  async function openMenu(name) {
    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name }).click();
  }

  async function getSetting(key) {
    const answer = await bridgePost(server, "/ipc/get_setting", { key });
    assert.equal(answer.status, 200, answer.body);
    return JSON.parse(answer.body);
  }

  test("first start: the first-administrator form, a mismatch sends nothing, then straight into the application", async () => {
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await page.getByRole("heading", { name: "Configurare cont administrator" }).waitFor({ timeout: limit(10_000) });
    await eventually(async () => (await page.locator("body").innerText()).includes("Creați primul cont de administrator pentru a accesa Tavorin."), true);

    await page.getByPlaceholder("Nume utilizator (ex: admin)").fill(`  ${ADMIN.username}  `);
    await page.getByPlaceholder("Parolă (minim 8 caractere)").fill(ADMIN.password);
    await page.getByPlaceholder("Confirmare parolă").fill(`${ADMIN.password}x`);
    await page.getByRole("button", { name: "Creați contul", exact: true }).click();
    await eventually(() => page.getByTestId("auth-form-error").textContent(), "Parolele nu corespund.");
    assert.equal(calls.filter((c) => c.command === "auth_setup_admin").length, 0);

    await page.getByPlaceholder("Confirmare parolă").fill(ADMIN.password);
    await page.getByRole("button", { name: "Creați contul", exact: true }).click();
    await page.getByText("Cont administrator creat cu succes!").waitFor({ timeout: limit(10_000) });
    await page.locator(".sidebar").waitFor({ timeout: limit(10_000) });
    // The name goes out trimmed, the password exactly as typed.
    const sent = calls.filter((c) => c.command === "auth_setup_admin").map((c) => JSON.parse(c.body));
    assert.deepEqual(sent, [{ username: ADMIN.username, password: ADMIN.password }]);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the account card names the signed-in user and their role", async () => {
    const card = page.locator(".account-card");
    await eventually(() => card.getByTestId("account-text").locator("span").allTextContents(), ["admin", "Administrator"]);
    await eventually(() => card.locator(".avatar").textContent(), "A");
  });

  test("users page: own row, creating an account, refusals shown in the dialog", async () => {
    await openMenu("Utilizatori");
    await page.getByRole("heading", { name: "Utilizatori", level: 2 }).waitFor({ timeout: limit(10_000) });
    const own = page.locator('[data-testid=user-row][data-username="admin"]');
    await own.waitFor();
    await eventually(async () => (await own.textContent()).includes("(tu)"), true);
    await eventually(() => own.getByTestId("role-badge").textContent(), "Administrator");
    assert.equal(await own.locator("select").count(), 0);
    assert.equal(await own.getByRole("button", { name: "Dezactivare", exact: true }).count(), 0);
    await eventually(() => own.getByTestId("user-status").textContent(), "Activ");
    await eventually(() => own.getByRole("button", { name: "Resetare parolă" }).count(), 1);

    // A short password reaches the backend and its validation message stays in the dialog.
    await page.getByRole("button", { name: "+ Utilizator nou" }).click();
    const dialog = page.getByRole("dialog", { name: "Cont nou" });
    await dialog.getByPlaceholder("Nume utilizator").fill("  Maria.Pop  ");
    await dialog.getByPlaceholder("Parolă (minim 8 caractere)").fill("scurta");
    await eventually(() => dialog.getByRole("combobox").inputValue(), "operator");
    await dialog.getByRole("combobox").selectOption("contabil");
    await dialog.getByRole("button", { name: "Creați contul" }).click();
    const inline = dialog.getByTestId("dialog-error");
    await inline.waitFor();
    // The backend's own sentence, without the wire form's prefix.
    assert.doesNotMatch(await inline.textContent(), /^Date invalide: /);
    await eventually(() => inline.textContent(), /\w/);

    await dialog.getByPlaceholder("Parolă (minim 8 caractere)").fill("Parola-Maria-2026");
    await dialog.getByRole("button", { name: "Creați contul" }).click();
    await dialog.waitFor({ state: "detached" });
    const maria = page.locator('[data-testid=user-row][data-username="maria.pop"]');
    await maria.waitFor({ timeout: limit(10_000) });
    await eventually(() => maria.getByTestId("role-badge").textContent(), "Contabil");
    await eventually(async () => (await maria.textContent()).includes("Niciodată"), true);
    const created = calls.filter((c) => c.command === "create_user").map((c) => JSON.parse(c.body).input);
    assert.deepEqual(created.at(-1), { username: "Maria.Pop", password: "Parola-Maria-2026", role: "contabil" });

    // Another account's row can be deactivated and demoted at once.
    await maria.getByRole("button", { name: "Dezactivare", exact: true }).click();
    await maria.getByRole("button", { name: "Activare", exact: true }).waitFor({ timeout: limit(10_000) });
    await eventually(() => maria.getByTestId("user-status").textContent(), "Dezactivat");
    await maria.locator("select").selectOption("viewer");
    await page.waitForFunction(
      () => document.querySelector('[data-username="maria.pop"] [data-testid=role-badge]')?.textContent === "Cititor",
    );
    assert.deepEqual(realErrors(errors), []);
  });

  test("sign-out, a wrong password with the backend's text, then sign-in", async () => {
    await openMenu("Deconectare");
    await page.getByRole("heading", { name: "Autentificare" }).waitFor({ timeout: limit(10_000) });
    assert.equal(await page.getByRole("alert").count(), 0);

    await signIn(page, { password: "nu-este-parola" });
    const line = page.getByTestId("auth-form-error");
    await line.waitFor({ timeout: limit(10_000) });
    // The refusal is a validation error, shown as the sentence it is.
    await eventually(() => line.textContent(), "Nume de utilizator sau parolă incorectă.");
    await eventually(() => page.getByPlaceholder("Parolă", { exact: true }).inputValue(), "nu-este-parola");
    assert.equal(await page.locator(".sidebar").count(), 0);

    await signIn(page);
    await page.locator(".sidebar").waitFor({ timeout: limit(10_000) });
    await passSignIn(page);
    assert.deepEqual(realErrors(errors), []);
  });

  test("notifications inbox of a fresh installation", async () => {
    // The inbox lists the active company's messages: the company the page shows is made in the books.
    const made = await bridgePost(server, "/ipc/create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    assert.equal(made.status, 200, made.body);
    const companyId = JSON.parse(made.body).id;
    await fakeCompanies(page, [{ id: companyId, legalName: "Ștefan Țesătorie SRL", cui: "RO123456" }]);
    await activateCompany(page, companyId);
    await page.locator('[data-nav="mesaje-spv"]').click();
    await page.getByRole("heading", { name: "Mesaje SPV / Notificări" }).waitFor({ timeout: limit(10_000) });
    await page.getByTestId("notifications-empty").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("notifications-empty").textContent(), "Nicio notificare. Sistemul va afișa aici mesajele de la ANAF.");
    await eventually(() => page.getByTestId("notifications-sub").textContent(), "0 necitite · recipise, notificări, somații și decizii din SPV");
    await eventually(() => page.getByRole("button", { name: "Marchează toate citite" }).isDisabled(), true);
    await eventually(() => page.getByRole("button", { name: "Șterge citite" }).isDisabled(), true);
    await eventually(() => page.getByTestId("notifications-pager").textContent(), "Afișezi 0 din 0 mesaje");
    assert.deepEqual(realErrors(errors), []);
  });

  test("settings: preferences, quiet hours and environment are written at once", async () => {
    await openMenu("Setări");
    await page.getByRole("heading", { name: "Setări", level: 2 }).waitFor({ timeout: limit(10_000) });
    await page.getByTestId("app-version").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("settings-sub").textContent(), "Ștefan Țesătorie SRL · versiune 0.7.16");

    await page.getByTestId("pref-rejected").selectOption("inapp");
    await page.waitForFunction(() => document.querySelector("[data-testid=pref-rejected]")?.value === "inapp");
    await eventually(() => getSetting("notif_pref_rejected"), "inapp");
    await eventually(() => page.getByTestId("pref-validated").inputValue(), "os");

    const quiet = page.getByRole("switch", { name: "Ore liniștite" });
    await eventually(() => quiet.getAttribute("aria-checked"), "false");
    await quiet.click();
    await page.waitForFunction(() => document.querySelector('[aria-label="Ore liniștite"]')?.getAttribute("aria-checked") === "true");
    await eventually(() => getSetting("quiet_hours"), "1");
    await quiet.press("Enter");
    await page.waitForFunction(() => document.querySelector('[aria-label="Ore liniștite"]')?.getAttribute("aria-checked") === "false");
    await eventually(() => getSetting("quiet_hours"), "0");

    const envRow = page.getByTestId("anaf-env-row");
    await eventually(async () => (await envRow.textContent()).includes("https://api.anaf.ro/prod/FCTEL/rest/"), true);
    await envRow.getByRole("tab", { name: "Test" }).click();
    await page.waitForFunction(() =>
      document.querySelector("[data-testid=anaf-env-row]")?.textContent?.includes("https://api.anaf.ro/test/FCTEL/rest/"),
    );
    await eventually(() => getSetting("use_anaf_test_env"), "1");

    // The company's own log: its creation, the one thing done in its books.
    await eventually(() => page.getByTestId("activity-card").getByText("Companie creată — Ștefan Țesătorie SRL").count(), 1);
    assert.deepEqual(realErrors(errors), []);
  });
});
