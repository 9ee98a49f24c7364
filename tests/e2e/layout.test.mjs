// The screens a Romanian accountant works in all day, at the window sizes of a laptop and a
// desktop, light and dark: no value cut in its box, no popover outside the window or
// clipped by its card, no table that scrolls sideways; and a walk of every built page that
// finds no backend or bridge code, nor a day written as the database keeps it.
// The screenshots stay in artifacts/ to be looked at.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, measureCuts, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const ARTIFACTS = path.join(here, "artifacts");

const SIZES = [
  { width: 1024, height: 700 },
  { width: 1280, height: 800 },
  { width: 1440, height: 900 },
];
const THEMES = ["light", "dark"];

// What never reaches a person: backend command texts, bridge codes, error codes, stored days.
const RAW = [
  /Command \S+ not found/i,
  /BRIDGE_[A-Z_]+/,
  /\b(NOT_FOUND|INVALID_ARGUMENT|VALIDATION|DATABASE|INTERNAL|UNAUTHORIZED|FORBIDDEN|CONFLICT)\b/,
  /\b[A-Z][A-Z0-9]+_[A-Z0-9_]{3,}\b/,
  /\b(undefined|NaN|null|\[object Object\])\b/,
  /\b\d{4}-\d{2}-\d{2}\b/,
  /request failed|could not connect|not found|unknown command/i,
];

/** A popover is wholly inside the window and shows at its own corners (nothing lies over it or clips it). */
function measurePopover(selector) {
  const el = document.querySelector(selector);
  if (!el) return { missing: selector };
  const r = el.getBoundingClientRect();
  const inside = r.left >= 0 && r.top >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight;
  const corners = [
    [r.left + 4, r.top + 4],
    [r.right - 4, r.top + 4],
    [r.left + 4, r.bottom - 4],
    [r.right - 4, r.bottom - 4],
  ];
  const hidden = corners.filter(([x, y]) => {
    const hit = document.elementFromPoint(x, y);
    return !(hit && el.contains(hit));
  }).length;
  return { inside, hidden, rect: [Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom)], window: [window.innerWidth, window.innerHeight] };
}

