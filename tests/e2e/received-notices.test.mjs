// The received invoices page shows apart what the SPV intake would not take as an invoice:
// a supplier file without its supplier's code, kept with its archive and never booked, and an
// invoice whose payable total disagrees with its lines (999,999.00 on lines of 242.00), kept
// and booked only once reviewed. Both come in through the fake ANAF's SPV inbox.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, limit, passSignIn, launchBrowser, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";
import { anafSignedIn, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("the received invoices page's notices", () => {
  let server;
  let browser;
  let page;
  let errors;
  let anaf;
  const command = walkTools(() => server).ipc;

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true },
    });
    await anafSignedIn(server, anaf, company.id);
    const lines = [{ name: "Fire de lână", net: "200.00" }];
    const nameless = supplierInvoice({ id: "X-1", issueDate: "2026-03-05", supplier: { cui: "", name: "Fără Cod SRL" }, lines });
    const odd = supplierInvoice({ id: "FZ-9", issueDate: "2026-03-06", supplier: { cui: "RO18547290", name: "Lemnul Verde SA" }, lines })
      .replace(/(<cbc:PayableAmount[^>]*>)[^<]*/, "$1999999.00");
    await anaf.control("/received", { cif: "12345674", xml: nameless });
    await anaf.control("/received", { cif: "12345674", xml: odd });
    const synced = await bridgePost(server, "/ipc/anaf_sync_spv", { companyId: company.id, testMode: false });
    assert.equal(synced.status, 200, synced.body);
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("names the unreadable file and the total to review above the SPV card", async () => {
    await page.locator("[data-nav=facturi-primite]").click();
    const unreadable = page.getByTestId("received-unreadable");
    await unreadable.waitFor({ timeout: limit(10_000) });
    assert.match(await unreadable.innerText(), /Un fișier de la furnizor nu poate fi citit ca factură/);
    assert.match(await unreadable.innerText(), /fișierul nu are codul fiscal al furnizorului/);
    assert.match(await unreadable.innerText(), /original\.zip/);
    const totals = page.getByTestId("received-totals-to-review");
    assert.match(await totals.innerText(), /O factură primită are totalul de plată în dezacord cu liniile/);
    assert.match(await totals.innerText(), /Lemnul Verde SA FZ-9/);
    assert.match(await totals.innerText(), /depășește valoarea liniilor cu TVA, 242,00 RON/);
    // Only the readable one is in the list.
    assert.equal(await page.getByTestId("received-row").count(), 1);
    await page.screenshot({ path: path.join(ARTIFACTS, "received-notices.png") });
    assert.deepEqual(realErrors(errors), []);
  });
});
