// Starts the real program (`tavorin serve`) on a fresh data folder and a free port, and
// Debian's Chromium through playwright-core, for the end-to-end tests.

import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { availableParallelism, tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { crc32 } from "node:zlib";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";

// playwright-core is a CommonJS package: imported as a module, Node first scans its bundle
// for the names it exports, which added about half to the CPU of loading it (1.8 against
// 1.2 s), in every walk's process; required, it is only loaded.
const { chromium } = createRequire(import.meta.url)("playwright-core");

// The walks count months, quarters and due days as the program does, by Romania's calendar
// (from 22:00 UTC, 21:00 in summer, the machine's date is already tomorrow's there); the
// program and the browser keep the machine's own zone, so a walk still shows that they do
// not lean on it.
const MACHINE_TZ = process.env.TZ;
process.env.TZ = "Europe/Bucharest";

// Every walk runs on one day of its own, whatever the day it is run on: midday in Romania on
// 31 December 2026, time going on from there. A walk types the documents of "this month"
// and runs the month's payroll; run for real on the first of a month, or in a year whose
// payroll figures the program does not know yet, it would date its documents after today.
// The program is started that far from the machine's clock (--clock-offset-ms), the
// browser's clock is set to it, and the walks read it with walkNow().
const WALK_START = Date.parse("2026-12-31T12:00:00+02:00");
export const WALK_OFFSET_MS = WALK_START - Date.now();
/** Now on the walk's clock (the walks' own "today"; `Date` keeps the machine's, which Playwright reads). */
export function walkNow() {
  return new Date(Date.now() + WALK_OFFSET_MS);
}
// The fakes a walk starts (ANAF, BNR) run on the same clock.
process.env.TAVORIN_CLOCK_OFFSET_MS = String(WALK_OFFSET_MS);

/** This process's environment with the machine's own zone, for the program and the browser. */
export function machineEnv(extra = {}) {
  const env = { ...process.env, ...extra };
  if (MACHINE_TZ === undefined) delete env.TZ;
  else env.TZ = MACHINE_TZ;
  return env;
}

const here = path.dirname(fileURLToPath(import.meta.url));

export const TAVORIN_BIN = process.env.TAVORIN_BIN || path.resolve(here, "../../build/tavorin");
/**
 * The walks drive Chromium's headless shell (Debian's chromium-headless-shell) where it is
 * installed: the same engine without the browser around it, which took about two thirds of
 * the full browser's CPU over the walks. TAVORIN_CHROMIUM names another binary.
 */
const HEADLESS_SHELL = "/usr/bin/chromium-headless-shell";
export const CHROMIUM = process.env.TAVORIN_CHROMIUM || (existsSync(HEADLESS_SHELL) ? HEADLESS_SHELL : "/usr/bin/chromium");

/**
 * The walks' time limits are what an 8-core machine needs; on fewer cores (`nproc`, which
 * follows `taskset`) each is stretched in proportion, never shortened.
 * TAVORIN_E2E_SLOWDOWN sets the factor by hand (a machine shared with other builds).
 */
export const SLOWDOWN = Number(process.env.TAVORIN_E2E_SLOWDOWN) || Math.max(1, 8 / availableParallelism());
/** A time limit of the walks, in ms as on 8 cores, scaled to this machine. */
export const limit = (ms) => Math.round(ms * SLOWDOWN);

const LISTENING = /^Tavorin listening on (http:\/\/127\.0\.0\.1:(\d+)\/)$/;
const START_TIMEOUT_MS = limit(20_000);
const STOP_GRACE_MS = limit(5_000);

/**
 * Runs `tavorin serve` until stop() is called. Resolves once the program prints its
 * listening line; the token is read from the token file it wrote.
 */
export async function startTavorin({ extraArgs = [], env = {} } = {}) {
  const root = await mkdtemp(path.join(tmpdir(), "tavorin-e2e-"));
  const dataDir = path.join(root, "data");
  const tokenFile = path.join(root, "token");
  const child = spawn(
    TAVORIN_BIN,
    ["serve", "--data-dir", dataDir, "--port", "0", "--token-file", tokenFile, "--clock-offset-ms", String(WALK_OFFSET_MS), ...extraArgs],
    // The BNR feed defaults to a closed local port, so no walk reaches the network; this
    // machine's settings go to a configuration folder of the walk's own.
    {
      env: machineEnv({ TAVORIN_BNR_BASE_URL: "https://127.0.0.1:9", ...process.env, XDG_CONFIG_HOME: path.join(root, "config"), ...env }),
      stdio: ["ignore", "pipe", "pipe"],
    },
  );

  let stderr = "";
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (chunk) => {
    stderr = (stderr + chunk).slice(-8_000);
  });
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));

  let baseUrl;
  try {
    baseUrl = await new Promise((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`tavorin did not report listening within ${START_TIMEOUT_MS} ms\n${stderr}`)),
        START_TIMEOUT_MS,
      );
      child.once("error", (error) => {
        clearTimeout(timer);
        reject(new Error(`cannot start ${TAVORIN_BIN}: ${error.message}`));
      });
      void exited.then(({ code, signal }) => {
        clearTimeout(timer);
        reject(new Error(`tavorin exited before listening (code ${code}, signal ${signal})\n${stderr}`));
      });
      const lines = createInterface({ input: child.stdout });
      lines.on("line", (line) => {
        const match = LISTENING.exec(line);
        if (match) {
          clearTimeout(timer);
          resolve(match[1]);
        }
      });
    });
  } catch (error) {
    await kill(child, exited);
    await rm(root, { recursive: true, force: true });
    throw error;
  }

  const token = (await readFile(tokenFile, "utf8")).trim();
  if (!/^[0-9a-f]{64}$/.test(token)) {
    await kill(child, exited);
    throw new Error(`unexpected token file content: ${JSON.stringify(token)}`);
  }

  return {
    baseUrl,
    token,
    dataDir,
    configDir: path.join(root, "config", "com.merovan.rovendra"),
    get stderr() {
      return stderr;
    },
    async stop() {
      await kill(child, exited);
      await rm(root, { recursive: true, force: true });
    },
  };
}

