// The shell every page runs in, against `tavorin serve` in headless Chromium: the sign-in
// gate, the frame with its sidebar and placeholder pages, the palette and shortcuts, the
// theme, backend events, and the onboarding wizard while no company exists.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { bridgePost, eventually, fakeCompanies, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors, watchHosts } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

describe("application shell", () => {
  let server;
  let browser;

  before(async () => {
    server = await startTavorin();
    browser = await launchBrowser();
    await mkdir(ARTIFACTS, { recursive: true });
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  async function openFrame({ companies = true } = {}) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const errors = watchErrors(page);
    const foreign = watchHosts(page, server.baseUrl);
    if (companies) await fakeCompanies(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    return { context, page, errors, foreign };
  }

  async function expectPlaceholder(page, title) {
    const placeholder = page.getByTestId("placeholder-page");
    // The previous page may still be shown for a moment: wait for this one's title.
    await placeholder.getByRole("heading", { level: 2, name: title, exact: true }).waitFor({ timeout: limit(10_000) });
    await eventually(async () => (await placeholder.textContent()).includes("nu este încă disponibilă"), true);
  }

  // Routes whose pages are built show their own heading instead of the placeholder.
  async function expectBuiltPage(page, testId, title) {
    await page.getByTestId(testId).getByRole("heading", { level: 2, name: title, exact: true }).waitFor({ timeout: limit(10_000) });
  }

  // A route shows either its placeholder under this title or a page of its own. The page
  // container is keyed by its path, so waiting on this path's container never mistakes the
  // previous route's page (still shown while the next chunk loads) for this one.
  async function expectShown(page, path, title) {
    const shown = page.locator(`.page-container[data-path="${path}"] > :not(.route-loading)`).first();
    await shown.waitFor({ timeout: limit(10_000) });
    if ((await shown.getAttribute("data-testid")) !== "placeholder-page") return;
    await eventually(() => shown.getByRole("heading", { level: 2 }).textContent(), title);
    await eventually(async () => (await shown.textContent()).includes("nu este încă disponibilă"), true);
  }

  test("a missing sign-in command leaves a clear error at the gate, in Romanian", async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = watchErrors(page);
    await page.route("**/ipc/auth_status", (route) =>
      route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("Command auth_status not found") }),
    );
    try {
      await page.goto(`${server.baseUrl}#token=${server.token}`);
      await page.getByTestId("auth-error").waitFor({ timeout: limit(10_000) });
      await eventually(() => page.getByTestId("auth-error-detail").textContent(), "Detalii: Funcția nu este disponibilă în această versiune.");
      assert.equal(await page.locator(".sidebar").count(), 0);
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });

  test("the frame: sidebar, every navigation item reaches its route, nothing leaves 127.0.0.1", async () => {
    const { context, page, errors, foreign } = await openFrame();
    try {
      await page.getByTestId("start-page").waitFor();
      await eventually(() => page.locator(".company-name").textContent(), "Ștefan Țesătorie SRL");
      await eventually(() => page.locator(".nav-item.active").textContent(), "Privire generală");

      // Open every "more" area, then visit each item of the four sections.
      const more = page.getByRole("button", { name: /Mai multe/ });
      while ((await more.count()) > 0) await more.first().click();
      const items = await page.locator(".nav-item").evaluateAll((links) =>
        links.map((a) => ({ key: a.getAttribute("data-nav"), label: a.textContent, path: a.getAttribute("href") })),
      );
      assert.equal(items.length, 39);
      for (const { key, label, path } of items) {
        if (key === "privire") continue;
        await page.locator(`[data-nav="${key}"]`).click();
        if (key === "mesaje-spv") await expectBuiltPage(page, "notifications-page", "Mesaje SPV / Notificări");
        else await expectShown(page, path, label);
        await eventually(() => page.locator(".nav-item.active").first().getAttribute("data-nav"), key);
      }

      // The profile menu reaches the four routes the sidebar does not list.
      for (const [entry, title, built] of [
        ["Setări", "Setări", "settings-page"],
        ["Documente", "Documente", "documents-page"],
        ["Utilizatori", "Utilizatori", "users-page"],
        ["Ajutor", "Ajutor & suport", "help-page"],
      ]) {
        await page.locator(".account-card").click();
        await page.getByRole("menuitem", { name: entry, exact: true }).click();
        if (built) await expectBuiltPage(page, built, title);
        else await expectPlaceholder(page, title);
      }

      // The "new" menu, a static segment before "$id".
      await page.getByRole("button", { name: /Nou/ }).click();
      await page.getByRole("menuitem", { name: "Factură nouă" }).click();
      await expectShown(page, "/invoices/new", "Factură nouă");
      await eventually(() => page.locator(".nav-item.active").getAttribute("data-nav"), "facturi-emise");

      // The company popup leads to the new-company form (last: a started form asks before it is left).
      await page.locator(".company-button").click();
      await page.getByRole("button", { name: "Adaugă companie" }).click();
      await page.getByTestId("company-new").waitFor({ timeout: limit(10_000) });

      // With no active company chosen, the SPV status claims no connection.
      assert.ok(!(await page.getByTestId("spv-status").textContent()).includes("Conectat"));
      // The SPV sync is offered; without a company it only asks for one.
      const sync = page.locator("[data-spv-sync]");
      await eventually(() => sync.isDisabled(), false);
      await eventually(() => sync.getAttribute("title"), "Sincronizează SPV");

      assert.deepEqual(foreign, []);
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });

  test("the palette opens with Ctrl+K, filters, and navigates; the shortcut help opens with Ctrl+/", async () => {
    const { context, page, errors } = await openFrame();
    try {
      await page.getByTestId("start-page").waitFor();
      await page.keyboard.press("Control+k");
      const input = page.getByPlaceholder("Caută comenzi, facturi, contacte…");
      await input.waitFor();
      await page.waitForFunction(() => document.activeElement?.getAttribute("placeholder")?.startsWith("Caută comenzi"));
      await input.fill("rapo");
      await eventually(() => page.locator(".palette-item").allTextContents(), ["Rapoarte"]);
      await page.keyboard.press("Enter");
      await expectBuiltPage(page, "reports-page", "Rapoarte");
      assert.equal(await page.locator(".palette").count(), 0);

      await page.keyboard.press("Control+k");
      await input.fill("zzzz");
      await eventually(() => page.locator(".palette-empty").textContent(), "Niciun rezultat pentru „zzzz”");
      await page.keyboard.press("Escape");
      assert.equal(await page.locator(".palette").count(), 0);

      await page.keyboard.press("Control+n");
      await expectShown(page, "/invoices/new", "Factură nouă");

      await page.keyboard.press("Control+/");
      await page.getByRole("heading", { name: "Scurtături tastatură" }).waitFor();
      await page.keyboard.press("Escape");
      await page.getByRole("heading", { name: "Scurtături tastatură" }).waitFor({ state: "detached" });
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });

  test("the palette's key reads as this platform writes it: Ctrl on Linux", async () => {
    const { context, page } = await openFrame();
    try {
      await page.getByTestId("start-page").waitFor();
      await eventually(() => page.getByTestId("palette-keys").textContent(), "Ctrl+K");
    } finally {
      await context.close();
    }
  });

  test("theme and density survive a reload; screenshots of both themes", async () => {
    const { context, page, errors } = await openFrame();
    try {
      await page.getByTestId("start-page").waitFor();
      const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("varnesta-app-state")));
      // Before the first change only the active company is written: the one company of the
      // books, taken by default in a browser that had none stored.
      await eventually(stored, { state: { theme: "system", density: "comfortable", sidebarCollapsed: false, activeCompanyId: "c1" }, version: 2 });
      assert.ok(await page.evaluate(() => document.documentElement.classList.contains("density-comfy")));
      await page.screenshot({ path: path.join(ARTIFACTS, "frame-light.png") });

      await page.keyboard.press("Control+k");
      await page.getByText("Comută tema (întunecată)").click();
      assert.deepEqual(await stored(), {
        state: { theme: "dark", density: "comfortable", sidebarCollapsed: false, activeCompanyId: "c1" },
        version: 2,
      });
      assert.ok(await page.evaluate(() => document.documentElement.classList.contains("dark")));

      await page.evaluate(() => {
        const entry = JSON.parse(localStorage.getItem("varnesta-app-state"));
        entry.state.density = "compact";
        localStorage.setItem("varnesta-app-state", JSON.stringify(entry));
      });
      await page.reload();
      await passSignIn(page);
      await page.getByTestId("start-page").waitFor();
      const classes = await page.evaluate(() => document.documentElement.className);
      assert.match(classes, /\bdark\b/);
      assert.match(classes, /\bdensity-compact\b/);
      await page.screenshot({ path: path.join(ARTIFACTS, "frame-dark.png") });
      // The interface fonts are the embedded ones.
      assert.ok(await page.evaluate(() => document.fonts.check('13px "Inter"')));
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });

  test("a backend event refreshes the queries it names, seen on the network", async () => {
    const { context, page, errors } = await openFrame();
    try {
      await page.getByTestId("start-page").waitFor();
      const asked = [];
      page.on("request", (request) => {
        if (request.url().endsWith("/ipc/unread_notification_count")) asked.push(request.url());
      });
      // The page subscribes shortly after the frame mounts: emit until the refetch shows.
      const deadline = Date.now() + 10_000;
      while (asked.length === 0 && Date.now() < deadline) {
        const emitted = await bridgePost(server, "/plugin/event/emit", { event: "new_notification", payload: {} });
        assert.equal(emitted.status, 200, emitted.body);
        await page.waitForTimeout(300);
      }
      assert.ok(asked.length > 0, "unread count not asked again after new_notification");

      // tray_navigate moves the router.
      await bridgePost(server, "/plugin/event/emit", { event: "tray_navigate", payload: "/documents" });
      await expectBuiltPage(page, "documents-page", "Documente");
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });

  test("without companies the onboarding wizard stands in front of the frame", async () => {
    // list_companies is answered by the real program here: not built yet, so it fails,
    // and a failed list counts as empty.
    const { context, page, errors } = await openFrame({ companies: false });
    try {
      await page.getByRole("heading", { name: "Bun venit la Tavorin" }).waitFor();
      assert.equal(await page.locator(".sidebar").count(), 0);
      await page.getByRole("button", { name: "Începe configurarea" }).click();
      await page.getByRole("button", { name: "Continuă" }).click();
      await eventually(() => page.locator(".error-line").textContent(), "CUI este obligatoriu.");
      await page.getByPlaceholder("ex. RO12345678").fill("RO123");
      await page.getByPlaceholder("S.C. Exemplu S.R.L.").fill("Exemplu SRL");
      await page.getByRole("button", { name: "Continuă" }).click();
      await eventually(() => page.locator(".error-line").textContent(), "Localitatea este obligatorie.");
      assert.deepEqual(realErrors(errors), []);
    } finally {
      await context.close();
    }
  });
});
