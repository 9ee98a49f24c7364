// The page served by `tavorin serve`, in headless Chromium: the token hand-over, the
// application information read through the bridge, the language switch, the pre-paint
// theme script under the page's content-security policy, and the pages without a token.

import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launchBrowser, startTavorin, watchErrors } from "./harness.mjs";

const NO_TOKEN_TEXT = "Nu s-au putut încărca informațiile aplicației. Lipsește cheia de acces.";
const BAD_TOKEN_TEXT = "Nu s-au putut încărca informațiile aplicației. Cheia de acces nu mai este valabilă.";

describe("page served by tavorin", () => {
  let server;
  let browser;

  before(async () => {
    server = await startTavorin();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  /** A fresh browser context (own storage) with one page whose errors are collected. */
  async function openPage({ initScript } = {}) {
    const context = await browser.newContext();
    if (initScript) await context.addInitScript(initScript);
    const page = await context.newPage();
    const errors = watchErrors(page);
    return { context, page, errors };
  }

  async function expectAppInfo(page, { version = "Versiune", dataDir = "Director date" } = {}) {
    await page.getByTestId("app-version").waitFor({ timeout: 10_000 });
    assert.equal(await page.getByRole("heading", { level: 1 }).textContent(), "Tavorin");
    assert.equal(await page.getByTestId("app-name").textContent(), "Tavorin");
    assert.equal(await page.getByTestId("app-version").textContent(), "0.7.16");
    assert.equal(await page.getByTestId("app-data-dir").textContent(), server.dataDir);
    assert.equal(await page.getByTestId("app-db-path").textContent(), path.join(server.dataDir, "data.db"));
    const labels = await page.locator("dt").allTextContents();
    assert.ok(labels.includes(version), `labels ${labels}`);
    assert.ok(labels.includes(dataDir), `labels ${labels}`);
  }

  test("token in the fragment: app information through the bridge, fragment removed, no errors", async () => {
    const { context, page, errors } = await openPage();
    try {
      await page.goto(`${server.baseUrl}#token=${server.token}`);
      await expectAppInfo(page);
      assert.equal(page.url(), server.baseUrl);
      assert.equal(await page.title(), "Tavorin");

      // A reload of the tab finds the token kept for it.
      await page.reload();
      await expectAppInfo(page);

      // The language switch re-renders in English and the choice survives a reload.
      await page.getByRole("button", { name: "Schimbă limba" }).click();
      await page.getByText("App information").waitFor();
      assert.equal(await page.evaluate(() => localStorage.getItem("varnesta.lang")), "en");
      await page.reload();
      await expectAppInfo(page, { version: "Version", dataDir: "Data directory" });

      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("token injected by the desktop window before any page script", async () => {
    const { context, page, errors } = await openPage({
      initScript: `window.__TAVORIN_TOKEN__ = ${JSON.stringify(server.token)};`,
    });
    try {
      await page.goto(server.baseUrl);
      await expectAppInfo(page);
      assert.deepEqual(errors, []);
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
        await page.goto(`${server.baseUrl}#token=${server.token}`);
        await expectAppInfo(page);
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), dark);
        assert.deepEqual(errors, []);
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
      await page.goto(`${server.baseUrl}#token=${server.token}`);
      await expectAppInfo(page);
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), false);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("without a token the page shows the error text and makes no call", async () => {
    const { context, page, errors } = await openPage();
    const calls = [];
    page.on("request", (request) => {
      if (!request.url().includes("/assets/") && !request.url().endsWith(".png")) calls.push(request.url());
    });
    try {
      await page.goto(server.baseUrl);
      const alert = page.getByRole("alert");
      await alert.waitFor({ timeout: 10_000 });
      assert.equal((await alert.getByTestId("app-info-error").textContent()).startsWith(NO_TOKEN_TEXT), true);
      assert.equal(await page.getByRole("heading", { level: 1 }).textContent(), "Tavorin");
      assert.deepEqual(calls, [server.baseUrl]);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("a token the server refuses shows the error text", async () => {
    const { context, page, errors } = await openPage();
    try {
      await page.goto(`${server.baseUrl}#token=${"0".repeat(64)}`);
      const alert = page.getByRole("alert");
      await alert.waitFor({ timeout: 10_000 });
      assert.ok((await alert.textContent()).startsWith(BAD_TOKEN_TEXT));
      assert.equal(page.url(), server.baseUrl);
      // The refused requests themselves are reported by the browser; nothing else may be.
      assert.deepEqual(
        errors.filter((e) => !/status of 401/.test(e)),
        [],
      );
    } finally {
      await context.close();
    }
  });
});