async function kill(child, exited) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), STOP_GRACE_MS);
  await exited;
  clearTimeout(timer);
}

/**
 * Headless Chromium; playwright gives every launch a fresh temporary profile. `args` adds
 * switches, such as `--lang=en-US` for the browser's own locale.
 */
export async function launchBrowser({ args = [] } = {}) {
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    env: machineEnv(),
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...args,
    ],
  });
  // Playwright's own default wait (30 s) for every action and `waitFor()` of the walks,
  // scaled to the machine like their explicit limits.
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async ({ realClock = false, ...options } = {}) => {
    const context = await newContext(options);
    context.setDefaultTimeout(limit(30_000));
    // The page's clock on the walk's day, going on in real time. A timing of the page's own
    // paint keeps the real one: the walk's clock stands in for `performance` too, whose
    // entries the paint is read from.
    if (!realClock) await context.clock.install({ time: walkNow() });
    // A toast stacks over the bottom-right corner of the screen and stops its own timer
    // while the pointer rests on it, and Playwright's pointer rests where it last clicked:
    // a walk's next click under the stack would wait on a toast that never leaves. The
    // walks read toasts by their text, so the stack lets clicks through except on the
    // toasts' own buttons.
    // The page's animations and transitions (a page sliding in, a spinner, a drawer) are
    // switched off: every frame of one is drawn by the browser's renderer and compositor,
    // which took about a sixth of a walk's CPU, and Playwright waits for a moving element
    // to come to rest before it clicks it. No walk asserts on motion; the end states are
    // the same.
    await context.addInitScript(() => {
      const add = () => {
        const style = document.createElement("style");
        style.textContent =
          "[data-sonner-toaster],[data-sonner-toaster] *,[data-sonner-toaster] *::after{pointer-events:none!important}" +
          "[data-sonner-toaster] button{pointer-events:auto!important}" +
          "*,*::before,*::after{animation:none!important;transition:none!important}";
        document.documentElement.appendChild(style);
      };
      if (document.documentElement) add();
      else document.addEventListener("DOMContentLoaded", add);
    });
    return context;
  };
  return browser;
}

