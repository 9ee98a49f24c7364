// The activity log's CSV export from the settings page: the save dialog's answer
// (scripted, as the desktop window would give it) is where the file is written.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { bridgePost, fakeCompanies, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors } from "./harness.mjs";

describe("activity log export", () => {
  let server;
  let browser;
  let page;
  let errors;

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    page = await (await browser.newContext()).newPage();
    errors = watchErrors(page);
    await fakeCompanies(page);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("writes the CSV to the path picked in the save dialog and says where", async () => {
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name: "Setări" }).click();
    await page.getByTestId("activity-card").waitFor({ timeout: limit(10_000) });
    await page.locator("select").first().selectOption("c1");

    const target = path.join(server.dataDir, "jurnal-activitate.csv");
    await bridgePost(server, "/test/dialog", { answers: [target] });
    await page.getByTestId("activity-export").click();
    await page.getByText(`Jurnal activitate salvat în ${target}.`).waitFor({ timeout: limit(10_000) });
    const csv = await readFile(target, "utf8");
    assert.ok(csv.startsWith("\uFEFF"), "the file starts with the byte-order mark");
    assert.ok(csv.includes("\r\n"));

    // A path the page makes up itself is refused by the shell.
    const forged = await bridgePost(server, "/plugin/fs/write_text", { path: "/tmp/forged.csv", contents: "x" });
    assert.equal(forged.status, 403);
    assert.deepEqual(realErrors(errors), []);
  });
});
