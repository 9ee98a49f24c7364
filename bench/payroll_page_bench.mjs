// The payroll page with 500 employees, in Chromium against the real program: the first
// render of the employees tab (from the click on "Salarizare" in a freshly loaded page, the
// page's code and the list fetched, until the 500 rows are drawn) and one keystroke in its
// search box (from the key going down until the first frame that shows only the matching
// rows). Five fresh pages; prints every figure and the median of each; asserts nothing.
//
//   node bench/payroll_page_bench.mjs            (the program in build/tavorin, or TAVORIN_BIN)

import { activateCompany, launchBrowser, passSignIn, startTavorin, walkTools } from "../tests/e2e/harness.mjs";

const EMPLOYEES = 500;
const ROUNDS = 5;
const KEY = "7";

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const SURNAMES = ["Popescu", "Ionescu", "Popa", "Stan", "Dumitru", "Stoica", "Gheorghe", "Matei", "Ciobanu", "Rusu"];
const GIVEN = ["Maria", "Ion", "Elena", "Andrei", "Ioana", "Mihai", "Ana", "Vasile", "Cristina", "Gabriel"];

const server = await startTavorin();
const browser = await launchBrowser();
try {
  const { ipc } = walkTools(() => server);
  // The bridge's calls ride on a signed-in session.
  const seeding = await browser.newContext();
  seeding.setDefaultTimeout(120_000);
  const seedPage = await seeding.newPage();
  await seedPage.goto(`${server.baseUrl}#token=${server.token}`);
  await passSignIn(seedPage);
  const company = await ipc("create_company", {
    input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
  });
  const names = [];
  for (let n = 1; n <= EMPLOYEES; n += 1) {
    const fullName = `${GIVEN[n % 10]} ${SURNAMES[Math.floor(n / 10) % 10]} ${String(n).padStart(3, "0")}`;
    names.push(fullName);
    await ipc("create_employee", {
      input: { companyId: company.id, cnp: "", fullName, grossSalary: String(4000 + (n % 50) * 50) },
    });
  }
  await seeding.close();
  const expected = names.filter((name) => name.toLowerCase().includes(KEY)).length;

  const renders = [];
  const keystrokes = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    context.setDefaultTimeout(120_000);
    const page = await context.newPage();
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    await activateCompany(page, company.id);
    await page.getByRole("link", { name: "Salarizare" }).first().waitFor();

    await page.evaluate(() => {
      document.addEventListener("pointerdown", () => (window.__benchStart = performance.now()), { once: true, capture: true });
    });
    await page.getByRole("link", { name: "Salarizare" }).first().click();
    const render = await page.waitForFunction(
      (n) => document.querySelectorAll("[data-testid=employee-row]").length === n && performance.now() - window.__benchStart,
      EMPLOYEES,
      { polling: "raf", timeout: 60_000 },
    );
    renders.push(await render.jsonValue());

    const search = page.getByTestId("employees-tab").locator("input[type=search]");
    await search.focus();
    await page.evaluate(() => {
      document.addEventListener("keydown", () => (window.__benchStart = performance.now()), { once: true, capture: true });
    });
    await page.keyboard.press(KEY);
    const typed = await page.waitForFunction(
      (n) => document.querySelectorAll("[data-testid=employee-row]").length === n && performance.now() - window.__benchStart,
      expected,
      { polling: "raf", timeout: 60_000 },
    );
    keystrokes.push(await typed.jsonValue());
    await context.close();
  }
  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`payroll page, ${EMPLOYEES} employees, ${ROUNDS} fresh pages`);
  console.log(`  first render of the employees tab: ${renders.map(ms).join(", ")}; median ${ms(median(renders))}`);
  console.log(`  search keystroke "${KEY}" (${expected} rows left): ${keystrokes.map(ms).join(", ")}; median ${ms(median(keystrokes))}`);
} finally {
  await browser.close();
  await server.stop();
}