/**
 * Collects what the page reports as errors: console errors (a refused inline script or
 * any other policy violation shows up here) and uncaught exceptions.
 */
/**
 * Starts `tavorin serve` and a browser before the tests of the suite (or file) it is called in,
 * and stops both after them; the two are read from the returned object once started.
 */
export function serverAndBrowser(options) {
  const env = { server: null, browser: null };
  before(async () => {
    env.server = await startTavorin(options);
    env.browser = await launchBrowser();
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.stop();
  });
  return env;
}

export function watchErrors(page) {
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => errors.push(`pageerror: ${error.message}`));
  return errors;
}

/**
 * Reads `read()` until it deep-equals `expected`, for what the page shows after a refetch or
 * a debounced search: on a loaded machine one read right after the click can still see the
 * previous rows. A regular expression as `expected` waits for a text that matches it. Fails
 * with the last value read. The default wait is scaled to the machine; a caller's own
 * `timeout` is given as `limit(ms)`.
 */
/**
 * The count beside a sidebar entry ("Mesaje SPV"); 0 when none is shown. Read without waiting:
 * a badge that goes while the count falls is 0, not a wait for it to come back.
 */
export async function sidebarBadge(page, entry) {
  const shown = await page.locator(".sidebar a", { hasText: entry }).locator(".badge").allInnerTexts();
  return shown.length === 0 ? 0 : Number(shown[0]);
}

