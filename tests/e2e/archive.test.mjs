// The archive and data-protection screens served by the real program: the Settings backup
// card writes a whole backup, checks the archive and writes the company's ZIP; the
// personal-data card exports everything and wipes it after the typed "STERGE" (with the
// retention acknowledged and its backup written where the save dialog said); the restore
// of the backup, chosen in the browser's own file input, brings the data back after the program starts itself again at the same
// address with the same token, and the page follows it to the sign-in; the documents page
// lists the invoice's file and the help page stands.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import {
  activateCompany,
  bridgePost,
  dukKit,
  eventually,
  FAKE_DUK,
  launchBrowser,
  limit,
  passSignIn,
  realErrors,
  startTavorin,
  toastOf,
  walkTools,
  watchErrors,
  walkNow,
} from "./harness.mjs";
import { anafSignedIn, startSpv } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

const zipEntries = (file) =>
  execFileSync("zipinfo", ["-1", file], { encoding: "utf8" })
    .split("\n")
    .filter((l) => l !== "");

describe("archive, backup and personal data", () => {
  let server;
  let browser;
  let page;
  let errors;
  let companyId;
  let tokenFile;
  let backupPath;
  let kitDir;
  let anaf;
  // The invoice's XML as the program sent it, and its number.
  let xmlText;
  let fullNumber;
  let clientId;
  const calls = [];
  const integrityChecks = [];
  const tools = walkTools(() => server);
  const { ipc, sql, go } = tools;
  // The answers of the next dialogs, in their order.
  const answer = async (...answers) => {
    const reply = await bridgePost(server, "/test/dialog", { answers });
    assert.equal(reply.status, 200, reply.body);
  };
  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `archive-${name}.png`) });

  const settings = async () => {
    await go("/settings");
    await page.getByTestId("backup-card").waitFor({ timeout: limit(10_000) });
  };

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    // Any free port: the restart after the restore must come back on the same one.
    // A "java" on the program's PATH (the validator's stand-in), as a machine with Java has one.
    const bin = mkdtempSync(path.join(tmpdir(), "tavorin-archive-bin-"));
    symlinkSync(FAKE_DUK, path.join(bin, "java"));
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: { ...fake.env, PATH: `${bin}:${process.env.PATH}` } });
    tokenFile = path.join(path.dirname(server.dataDir), "token");
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push(match[1]);
      if (match?.[1] === "verify_archive_integrity") integrityChecks.push(JSON.parse(request.postData() ?? "{}"));
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    companyId = (
      await ipc("create_company", {
        input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj", iban: "RO49AAAA1B31007593840000", bankName: "Banca Transilvania" },
      })
    ).id;
    const client = (
      await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Client Ilfov SRL", cui: "RO18547290", country: "RO", address: "Str. Gării 3", city: "Voluntari", county: "Ilfov" } })
    ).id;
    clientId = client;
    // Today as the program counts it, in Bucharest (past 22:00 UTC it is already tomorrow there).
    const today = walkNow().toLocaleDateString("sv-SE", { timeZone: "Europe/Bucharest" });
    const invoiceId = (
      await ipc("create_invoice_draft", {
        input: { companyId, contactId: client, series: "FCT", issueDate: today, dueDate: today, lines: [{ name: "Servicii", quantity: 1, unit: "buc", unitPrice: 100, vatRate: 21, vatCategory: "S" }] },
      })
    ).id;
    // The invoice sent to ANAF (the fake), which validates it: its XML goes to the archive
    // folder of the data folder, where the program keeps what it sent.
    await anafSignedIn(server, anaf, companyId);
    await ipc("anaf_submit_invoice", { companyId, invoiceId, testMode: false, confirmNotSentBefore: false });
    await ipc("anaf_check_invoice_status", { companyId, invoiceId, testMode: false });
    const sent = (await ipc("get_invoice", { id: invoiceId, companyId })).invoice;
    assert.equal(sent.status, "VALIDATED");
    fullNumber = sent.fullNumber;
    const xml = sql(`SELECT xml_path FROM invoices WHERE id = '${invoiceId}'`);
    assert.equal(xml, path.join(server.dataDir, "archive", "sent", "RO12345674", today.slice(0, 4), fullNumber, "invoice.xml"));
    xmlText = readFileSync(xml, "utf8");
    await activateCompany(page, companyId);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("the validator card takes the kit chosen in the folder dialog once it is checked, and shows its state", async () => {
    await settings();
    const card = page.getByTestId("duk-card");
    await card.scrollIntoViewIfNeeded();
    await eventually(() => card.getByTestId("duk-state").innerText(), "neconfigurat");
    // A folder without the kit is refused with the reason, and nothing is kept.
    await answer(path.resolve(server.dataDir, ".."));
    await card.getByTestId("duk-choose-folder").click();
    await toastOf(page, "În dosarul ales lipsește duk/DUKIntegrator.jar.").waitFor({ timeout: limit(10_000) });
    assert.equal((await ipc("get_duk_validator")).configured, false);

    kitDir = dukKit(path.resolve(server.dataDir, "..", "DUK kit"), ["D300", "D394"]);
    await answer(kitDir);
    await card.getByTestId("duk-choose-folder").click();
    await toastOf(page, "Validatorul DUKIntegrator este activ.").waitFor({ timeout: limit(10_000) });
    await eventually(() => card.getByTestId("duk-state").innerText(), "activ");
    await eventually(() => card.getByTestId("duk-row-folder").innerText().then((t) => t.includes(kitDir)), true);
    await eventually(() => card.getByTestId("duk-row-java").innerText(), /java \(găsit în PATH\)/);
    await eventually(() => card.getByTestId("duk-row-state").innerText(), /versiunea 1\.4\.7 · formulare: D300, D394/);
    await card.getByTestId("duk-check").click();
    await toastOf(page, "Validatorul funcționează: versiunea 1.4.7 · formulare: D300, D394.").waitFor({ timeout: limit(10_000) });
    await card.screenshot({ path: path.join(ARTIFACTS, "archive-duk-card.png") });
    // The next validation runs the chosen kit.
    const verdict = await ipc("validate_declaration_xml", { declKind: "D300", xml: "<declaratie300/>" });
    assert.deepEqual(verdict, { available: true, passed: true, issues: [] });
    assert.ok(existsSync(path.join(kitDir, "argv.log")));
  });

  test("the full backup is written where the save dialog said, with the database and the archive", async () => {
    await settings();
    await eventually(() => page.getByTestId("archive-size").innerText(), /^arhivă: \d+(,\d)? K?B$/);
    backupPath = path.resolve(server.dataDir, "..", "copie-completa.zip");
    await answer(backupPath);
    await page.getByTestId("backup-download").click();
    await toastOf(page, `Backup salvat: ${backupPath}`).waitFor({ timeout: limit(20_000) });
    await eventually(() => existsSync(backupPath), true);
    const entries = zipEntries(backupPath);
    assert.equal(entries[0], "data.db");
    assert.ok(entries.some((e) => new RegExp(`^archive/sent/RO12345674/\\d{4}/${fullNumber}/invoice\\.xml$`).test(e)), entries.join(", "));
    assert.equal(entries.at(-1), "README.txt");
    execFileSync("unzip", ["-tq", backupPath]);
  });

  test("the integrity check counts the invoice's file; the company ZIP holds it", async () => {
    await settings();
    const asked = integrityChecks.length;
    await page.getByTestId("archive-verify").click();
    await toastOf(page, "Arhiva este integră. 1 fișier verificat.").waitFor({ timeout: limit(10_000) });
    // The user's own check reads every file again, none taken as found intact before.
    assert.deepEqual(integrityChecks.slice(asked), [{ companyId, full: true }]);

    await page.getByTestId("backup-export-zip").click();
    const toast = toastOf(page, "Arhivă exportată: ");
    await toast.waitFor({ timeout: limit(10_000) });
    const zip = /Arhivă exportată: (\S+\.zip)/.exec(await toast.innerText())[1];
    await eventually(() => existsSync(zip), true);
    // Named by the invoice's number.
    assert.deepEqual(zipEntries(zip), [`${sql("SELECT full_number FROM invoices")}.xml`]);
    assert.equal(execFileSync("unzip", ["-p", zip], { encoding: "utf8" }), xmlText);
  });

  test("the personal-data export writes its ZIP where the save dialog said", async () => {
    await settings();
    const target = path.resolve(server.dataDir, "..", "datele-mele.zip");
    await answer(target);
    await page.getByTestId("gdpr-export").click();
    await toastOf(page, `Date exportate cu succes: ${target}`).waitFor({ timeout: limit(20_000) });
    await eventually(() => existsSync(target), true);
    const entries = zipEntries(target);
    assert.ok(entries.includes("data.db") && entries.includes("README.txt"), entries.join(", "));
  });

  test("the documents page lists the invoice's XML and names a template's client without the company's partners; the help page stands", async () => {
    const lines = JSON.stringify([{ name: "Abonament", quantity: 1, unitPrice: "100", vatRate: 21, unit: "LUNĂ" }]);
    const template = await ipc("create_recurring_invoice", {
      args: { companyId, clientId, templateName: "Abonament lunar", frequency: "monthly", nextIssueDate: "2030-01-05", dayOfMonth: 5, autoSubmitAnaf: false, series: "FCT", linesJson: lines },
    });
    const from = calls.length;
    await go("/documents");
    const docs = page.getByTestId("documents-page");
    await docs.getByRole("heading", { level: 2, name: "Documente", exact: true }).waitFor({ timeout: limit(10_000) });
    const row = docs.getByTestId("documents-row");
    await eventually(() => row.count(), 1);
    await eventually(() => row.first().innerText(), /Factură XML \(UBL\)[\s\S]*FCT/);
    // The size of the file on disk, in whole KB (at least 1).
    const kb = `${Math.max(1, Math.round(Buffer.byteLength(xmlText) / 1024))} KB`;
    await eventually(async () => (await row.first().innerText()).includes(kb), true);
    await docs.getByTestId("integrity-ok").waitFor({ timeout: limit(10_000) });
    await eventually(() => docs.getByTestId("documents-recurring").innerText(), /Abonament lunar · Client Ilfov SRL · /);
    assert.ok(calls.slice(from).includes("list_recurring_invoices"));
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_contacts"), []);
    await shot("documents");
    await ipc("delete_recurring_invoice", { id: template.id, companyId });

    await go("/help");
    const help = page.getByTestId("help-page");
    await help.getByRole("heading", { level: 2, name: "Ajutor & suport", exact: true }).waitFor({ timeout: limit(10_000) });
    await help.getByTestId("help-faq-search").fill("stornez");
    await eventually(() => help.getByTestId("help-faq-entry").count(), 1);
    await help.getByTestId("help-faq-search").fill("nimic asemănător");
    await help.getByTestId("help-faq-empty").waitFor();
    assert.deepEqual(realErrors(errors), []);
  });

  test("the archive folder moves to a folder the user picks, not into itself, and its files go along", async () => {
    await settings();
    const inside = path.join(server.dataDir, "archive", "mutata");
    await answer(inside, "Ok");
    await page.getByTestId("archive-move").click();
    await toastOf(page, "Noua locație nu poate fi în interiorul arhivei curente.").waitFor({ timeout: limit(10_000) });

    const elsewhere = path.resolve(server.dataDir, "..", "Arhiva noua");
    await answer(elsewhere, "Ok");
    await page.getByTestId("archive-move").click();
    await toastOf(page, "Locație arhivă schimbată cu succes.").waitFor({ timeout: limit(20_000) });
    // This machine's setting, kept in its configuration folder, not in the books.
    await eventually(() => ipc("get_setting", { key: "archive_path_override" }), elsewhere);
    const moved = sql("SELECT xml_path FROM invoices");
    assert.ok(moved.startsWith(`${elsewhere}/sent/`), moved);
    assert.equal(readFileSync(moved, "utf8"), xmlText);
    await page.getByTestId("archive-verify").click();
    await toastOf(page, "Arhiva este integră. 1 fișier verificat.").waitFor({ timeout: limit(10_000) });
  });

  test("the wipe needs STERGE, acknowledges the retention, writes its backup, then empties the tables", async () => {
    await settings();
    await page.getByTestId("gdpr-wipe").click();
    const confirm = page.getByTestId("wipe-confirm");
    await eventually(() => confirm.isDisabled(), true);
    await page.getByTestId("wipe-confirm-input").fill("sterg");
    await eventually(() => confirm.isDisabled(), true);
    await page.getByTestId("wipe-confirm-input").fill("sterge");
    await eventually(() => confirm.isDisabled(), false);

    // The invoice is under the legal retention: the warning is accepted and the backup of the
    // retained documents goes where the second dialog says.
    const retained = path.resolve(server.dataDir, "..", "retinute.zip");
    await answer("Ok", retained);
    await confirm.click();
    await toastOf(page, "Toate datele dvs. au fost șterse. Aplicația va reporni.").waitFor({ timeout: limit(30_000) });
    await eventually(() => existsSync(retained), true);
    execFileSync("unzip", ["-tq", retained]);
    for (const table of ["invoices", "companies", "contacts", "users"]) await eventually(() => sql(`SELECT COUNT(*) FROM ${table}`), "0");
    assert.notEqual(sql("SELECT COUNT(*) FROM _schema_migrations"), "0");
  });

  test("the restore of the backup brings the data back after the program starts again", async () => {
    // After the wipe the page starts over: a new administrator and a company to reach Settings.
    await page.reload();
    await passSignIn(page);
    const scratch = (await ipc("create_company", { input: { cui: "RO18547290", legalName: "Provizoriu SRL", address: "Str. Scurtă 2", city: "Iași", county: "Iași" } })).id;
    await activateCompany(page, scratch);
    const before = readFileSync(tokenFile, "utf8").trim();
    await settings();
    // A browser has no open dialog: the page's own file input takes the archive, which is
    // sent to the program and restored from there, after the page's own question.
    const chooser = page.waitForEvent("filechooser", { timeout: limit(10_000) });
    await page.getByTestId("backup-restore").click();
    await (await chooser).setFiles(backupPath);
    await page.getByTestId("confirm-message").waitFor({ timeout: limit(10_000) });
    assert.match(await page.getByTestId("confirm-message").innerText(), /^Aceasta va înlocui baza de date/);
    await shot("restore-browser-confirm");
    // The toast names the folder where what the restore replaced is kept. The program can be
    // back and the page reloaded a moment after it shows, so its text is kept as it appears, in
    // the tab's session storage, which the reload keeps.
    await page.evaluate(() => {
      new MutationObserver(() => {
        for (const t of document.querySelectorAll("[data-sonner-toast]"))
          if (t.textContent.includes("Backup restaurat.")) sessionStorage.setItem("restore-toast", t.textContent);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await page.getByTestId("confirm-yes").click();
    await eventually(() => page.evaluate(() => sessionStorage.getItem("restore-toast") ?? "").catch(() => ""),
      /Backup restaurat\. Datele înlocuite sunt păstrate în/, { timeout: limit(30_000) });
    const shown = await page.evaluate(() => sessionStorage.getItem("restore-toast"));
    const safety = /păstrate în (\S+copie-de-siguranta-\d{4}-\d\d-\d\d-\d{6})\./.exec(shown)?.[1];
    assert.ok(safety, shown);
    // The page reloads by itself once the program is back: a picture taken across that reload
    // waits for a frame that may never come (it timed out on a loaded machine), so this one is
    // taken only if it can be.
    await page.screenshot({ path: path.join(ARTIFACTS, "archive-restore-restarting.png"), timeout: limit(5_000) }).catch(() => undefined);

    // The program runs again at the same address with the same token, on the restored data.
    await eventually(() => sql("SELECT legal_name FROM companies"), "Ștefan Țesătorie SRL", { timeout: limit(30_000) });
    // The token file is written again as the program starts: empty for a moment.
    await eventually(() => readFileSync(tokenFile, "utf8").trim(), before);
    await eventually(() => sql("SELECT COUNT(*) FROM invoices WHERE status = 'VALIDATED'"), "1");
    const xml = sql("SELECT xml_path FROM invoices");
    assert.equal(readFileSync(xml, "utf8"), xmlText);
    // The archive the browser sent went once the restore had read it.
    assert.deepEqual(readdirSync(server.dataDir).filter((n) => n.startsWith("rovendra_upload_")), []);

    // The page follows by itself: it reloads on the new program and asks for the sign-in again,
    // then sees the restored company.
    await page.getByRole("button", { name: "Autentificare", exact: true }).waitFor({ timeout: limit(30_000) });
    await shot("restore-sign-in");
    await passSignIn(page);
    await activateCompany(page, companyId);
    await go("/documents");
    await eventually(() => page.getByTestId("documents-row").count(), 1, { timeout: limit(15_000) });

    // The replaced books are in that folder, and the settings name it after the restart.
    assert.equal(execFileSync("sqlite3", [path.join(safety, "data.db"), "SELECT legal_name FROM companies"], { encoding: "utf8" }).trim(), "Provizoriu SRL");
    await settings();
    const kept = page.getByTestId("backup-row-safety-copy");
    await kept.waitFor({ timeout: limit(10_000) });
    await eventually(async () => (await kept.innerText()).includes(safety), true);
    await kept.scrollIntoViewIfNeeded();
    await shot("restore-safety-copy");

    // The validator is this machine's: the restore left it as it was.
    await eventually(() => page.getByTestId("duk-card").getByTestId("duk-state").innerText(), "activ");
    assert.equal((await ipc("get_duk_validator")).root, kitDir);
  });
});
