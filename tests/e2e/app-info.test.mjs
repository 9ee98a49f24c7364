// The page served by `tavorin serve`, in headless Chromium: the token hand-over, the
// application card of the settings page read through the bridge, the language switch,
// the pre-paint theme script under the page's content-security policy, and the pages
// without a valid token.

import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";
import { eventually, fakeCompanies, limit, passSignIn, realErrors, serverAndBrowser, watchErrors } from "./harness.mjs";

const BAD_TOKEN_DETAIL = "Detalii: Cheia de acces nu mai este valabilă.";

describe("page served by tavorin", () => {
  const env = serverAndBrowser();

  /** A fresh browser context (own storage) with one page whose errors are collected. */
  async function openPage({ initScript } = {}) {
    const context = await env.browser.newContext();
    if (initScript) await context.addInitScript(initScript);
    const page = await context.newPage();
    const errors = watchErrors(page);
    await fakeCompanies(page);
    return { context, page, errors };
  }

  async function openSettings(page, settingsLabel = "Setări") {
    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name: settingsLabel }).click();
  }

  async function expectAppInfo(page, { version = "Versiune", dataDir = "Director date" } = {}) {
    await page.getByTestId("app-version").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("app-name").textContent(), "Tavorin");
    await eventually(() => page.getByTestId("app-version").textContent(), "0.7.16");
    await eventually(() => page.getByTestId("app-data-dir").textContent(), env.server.dataDir);
    await eventually(() => page.getByTestId("app-db-path").textContent(), path.join(env.server.dataDir, "data.db"));
    const labels = await page.locator("dt").allTextContents();
    assert.ok(labels.includes(version), `labels ${labels}`);
    assert.ok(labels.includes(dataDir), `labels ${labels}`);
  }

  test("token in the fragment: sign-in, app information through the bridge, fragment removed", async () => {
    const { context, page, errors } = await openPage();
    try {
      await page.goto(`${env.server.baseUrl}#token=${env.server.token}`);
      await passSignIn(page);
      await openSettings(page);
      await expectAppInfo(page);
      assert.equal(page.url(), env.server.baseUrl);
      assert.equal(await page.title(), "Tavorin");

      // A reload of the tab finds the token kept for it; the router starts again at "/".
      await page.reload();
      await passSignIn(page);
      await page.getByTestId("start-page").waitFor();
      await openSettings(page);
      await expectAppInfo(page);

      // The language switch re-renders in English and the choice survives a reload.
      await page.locator(".account-card").click();
      await page.getByRole("menuitem", { name: /Limbă/ }).click();
      await page.getByText("App information").waitFor();
      await eventually(() => page.getByTestId("language-pill").textContent(), "EN");
      assert.equal(await page.evaluate(() => localStorage.getItem("varnesta.lang")), "en");
      await page.reload();
      await passSignIn(page);
      await page
        .getByTestId("start-page")
        .getByText(/^(Overview|Select an active company to see the dashboard's figures\.)$/)
        .first()
        .waitFor();
      await openSettings(page, "Settings");
      await expectAppInfo(page, { version: "Version", dataDir: "Data directory" });

      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });

  test("token injected by the desktop window before any page script", async () => {
    const { context, page, errors } = await openPage({
      initScript: `window.__TAVORIN_TOKEN__ = ${JSON.stringify(env.server.token)};`,
    });
    try {
      await page.goto(env.server.baseUrl);
      await passSignIn(page);
      await openSettings(page);
      await expectAppInfo(page);
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });

  for (const [theme, colorScheme, dark] of [
    ["dark", "light", true],
    ["system", "dark", true],
    ["system", "light", false],
    ["light", "dark", false],
  ]) {
    test(`pre-paint theme script: theme ${theme} with a ${colorScheme} system scheme`, async () => {
      const { context, page, errors } = await openPage({
        initScript: `localStorage.setItem("varnesta-app-state", ${JSON.stringify(
          JSON.stringify({ state: { theme }, version: 2 }),
        )});`,
      });
      try {
        await page.emulateMedia({ colorScheme });
        await page.goto(`${env.server.baseUrl}#token=${env.server.token}`);
        // Before any script of the application has run, the class is the inline script's.
        await page.waitForFunction(() => document.readyState !== "loading");
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), dark);
        await passSignIn(page);
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), dark);
        assert.deepEqual(realErrors(errors), []);
      } finally {
        await context.close();
      }
    });
  }

  test("malformed stored state is ignored by the theme script", async () => {
    const { context, page, errors } = await openPage({
      initScript: `localStorage.setItem("varnesta-app-state", "{not json");`,
    });
    try {
      await page.goto(`${env.server.baseUrl}#token=${env.server.token}`);
      await passSignIn(page);
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), false);
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });

  test("without a token the page asks for the native application and makes no call", async () => {
    const { context, page, errors } = await openPage();
    const calls = [];
    page.on("request", (request) => {
      if (!request.url().includes("/assets/") && !request.url().endsWith(".png")) calls.push(request.url());
    });
    try {
      await page.goto(env.server.baseUrl);
      await page.getByRole("heading", { name: "Deschideți aplicația nativă" }).waitFor({ timeout: limit(10_000) });
      await eventually(async () => (await page.locator("body").innerText()).includes("Tavorin este o aplicație desktop și nu poate rula în browser."), true);
      assert.deepEqual(calls, [env.server.baseUrl]);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("a token the server refuses stops at the sign-in gate with the reason", async () => {
    const { context, page, errors } = await openPage();
    try {
      await page.goto(`${env.server.baseUrl}#token=${"0".repeat(64)}`);
      const alert = page.getByTestId("auth-error");
      await alert.waitFor({ timeout: limit(10_000) });
      await eventually(async () => (await alert.textContent()).startsWith("Nu s-a putut verifica sesiunea. Reporniți aplicația."), true);
      await eventually(async () => (await page.getByTestId("auth-error-detail").textContent()).startsWith(BAD_TOKEN_DETAIL), true);
      assert.equal(page.url(), env.server.baseUrl);
      // The refused request itself is reported by the browser; nothing else may be.
      assert.deepEqual(
        errors.filter((e) => !/status of 401/.test(e)),
        [],
      );
    } finally {
      await context.close();
    }
  });
});
