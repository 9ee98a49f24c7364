// The daily run of recurring templates in the real program: a template row (the template
// screens are not built yet, so it is written straight into the database file) becomes a
// numbered draft when /test/task/run runs the task now, and the issued-invoice list shows it; a
// new template proposes the company's own invoice series.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors, walkNow } from "./harness.mjs";

describe("recurring invoices", () => {
  let server;
  let browser;
  let page;
  let errors;
  let company;

  function sql(statement) {
    return execFileSync("sqlite3", ["-cmd", ".timeout 5000", path.join(server.dataDir, "data.db"), statement], { encoding: "utf8" }).trim();
  }

  const command = walkTools(() => server).ipc;
  const calls = [];

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push(match[1]);
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT", iban: "RO49AAAA1B31007593840000" },
    });
    const customer = await command("create_contact", {
      input: { companyId: company.id, contactType: "CUSTOMER", legalName: "Alfa Construcții SA", cui: "RO99887760", country: "RO", city: "Cluj-Napoca" },
    });
    const lines = JSON.stringify([{ name: "Abonament mentenanță", quantity: 2, unitPrice: "150.50", vatRate: 21, unit: "LUNĂ" }]);
    await command("create_recurring_invoice", {
      args: { companyId: company.id, clientId: customer.id, templateName: "Mentenanță lunară", frequency: "monthly", nextIssueDate: "2020-01-05", dayOfMonth: 5, autoSubmitAnaf: false, series: "AB", linesJson: lines, notes: "Conform contract" },
    });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("a due template becomes a draft the issued-invoice list shows", async () => {
    const ran = await bridgePost(server, "/test/task/run", { name: "generate_recurring" });
    assert.deepEqual([ran.status, JSON.parse(ran.body)], [200, { name: "generate_recurring", handled: 1 }]);
    assert.equal(sql("SELECT full_number || '|' || status || '|' || total_amount || '|' || notes FROM invoices"), "AB-0001|DRAFT|364.21|Conform contract");
    assert.ok(sql("SELECT next_issue_date FROM recurring_invoices") > walkNow().toISOString().slice(0, 10));

    await page.locator("[data-nav=facturi-emise]").click();
    await page.getByRole("heading", { name: "Facturi emise", level: 2 }).waitFor({ timeout: limit(10_000) });
    const row = page.getByTestId("invoice-row").filter({ hasText: "AB-0001" });
    await row.waitFor();
    await eventually(() => row.innerText(), /Alfa Construcții SA/);
    await row.click();
    await page.getByTestId("invoice-detail-page").waitFor();
    await page.getByTestId("invoice-number").getByText("AB-0001").waitFor();

    // Generated once: the template is not due again today.
    const again = await bridgePost(server, "/test/task/run", { name: "generate_recurring" });
    assert.equal(JSON.parse(again.body).handled, 0);
    assert.deepEqual(realErrors(errors), []);
  });

  test("a cold load names each template's client from the list, without the company's partners; the search finds it", async () => {
    const from = calls.length;
    await page.reload();
    await passSignIn(page);
    const entry = page.locator("[data-nav=facturi-recurente]");
    const toggles = page.locator(".sidebar .nav-more");
    for (let i = 0; i < (await toggles.count()) && !(await entry.isVisible()); i++) await toggles.nth(i).click();
    await entry.click();
    const row = page.getByRole("row").filter({ hasText: "Mentenanță lunară" });
    await row.waitFor({ timeout: limit(10_000) });
    await eventually(() => row.innerText(), /Alfa Construcții SA/);
    assert.ok(calls.slice(from).includes("list_recurring_invoices"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_contacts"), []);
    await page.getByPlaceholder("Caută șablon…").fill("constructii");
    await eventually(() => page.getByRole("row").filter({ hasText: "Mentenanță lunară" }).count(), 1);
    await page.getByPlaceholder("Caută șablon…").fill("nimic");
    await eventually(() => page.getByRole("row").filter({ hasText: "Mentenanță lunară" }).count(), 0);
    await page.getByPlaceholder("Caută șablon…").fill("");
    await page.screenshot({ path: path.join(path.dirname(new URL(import.meta.url).pathname), "artifacts", "recurring-list.png") });
  });

  test("a new template proposes the company's invoice series", async () => {
    const entry = page.locator("[data-nav=facturi-recurente]");
    const toggles = page.locator(".sidebar .nav-more");
    for (let i = 0; i < (await toggles.count()) && !(await entry.isVisible()); i++) await toggles.nth(i).click();
    await entry.click();
    await page.getByRole("button", { name: "Șablon nou" }).first().click();
    const series = page.getByRole("dialog").getByLabel("Serie factură");
    await series.waitFor({ timeout: limit(10_000) });
    await eventually(() => series.inputValue(), "FACT");
    assert.deepEqual(realErrors(errors), []);
  });
});
