// The locked-periods card of the settings page in the page served by the real
// program: the locks of the active company with their sources, and an unlock
// that asks first and tells the result.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors } from "./harness.mjs";

describe("locked periods", () => {
  let server;
  let browser;
  let page;
  let errors;
  let companyId;

  async function ipc(command, args) {
    const answer = await bridgePost(server, `/ipc/${command}`, args);
    assert.equal(answer.status, 200, `${command}: ${answer.body}`);
    return JSON.parse(answer.body);
  }

  const rows = () => page.getByTestId("period-lock-row");

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    await ipc("lock_period", { companyId, period: "2025-03", note: "D300 depus" });
    await ipc("lock_period", { companyId, period: "2025-01", note: null });
    await activateCompany(page, companyId);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("lists the locks newest first and unlocks one after asking", async () => {
    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name: "Setări" }).click();
    const card = page.getByTestId("period-locks-card");
    await card.getByText("Perioade fiscale blocate").waitFor({ timeout: limit(10_000) });
    await eventually(() => rows().count(), 2);
    const texts = await rows().evaluateAll((all) => all.map((r) => r.innerText.replace(/\s+/g, " ").trim()));
    assert.equal(texts.length, 2);
    assert.match(texts[0], /^martie 2025 Manual \(contabil\) \(D300 depus\) \d\d\.\d\d\.\d{4} Deblochează$/);
    assert.match(texts[1], /^ianuarie 2025 Manual \(contabil\) \d\d\.\d\d\.\d{4} Deblochează$/);

    await bridgePost(server, "/test/dialog", { answers: ["Cancel"] });
    await rows().first().getByRole("button", { name: "Deblochează" }).click();
    await page.waitForTimeout(300);
    assert.equal(await ipc("is_period_locked", { companyId, period: "2025-03" }), true);

    await bridgePost(server, "/test/dialog", { answers: ["Ok"] });
    await rows().first().getByRole("button", { name: "Deblochează" }).click();
    await page.getByText("Perioada martie 2025 a fost deblocată.").waitFor({ timeout: limit(10_000) });
    await eventuallyRows(1);
    await eventually(() => ipc("is_period_locked", { companyId, period: "2025-03" }), false);

    await bridgePost(server, "/test/dialog", { answers: ["Ok"] });
    await rows().first().getByRole("button", { name: "Deblochează" }).click();
    await card.getByText("Nicio perioadă blocată.").waitFor({ timeout: limit(10_000) });
    assert.deepEqual(realErrors(errors), []);
  });

  async function eventuallyRows(n) {
    await eventually(() => rows().count(), n);
  }
});
