// The invoice template card: stored values, the live imitation, and the real
// demonstration PDF written by the backend and shown in the PDF viewer.

import assert from "node:assert/strict";
import { mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.resolve(path.dirname(new URL(import.meta.url).pathname), "artifacts");

describe("invoice template", () => {
  let server;
  let browser;
  let page;
  let errors;
  let tmp;
  let companyId;

  before(async () => {
    tmp = await mkdtemp(path.join(tmpdir(), "tavorin-preview-"));
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: { TMPDIR: tmp } });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1440, height: 960 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const created = await bridgePost(server, "/ipc/create_company", {
      input: { cui: "RO18547290", legalName: "Livada Cireșilor SRL", address: "Str. Florilor 3", city: "Sibiu", county: "Sibiu" },
    });
    assert.equal(created.status, 200, JSON.stringify(created.body));
    companyId = JSON.parse(created.body).id;
    await page.reload();
    await page.locator(".sidebar").waitFor({ timeout: limit(10_000) });
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (tmp) await rm(tmp, { recursive: true, force: true });
  });

  test("saves the template, imitates it live and opens the real demonstration PDF", async () => {
    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name: "Setări" }).click();
    const card = page.getByTestId("invoice-template-card");
    await card.waitFor({ timeout: limit(10_000) });
    await page.locator("select").first().selectOption(companyId);

    await card.locator("#template-preset").selectOption("modern");
    await card.locator("#template-accent").fill("#1A7F37");
    await card.locator("#template-header").fill("Capital social: 200 lei");
    await card.getByRole("switch", { name: "Suma în litere" }).click();
    await card.getByTestId("template-save").click();
    await card.getByRole("status").getByText("Salvat").waitFor();
    const stored = await bridgePost(server, "/ipc/get_setting", { key: "invoice_template_show_words" });
    assert.equal(JSON.parse(stored.body), "0");
    assert.equal(JSON.parse((await bridgePost(server, "/ipc/get_setting", { key: "invoice_template_preset" })).body), "modern");

    await card.getByTestId("template-preview").click();
    const mock = page.getByTestId("template-mock");
    await mock.waitFor();
    assert.equal(await page.getByTestId("template-mock-words").count(), 0, "words are off");
    await eventually(() => page.getByTestId("template-mock-vat").count(), 1);
    await mock.getByText("Livada Cireșilor SRL").waitFor();
    await mock.getByText("Capital social: 200 lei").waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, "invoice-template-mock.png") });

    await page.getByTestId("template-open-real").click();
    const viewer = page.getByTestId("pdf-viewer");
    await viewer.waitFor({ timeout: limit(15_000) }).catch(async (e) => {
      await page.screenshot({ path: path.join(ARTIFACTS, "invoice-template-failure.png") });
      throw e;
    });
    await viewer.locator("canvas.pdf-page").first().waitFor({ timeout: limit(15_000) });
    await viewer.getByText("Previzualizare șablon.pdf").waitFor();
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(ARTIFACTS, "invoice-template-viewer.png") });

    const [own] = await readdir(tmp);
    const files = await readdir(path.join(tmp, own));
    assert.deepEqual(files, [`tavorin-sablon-preview-${companyId}.pdf`]);
    const bytes = await readFile(path.join(tmp, own, files[0]));
    assert.equal(bytes.subarray(0, 4).toString(), "%PDF");

    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    assert.deepEqual(realErrors(errors), []);
  });
});