export async function eventually(read, expected, { timeout = limit(10_000), message } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const actual = await read();
    try {
      if (expected instanceof RegExp) assert.match(actual, expected, message);
      else assert.deepStrictEqual(actual, expected, message);
      return;
    } catch (error) {
      if (Date.now() >= deadline) throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** Calls a backend route directly, as the page would. */
export async function bridgePost(server, route, body = {}) {
  const response = await fetch(new URL(route, server.baseUrl), {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Tavorin-Token": server.token },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: await response.text() };
}

/**
 * Errors of the page that are faults: the browser's own notes about refused requests
 * ("Failed to load resource ... 400/404") are left out, since commands of subsystems that
 * are not built yet answer "not found" and the shell must live with that.
 */
export function realErrors(errors) {
  return errors.filter((e) => !/Failed to load resource: the server responded with a status of (400|404)/.test(e));
}

/**
 * The calls every walk makes beside the page, bound to the walk's running program
 * (`serverOf` answers it once `before` has started it): a command through the bridge, a
 * statement on the data file, the answer of the next shell confirmation, a navigation.
 */
export function walkTools(serverOf) {
  const tools = {
    async ipc(command, args) {
      const answer = await bridgePost(serverOf(), `/ipc/${command}`, args);
      assert.equal(answer.status, 200, `${command}: ${answer.body}`);
      return JSON.parse(answer.body);
    },
    sql(statement) {
      return execFileSync("sqlite3", ["-cmd", ".timeout 5000", path.join(serverOf().dataDir, "data.db"), statement], { encoding: "utf8" }).trim();
    },
    async confirmNext(answer) {
      const reply = await bridgePost(serverOf(), "/test/dialog", { answers: [answer] });
      assert.equal(reply.status, 200, reply.body);
    },
    async go(route) {
      const answer = await bridgePost(serverOf(), "/plugin/event/emit", { event: "tray_navigate", payload: route });
      assert.equal(answer.status, 200, answer.body);
    },
    /**
     * The validator's stand-in set up as the user sets up the kit: a kit folder in `dir`
     * holding the form's validator and the scenario the stand-in acts out, chosen through
     * the settings page's command with the stand-in as its Java. Answers the kit's folder.
     */
    async dukStandIn(dir, form, scenario) {
      const kit = dukKit(path.join(dir, "kit"), [form], scenario);
      await tools.ipc("set_duk_validator", { root: kit, java: FAKE_DUK });
      return kit;
    },
  };
  return tools;
}

/** The validator's stand-in (tests/fakes/duk), named as the kit's Java. */
export const FAKE_DUK = path.join(path.dirname(TAVORIN_BIN), "tavorin_fake_duk");

/**
 * A ZIP of stored (uncompressed) entries, enough for a JAR the program reads: `entries` is
 * a list of [name, text].
 */
export function storedZip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of entries) {
    const nameBytes = Buffer.from(name, "utf8");
    const data = Buffer.from(text, "utf8");
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6);
    local.writeUInt16LE(0, 8);
    local.writeUInt16LE(0, 10);
    local.writeUInt16LE(0x21, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    local.writeUInt16LE(0, 28);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8);
    central.writeUInt16LE(0, 10);
    central.writeUInt16LE(0, 12);
    central.writeUInt16LE(0x21, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, data);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

/**
 * A validator kit as ANAF ships it, for the stand-in: duk/DUKIntegrator.jar (a JAR whose
 * manifest declares `version`), duk/lib/<FORM>Validator.jar for each form, and the
 * scenario the stand-in acts out. Answers the kit's folder.
 */
export function dukKit(kit, forms, scenario = "ok", version = "1.4.7") {
  mkdirSync(path.join(kit, "duk", "lib"), { recursive: true });
  writeFileSync(
    path.join(kit, "duk", "DUKIntegrator.jar"),
    storedZip([["META-INF/MANIFEST.MF", `Manifest-Version: 1.0\r\nImplementation-Version: ${version}\r\n\r\n`]]),
  );
  for (const form of forms) writeFileSync(path.join(kit, "duk", "lib", `${form}Validator.jar`), "jar");
  writeFileSync(path.join(kit, "scenario"), scenario);
  return kit;
}

/**
 * The start of a walk of the declaration screens: a scratch folder whose `bin/xdg-open` records
 * what the program opens (one line each in `opened.txt`), the program with the test hooks and
 * that opener first on its PATH (besides `env`), a signed-in page at 1440 px and the declaring
 * company, made through the bridge.
 */
export async function startDeclarationWalk(prefix, { env = {}, vatPayer = true } = {}) {
  const out = mkdtempSync(path.join(tmpdir(), `tavorin-${prefix}-`));
  const bin = path.join(out, "bin");
  mkdirSync(bin);
  writeFileSync(path.join(bin, "xdg-open"), `#!/bin/sh\necho "$1" >> "${path.join(out, "opened.txt")}"\n`, { mode: 0o755 });
  const server = await startTavorin({ extraArgs: ["--test-hooks"], env: { ...env, PATH: `${bin}:${process.env.PATH}` } });
  const browser = await launchBrowser();
  const page = await (await browser.newContext({ viewport: { width: 1440, height: 1000 } })).newPage();
  const errors = watchErrors(page);
  await page.goto(`${server.baseUrl}#token=${server.token}`);
  await passSignIn(page);
  const company = await walkTools(() => server).ipc("create_company", {
    input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer, invoiceSeries: "FACT" },
  });
  return { out, server, browser, page, errors, company };
}

/**
 * Holds the page's calls to `pattern` back until `release()`, so a walk can look at the
 * page before their answers arrive. `asked` settles when the first such call is made;
 * `release()` lets the held calls go on and stops holding.
 */
export async function holdAnswers(page, pattern) {
  let go;
  let seen;
  const held = new Promise((resolve) => (go = resolve));
  const asked = new Promise((resolve) => (seen = resolve));
  const handler = async (route) => {
    seen();
    await held;
    await route.fallback();
  };
  await page.route(pattern, handler);
  return {
    asked,
    async release() {
      go();
      await page.unroute(pattern, handler);
    },
  };
}

/** The toast of the page that carries the text. */
/**
 * The program's notices: the window corner's, and the line a dialog shows above its buttons for a
 * failure told while it is the topmost one (components/kit/Modal).
 */
export const NOTICES = '[data-sonner-toast], [data-testid="dialog-failure"]';
export const toastOf = (page, text) => page.locator(NOTICES).filter({ hasText: text }).first();

/** Chooses "YYYY-MM" in a screen's month field (a month's name and a year) named `label` within `scope`. */
export async function pickMonth(scope, label, month) {
  const [year, number] = month.split("-");
  const field = scope.getByRole("group", { name: label, exact: true });
  await field.getByRole("combobox", { name: `${label}: anul` }).selectOption(year);
  await field.getByRole("combobox", { name: `${label}: luna` }).selectOption(number);
}

/**
 * Answers the program's own confirmation dialog (components/kit/ConfirmHost), which asks in
 * the page wherever the shell has no message box of its own: waits for it, checks its text
 * when `message` is given (a string it must hold, or a RegExp), clicks the button that goes
 * ahead (`yes`) or "Renunță", and waits for it to close. Answers the text it showed.
 */
export async function answerConfirm(page, { yes = true, message } = {}) {
  const dialog = page.getByTestId("confirm-dialog");
  await dialog.waitFor({ timeout: limit(10_000) });
  const text = await dialog.getByTestId("confirm-message").innerText();
  if (message instanceof RegExp) assert.match(text, message);
  else if (message !== undefined) assert.ok(text.includes(message), `the confirmation says: ${text}`);
  await dialog.getByTestId(yes ? "confirm-yes" : "confirm-no").click();
  await dialog.waitFor({ state: "detached", timeout: limit(10_000) });
  return text;
}

/**
 * Closes the notices that stay until closed, then waits until the page shows no toast. A toast
 * lying over a drawer's buttons takes the click, and it never times out while the pointer rests
 * on it, so the pointer leaves first.
 */
export async function clearToasts(page) {
  await page.mouse.move(1, 1);
  const toasts = page.locator("[data-sonner-toast]");
  const until = Date.now() + limit(15_000);
  // A failure's notice stays until it is closed, and one may come while the others go.
  while ((await toasts.count()) > 0 && Date.now() < until) {
    for (const close of await toasts.locator("[data-close-button]").all()) await close.click({ timeout: 2_000 }).catch(() => undefined);
    await page.mouse.move(1, 1);
    await page.waitForTimeout(200);
  }
  await toasts.first().waitFor({ state: "detached", timeout: 1_000 });
}

export const ADMIN = { username: "admin", password: "Parola-Lunga-2026!" };

/**
 * Passes the sign-in gate through its real forms: creates the first administrator when
 * the program asks for one, signs in when it shows the sign-in form, and does nothing
 * when a session is already open.
 */
export async function passSignIn(page) {
  const setup = page.getByRole("button", { name: "Creați contul", exact: true });
  const login = page.getByRole("button", { name: "Autentificare", exact: true });
  const frame = page.locator(".sidebar, [data-testid=onboarding]");
  await setup.or(login).or(frame).first().waitFor({ timeout: limit(10_000) });
  if ((await setup.count()) > 0) {
    await page.getByPlaceholder("Nume utilizator (ex: admin)").fill(ADMIN.username);
    await page.getByPlaceholder("Parolă (minim 8 caractere)").fill(ADMIN.password);
    await page.getByPlaceholder("Confirmare parolă").fill(ADMIN.password);
    await setup.click();
  } else if ((await login.count()) > 0) {
    await signIn(page);
  }
  await frame.first().waitFor({ timeout: limit(10_000) });
}

/** Fills and submits the sign-in form. */
export async function signIn(page, { username = ADMIN.username, password = ADMIN.password } = {}) {
  await page.getByPlaceholder("Nume utilizator", { exact: true }).fill(username);
  await page.getByPlaceholder("Parolă", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Autentificare", exact: true }).click();
}

/**
 * The companies subsystem is not part of this build yet: until it is, the tests answer
 * `list_companies` in the browser with one company so that the frame stands behind the
 * first-run gate. Every other call goes to the real program.
 */
export async function fakeCompanies(page, companies = [{ id: "c1", legalName: "Ștefan Țesătorie SRL", cui: "RO123456" }]) {
  await page.route("**/ipc/list_companies", (route) =>
    route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(companies) }),
  );
}

/** Fails the test on any request that leaves the program's own address. */
export function watchHosts(page, baseUrl) {
  const foreign = [];
  const own = new URL(baseUrl).host;
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (url.protocol !== "data:" && url.protocol !== "blob:" && url.host !== own) foreign.push(request.url());
  });
  return foreign;
}

