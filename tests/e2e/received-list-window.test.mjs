// A long inbox of received invoices draws only the rows in its frame's view and a margin: 150
// supplier invoices taken in through the fake ANAF's SPV inbox, the list shows a part of them
// with spacers that keep the scrollbar the whole list's, scrolling draws the rows that come
// into view, a tick far down keeps its state when its row is drawn again, the head's box
// ticks every row (drawn or not), and the keyboard goes on past the rows drawn.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";
import { anafSignedIn, startSpv, supplierInvoice } from "./spv-inbox.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");
const COUNT = 150;
// R-001 is the oldest (2026-01-01), R-150 the newest: the list shows the newest first.
const number = (i) => `R-${String(i).padStart(3, "0")}`;
const dayOf = (i) => new Date(Date.UTC(2026, 0, i)).toISOString().slice(0, 10);

describe("a long list of received invoices", () => {
  let server;
  let browser;
  let page;
  let errors;
  let anaf;
  const calls = [];
  const command = walkTools(() => server).ipc;

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    errors = watchErrors(page);
    page.on("request", (r) => {
      const match = /\/ipc\/(\w+)$/.exec(r.url());
      if (match) calls.push({ command: match[1], body: r.postData() });
    });
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true },
    });
    // Every message put in the inbox first, then one synchronisation takes them all in.
    await anafSignedIn(server, anaf, company.id);
    for (let i = 1; i <= COUNT; i++) {
      // The newest few, drawn first, have what makes a row widest: a long name and a large total.
      const wide = i > COUNT - 5;
      const supplier = wide ? { cui: "RO14399840", name: "Societatea Națională de Transport Gaze Naturale Transgaz SA" } : { cui: "RO18547290", name: "Lemnul Verde SA" };
      const xml = supplierInvoice({ id: number(i), issueDate: dayOf(i), supplier, total: wide ? `${1234567 + i}.89` : `${100 + i}.00` });
      await anaf.control("/received", { cif: "12345674", xml });
    }
    const synced = await bridgePost(server, "/ipc/anaf_sync_spv", { companyId: company.id, testMode: false });
    assert.equal(synced.status, 200, synced.body);
    const listed = await command("list_received_invoices", { filter: { companyId: company.id } });
    assert.equal(listed.total, COUNT);
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  const frame = () =>
    page.evaluate(() => {
      const content = document.querySelector(".content");
      const rows = [...document.querySelectorAll("[data-testid=received-row]")];
      return {
        drawn: rows.length,
        numbers: rows.map((r) => r.querySelector("td:nth-child(3)").textContent.trim()),
        scrollHeight: content.scrollHeight,
        bodyHeight: document.querySelector("[data-testid=received-table] tbody").getBoundingClientRect().height,
      };
    });
  const scrollTo = (top) => page.evaluate((y) => document.querySelector(".content").scrollTo(0, y), top);
  const row = (n) => page.getByTestId("received-row").filter({ hasText: n });

  test("draws the rows in view, and the others as they come into view", async () => {
    const from = calls.length;
    await page.locator("[data-nav=facturi-primite]").click();
    await page.getByTestId("received-row").first().waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("received-footer").innerText(), /150 de facturi/);
    // One read of the list's page, and nothing of the company's partners.
    const asked = calls.slice(from).filter((c) => c.command === "list_received_invoices").map((c) => JSON.parse(c.body).filter);
    assert.ok(asked.length >= 1 && asked.every((f) => f.page?.limit === 1001), JSON.stringify(asked));
    assert.deepEqual(calls.slice(from).filter((c) => c.command === "list_contacts"), []);
    // The rows in view are drawn with the answer, the margin under them in the moments after.
    await eventually(async () => (await frame()).drawn >= 10, true);
    const top = await frame();
    assert.ok(top.drawn >= 10 && top.drawn < COUNT, `${top.drawn} rows drawn`);
    assert.equal(top.numbers[0], number(COUNT));
    // The spacers stand for the rows not drawn: the body is about as tall as all its rows.
    const rowHeight = await page.getByTestId("received-row").first().evaluate((r) => r.getBoundingClientRect().height);
    assert.ok(Math.abs(top.bodyHeight - COUNT * rowHeight) < COUNT * 2, `body ${top.bodyHeight} px for ${COUNT} rows of ${rowHeight} px`);
    await page.screenshot({ path: path.join(ARTIFACTS, "received-window-top.png") });

    const last = row(number(1));
    assert.equal(await last.count(), 0);
    await scrollTo(top.scrollHeight);
    await last.waitFor();
    const bottom = await frame();
    assert.ok(bottom.drawn < COUNT, `${bottom.drawn} rows drawn at the bottom`);
    assert.equal(bottom.numbers.at(-1), number(1));
    assert.equal(bottom.scrollHeight, top.scrollHeight);
    await page.screenshot({ path: path.join(ARTIFACTS, "received-window-bottom.png") });

    // A tick far down stays ticked when its row is drawn again.
    await last.getByRole("checkbox").check();
    await page.getByTestId("received-bulk").waitFor();
    await scrollTo(0);
    await eventually(() => last.count(), 0);
    await scrollTo(top.scrollHeight);
    await eventually(() => last.getByRole("checkbox").isChecked(), true);
    await eventually(() => page.getByTestId("received-bulk").innerText(), /(^|\s)1 selectate/);

    // The head's box ticks every row of the list, those not drawn too.
    await scrollTo(0);
    await page.getByTestId("received-table").locator("thead").getByRole("checkbox").check();
    await eventually(() => page.getByTestId("received-bulk").innerText(), /(^|\s)150 selectate/);
    await scrollTo(top.scrollHeight);
    await eventually(() => last.getByRole("checkbox").isChecked(), true);
    await page.getByTestId("received-table").locator("thead").getByRole("checkbox").uncheck();
    await eventually(() => page.getByTestId("received-bulk").count(), 0);

    // The keyboard goes on past the rows drawn: the frame follows the focus.
    await scrollTo(0);
    await eventually(async () => (await frame()).numbers[0], number(COUNT));
    const drawnLast = (await frame()).numbers.at(-1);
    await row(drawnLast).getByRole("checkbox").focus();
    for (let i = 0; i < 150; i++) await page.keyboard.press("Tab");
    const focused = await page.evaluate(() => document.activeElement?.closest("[data-testid=received-row]")?.querySelector("td:nth-child(3)")?.textContent.trim());
    assert.ok(focused && Number(focused.slice(2)) < Number(drawnLast.slice(2)) - 20, `focus on ${focused}, the window ended at ${drawnLast}`);
    assert.deepEqual(realErrors(errors), []);
  });

  test("at 1024 px the list fits its frame: no sideways scroll, every figure and the status chip whole", async () => {
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.locator("[data-nav=facturi-primite]").click();
    await page.getByTestId("received-row").first().waitFor({ timeout: limit(10_000) });
    await scrollTo(0);
    await eventually(async () => (await frame()).drawn >= 10, true);
    const fit = () =>
      page.evaluate(() => {
        const table = document.querySelector("[data-testid=received-table]");
        const box = table.parentElement;
        const row = document.querySelector("[data-testid=received-row]");
        // What each cell shows is itself at its right end, not under the actions kept at the
        // frame's edge nor under the next cell: the total's amount and the status chip whole.
        const hidden = [...row.children].slice(1, 8).filter((td) => {
          const shown = td.firstElementChild ?? td;
          const r = shown.getBoundingClientRect();
          const hit = document.elementFromPoint(r.right - 2, r.top + r.height / 2);
          return !(hit && td.contains(hit));
        });
        return {
          table: Math.round(table.getBoundingClientRect().width),
          frame: box.clientWidth,
          scrolls: box.scrollWidth > box.clientWidth + 1,
          hidden: hidden.map((td) => td.innerText.replace(/\s+/g, " ").trim()),
          columns: [...row.children].map((td) => Math.round(td.getBoundingClientRect().width)),
        };
      });
    let measured;
    await eventually(async () => {
      measured = await fit();
      return { scrolls: measured.scrolls, hidden: measured.hidden };
    }, { scrolls: false, hidden: [] }).catch((error) => {
      throw new Error(`${error.message}\n${JSON.stringify(measured)}`);
    });
    await page.screenshot({ path: path.join(ARTIFACTS, "received-window-1024.png") });
    await page.setViewportSize({ width: 1280, height: 800 });
  });
});
