// The ledger page, the chart of accounts and the locked-periods card, in the page served by
// the real program: seed and edit the chart; post a manual journal from its dialog and find
// it in the register, the trial balance and the general ledger; page through 250 register
// rows; run the four closings with their confirmations; unlock a month; a new company's empty
// chart is said on the ledger and loaded from the manual-journal form.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { NOTICES, activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors, walkNow } from "./harness.mjs";

const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");
// A Romanian fiscal code with its control digit, for partners made by the walk.
function validCui(base) {
  const digits = String(base).split("").map(Number);
  const weights = [7, 5, 3, 2, 1, 7, 5, 3, 2].slice(9 - digits.length);
  const control = (digits.reduce((sum, d, i) => sum + d * weights[i], 0) * 10) % 11;
  return String(base) + (control === 10 ? 0 : control);
}
const MONTHS = ["Ianuarie", "Februarie", "Martie", "Aprilie", "Mai", "Iunie", "Iulie", "August", "Septembrie", "Octombrie", "Noiembrie", "Decembrie"];

describe("ledger", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;
  // The bridge's commands the page called, in order.
  const calls = [];
  // The arguments of each journal_register the page sends.
  const registerAsks = [];
  // The page opens on the month of the local date; the dialog's first date is today in UTC.
  const now = walkNow();
  const year = now.getFullYear();
  const month = now.getMonth() + 1;
  const ym = `${year}-${String(month).padStart(2, "0")}`;
  const lastDay = new Date(year, month, 0).getDate();
  const periodFrom = `${ym}-01`;
  const periodTo = `${ym}-${String(lastDay).padStart(2, "0")}`;
  const monthName = MONTHS[month - 1];
  // A day of the month that the page shows whatever the time zone's offset from UTC.
  const day = `${ym}-${String(Math.min(Math.max(now.getDate(), 2), lastDay - 1)).padStart(2, "0")}`;

  async function ipc(command, args) {
    const answer = await bridgePost(server, `/ipc/${command}`, args);
    assert.equal(answer.status, 200, `${command}: ${answer.body}`);
    return JSON.parse(answer.body);
  }

  async function shot(name) {
    await mkdir(artifacts, { recursive: true });
    const { width } = page.viewportSize();
    await page.screenshot({ path: path.join(artifacts, `ledger-${name}-${width}.png`) });
  }

  const routeOf = { "Jurnal contabil": "/ledger", "Plan de conturi": "/accounts" };

  async function openNav(label) {
    const item = page.locator(".sidebar").getByText(label, { exact: true }).first();
    // Entries among the "more" ones show once their section is opened.
    for (const more of await page.locator(".sidebar").getByText("Mai multe", { exact: true }).all()) {
      if (await item.isVisible()) break;
      if (await more.isVisible()) await more.click();
    }
    if (await item.isVisible()) {
      await item.click();
      return;
    }
    // A narrow window shows the sidebar as icons only; go there as the tray menu does.
    const answer = await bridgePost(server, "/plugin/event/emit", { event: "tray_navigate", payload: routeOf[label] });
    assert.equal(answer.status, 200, answer.body);
  }

  async function tab(name) {
    await page.getByRole("tab", { name, exact: true }).click();
  }

  /** The dialog of the shell answers the next confirmation with `answer`. */
  async function confirmNext(answer) {
    const reply = await bridgePost(server, "/test/dialog", { answers: [answer] });
    assert.equal(reply.status, 200, reply.body);
  }

  /** Tables that need a sideways scroll inside their card at the current window width. */
  async function overflowingTables() {
    return page.locator("table").evaluateAll((tables) =>
      tables
        .filter((t) => t.offsetParent !== null)
        .filter((t) => t.parentElement.scrollWidth > t.parentElement.clientWidth + 1)
        .map((t) => t.getAttribute("data-testid") ?? "table"),
    );
  }

  const toast = (text) => page.locator(NOTICES).filter({ hasText: text }).first();

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    page.on("request", (request) => {
      const match = /\/ipc\/(\w+)$/.exec(request.url());
      if (match) calls.push(match[1]);
      if (match?.[1] === "journal_register") registerAsks.push(JSON.parse(request.postData() ?? "{}"));
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  test("the chart of accounts: seed, add, edit, deactivate and delete an account", async () => {
    await openNav("Plan de conturi");
    await page.getByTestId("accounts-empty").waitFor({ timeout: limit(10_000) });
    await page.getByRole("button", { name: "Populează planul standard (PCG)" }).first().click();
    await toast("conturi standard încărcate.").waitFor();
    const seeded = await ipc("list_accounts", { companyId });
    assert.ok(seeded.length >= 105, `${seeded.length} accounts`);
    // The toast says the number the command answered: the standard chart's accounts (105 at the
    // least, with those the program posts to), at most every row written.
    const told = /^(\d+) (?:de )?conturi standard încărcate\.$/.exec(await toast("conturi standard încărcate.").innerText());
    assert.ok(told && Number(told[1]) >= 105 && Number(told[1]) <= seeded.length, `${told?.[0]} / ${seeded.length}`);
    await eventually(() => page.getByTestId("accounts-sub").innerText(), `Plan de conturi propriu companiei · ${seeded.length} ${seeded.length % 100 >= 20 || seeded.length % 100 === 0 ? "de conturi" : "conturi"} · soldurile se consultă în Balanță (Jurnal contabil)`);
    await eventually(() => page.getByTestId("account-row").count(), 50);
    await shot("accounts");

    const search = page.getByPlaceholder("Cod sau denumire…");
    await search.fill("CLIEN");
    // The accounts of the search, none missing.
    await eventually(async () => {
      const codes = await page.getByTestId("account-row").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-code")));
      return ["411", "4111", "419"].filter((code) => !codes.includes(code));
    }, []);
    await search.fill("");

    await page.getByRole("button", { name: "Cont nou" }).click();
    const dialog = page.getByTestId("account-dialog");
    await dialog.getByRole("button", { name: "Adaugă" }).click();
    await eventually(() => dialog.getByTestId("code-error").innerText(), "Codul de cont este obligatoriu.");
    await eventually(() => dialog.getByTestId("name-error").innerText(), "Denumirea este obligatorie.");
    await dialog.getByPlaceholder("ex. 4111").fill(" 4119 ");
    await dialog.getByPlaceholder("ex. Clienți").fill(" Clienți de probă ");
    await dialog.locator("select").selectOption("4");
    await dialog.getByPlaceholder("ex. 411", { exact: true }).fill("411");
    await shot("account-dialog");
    await dialog.getByRole("button", { name: "Adaugă" }).click();
    await toast("Cont adăugat.").waitFor();
    await dialog.waitFor({ state: "detached" });
    const added = (await ipc("list_accounts", { companyId })).find((a) => a.accountCode === "4119");
    assert.deepEqual([added.accountName, added.accountClass, added.parentCode, added.active], ["Clienți de probă", 4, "411", true]);

    // A code the chart has already: the backend's refusal stays in the dialog.
    await page.getByRole("button", { name: "Cont nou" }).click();
    await dialog.getByPlaceholder("ex. 4111").fill("4119");
    await dialog.getByPlaceholder("ex. Clienți").fill("Altul");
    await dialog.getByRole("button", { name: "Adaugă" }).click();
    await eventually(() => dialog.getByTestId("account-error").innerText(), /Contul cu codul '4119' există deja pentru această companie\./);
    await dialog.getByRole("button", { name: "Anulează" }).click();
    await dialog.waitFor({ state: "detached" });

    await search.fill("4119");
    const row = page.locator('[data-testid="account-row"][data-code="4119"]');
    await row.getByRole("button", { name: "Editează" }).click();
    await dialog.getByRole("heading", { name: "Editează: 4119 — Clienți de probă" }).waitFor();
    await dialog.getByPlaceholder("ex. Clienți").fill("Clienți de probă (redenumit)");
    await dialog.getByRole("button", { name: "Salvează" }).click();
    await toast("Cont salvat.").waitFor();
    await row.getByText("Clienți de probă (redenumit)").waitFor();

    await row.getByRole("switch", { name: "Dezactivează contul" }).click();
    await row.getByRole("switch", { name: "Activează contul" }).waitFor();
    // The switch turns before its change is stored: the stored row is waited for.
    await eventually(async () => (await ipc("list_accounts", { companyId })).find((a) => a.accountCode === "4119").active, false);
    await page.getByRole("tab", { name: `Active ${seeded.length}` }).waitFor();

    await confirmNext("Cancel");
    await row.getByRole("button", { name: "Șterge" }).click();
    await page.waitForTimeout(300);
    assert.ok((await ipc("list_accounts", { companyId })).some((a) => a.accountCode === "4119"));
    await confirmNext("Ok");
    await row.getByRole("button", { name: "Șterge" }).click();
    await toast("Cont șters.").waitFor();
    await page.getByTestId("accounts-no-results").waitFor();
    assert.ok(!(await ipc("list_accounts", { companyId })).some((a) => a.accountCode === "4119"));
    await search.fill("");
    assert.deepEqual(realErrors(errors), []);
  });

  test("a manual journal from its dialog shows in the register, the trial balance and the ledger", async () => {
    await openNav("Jurnal contabil");
    await page.getByTestId("ledger-sub").waitFor();
    await eventually(() => page.getByTestId("ledger-sub").innerText(), new RegExp(`^${monthName} ${year} · note generate automat din documente`));
    await page.getByTestId("journal-empty").waitFor({ timeout: limit(10_000) });
    await tab("Note contabile");
    await page.getByTestId("nc-empty").waitFor();

    await page.getByRole("button", { name: "Notă contabilă nouă" }).click();
    const dialog = page.getByTestId("nc-dialog");
    await dialog.getByPlaceholder("ex. Diferență de curs valutar").fill("Depunere numerar la bancă");
    await dialog.getByLabel("Cont 1", { exact: true }).selectOption("5121");
    // A third decimal is refused at the field rather than rounded into the totals.
    await dialog.getByLabel("Debit 1", { exact: true }).fill("12,345");
    await dialog.getByLabel("Debit 1", { exact: true }).blur();
    await eventually(() => dialog.getByTestId("number-error").innerText(), "Cel mult 2 zecimale.");
    await dialog.getByLabel("Debit 1", { exact: true }).fill("1.234,56");
    await dialog.getByLabel("Cont 2", { exact: true }).selectOption("5311");
    await dialog.getByLabel("Credit 2", { exact: true }).fill("1234");
    await dialog.getByTestId("nc-unbalanced").waitFor();
    await eventually(() => dialog.getByTestId("nc-unbalanced").innerText(), /^Diferență: 0,56 — Dezechilibrat$/);
    await eventually(() => dialog.getByRole("button", { name: "Înregistrează nota" }).isDisabled(), true);
    // A side holding an amount turns the other side off.
    await eventually(() => dialog.getByLabel("Credit 1", { exact: true }).isDisabled(), true);
    await dialog.getByLabel("Credit 2", { exact: true }).fill("1234.56");
    await dialog.getByTestId("nc-balanced").waitFor();
    await shot("nc-dialog");
    await dialog.getByRole("button", { name: "Înregistrează nota" }).click();
    await toast("Notă contabilă înregistrată").waitFor();
    // The note's record id stays off the screen.
    await eventually(() => toast("Notă contabilă înregistrată").innerText(), /^Notă contabilă înregistrată\.$/);
    await dialog.waitFor({ state: "detached" });
    await page.getByTestId("nc-row").waitFor();
    const [note] = await ipc("list_manual_journals", { companyId, periodFrom, periodTo });
    assert.deepEqual([note.totalDebit, note.totalCredit, note.description], ["1234.56", "1234.56", "Depunere numerar la bancă"]);
    await eventually(() => page.getByTestId("nc-row").innerText(), /5121.*Conturi la bănci în lei.*5311/s);

    await tab("Registru-jurnal");
    await page.getByTestId("journal-table").waitFor();
    await eventually(() => page.getByTestId("journal-row").count(), 2);
    const register = await page.getByTestId("journal-row").allInnerTexts();
    // The note by its kind, its record id kept off the screen.
    assert.match(register[0], /\tNC\t/);
    assert.ok(!register[0].includes(note.sourceId));
    assert.match(register[0], /Depunere numerar la bancă\s+5121\s+—\s+1\.234,56\s+—/);
    assert.match(register[1], /—\s+5311\s+—\s+1\.234,56$/);
    await eventually(() => page.getByTestId("journal-total").innerText(), /Total rulaj — echilibrat \(D = C\)\s+1\.234,56\s+1\.234,56/);

    await tab("Balanță");
    await page.getByTestId("balance-table").waitFor();
    await eventually(() => page.getByTestId("balance-row").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-code"))), ["5121", "5311"]);
    await eventually(() => page.locator("[data-testid^=eq]").evaluateAll((chips) => chips.map((c) => c.getAttribute("data-ok"))), ["true", "true", "true", "true"]);

    await tab("Cartea mare");
    const bank = page.locator('[data-testid="ledger-card"][data-code="5121"]');
    await bank.waitFor();
    await eventually(() => bank.getByTestId("opening").innerText(), "0");
    await eventually(() => bank.getByTestId("ledger-entry").innerText(), /Depunere numerar la bancă\s+5311\s+1\.234,56\s+—\s+1\.234,56 D/);
    await eventually(() => bank.getByTestId("closing").innerText(), "1.234,56 D");
    assert.deepEqual(realErrors(errors), []);
  });

  test("250 register rows make three pages", async () => {
    // 124 more notes of two lines each, beside the first one.
    for (let i = 0; i < 124; i++) {
      await ipc("create_manual_journal", {
        companyId,
        date: day,
        description: `Alimentare casierie ${i + 1}`,
        lines: [
          { accountCode: "5311", debit: "10", credit: "" },
          { accountCode: "5121", debit: "", credit: "10" },
        ],
      });
    }
    // Another month and back: the register of this month loads anew.
    await page.getByTestId("month-button").click();
    await page.getByTestId("month-picker").getByRole("button", { name: MONTHS[month === 1 ? 1 : 0], exact: true }).click();
    await page.getByTestId("month-button").click();
    await page.getByTestId("month-picker").getByRole("button", { name: monthName, exact: true }).click();
    await tab("Registru-jurnal");
    await page.getByTestId("journal-table").waitFor();
    const pager = page.getByTestId("journal-pager");
    await eventually(() => pager.innerText(), new RegExp(`^Afișezi 1–100 din 250 note · ${monthName.toLowerCase()} ${year}`));
    await pager.getByRole("button", { name: "3", exact: true }).click();
    await eventually(() => pager.innerText(), new RegExp(`^Afișezi 201–250 din 250 note · ${monthName.toLowerCase()} ${year}`));
    await eventually(() => pager.locator("button.btn").allInnerTexts(), ["1", "2", "3"]);
    await eventually(() => page.getByTestId("journal-row").count(), 50);
    await eventually(() => pager.getByRole("button", { name: "Pagina următoare" }).isDisabled(), true);
    await shot("register-page3");
    // A search shows its rows without the total line: notes 12 and 120 to 124, two lines each.
    const asksFrom = registerAsks.length;
    await page.getByPlaceholder("Caută nota…").pressSequentially("casierie 12");
    await eventually(() => pager.innerText(), new RegExp(`^Afișezi 1–12 din 12 note`));
    await eventually(() => page.getByTestId("journal-row").count(), 12);
    assert.equal(await page.getByTestId("journal-total").count(), 0);
    // The backend searches: the text goes with a page of 100, asked once the typing pauses (not
    // at each letter), and the month's whole register is never read for it.
    const asked = registerAsks.slice(asksFrom);
    assert.ok(asked.some((a) => a.search === "casierie 12" && a.limit === 100 && a.offset === 0), JSON.stringify(asked));
    for (const a of asked) assert.equal(a.limit, 100, JSON.stringify(a));
    assert.ok(asked.length <= 3, JSON.stringify(asked));
    await page.getByPlaceholder("Caută nota…").fill("");
    await eventually(() => pager.innerText(), new RegExp(`^Afișezi 1–100 din 250 note`));
    // The general ledger reads an account's first hundred entries and the rest when asked, its
    // running balance going on to the closing of the month: 5311 has the first note's credit and the
    // 124 debits.
    await tab("Cartea mare");
    const cash = page.locator('[data-testid="ledger-card"][data-code="5311"]');
    await cash.waitFor();
    // Of the hundred read, only the entries in view (and a margin) are drawn.
    await cash.getByTestId("opening").scrollIntoViewIfNeeded();
    await cash.getByTestId("ledger-entry").first().waitFor();
    assert.ok((await cash.getByTestId("ledger-entry").count()) < 100);
    const more = cash.getByTestId("ledger-more");
    await eventually(() => more.innerText(), /100 din 125 de rânduri ale contului\s+Afișează încă 25 de rânduri/);
    await eventually(() => cash.getByTestId("closing").innerText(), "5,44 D");
    await more.getByRole("button", { name: "Afișează încă 25 de rânduri" }).click();
    await eventually(() => cash.getByTestId("ledger-more").count(), 0);
    await cash.getByTestId("ledger-total").scrollIntoViewIfNeeded();
    await eventually(() => cash.getByTestId("ledger-entry").last().innerText(), /5,44 D$/);
    await eventually(() => cash.getByTestId("closing").innerText(), "5,44 D");
  });

  test("the four closings run after their confirmations and say what they posted", async () => {
    // A sale with its VAT and a purchase with its VAT.
    await ipc("create_manual_journal", {
      companyId,
      date: day,
      description: "Vânzare mărfuri",
      lines: [
        { accountCode: "4111", debit: "1190", credit: "" },
        { accountCode: "707", debit: "", credit: "1000" },
        { accountCode: "4427", debit: "", credit: "190" },
      ],
    });
    await ipc("create_manual_journal", {
      companyId,
      date: day,
      description: "Cumpărare mărfuri",
      lines: [
        { accountCode: "607", debit: "500", credit: "" },
        { accountCode: "4426", debit: "95", credit: "" },
        { accountCode: "401", debit: "", credit: "595" },
      ],
    });
    await tab("Închideri");
    const vat = page.getByTestId("vat-card");
    await vat.waitFor();
    await page.getByTestId("result-chip").getByText("Profit").waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("vat-chip").innerText(), "Nerulată");
    // Before the run the card shows what 4427 and 4426 hold for the month.
    await eventually(() => vat.innerText(), /TVA colectată\s*4427 · sold perioadă\s*190,00[\s\S]*TVA deductibilă\s*4426 · sold perioadă\s*95,00/);
    await shot("closings");

    // The VAT settlement runs without a confirmation.
    await vat.getByRole("button", { name: "Rulează acum" }).click();
    await toast("Închidere TVA: de plată 95,00 lei (4423).").waitFor();
    await eventually(() => page.getByTestId("vat-chip").innerText(), "Rulată");
    await vat.getByRole("button", { name: "Rulează din nou" }).waitFor();
    await eventually(() => page.getByTestId("vat-due").innerText(), /TVA de plată\s*4423 · scadență \d\d\.\d\d\.\d{4}\s+95,00/);

    // Cancelled: nothing is posted.
    const tax = page.getByTestId("tax-card");
    await confirmNext("Cancel");
    await tax.getByRole("button", { name: "Postează impozitul" }).click();
    await page.waitForTimeout(300);
    const before = await ipc("journal_register", { companyId, periodFrom, periodTo });
    assert.ok(!before.rows.some((r) => r.document.includes("IMPOZIT-")));
    await confirmNext("Ok");
    await tax.getByRole("button", { name: "Postează impozitul" }).click();
    await toast("Impozit postat:").waitFor();
    await eventually(() => toast("Impozit postat:").innerText(), /^Impozit postat: [\d.,]+ lei \((698 → 4418|691 → 4411)\) — estimat\.$/);

    await confirmNext("Ok");
    await page.getByTestId("result-card").getByRole("button", { name: "Închide perioada" }).click();
    await toast("Închidere postată:").waitFor();
    await eventually(() => toast("Închidere postată:").innerText(), /^Închidere postată: rezultat [\d.,-]+ lei \(\d+ note\)\.$/);

    await confirmNext("Ok");
    await page.getByTestId("result-card").getByRole("button", { name: "Rulează închiderea anuală" }).click();
    await toast(`Închidere anuală ${year}:`).waitFor();
    await eventually(() => toast(`Închidere anuală ${year}:`).innerText(), new RegExp(`^Închidere anuală ${year}: (profit|pierdere) [\\d.,-]+ lei → 117\\.$`));
    const after = await ipc("journal_register", { companyId, periodFrom, periodTo });
    for (const prefix of ["REGTVA-", "IMPOZIT-", "INCHID-"]) assert.ok(after.rows.some((r) => r.document.includes(prefix)), prefix);
    await shot("closings-run");

    // Opened again, the cards read the books: the VAT closing is booked (its journal), and the
    // result card's lines add up, the tax being booked now (698 closed with the expenses).
    await openNav("Plan de conturi");
    await page.getByRole("heading", { name: "Plan de conturi", level: 2 }).waitFor({ timeout: limit(10_000) }).catch(() => undefined);
    await openNav("Jurnal contabil");
    await tab("Închideri");
    await eventually(() => page.getByTestId("vat-chip").innerText(), "Rulată", { timeout: limit(10_000) });
    await eventually(() => page.getByTestId("vat-due").innerText(), /TVA de plată\s*4423 · scadență \d\d\.\d\d\.\d{4}\s+95,00/);
    const result = page.getByTestId("result-card");
    await eventually(() => result.getByText("Venituri de închis").isVisible(), true);
    const lei = (text) => Number(text.replace(/[^\d,-]/g, "").replace(",", "."));
    const figures = await result.locator("div.mono.tabular-nums").allInnerTexts();
    const amounts = figures.map(lei).filter((n) => Number.isFinite(n));
    assert.ok(amounts.length >= 3, JSON.stringify(figures));
    assert.equal(Math.round((amounts[0] - amounts[1]) * 100) / 100, Math.abs(amounts[2]), JSON.stringify(figures));
    await result.scrollIntoViewIfNeeded();
    await shot("closings-reopened");
    assert.deepEqual(realErrors(errors), []);
  });

  test("a locked month refuses a note, and the settings card unlocks it", async () => {
    await ipc("lock_period", { companyId, period: ym, note: "D300 depusă" });
    await tab("Note contabile");
    await page.getByRole("button", { name: "Notă contabilă nouă" }).click();
    const dialog = page.getByTestId("nc-dialog");
    await dialog.getByLabel("Cont 1", { exact: true }).selectOption("5121");
    await dialog.getByLabel("Debit 1", { exact: true }).fill("5");
    await dialog.getByLabel("Cont 2", { exact: true }).selectOption("5311");
    await dialog.getByLabel("Credit 2", { exact: true }).fill("5");
    await dialog.getByRole("button", { name: "Înregistrează nota" }).click();
    await dialog.getByTestId("nc-error").waitFor();
    await eventually(() => dialog.getByTestId("nc-error").innerText(), new RegExp(`Perioada ${MONTHS[Number(ym.slice(5, 7)) - 1].toLowerCase()} ${ym.slice(0, 4)} este blocată manual — nota contabilă nu poate fi postată\\.`));
    await dialog.getByRole("button", { name: "Anulează" }).click();
    await dialog.waitFor({ state: "detached" });

    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name: "Setări" }).click();
    const card = page.getByTestId("period-locks-card");
    const named = `${MONTHS[Number(ym.slice(5, 7)) - 1].toLowerCase()} ${ym.slice(0, 4)}`;
    const row = card.getByTestId("period-lock-row").filter({ hasText: named });
    await row.waitFor({ timeout: limit(10_000) });
    await eventually(() => row.innerText(), /Manual \(contabil\) \(D300 depusă\)\s+\d\d\.\d\d\.\d{4}/);
    await card.scrollIntoViewIfNeeded();
    await shot("period-locks");
    await confirmNext("Ok");
    await row.getByRole("button", { name: "Deblochează" }).click();
    await toast(`Perioada ${named} a fost deblocată.`).waitFor();
    await card.getByText("Nicio perioadă blocată.").waitFor();
    await eventually(() => ipc("is_period_locked", { companyId, period: ym }), false);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the partner ledger searches the company's partners that have a CUI as the name is typed", async () => {
    await ipc("create_contact", { input: { companyId, legalName: "Alfa Distribuție SRL", cui: "RO987654", contactType: "CUSTOMER" } });
    await ipc("create_contact", { input: { companyId, legalName: "Persoană fără cod", contactType: "CUSTOMER" } });
    const from = calls.length;
    await openNav("Jurnal contabil");
    await tab("Fișă partener");
    await page.getByTestId("partner-none").waitFor({ timeout: limit(10_000) });
    const picker = page.getByTestId("partner-select").getByRole("combobox", { name: "Selectați un partener (furnizor / client)…" });
    // "fa" is in both names: the partner without a code, which the ledger cannot read, is not offered.
    await picker.fill("fa");
    const option = page.getByRole("option").filter({ hasText: "Alfa Distribuție SRL" });
    await option.waitFor({ timeout: limit(10_000) });
    await eventually(async () => (await page.getByRole("option").allInnerTexts()).join(" | "), /^Alfa Distribuție SRL\s+RO987654$/);
    await shot("partner-search");
    await option.click();
    await eventually(() => page.getByTestId("contact-picker-card").innerText(), /Alfa Distribuție SRL\s+RO987654/);
    // Manual notes carry no partner code, so the partner has no lines.
    await page.getByTestId("partner-empty").waitFor();
    assert.deepEqual(calls.slice(from).filter((c) => c === "list_contacts"), []);
    assert.ok(calls.slice(from).includes("search_contacts"));
    await page.getByRole("button", { name: "Șterge selecția" }).click();
    await page.getByTestId("partner-none").waitFor();

    // More partners with a code than the list shows: it says so, and typing on narrows them.
    await ipc("create_contact", { input: { companyId, legalName: "Lot 00 fără cod", contactType: "CUSTOMER" } });
    for (let i = 1; i <= 51; i++) await ipc("create_contact", { input: { companyId, legalName: `Lot ${String(i).padStart(2, "0")} SRL`, cui: validCui(31000000 + i), contactType: "SUPPLIER" } });
    await picker.fill("lot");
    const more = page.getByTestId("picker-more");
    await more.waitFor({ timeout: limit(10_000) });
    assert.equal(await more.innerText(), "Mai sunt rezultate: scrieți mai multe litere.");
    await eventually(() => page.getByRole("option").count(), 50);
    await eventually(() => page.getByRole("option").first().innerText(), /^Lot 01 SRL/);
    await shot("partner-more");
    await picker.fill("lot 51");
    await eventually(() => page.getByRole("option").count(), 1);
    await eventually(() => more.count(), 0);
  });

  test("at 1024 × 700 the tables fit their cards", async () => {
    await page.setViewportSize({ width: 1024, height: 700 });
    await openNav("Jurnal contabil");
    await tab("Registru-jurnal");
    await page.getByTestId("journal-table").waitFor({ timeout: limit(10_000) });
    assert.deepEqual(await overflowingTables(), []);
    await shot("register");
    for (const [name, testId] of [
      ["Balanță", "balance-table"],
      ["Cartea mare", "ledger-card"],
      ["Profit și pierdere", "pnl-table"],
      ["Note contabile", "nc-table"],
      ["Închideri", "vat-card"],
    ]) {
      await tab(name);
      await page.getByTestId(testId).first().waitFor();
      assert.deepEqual(await overflowingTables(), [], name);
      await shot(testId);
    }
    await openNav("Plan de conturi");
    await page.getByTestId("accounts-table").waitFor();
    assert.deepEqual(await overflowingTables(), []);
    await shot("accounts");
    assert.deepEqual(realErrors(errors), []);
  });

  test("a new company's ledger says its chart is empty and the manual-journal form loads the standard one", async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    const fresh = await ipc("create_company", {
      input: { cui: "RO18547290", legalName: "Beta Nouă SRL", address: "Str. Scurtă 2", city: "Iași", county: "Iași" },
    });
    await activateCompany(page, fresh.id);
    await openNav("Jurnal contabil");
    await page.getByTestId("ledger-page").getByTestId("empty-chart").waitFor({ timeout: limit(10_000) });
    await tab("Note contabile");
    await page.getByRole("button", { name: "Notă contabilă nouă" }).click();
    const dialog = page.getByTestId("nc-dialog");
    const account = dialog.getByLabel("Cont 1", { exact: true });
    await eventually(() => account.locator("option").count(), 1);
    await dialog.getByTestId("empty-chart").getByRole("button", { name: "Populează planul standard (PCG)" }).click();
    await toast("conturi standard încărcate.").waitFor();
    await dialog.getByTestId("empty-chart").waitFor({ state: "detached" });
    await page.getByTestId("ledger-page").getByTestId("empty-chart").waitFor({ state: "detached" });
    await account.selectOption("5121");
    assert.ok((await ipc("list_accounts", { companyId: fresh.id })).length >= 105);
    await dialog.getByRole("button", { name: "Anulează" }).click();
    await activateCompany(page, companyId);
    assert.deepEqual(realErrors(errors), []);
  });
});
