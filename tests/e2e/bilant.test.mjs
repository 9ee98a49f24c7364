// The financial-statements tab of the ledger page, in the page served by the real program:
// the balance summary of March 2025 asked once for that month, the result's sign and style,
// the muted dash of a detail below half a ban, and the statement dialog: the CAEN checked
// before any call and sent trimmed, no employees sent as null, the XML shown in the viewer,
// a refused destination's own text, and the export through the save dialog with its filing.

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors } from "./harness.mjs";

describe("financial statements tab", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  const { ipc, sql } = walkTools(() => server);
  // Every command the page sends, with its arguments.
  const sent = [];
  const callsOf = (name) => sent.filter((c) => c.command === name);

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 }, reducedMotion: "reduce" });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/([a-z_0-9]+)/.exec(request.url());
      if (!match) return;
      let args = null;
      try {
        args = JSON.parse(request.postData() ?? "null");
      } catch {
        args = null;
      }
      sent.push({ command: match[1], args });
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    await ipc("update_company", { id: companyId, input: { legalRepFirstName: "Ion", legalRepLastName: "Pop", legalRepFunction: "Administrator" } });
    await ipc("seed_standard_accounts", { companyId });
    await ipc("create_manual_journal", {
      companyId,
      date: "2025-03-10",
      description: "Vânzare",
      lines: [
        { accountCode: "5121", debit: "1000", credit: "" },
        { accountCode: "704", debit: "", credit: "1000" },
      ],
    });
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  async function pickMonth(year, monthName) {
    await page.getByTestId("month-button").click();
    const picker = page.getByTestId("month-picker");
    await picker.waitFor();
    while ((await picker.getByTestId("picker-year").innerText()).trim() !== String(year)) {
      await picker.getByRole("button", { name: Number((await picker.getByTestId("picker-year").innerText()).trim()) > year ? "Anul anterior" : "Anul următor" }).click();
    }
    await picker.getByRole("button", { name: monthName, exact: true }).click();
  }

  const tab = (name) => page.getByRole("tab", { name, exact: true });

  test("the summary of March 2025 is asked once and shows the result with its sign", async () => {
    const answer = await bridgePost(server, "/plugin/event/emit", { event: "tray_navigate", payload: "/ledger" });
    assert.equal(answer.status, 200, answer.body);
    await page.getByTestId("ledger-page").waitFor({ timeout: limit(10_000) });
    // The overview asked its own figures before; from here on only the ledger page asks.
    sent.length = 0;
    await pickMonth(2025, "Martie");
    await tab("Bilanț XML").click();
    const card = page.getByTestId("bilant-entity-card");
    await eventually(() => card.getByTestId("bilant-result").innerText(), "+1.000,00 lei");
    await eventually(() => card.getByTestId("bilant-result").getAttribute("data-tone"), "positive");
    await eventually(async () => (await card.getByTestId("bilant-total-assets").innerText()).trim(), "1.000,00 lei");
    await eventually(() => card.getByTestId("bilant-note").innerText(), /^Probabil microîntreprindere \(active ≤ 2\.250\.000 lei\).*Bilanțul se verifică: Active = Capitaluri \+ Datorii \(1\.000,00 lei\)\.$/);
    const synthesis = page.getByTestId("bilant-synthesis");
    await eventually(() => synthesis.innerText(), /Bilanț contabil \(sinteză\) — 31\.03\.2025/);
    await eventually(() => synthesis.innerText(), /Active = Capitaluri \+ Datorii/);
    // Details at zero are a muted dash, totals always a number.
    await eventually(async () => (await synthesis.locator("[data-row=inventory] td").last().innerText()).trim(), "—");
    await eventually(async () => (await synthesis.locator("[data-row=cashBank] td").last().innerText()).trim(), "1.000,00");
    assert.deepEqual(callsOf("bilant").map((c) => c.args), [{ companyId, periodFrom: "2025-03-01", periodTo: "2025-03-31" }]);

    // Another tab and back: nothing asked again.
    await tab("Balanță").click();
    await page.getByTestId("tab-balance").waitFor();
    await tab("Bilanț XML").click();
    await page.getByTestId("bilant-synthesis").waitFor();
    await new Promise((resolve) => setTimeout(resolve, limit(500)));
    assert.equal(callsOf("bilant").length, 1);
  });

  test("a loss shows without a plus in the negative style; 0.004 is a dash", async () => {
    // April's answer is made up here: amounts the ledger's two decimals never give.
    await page.route("**/ipc/bilant", async (route) => {
      const body = {
        periodTo: "2025-04-30", immobilizedAssets: "0.00", inventory: "0.00", receivables: "0.00", shortInvestments: "0.00",
        cashBank: "500.00", prepaidExpenses: "0.004", totalAssets: "500.00", equity: "-1500.00", currentResult: "-1500.00",
        provisions: "0.00", longTermDebt: "0.00", currentLiabilities: "2000.00", deferredRevenue: "0.00", totalEquityLiabilities: "500.00",
        balanced: true, entitySizeNote: "Probabil microîntreprindere (active ≤ 2.250.000 lei) → bilanț prescurtat, formular S1005.",
      };
      await route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(body) });
    });
    await pickMonth(2025, "Aprilie");
    const result = page.getByTestId("bilant-result");
    await eventually(() => result.innerText(), "-1.500,00 lei");
    await eventually(() => result.getAttribute("data-tone"), "negative");
    const synthesis = page.getByTestId("bilant-synthesis");
    await eventually(async () => (await synthesis.locator("[data-row=prepaidExpenses] td").last().innerText()).trim(), "—");
    await eventually(async () => (await synthesis.locator("[data-row=totalAssets] td").last().innerText()).trim(), "500,00");
    assert.equal(callsOf("bilant").at(-1).args.periodFrom, "2025-04-01");
    await page.unroute("**/ipc/bilant");
    await pickMonth(2025, "Martie");
    await eventually(() => result.innerText(), "+1.000,00 lei");
  });

  test("the statement dialog: checks, preview in the viewer, a refused path, the export", async () => {
    await page.getByTestId("bilant-generate").click();
    const dialog = page.getByTestId("bilant-dialog");
    await dialog.waitFor();
    await eventually(() => dialog.innerText(), /Generează bilanț XML — exercițiul 2025/);
    await eventually(() => dialog.innerText(), /Forma depusă pentru anul precedent \(2024\)/);
    const caen = dialog.getByTestId("bilant-caen");
    assert.equal(await caen.evaluate((el) => el === document.activeElement), true);

    // A CAEN that is not four digits is said at once; nothing is sent.
    await caen.fill("62A1");
    const before = sent.length;
    await dialog.getByTestId("bilant-preview").click();
    await toastOf(page, "Cod CAEN invalid — 4 cifre (ex. 6201).").waitFor();
    assert.equal(sent.slice(before).filter((c) => c.command.includes("bilant_xml")).length, 0);

    // Trimmed, no employees as null, the automatic form and the unknown prior form as null.
    await caen.fill(" 6201 ");
    await dialog.getByTestId("bilant-preview").click();
    const viewer = page.getByTestId("xml-viewer");
    await viewer.waitFor({ timeout: limit(15_000) });
    await eventually(() => viewer.getAttribute("aria-label"), "bilant-2025.xml");
    assert.deepEqual(callsOf("preview_bilant_xml").at(-1).args, {
      companyId, year: 2025, caen: "6201", avgEmployees: null, formOverride: null, priorYearForm: null,
    });
    // A form the viewer has no profile for is drawn as a tree; its text is a click away.
    await viewer.getByTestId("xml-doc-tree").waitFor();
    await viewer.getByTestId("xml-view-xml").click();
    await page.getByTestId("xml-text").getByText('nume_admin="Ion Pop"', { exact: false }).first().waitFor();
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    await dialog.waitFor();

    // A destination the check refuses: its own Romanian text, the dialog stays.
    await dialog.getByTestId("bilant-employees").fill("8");
    await dialog.getByTestId("bilant-form").selectOption("BL");
    const refused = path.join(path.dirname(server.dataDir), "bilant-2025.pdf");
    await bridgePost(server, "/test/dialog", { answers: [refused] });
    await dialog.getByTestId("bilant-export").click();
    await toastOf(page, "Extensie fișier nepermisă: .pdf. Permise: csv, xlsx, xml, txt, zip.").waitFor({ timeout: limit(10_000) });
    await eventually(() => dialog.isVisible(), true);
    assert.deepEqual(callsOf("export_bilant_xml").at(-1).args, {
      companyId, year: 2025, caen: "6201", avgEmployees: 8, formOverride: "BL", priorYearForm: null, destPath: refused,
    });
    assert.equal(sql("SELECT COUNT(*) FROM declaration_filings"), "0");

    // The export to a path the save dialog gives: the file, the filing, the toast, the dialog closed.
    const target = path.join(path.dirname(server.dataDir), "bilant-2025.xml");
    await bridgePost(server, "/test/dialog", { answers: [target] });
    await dialog.getByTestId("bilant-export").click();
    await toastOf(page, "Bilanț XML exportat (forma după criteriile de mărime)").waitFor({ timeout: limit(15_000) });
    await dialog.waitFor({ state: "detached" });
    // The filing keeps its own copy in the data folder's archive; the user's file is where they chose.
    await eventually(() => sql("SELECT kind || '|' || period FROM declaration_filings"), "BILANT|2025");
    const kept = sql("SELECT file_path FROM declaration_filings");
    assert.ok(kept.startsWith(path.join(server.dataDir, "archive", "declarations")), kept);
    assert.equal(await readFile(kept, "utf8"), await readFile(target, "utf8"));
    assert.ok(existsSync(target));
    const xml = await readFile(target, "utf8");
    assert.match(xml, /^<\?xml version="1\.0" encoding="UTF-8"\?>\n<Bilant1002 xmlns="mfp:anaf:dgti:s1002:declaratie:v15"/);
    assert.deepEqual(realErrors(errors), []);
  });
});