describe("layout at laptop and desktop sizes", () => {
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let company;
  let draft;

  const command = walkTools(() => server).ipc;

  async function go(to) {
    const answer = await bridgePost(server, "/plugin/event/emit", { event: "tray_navigate", payload: to });
    assert.equal(answer.status, 200, answer.body);
  }

  async function shot(name) {
    await page.screenshot({ path: path.join(ARTIFACTS, `layout-${name}.png`) });
  }

  const cuts = (selector = ".content") => page.evaluate(measureCuts, selector);
  const popover = (selector) => page.evaluate(measurePopover, selector);
  const focused = (locator) => locator.evaluate((el) => el === document.activeElement);

  before(async () => {
    await mkdir(ARTIFACTS, { recursive: true });
    server = await startTavorin();
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: SIZES[0], locale: "ro-RO" });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);

    company = await command("create_company", {
      input: {
        cui: "RO12345674", legalName: "Ștefan Țesătorie și Confecții Textile SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov",
        vatPayer: true, invoiceSeries: "FACT", iban: "RO49AAAA1B31007593840000",
      },
    });
    const buyers = [];
    for (const [i, name] of ["Alfa Construcții și Instalații Industriale SA", "Brutăria Ștefan SRL", "Cooperativa Agricolă Țara Bârsei", "Delta Logistic Internațional SRL"].entries()) {
      buyers.push(
        await command("create_contact", {
          input: {
            companyId: company.id, contactType: "CUSTOMER", legalName: name, cui: ["RO99887760", "RO44556610", "RO16283531", "RO30182478"][i], country: "RO",
            city: "Cluj-Napoca", county: "CJ", address: "Calea Dorobanților 108, bl. C3, sc. 2, ap. 41", email: "contabilitate@alfa-constructii.example",
            phone: "+40 264 555 123", iban: "RO49AAAA1B31007593840000", paymentTermDays: 30,
          },
        }),
      );
    }
    for (const [code, name, price] of [["PR-001", "Proiectare instalații termice", "12500.00"], ["PR-002", "Proiect tehnic de execuție", "8400.5"]]) {
      await command("create_product", { companyId: company.id, input: { name, code, unit: "buc", unitPrice: price } });
    }
    const lines = [
      { name: "Servicii de consultanță fiscală și contabilă, noiembrie, contractul nr. 118", quantity: 1, unit: "luna", unitPrice: 12500, vatRate: 21 },
      { name: "Cablu electric CYY-F 3x2,5 mm²", quantity: 1250.5, unit: "m", unitPrice: 4.75, vatRate: 21 },
      { name: "Carte tehnică", quantity: 3, unit: "buc", unitPrice: 89.9, vatRate: 11 },
      { name: "Montaj instalație, taxare inversă", quantity: 1, unit: "buc", unitPrice: 98765.43, vatRate: 0, vatCategory: "AE" },
      { name: "Transport marfă Brașov – Cluj-Napoca", quantity: 2, unit: "cursă", unitPrice: 1850, vatRate: 21 },
    ].map((l, i) => ({ description: null, vatCategory: "S", cpvCode: i === 0 ? "PF-COZONAC1" : `CPV-${i + 1}`, art331Code: null, revenueKind: null, ...l }));
    for (const [i, buyer] of buyers.entries()) {
      const made = await command("create_invoice_draft", {
        input: {
          companyId: company.id, contactId: buyer.id, series: "FACT", number: null, issueDate: `2026-12-${String(10 + i).padStart(2, "0")}`,
          dueDate: "2027-01-15", currency: i === 3 ? "EUR" : "RON", exchangeRate: i === 3 ? 4.9752 : null, notes: null, paymentMeansCode: "30", invoiceKind: null,
          lines: i === 0 ? lines : lines.slice(0, 2),
        },
      });
      if (i === 0) draft = made;
    }
    await activateCompany(page, company.id);
    await page.getByTestId("start-page").waitFor({ timeout: limit(10_000) });
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  for (const theme of THEMES) {
    for (const size of SIZES) {
      const tag = `${size.width}x${size.height}-${theme}`;

      test(`${tag}: the invoice editor with five lines, its product picker`, async () => {
        await page.setViewportSize(size);
        await page.emulateMedia({ colorScheme: theme });
        await page.waitForFunction((dark) => document.documentElement.classList.contains("dark") === dark, theme === "dark");
        await go(`/invoices/${draft.id}/edit`);
        await page.getByTestId("invoice-edit-page").waitFor({ timeout: limit(10_000) });
        await page.getByLabel("Descriere 5", { exact: true }).waitFor();
        await page.waitForTimeout(250);

        // Below 1200 px the sidebar shows only its icons, by itself.
        await eventually(() => page.locator(".app-grid.sidebar-collapsed").count(), size.width < 1200 ? 1 : 0, { message: `sidebar collapsed at ${size.width}` });
        if (size.width < 1200) {
          // The button still opens it there, and closes it again.
          const toggle = page.getByRole("button", { name: "Restrânge meniul" });
          await toggle.click();
          await page.locator(".app-grid:not(.sidebar-collapsed)").waitFor();
          await toggle.click();
          await page.locator(".app-grid.sidebar-collapsed").waitFor();
          await page.waitForTimeout(300);
        }

        await shot(`editor-${tag}`);
        assert.deepEqual(await cuts(), [], `cut or scrolling boxes in the editor at ${tag}`);
        // The save button stands on the row of the other actions.
        const save = await page.getByTestId("save-invoice").boundingBox();
        const cancel = await page.getByRole("button", { name: /Renunță/ }).boundingBox();
        assert.ok(Math.abs(save.y - cancel.y) < 2, `save at ${save.y}, cancel at ${cancel.y}`);
        assert.ok(save.x + save.width <= size.width, "save inside the window");

        // The last line's picker opens a list that neither its card nor the window clips.
        const lastLine = page.locator('[data-testid="line-row"][data-line="5"]');
        await lastLine.getByRole("button", { name: "Alege din catalog" }).click();
        await page.getByPlaceholder("Caută articol…").fill("Pro");
        await page.getByTestId("product-option").first().waitFor({ timeout: limit(10_000) });
        await shot(`editor-picker-${tag}`);
        const list = await popover('[data-testid="product-picker"] [role="listbox"]');
        assert.equal(list.inside, true, `picker list outside the window: ${JSON.stringify(list)}`);
        assert.equal(list.hidden, 0, `picker list clipped or covered: ${JSON.stringify(list)}`);
        // Escape closes the list, a second one folds the picker; the editor stays.
        await page.keyboard.press("Escape");
        await page.locator('[data-testid="product-picker"] [role="listbox"]').waitFor({ state: "detached" });
        await page.keyboard.press("Escape");
        await page.getByTestId("product-picker").waitFor({ state: "detached" });
        await eventually(() => page.getByTestId("invoice-edit-page").count(), 1);

        // A new invoice has more buttons in its head; saving still stands with them.
        await go("/invoices/new");
        await page.getByTestId("invoice-new-page").waitFor({ timeout: limit(10_000) });
        await page.waitForTimeout(250);
        await shot(`editor-new-${tag}`);
        const heads = await page.getByTestId("invoice-new-page").locator("button.btn").evaluateAll((buttons) =>
          buttons.slice(0, 4).map((b) => { const r = b.getBoundingClientRect(); return [Math.round(r.top), Math.round(r.right)]; }),
        );
        assert.equal(new Set(heads.map(([top]) => top)).size, 1, `head buttons on several rows: ${JSON.stringify(heads)}`);
        assert.ok(heads.every(([, right]) => right <= size.width), `a head button outside the window: ${JSON.stringify(heads)}`);
        assert.deepEqual(await cuts(), [], `cut or scrolling boxes in the new invoice at ${tag}`);
      });

      test(`${tag}: the invoice list and its Filtre popover`, async () => {
        await go("/invoices");
        await page.getByRole("heading", { name: "Facturi emise", level: 2 }).waitFor({ timeout: limit(10_000) });
        await page.getByTestId("invoice-row").nth(3).waitFor({ timeout: limit(10_000) });
        await page.waitForTimeout(250);
        await shot(`list-${tag}`);
        assert.deepEqual(await cuts(), [], `cut or scrolling boxes in the list at ${tag}`);
        // At the laptop's width the less important columns fold into the row.
        await eventually(() => page.locator("[data-layout=folded]").count(), size.width < 1440 ? 1 : 0);

        const filters = page.getByRole("button", { name: "Filtre", exact: true });
        await filters.click();
        await page.getByRole("menu", { name: "Filtre avansate" }).waitFor();
        await shot(`list-filters-${tag}`);
        const box = await popover('[role="menu"][aria-label="Filtre avansate"]');
        assert.equal(box.inside, true, `Filtre outside the window: ${JSON.stringify(box)}`);
        assert.equal(box.hidden, 0, `Filtre clipped or covered: ${JSON.stringify(box)}`);
        // Under its button, not pushed away from it.
        const button = await filters.boundingBox();
        assert.ok(box.rect[1] >= button.y + button.height && box.rect[1] - (button.y + button.height) < 12, `Filtre not under its button: ${JSON.stringify(box)}`);
        await page.keyboard.press("Escape");
        await page.getByRole("menu", { name: "Filtre avansate" }).waitFor({ state: "detached" });
        assert.equal(await focused(filters), true);

        // A row's menu stays in the window too, and Escape gives the focus back to its button.
        const more = page.getByRole("button", { name: `Mai multe ${draft.fullNumber}` });
        await more.click();
        const menu = await popover('[role="menu"][aria-label="Mai multe"]');
        assert.equal(menu.inside, true, `row menu outside the window: ${JSON.stringify(menu)}`);
        await page.keyboard.press("Escape");
        await page.getByRole("menu", { name: "Mai multe" }).waitFor({ state: "detached" });
        assert.equal(await focused(more), true);
      });

      test(`${tag}: the contact form`, async () => {
        await go("/contacts");
        await page.getByTestId("contacts-page").waitFor({ timeout: limit(10_000) });
        const edit = page.getByRole("button", { name: "Editează" }).first();
        await edit.click();
        const dialog = page.getByRole("dialog");
        await dialog.waitFor();
        await page.waitForTimeout(250);
        await shot(`contact-${tag}`);
        assert.deepEqual(await cuts('[role="dialog"]'), [], `cut boxes in the contact form at ${tag}`);
        const box = await popover('[role="dialog"]');
        assert.equal(box.inside, true, `contact form outside the window: ${JSON.stringify(box)}`);
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });
        assert.equal(await focused(edit), true);
      });
    }
  }

  test("every popover of the frame closes with Escape and gives the focus back", async () => {
    await page.setViewportSize(SIZES[1]);
    await go("/invoices");
    await page.getByRole("heading", { name: "Facturi emise", level: 2 }).waitFor({ timeout: limit(10_000) });
    const openers = [
      { button: page.locator(".company-button"), layer: page.locator(".company-popup") },
      { button: page.getByRole("button", { name: "Cont", exact: true }), layer: page.locator(".profile-popup") },
      { button: page.getByRole("button", { name: /^Toate lunile|^Decembrie/ }), layer: page.getByRole("menu", { name: "Perioadă" }) },
      { button: page.getByRole("button", { name: "Export", exact: true }), layer: page.getByRole("menu", { name: "Export" }) },
      { button: page.getByRole("button", { name: "Notificări", exact: true }), layer: page.locator(".notif-popup") },
    ];
    for (const { button, layer } of openers) {
      await button.click();
      await layer.waitFor();
      await page.keyboard.press("Escape");
      await layer.waitFor({ state: "detached" });
      assert.equal(await focused(button), true, `focus back on ${await button.innerText()}`);
    }
    // The invoice page's own menu.
    await go(`/invoices/${draft.id}`);
    await page.getByTestId("invoice-detail-page").waitFor({ timeout: limit(10_000) });
    const more = page.getByRole("button", { name: "Mai multe acțiuni" });
    await more.click();
    await page.getByRole("menu", { name: "Mai multe acțiuni" }).waitFor();
    const box = await popover('[role="menu"][aria-label="Mai multe acțiuni"]');
    assert.equal(box.inside, true, `invoice menu outside the window: ${JSON.stringify(box)}`);
    await page.keyboard.press("Escape");
    await page.getByRole("menu", { name: "Mai multe acțiuni" }).waitFor({ state: "detached" });
    assert.equal(await focused(more), true);
    await eventually(() => page.getByTestId("invoice-detail-page").count(), 1);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the list's row menu shows the PDF in the page's viewer, as the invoice page does", async () => {
    await page.setViewportSize(SIZES[1]);
    await go("/invoices");
    await page.getByTestId("invoice-row").nth(3).waitFor({ timeout: limit(10_000) });
    const opened = [];
    page.on("request", (request) => {
      if (/opener|open_path/.test(request.url())) opened.push(request.url());
    });
    await page.getByRole("button", { name: `Mai multe ${draft.fullNumber}` }).click();
    await page.getByRole("menuitem", { name: "Descarcă PDF" }).click();
    const viewer = page.getByTestId("pdf-viewer");
    await viewer.waitFor({ timeout: limit(15_000) });
    await viewer.locator("canvas.pdf-page").first().waitFor({ timeout: limit(15_000) });
    await viewer.getByText(`${draft.fullNumber}.pdf`).first().waitFor();
    await page.getByText("PDF generat.").waitFor();
    await shot("list-pdf-viewer");
    assert.deepEqual(opened, [], "the desktop opener was asked");
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    assert.deepEqual(realErrors(errors), []);
  });

  test("a day reads the same on every screen, in the interface language's form, date boxes included", async () => {
    await page.setViewportSize(SIZES[2]);
    const days = async () => {
      await go("/invoices");
      await page.getByTestId("invoice-row").nth(3).waitFor({ timeout: limit(10_000) });
      const list = await page.getByTestId("invoice-row").last().locator("td").nth(2).innerText();
      await go(`/invoices/${draft.id}`);
      await page.getByTestId("invoice-number").getByText(draft.fullNumber).waitFor({ timeout: limit(10_000) });
      const detailHasDay = await page
        .getByTestId("invoice-detail-page")
        .getByText(list)
        .first()
        .waitFor({ timeout: limit(10_000) })
        .then(() => true, () => false);
      await go(`/invoices/${draft.id}/edit`);
      await page.getByTestId("invoice-edit-page").waitFor({ timeout: limit(10_000) });
      const box = await page.getByLabel("Data emiterii").or(page.getByLabel("Issue date")).first().evaluate((el) => el.parentElement.querySelector("[aria-hidden=true]").textContent);
      return { list, detailHasDay, box };
    };
    await eventually(() => days(), { list: "10.12.2026", detailHasDay: true, box: "10.12.2026" });
    // An English interface in a browser whose own locale is American: the English form, not the browser's.
    const english = await browser.newContext({ viewport: SIZES[2], locale: "en-US" });
    const previous = page;
    try {
      page = await english.newPage();
      await page.goto(`${server.baseUrl}#token=${server.token}`);
      await passSignIn(page);
      // The language is taken at start: chosen, then the page starts over (the session stays).
      await page.evaluate(() => localStorage.setItem("varnesta.lang", "en"));
      await activateCompany(page, company.id);
      await eventually(() => days(), { list: "10/12/2026", detailHasDay: true, box: "10/12/2026" });
    } finally {
      page = previous;
      await english.close();
    }
  });

  /** Visits every page of the sidebar and a few reached from them; answers what the RAW patterns found. */
  async function walk() {
    // Every entry of the sidebar, the hidden ones included.
    const closed = page.locator(".nav-more[aria-expanded=false]");
    while ((await closed.count()) > 0) await closed.first().click();
    const paths = await page.locator("a.nav-item").evaluateAll((links) => links.map((a) => new URL(a.href).pathname));
    paths.push(`/invoices/${draft.id}`, `/invoices/${draft.id}/edit`, "/invoices/new", `/companies/${company.id}`, `/companies/${company.id}/edit`, "/companies/new", "/settings", "/notifications", "/users");
    const walked = [...new Set(paths)];
    assert.ok(walked.length > 30, `only ${walked.length} pages to walk`);
    const found = [];
    for (const to of walked) {
      // The ledger and chart of accounts are being built elsewhere; their pages are walked once they land.
      if (to === "/ledger" || to === "/accounts") continue;
      await go(to);
      await page.waitForFunction((p) => document.querySelector(".page-container")?.getAttribute("data-path") === p, to, { timeout: limit(10_000) });
      // The pages answer from the program on this machine: what they show has come by then.
      await page.waitForTimeout(700);
      const text = await page.evaluate(() => {
        const parts = [document.querySelector(".content")?.innerText ?? ""];
        for (const toast of document.querySelectorAll("[data-sonner-toast]")) parts.push(toast.textContent ?? "");
        for (const input of document.querySelectorAll(".content input:not([type=date]):not([type=hidden]), .content textarea")) parts.push(input.value);
        return parts.join("\n");
      });
      for (const pattern of RAW) {
        const match = pattern.exec(text);
        if (match) found.push(`${to}: ${JSON.stringify(text.slice(Math.max(0, match.index - 40), match.index + 60))}`);
      }
    }
    return found;
  }

  test("a walk of every built page shows no backend code, bridge code or stored day", async () => {
    await page.setViewportSize(SIZES[1]);
    await page.emulateMedia({ colorScheme: "light" });
    assert.deepEqual(await walk(), []);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the same walk in English", async () => {
    const english = await browser.newContext({ viewport: SIZES[1], locale: "en-US" });
    const previous = page;
    try {
      page = await english.newPage();
      const englishErrors = watchErrors(page);
      await page.goto(`${server.baseUrl}#token=${server.token}`);
      await passSignIn(page);
      await page.evaluate(() => localStorage.setItem("varnesta.lang", "en"));
      await activateCompany(page, company.id);
      assert.deepEqual(await walk(), []);
      assert.deepEqual(realErrors(englishErrors), []);
    } finally {
      page = previous;
      await english.close();
    }
  });
});
