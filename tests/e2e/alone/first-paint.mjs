// First contentful paint of a cold load of the embedded page. It runs on its own, after the
// other end-to-end files, so the figure is the program's and not that of a machine busy with
// eight browsers at once; the best of five loads is judged.

import assert from "node:assert/strict";
import { test } from "node:test";
import { limit, serverAndBrowser } from "../harness.mjs";

const BUDGET_MS = 1000;

const env = serverAndBrowser();

test("cold load: first contentful paint under one second", async () => {
  // Each load runs in a fresh context: empty cache and storage.
  const { server, browser } = env;
  const times = [];
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, realClock: true });
    const page = await context.newPage();
    try {
      await page.goto(`${server.baseUrl}#token=${server.token}`);
      await page.locator(".full-panel, .sidebar, [data-testid=onboarding]").first().waitFor({ timeout: limit(10_000) });
      const fcp = await page.evaluate(
        () => performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? null,
      );
      if (fcp !== null) times.push(Math.round(fcp));
    } finally {
      await context.close();
    }
  }
  console.log(`first contentful paint of five cold loads: ${times.join(", ")} ms (budget ${BUDGET_MS} ms)`);
  assert.ok(times.length > 0 && Math.min(...times) < BUDGET_MS, `first contentful paint ${times}`);
});
