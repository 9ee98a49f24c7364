// A backup whose database holds an invoice total its lines do not make (a damaged copy):
// restored from the Settings card, its answer names the invoice with both figures in the
// page's own dialog before the page starts over on the restored books, and the restored
// invoice holds the total of its lines.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import {
  activateCompany,
  eventually,
  launchBrowser,
  limit,
  passSignIn,
  realErrors,
  startTavorin,
  storedZip,
  walkNow,
  walkTools,
  watchErrors,
} from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("the restore names the invoice totals it made again", () => {
  let server;
  let browser;
  let page;
  let errors;
  const { ipc, sql, go } = walkTools(() => server);

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await startTavorin();
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test("a total of 999,999.00 over a line of 100.00 + 21.00 VAT comes back as 121.00, and is said", async () => {
    const companyId = (
      await ipc("create_company", { input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" } })
    ).id;
    const client = (
      await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Client Ilfov SRL", cui: "RO18547290", country: "RO", address: "Str. Gării 3", city: "Voluntari", county: "Ilfov" } })
    ).id;
    const today = walkNow().toLocaleDateString("sv-SE", { timeZone: "Europe/Bucharest" });
    const invoiceId = (
      await ipc("create_invoice_draft", {
        input: { companyId, contactId: client, series: "FCT", issueDate: today, dueDate: today, lines: [{ name: "Servicii", quantity: 1, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" }] },
      })
    ).id;
    const { fullNumber } = (await ipc("get_invoice", { id: invoiceId, companyId })).invoice;

    // The backup as a damaged copy holds it: the books' database copied, its invoice's total altered.
    const work = mkdtempSync(path.join(tmpdir(), "tavorin-restore-findings-"));
    const copy = path.join(work, "data.db");
    sql(`VACUUM INTO '${copy}'`);
    execFileSync("sqlite3", [copy, `UPDATE invoices SET total_amount = '999999.00' WHERE id = '${invoiceId}'`]);
    const backup = path.join(work, "alterat.zip");
    writeFileSync(backup, storedZip([["data.db", readFileSync(copy)]]));

    await activateCompany(page, companyId);
    await go("/settings");
    await page.getByTestId("backup-card").waitFor({ timeout: limit(10_000) });
    const chooser = page.waitForEvent("filechooser", { timeout: limit(10_000) });
    await page.getByTestId("backup-restore").click();
    await (await chooser).setFiles(backup);
    await eventually(() => page.getByTestId("confirm-message").innerText().catch(() => ""), /^Aceasta va înlocui baza de date/);
    await page.getByTestId("confirm-yes").click();

    // The restore's findings, in the page's own dialog while the program starts again.
    await eventually(() => page.getByTestId("confirm-message").innerText().catch(() => ""), /^Facturi ale căror totaluri/, {
      timeout: limit(30_000),
    });
    assert.equal(
      await page.getByTestId("confirm-message").innerText(),
      `Facturi ale căror totaluri nu erau cele ale liniilor și au fost refăcute din linii: 1\n` +
        `• Factura ${fullNumber}: total 999999.00 refăcut din linii la 121.00 (bază 100.00, TVA 21.00)`,
    );
    assert.equal(await page.getByTestId("confirm-dialog").getByRole("heading").innerText(), "Ce a găsit restaurarea în backup");
    await page.screenshot({ path: path.join(ARTIFACTS, "restore-findings.png") });
    await page.getByTestId("confirm-yes").click();

    // The program runs again on the restored books, the invoice at the total of its line,
    // and the page follows it to the sign-in.
    await eventually(() => sql(`SELECT total_amount FROM invoices WHERE id = '${invoiceId}'`), "121", { timeout: limit(30_000) });
    await page.getByRole("button", { name: "Autentificare", exact: true }).waitFor({ timeout: limit(30_000) });
    // Between its stop and its start the program refuses the page's calls: the page asks again.
    assert.deepEqual(realErrors(errors).filter((e) => !e.includes("net::ERR_CONNECTION_REFUSED")), []);
  });
});