/**
 * Opens a page through its sidebar entry (`data-nav`): the router keeps its history in
 * memory, so pages are reached as the user reaches them. A secondary entry sits behind its
 * section's "more" toggle, opened first while the entry is hidden.
 */
export async function navTo(page, key) {
  const entry = page.locator(`[data-nav=${key}]`);
  if (!(await entry.isVisible())) {
    const toggles = page.locator(".sidebar .nav-more");
    for (let i = 0; i < (await toggles.count()); i++) {
      if (await entry.isVisible()) break;
      await toggles.nth(i).click();
    }
  }
  await entry.click();
}

/** Makes the company the active one the way the sidebar keeps it, then starts the page over signed in. */
export async function activateCompany(page, companyId) {
  await page.evaluate((id) => {
    const key = "varnesta-app-state";
    const stored = JSON.parse(localStorage.getItem(key) ?? "{}");
    stored.state = { ...(stored.state ?? {}), activeCompanyId: id };
    stored.version = 2;
    localStorage.setItem(key, JSON.stringify(stored));
  }, companyId);
  await page.reload();
  await passSignIn(page);
}

/**
 * Every box below `root` whose text is wider than the box: table cells and headers, filled
 * text boxes, and a select whose chosen option is wider than the select leaves it room.
 * Also every scroll container that scrolls sideways. Runs in the page: `page.evaluate(measureCuts, ".content")`.
 */
