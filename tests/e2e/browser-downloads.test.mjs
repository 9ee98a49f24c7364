// The browser build (tavorin serve, no desktop window): with no save dialog to ask, an export
// writes its file into the program's temporary folder and the page hands it to the browser as
// a download, with its toast; nothing is thrown at the page.

import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("exports in a browser", () => {
  let server;
  let browser;
  let page;
  let errors;
  const tools = walkTools(() => server);

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin();
    browser = await launchBrowser();
    page = await (await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("the invoice register downloads, with its toast and no uncaught failure", async () => {
    const company = await tools.ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov" },
    });
    await activateCompany(page, company.id);
    await tools.go("/reports");
    const card = page.getByTestId("tva-card-xlsx");
    await card.waitFor({ timeout: limit(15_000) });
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: limit(20_000) }), card.click()]);
    assert.equal(download.suggestedFilename(), "facturi.xlsx");
    const saved = path.join(ARTIFACTS, "browser-download-facturi.xlsx");
    await download.saveAs(saved);
    assert.equal(readFileSync(saved).subarray(0, 2).toString(), "PK");
    await toastOf(page, "Fișierul facturi.xlsx a fost descărcat de browser.").waitFor({ timeout: limit(10_000) });
    // The page's own toast names the file, not the program's temporary folder.
    await toastOf(page, "Export salvat: facturi.xlsx (descărcat de browser)").waitFor({ timeout: limit(10_000) });
    await page.screenshot({ path: path.join(ARTIFACTS, "browser-download-toast.png") });
    assert.deepEqual(realErrors(errors), []);
  });
});
