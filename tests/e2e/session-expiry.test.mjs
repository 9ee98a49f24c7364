// An idle session that expires while a page is open: the next command is refused, the
// sign-in form comes back with its notice once, and after signing in the same route shows.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { bridgePost, eventually, fakeCompanies, launchBrowser, limit, passSignIn, realErrors, signIn, startTavorin, watchErrors } from "./harness.mjs";

const NOTICE = "Sesiunea a expirat din cauza inactivității. Vă rugăm să vă autentificați din nou.";

describe("session expiry in the page", () => {
  let server;
  let browser;

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: { TAVORIN_IDLE_TIMEOUT_SECS: "60" } });
    await bridgePost(server, "/test/clock", { setUnix: 1797328800 });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("returns to the sign-in form with the notice, then to the same route", async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = watchErrors(page);
    await fakeCompanies(page);
    try {
      await page.goto(`${server.baseUrl}#token=${server.token}`);
      await passSignIn(page);
      await page.locator('[data-nav="chitante"]').click();
      await page.getByRole("heading", { name: "Chitanțe", exact: true }).waitFor();

      await bridgePost(server, "/test/clock", { advanceSecs: 61 });
      // The calls F5 refreshes together answer in any order. Held here in the order that once
      // hid the notice on a loaded machine: the session status is asked after a guarded call
      // has met the expired session, and answers (not signed in) before that refusal does.
      let refusedOnServer;
      const refused = new Promise((resolve) => (refusedOnServer = resolve));
      let statusShown;
      const status = new Promise((resolve) => (statusShown = resolve));
      await page.route("**/ipc/**", async (route) => {
        const command = new URL(route.request().url()).pathname.split("/").pop();
        if (command === "list_companies") return route.fallback();
        if (command === "auth_status") {
          await refused;
          await route.fulfill({ response: await route.fetch() });
          statusShown();
          return;
        }
        const response = await route.fetch();
        if ((await response.text()).includes("SessionExpired")) {
          refusedOnServer();
          await status;
        }
        await route.fulfill({ response });
      });
      // F5 refetches what is on screen; the guarded unread count meets the expired session.
      await page.keyboard.press("F5");
      const notice = page.getByRole("alert");
      await notice.waitFor({ timeout: limit(10_000) });
      await eventually(() => notice.textContent(), NOTICE);
      assert.equal(await page.locator(".sidebar").count(), 0);
      await page.unroute("**/ipc/**");

      await signIn(page);
      await page.getByRole("heading", { name: "Chitanțe", exact: true }).waitFor({ timeout: limit(10_000) });

      // The notice is shown once per expiry: signing out brings the form without it.
      await page.locator(".account-card").click();
      await page.getByRole("menuitem", { name: "Deconectare" }).click();
      await page.getByRole("button", { name: "Autentificare", exact: true }).waitFor();
      assert.equal(await page.getByRole("alert").count(), 0);
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });
});