export function measureCuts(rootSelector) {
  const root = document.querySelector(rootSelector);
  if (!root) return [`no ${rootSelector}`];
  const cut = [];
  const visible = (el) => {
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) return false;
    const style = getComputedStyle(el);
    return style.visibility !== "hidden" && style.display !== "none";
  };
  const name = (el) => {
    const label = el.getAttribute("aria-label") || el.getAttribute("data-testid") || "";
    const text = (el.value ?? el.innerText ?? "").toString().replace(/\s+/g, " ").trim().slice(0, 40);
    return `${el.tagName.toLowerCase()}${label ? `[${label}]` : ""} "${text}"`;
  };
  const canvas = document.createElement("canvas").getContext("2d");
  for (const el of root.querySelectorAll("td, th, input, textarea, select, [data-fit]")) {
    if (!visible(el)) continue;
    if (el.matches("input[type=checkbox], input[type=radio], input[type=hidden], input[type=file]")) continue;
    if (el.matches("select")) {
      const option = el.options[el.selectedIndex];
      if (!option) continue;
      const style = getComputedStyle(el);
      canvas.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const room = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 14;
      const need = canvas.measureText(option.text).width;
      if (need > room + 1) cut.push(`${name(el)} needs ${Math.ceil(need)} px, has ${Math.floor(room)}`);
      continue;
    }
    if (el.matches("input, textarea") && el.value === "") continue;
    if (el.matches("input[type=date]")) {
      // The day is written over the box by its overlay: that text must fit the box.
      const overlay = el.parentElement?.querySelector("[aria-hidden=true]");
      if (overlay && overlay.scrollWidth > overlay.clientWidth + 1) cut.push(`${name(el)} day ${overlay.scrollWidth}>${overlay.clientWidth}`);
      continue;
    }
    if (el.scrollWidth > el.clientWidth + 1) cut.push(`${name(el)} ${el.scrollWidth}>${el.clientWidth}`);
  }
  // A text cut with an ellipsis inside a cell counts as cut too.
  for (const el of root.querySelectorAll("td *, th *")) {
    if (!visible(el)) continue;
    const style = getComputedStyle(el);
    if (style.textOverflow === "ellipsis" && el.scrollWidth > el.clientWidth + 1) cut.push(`${name(el)} ellipsis ${el.scrollWidth}>${el.clientWidth}`);
  }
  for (const el of [root, ...root.querySelectorAll("*")]) {
    const style = getComputedStyle(el);
    if (!["auto", "scroll"].includes(style.overflowX) || !visible(el)) continue;
    if (el.scrollWidth > el.clientWidth + 1) cut.push(`scrolls sideways: ${el.tagName.toLowerCase()}.${[...el.classList].slice(0, 3).join(".")} ${el.scrollWidth}>${el.clientWidth}`);
  }
  return cut;
}
