// The generation of a month's ledger journals and the D300 reconciliation on "/ledger", in the
// page served by the real program: the head button's toasts and the banner that names the
// received invoices it could not record (five, then " …"); a second run that replaces the
// journals; the reconciliation tab's quiet automatic check, its re-run, an unbalanced ledger
// shown with "≠", a foreign document without a rate refused by name; another month and back;
// three months generated at once from the range form, each month's progress shown as it is
// written (the run held at the backend's pause points between months), then the answer; a
// run whose last month is locked while it runs: the months written named in the refusal.
// The documents are made through the commands and the fake ANAF's SPV inbox, as the other
// screens would have left them; only the ledger's faults no command makes are written directly.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors, walkNow } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");
const MONTHS = ["Ianuarie", "Februarie", "Martie", "Aprilie", "Mai", "Iunie", "Iulie", "August", "Septembrie", "Octombrie", "Noiembrie", "Decembrie"];
/** "2026-12" as the program's messages write it: "decembrie 2026". */
const monthWords = (ym) => `${MONTHS[Number(ym.slice(5, 7)) - 1].toLowerCase()} ${ym.slice(0, 4)}`;

describe("ledger generation and D300 reconciliation", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  let anaf;
  let client;
  const { ipc, sql, go } = walkTools(() => server);
  const calls = [];
  const now = walkNow();
  const year = now.getFullYear();
  const month = now.getMonth() + 1;
  const ym = `${year}-${String(month).padStart(2, "0")}`;
  const lastDay = new Date(year, month, 0).getDate();
  const periodFrom = `${ym}-01`;
  const periodTo = `${ym}-${String(lastDay).padStart(2, "0")}`;
  const monthName = MONTHS[month - 1];
  const day = (d) => `${ym}-${String(d).padStart(2, "0")}`;
  // Another month of the same year, for the switch and back.
  const other = month === 1 ? 2 : month - 1;

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `ledger-generation-${name}.png`), fullPage: true });
  }

  const toast = (text) => toastOf(page, text);
  const sent = (name) => calls.filter((c) => c.command === name).map((c) => JSON.parse(c.body));
  const tab = (name) => page.getByRole("tab", { name, exact: true }).click();

  async function pickMonth(m) {
    await page.getByTestId("month-button").click();
    await page.getByTestId("month-picker").getByRole("button", { name: MONTHS[m - 1], exact: true }).click();
    await eventually(() => page.getByTestId("ledger-sub").innerText().then((t) => t.startsWith(`${MONTHS[m - 1]} ${year}`)), true);
  }

  before(async () => {
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/([a-z_]+)$/.exec(request.url());
      if (match) calls.push({ command: match[1], body: request.postData() ?? "{}" });
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    client = (await ipc("create_contact", { input: { companyId, contactType: "CUSTOMER", legalName: "Client Ănou SRL", cui: "RO18547290" } })).id;
    // A validated sale of 1,000.00 + 210.00 VAT.
    const sale = await ipc("create_invoice_draft", {
      input: { companyId, contactId: client, series: "FCT", issueDate: day(5), dueDate: day(20), currency: "RON", lines: [{ name: "Țesătură", quantity: 1, unit: "H87", unitPrice: 1000, vatRate: 21, vatCategory: "S" }] },
    });
    for (const status of ["QUEUED", "VALIDATED"]) await ipc("set_invoice_status", { id: sale.id, companyId, status, message: null });
    // A purchase of 200.00 + 42.00 with its VAT breakdown, approved.
    const spv = await spvInbox(server, anaf, company);
    const buyer = { cui: company.cui, name: company.legalName };
    const purchase = await spv.receive(
      supplierInvoice({ id: "B-1", issueDate: day(6), supplier: { cui: "RO999", name: "Furnizor SRL" }, buyer, lines: [{ name: "Fire", net: "200.00", rate: 21 }] }),
    );
    await ipc("update_received_status", { id: purchase.id, companyId, status: "APPROVED" });
    // Seven received invoices without a VAT breakdown: the run cannot record them.
    for (let i = 0; i < 7; i++) {
      await spv.receive(supplierInvoice({ id: `A-${11 + i}`, issueDate: day(7 + i), supplier: { cui: "RO888", name: "Furnizor Fără Defalcare" }, buyer, total: "119.00" }));
    }
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("generate the month: toasts, the banner of skipped references, a second run that replaces", async () => {
    await go("/ledger");
    await page.getByTestId("journal-empty").waitFor({ timeout: limit(15_000) });
    const button = page.getByTestId("generate-button");
    await eventually(async () => (await button.innerText()).trim(), `Generează notele pe ${monthName.toLowerCase()}`);
    await button.click();

    await toast("GL generat:").waitFor();
    const reply = await ipc("generate_gl_entries", { companyId, periodFrom, periodTo });
    assert.equal(reply.skippedReceived, 7, JSON.stringify(reply));
    const [asked] = sent("generate_gl_entries");
    assert.deepEqual(asked, { companyId, periodFrom, periodTo });
    const refs = reply.skippedReceivedRefs;
    const warning = `7 facturi primite NU au fost înregistrate (fără defalcare TVA): ${refs.slice(0, 5).join(", ")} …. Completați defalcarea TVA, apoi regenerați.`;
    await toast("NU au fost înregistrate").waitFor();
    await eventually(async () => (await toast("NU au fost înregistrate").innerText()).trim(), warning);

    const banner = page.getByTestId("generation-banner");
    await banner.waitFor();
    await eventually(() => banner.getAttribute("class"), /\bwarn\b/);
    const text = (await banner.innerText()).replace(/\s+/g, " ").trim();
    assert.ok(text.startsWith(`GL generat pentru ${monthName.toLowerCase()}:`), text);
    assert.ok(text.includes("7 facturi primite sărite (fără defalcare TVA):"), text);
    assert.ok(text.includes(`${refs.slice(0, 5).join(", ")} … — completați defalcarea («Recalculează TVA din XML» în Jurnal cumpărări), apoi regenerați.`), text);
    await eventually(() => banner.getByTestId("banner-skipped-received").locator("code").count(), 5);
    // The register loaded again and shows the journals written.
    await page.getByTestId("journal-table").waitFor();
    await shot("banner");

    // Run again from the page: every journal is replaced, and the toast and the banner say so.
    await button.click();
    await toast("re-generate)").waitFor();
    await eventually(() => banner.innerText().then((t) => t.includes("re-generate")), true);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the reconciliation tab: automatic check, re-run, an unbalanced ledger, a refused document", async () => {
    const before = sent("reconcile_gl").length;
    await tab("Reconciliere D300");
    const ok = page.getByTestId("reconcile-banner-ok");
    await ok.waitFor();
    await eventually(async () => (await ok.innerText()).trim(), `Nicio discrepanță. GL balansat și aliniat cu decontul D300 pentru ${monthName.toLowerCase()} ${year}.`);
    await eventually(() => ok.locator("b").innerText(), "Nicio discrepanță.");
    assert.equal(sent("reconcile_gl").length, before + 1);
    assert.deepEqual(sent("reconcile_gl").at(-1), { companyId, periodFrom, periodTo });
    // The automatic check says nothing.
    assert.equal(await toast("Reconciliere completă").count(), 0);
    assert.equal(await toast("GL reconciliat cu succes").count(), 0);
    await eventually(async () => (await page.getByRole("heading", { name: /Reconciliere GL ↔ D300/ }).innerText()).trim(), `Reconciliere GL ↔ D300 — ${monthName.toLowerCase()} ${year}`);
    const collected = page.getByTestId("reconcile-collected");
    await eventually(async () => (await collected.innerText()).replace(/\s+/g, " ").trim(), "TVA colectată (4427) — 210,00 210,00 0,00 OK");
    await eventually(async () => (await page.getByTestId("reconcile-deductible").innerText()).replace(/\s+/g, " ").trim(), "TVA deductibilă (4426) — 42,00 42,00 0,00 OK");
    await eventually(() => page.getByTestId("reconcile-total").innerText(), /^Rulaj total GL — D [\d.]+,\d\d = C [\d.]+,\d\d$/);
    await eventually(async () => (await page.getByTestId("reconcile-count").innerText()).trim(), "Fără discrepanțe GL ↔ D300");
    // Coming back to the tab does not check again.
    await tab("Registru-jurnal");
    await tab("Reconciliere D300");
    await ok.waitFor();
    assert.equal(sent("reconcile_gl").length, before + 1);
    await shot("reconcile-ok");

    // The re-run button checks again and says how it went.
    await page.getByTestId("reconcile-rerun").click();
    await toast("GL reconciliat cu succes — balansat și fără discrepanțe.").waitFor();

    // An unbalanced note in the month: the danger banner, the "≠" and the count. A damaged
    // ledger that every posting refuses, so it is written directly.
    sql(
      `INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, source_type, source_id) ` +
        `VALUES ('j-bad', '${companyId}', 'NC', 'MANUAL', 'NC-BAD', '${day(15)}', 'MANUAL', 'NC-BAD');` +
        `INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit) VALUES ('e-bad-1', 'j-bad', 1, '5121', '1500.50', '0.00'), ('e-bad-2', 'j-bad', 2, '4111', '0.00', '1500.00');`,
    );
    await page.getByTestId("reconcile-rerun").click();
    await toast("Reconciliere completă cu o discrepanță.").waitFor();
    const danger = page.getByTestId("reconcile-banner");
    await danger.waitFor();
    // The month's journals (1,210.00 and 242.00 a side) and the note of 1,500.50 against 1,500.00.
    await eventually(async () => (await danger.innerText()).replace(/\s+/g, " ").trim(), "1 discrepanță GL ↔ D300. Dezechilibru GL: Σdebit=2952.5 ≠ Σcredit=2952 (diferenta 0.5)");
    assert.equal(await ok.count(), 0);
    const total = page.getByTestId("reconcile-total");
    await eventually(() => total.innerText(), / ≠ C /);
    await eventually(() => total.getAttribute("class"), /text-\(--danger\)/);
    await eventually(async () => (await page.getByTestId("reconcile-count").innerText()).trim(), "1 discrepanță");
    await shot("reconcile-unbalanced");

    // A foreign invoice without a rate: the check refuses it by name. Every command asks for
    // the rate, so the old row is written directly, beside a contact the commands made.
    sql(
      `INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, currency, subtotal_amount, vat_amount, total_amount, status) ` +
        `VALUES ('inv-9', '${companyId}', '${client}', 'FCT', 9, 'FCT-0009', '${day(16)}', '${day(20)}', 'EUR', '100.00', '19.00', '119.00', 'VALIDATED');` +
        `INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, vat_category, subtotal_amount, vat_amount, total_amount) ` +
        `VALUES ('l-9', 'inv-9', 1, 'Export', '1', 'H87', '100.00', '19.00', 'S', '100.00', '19.00', '119.00');`,
    );
    await page.getByTestId("reconcile-rerun").click();
    await toast("FCT-0009").waitFor();
    await eventually(() => toast("FCT-0009").innerText(), /Documente în valută fără curs de schimb utilizabil: FCT-0009/);
    await page.getByTestId("reconcile-empty").waitFor();
    sql("DELETE FROM invoices WHERE id = 'inv-9'; DELETE FROM gl_journal WHERE id = 'j-bad';");
    assert.deepEqual(realErrors(errors), []);
  });

  test("another month and back: cleared, checked once for the new month, then the hint", async () => {
    const before = sent("reconcile_gl").length;
    await page.getByTestId("reconcile-rerun").click();
    await page.getByTestId("reconcile-banner-ok").waitFor();
    await pickMonth(other);
    // The report went with the month; the tab on screen checks the new month, quietly.
    await eventually(() => sent("reconcile_gl").length, before + 2);
    assert.deepEqual(sent("reconcile_gl").at(-1).periodFrom, `${year}-${String(other).padStart(2, "0")}-01`);
    const ok = page.getByTestId("reconcile-banner-ok");
    await ok.waitFor();
    await eventually(() => ok.innerText(), new RegExp(`pentru ${MONTHS[other - 1].toLowerCase()} ${year}\\.$`));
    await eventually(async () => (await page.getByTestId("generate-button").innerText()).trim(), `Generează notele pe ${MONTHS[other - 1].toLowerCase()}`);

    // Back: its automatic check was made already; only the re-run button checks it again.
    await pickMonth(month);
    const hint = page.getByTestId("reconcile-empty");
    await hint.waitFor();
    await eventually(async () => (await hint.innerText()).trim(), "Apăsați «Rerulează verificarea» pentru a compara balanța GL cu decontul D300.");
    await page.waitForTimeout(300);
    assert.equal(sent("reconcile_gl").length, before + 2);
    // The generation banner went with the month as well.
    await tab("Registru-jurnal");
    assert.equal(await page.getByTestId("generation-banner").count(), 0);
    await tab("Reconciliere D300");
    await page.getByTestId("reconcile-rerun").click();
    await toast("GL reconciliat cu succes").waitFor();
    assert.deepEqual(realErrors(errors), []);
  });

  test("three months at once: each month's progress as it is written, then the answer and nothing", async () => {
    // The three months ending with this one (across the new year in January or February).
    const months = [2, 1, 0].map((back) => {
      const d = new Date(year, month - 1 - back, 1);
      return { year: d.getFullYear(), month: d.getMonth() + 1, ym: `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}` };
    });
    const [first, second, third] = months;
    const hook = async (route, name) => {
      const reply = await bridgePost(server, route, { name, timeoutMs: limit(15_000) });
      assert.equal(reply.status, 200, reply.body);
      return JSON.parse(reply.body);
    };
    const WRITTEN = "ledger.generate.month_written";
    const PLANNING = "ledger.generate.after_sales";
    const progress = page.getByTestId("generation-progress");
    const button = page.getByTestId("generate-button");
    await tab("Registru-jurnal");
    await page.getByTestId("journal-table").waitFor();
    const before = sent("generate_gl_entries").length;

    // The run stops after its first month is written, before it says so.
    await hook("/test/pause", WRITTEN);
    await page.getByTestId("generate-range-button").click();
    for (const [end, m] of [["from", first], ["to", third]]) {
      await page.getByTestId(`generate-range-${end}-year`).selectOption(String(m.year));
      await page.getByTestId(`generate-range-${end}-month`).selectOption({ label: MONTHS[m.month - 1] });
    }
    const run = page.getByTestId("generate-range-run");
    const label = (m) => `${MONTHS[m.month - 1].toLowerCase()} ${m.year}`;
    await eventually(async () => (await run.innerText()).trim(), `Generează notele pe ${label(first)} – ${label(third)}`);
    await shot("range-form");
    // The first test's notice of the same words goes by itself first, so the one seen below is this run's.
    const done = toastOf(page, "GL generat: 2 jurnale, 6 intrări (2 re-generate)");
    await eventually(() => done.count(), 0);
    await run.click();
    assert.equal((await hook("/test/pause/wait", WRITTEN)).reached, true);
    assert.equal(await progress.innerText(), "");

    // Let it tell the first month and hold it in the second's reading.
    await hook("/test/pause", PLANNING);
    await hook("/test/release", WRITTEN);
    assert.equal((await hook("/test/pause/wait", PLANNING)).reached, true);
    await eventually(() => progress.innerText(), `Luna ${first.ym} generată (1 din 3)…`);
    await eventually(async () => (await button.innerText()).trim(), "Generez…");
    assert.equal(await button.isDisabled(), true);
    await shot("progress-first");

    // The second month written and told; the run held in the third's reading.
    await hook("/test/pause", WRITTEN);
    await hook("/test/release", PLANNING);
    assert.equal((await hook("/test/pause/wait", WRITTEN)).reached, true);
    await hook("/test/pause", PLANNING);
    await hook("/test/release", WRITTEN);
    assert.equal((await hook("/test/pause/wait", PLANNING)).reached, true);
    await eventually(() => progress.innerText(), `Luna ${second.ym} generată (2 din 3)…`);
    await shot("progress-second");

    // The last month goes through: the answer as for one month (the banner is the run's own:
    // it went when the run began), and the progress is gone.
    await hook("/test/release", PLANNING);
    await eventually(() => progress.innerText(), "");
    await eventually(async () => (await button.innerText()).trim(), `Generează notele pe ${monthName.toLowerCase()}`);
    const banner = page.getByTestId("generation-banner");
    await eventually(async () => (await banner.innerText()).replace(/\s+/g, " ").trim(), new RegExp(`^GL generat pentru ${label(first)} – ${label(third)}: 2 jurnale · 6 intrări · 2 re-generate\\.`));
    await eventually(() => done.count(), 1);
    const asked = sent("generate_gl_entries").slice(before);
    const lastDayOf = new Date(third.year, third.month, 0).getDate();
    assert.deepEqual(asked, [{ companyId, periodFrom: `${first.ym}-01`, periodTo: `${third.ym}-${String(lastDayOf).padStart(2, "0")}` }]);
    await shot("progress-done");
    assert.deepEqual(realErrors(errors), []);
  });

  test("a run refused at its last month: the progress goes, the refusal names the months written", async () => {
    const months = [2, 1, 0].map((back) => {
      const d = new Date(year, month - 1 - back, 1);
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}`;
    });
    const WRITTEN = "ledger.generate.month_written";
    const hook = async (route, name) => {
      const reply = await bridgePost(server, route, { name, timeoutMs: limit(15_000) });
      assert.equal(reply.status, 200, reply.body);
      return JSON.parse(reply.body);
    };
    const [y0, m0] = months[0].split("-").map(Number);
    await hook("/test/pause", WRITTEN);
    await page.getByTestId("generate-range-button").click();
    await page.getByTestId("generate-range-from-year").selectOption(String(y0));
    await page.getByTestId("generate-range-from-month").selectOption({ label: MONTHS[m0 - 1] });
    await page.getByTestId("generate-range-to-year").selectOption(String(year));
    await page.getByTestId("generate-range-to-month").selectOption({ label: MONTHS[month - 1] });
    await page.getByTestId("generate-range-run").click();
    assert.equal((await hook("/test/pause/wait", WRITTEN)).reached, true);
    // The last month is filed while the first is being written.
    await ipc("lock_period", { companyId, period: months[2], note: "D300 depusă" });
    const reads = sent("journal_register").length;
    await hook("/test/release", WRITTEN);
    const refusal =
      `Notele contabile ale lunilor ${monthWords(months[0])}, ${monthWords(months[1])} au fost generate și rămân înregistrate; luna ${monthWords(months[2])} nu a fost generată: ` +
      `Perioada ${monthWords(months[2])} este blocată manual — regenerarea ar modifica cifrele declarate. Deblocați perioada sau depuneți o declarație rectificativă.`;
    await toast("au fost generate și rămân înregistrate").waitFor();
    await eventually(async () => (await toast("au fost generate și rămân înregistrate").innerText()).trim(), refusal);
    await eventually(() => page.getByTestId("generation-progress").innerText(), "");
    await eventually(async () => (await page.getByTestId("generate-button").innerText()).trim(), `Generează notele pe ${monthName.toLowerCase()}`);
    assert.equal(await page.getByTestId("generation-banner").count(), 0);
    // Two months went into the books: the journal is read again.
    await eventually(() => sent("journal_register").length > reads, true);
    await shot("refused-last-month");
    await ipc("unlock_period", { companyId, period: months[2] });
    assert.deepEqual(realErrors(errors), []);
  });
});
