// The desktop program itself under Xvfb: `tavorin` opens its window with the page,
// closing hides it, a second start brings it back and ends, the tray's items reach the
// page, the window state survives a restart, and the page's exit ends the process with 0.
// The window is driven through the program's own test hooks (--test-hooks). It runs
// after the other files, alone, since it times the start-up.

import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { createServer } from "node:net";
import { inflateSync } from "node:zlib";
import { limit, TAVORIN_BIN } from "../harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "artifacts");
const XVFB = ["/usr/bin/Xvfb", "/usr/local/bin/Xvfb"].find((p) => existsSync(p));
const START_BUDGET_MS = 1500;

function freeDisplay() {
  for (let n = 90 + (process.pid % 50); n < 400; n++) {
    if (!existsSync(`/tmp/.X11-unix/X${n}`) && !existsSync(`/tmp/.X${n}-lock`)) return n;
  }
  throw new Error("no free X display number");
}

async function waitFor(check, what, timeoutMs = limit(15_000), stepMs = 20) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, stepMs));
  }
}

/** Decodes an 8-bit RGB or RGBA PNG (what GdkPixbuf writes) into its pixels. */
function decodePng(buf) {
  assert.equal(buf.readUInt32BE(0), 0x89504e47, "PNG signature");
  let off = 8;
  let width, height, channels;
  const idat = [];
  while (off < buf.length) {
    const len = buf.readUInt32BE(off);
    const type = buf.toString("ascii", off + 4, off + 8);
    const data = buf.subarray(off + 8, off + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, "bit depth");
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels, `colour type ${data[9]}`);
      assert.equal(data[12], 0, "not interlaced");
    } else if (type === "IDAT") idat.push(data);
    off += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, px };
}

/** How many distinct colours, and the share of the most common one. */
function colourStats({ width, height, channels, px }) {
  const counts = new Map();
  for (let i = 0; i < width * height; i++) {
    const o = i * channels;
    const key = (px[o] << 16) | (px[o + 1] << 8) | px[o + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const top = Math.max(...counts.values());
  return { distinct: counts.size, topShare: top / (width * height) };
}

describe("desktop window under Xvfb", { skip: XVFB ? false : "Xvfb is not installed (apt-get install xvfb)" }, () => {
  let xvfb;
  let root;
  let env;
  let dataDir;
  let tokenFile;
  let port;

  before(async () => {
    port = await new Promise((resolve) => {
      const probe = createServer().listen(0, "127.0.0.1", () => {
        const { port: free } = probe.address();
        probe.close(() => resolve(free));
      });
    });
    const display = freeDisplay();
    xvfb = spawn(XVFB, [`:${display}`, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], { stdio: "ignore" });
    await waitFor(() => existsSync(`/tmp/.X11-unix/X${display}`), "Xvfb");
    root = await mkdtemp(path.join(tmpdir(), "tavorin-desktop-"));
    const home = path.join(root, "home");
    const run = path.join(root, "run");
    await mkdir(home, { recursive: true });
    await mkdir(run, { recursive: true, mode: 0o700 });
    dataDir = path.join(root, "data");
    tokenFile = path.join(root, "token");
    env = {
      PATH: process.env.PATH,
      HOME: home,
      XDG_RUNTIME_DIR: run,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      XDG_DATA_HOME: path.join(home, ".local/share"),
      DISPLAY: `:${display}`,
      // No session bus: the tray falls back by itself and no bus is started for us.
      DBUS_SESSION_BUS_ADDRESS: "disabled:",
      NO_COLOR: "1",
      TZ: "Europe/Bucharest",
    };
    await mkdir(ARTIFACTS, { recursive: true });
  });

  after(async () => {
    xvfb?.kill("SIGTERM");
    if (root) await rm(root, { recursive: true, force: true });
  });

  function startProgram() {
    const started = performance.now();
    // One port for every start: the page's origin, and with it its storage, stays the same.
    const child = spawn(TAVORIN_BIN, ["--data-dir", dataDir, "--port", String(port), "--token-file", tokenFile, "--test-hooks"], {
      env,
      stdio: ["ignore", "pipe", "pipe"],
    });
    let out = "";
    child.stdout.setEncoding("utf8");
    child.stderr.setEncoding("utf8");
    child.stdout.on("data", (c) => (out = (out + c).slice(-8000)));
    child.stderr.on("data", (c) => (out = (out + c).slice(-8000)));
    const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
    const program = {
      child,
      exited,
      started,
      get output() {
        return out;
      },
      baseUrl: null,
      token: null,
      async ready() {
        const url = await waitFor(() => /Tavorin listening on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out)?.[1], `listening line\n${out}`, 20_000, 5);
        program.baseUrl = url;
        program.token = (await readFile(tokenFile, "utf8")).trim();
        return program;
      },
      async hook(what, body = {}) {
        const r = await fetch(new URL(`/test/desktop/${what}`, program.baseUrl), {
          method: "POST",
          headers: { "Content-Type": "application/json", "X-Tavorin-Token": program.token },
          body: JSON.stringify(body),
        });
        const text = await r.text();
        assert.equal(r.status, 200, `${what}: ${r.status} ${text}`);
        return text ? JSON.parse(text) : null;
      },
      async ipc(command, args = {}) {
        const r = await fetch(new URL(`/ipc/${command}`, program.baseUrl), {
          method: "POST",
          headers: { "Content-Type": "application/json", "X-Tavorin-Token": program.token },
          body: JSON.stringify(args),
        });
        const text = await r.text();
        assert.equal(r.status, 200, `${command}: ${text}`);
        return JSON.parse(text);
      },
      evaluate(script) {
        return program.hook("eval", { script });
      },
      async kill() {
        if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
        await exited;
      },
    };
    return program;
  }

  let program;

  after(async () => {
    await program?.kill();
  });

  /** Waits until the window shows the page's first screen; answers ms since exec and its heading. */
  async function pageShown(p) {
    const heading = await waitFor(
      () =>
        p
          .evaluate("(() => { const h = document.querySelector('h1, h2'); return h && h.offsetParent !== null ? h.textContent : null; })()")
          .catch(() => null),
      "the page's first screen",
      20_000,
      10,
    );
    return { elapsed: Math.round(performance.now() - p.started), heading };
  }

  test("starts with the page in its window, fast; the page holds the token but its address does not", async () => {
    program = startProgram();
    await program.ready();
    // The window shows the page once its first screen has rendered text. The very first
    // start also creates and migrates the database.
    const { elapsed, heading } = await pageShown(program);
    console.log(`desktop first start (new database), exec to the page shown: ${elapsed} ms (heading "${heading}")`);

    const state = await program.hook("state");
    assert.equal(state.visible, true);
    assert.equal(state.title, "Tavorin");
    assert.deepEqual([state.width, state.height], [1280, 800]);
    // Centred on the 1920×1080 screen.
    assert.deepEqual([state.x, state.y], [320, 140]);
    assert.equal(state.trayItems, 6);
    assert.equal(state.uri, program.baseUrl);
    const page = await program.evaluate(
      "({ token: typeof window.__TAVORIN_TOKEN__ === 'string' && window.__TAVORIN_TOKEN__.length === 64, url: location.href, html: document.documentElement.outerHTML.includes(window.__TAVORIN_TOKEN__) })",
    );
    assert.deepEqual(page, { token: true, url: program.baseUrl, html: false });

    // What the X server shows: the page fades in, so the screen is taken until it holds
    // more than the background.
    const shot = path.join(ARTIFACTS, "desktop-first-screen.png");
    let image;
    let stats;
    await waitFor(
      async () => {
        await program.hook("screenshot", { path: shot });
        image = decodePng(await readFile(shot));
        stats = colourStats(image);
        return stats.distinct > 50 && stats.topShare < 0.97;
      },
      "a screenshot that is not blank",
      5_000,
      50,
    ).catch(() => assert.fail(`the screenshot looks blank: ${JSON.stringify(stats)}`));
    console.log(`first screen painted ${Math.round(performance.now() - program.started)} ms after exec: ${JSON.stringify(stats)}`);
    assert.deepEqual([image.width, image.height], [1280, 800]);
  });

  test("closing hides the window; a second start brings it back and ends at once with 0", async () => {
    await program.hook("close");
    await waitFor(async () => (await program.hook("state")).visible === false, "the window to hide");
    assert.equal(program.child.exitCode, null, "closing must not end the program");

    const second = spawnSync(TAVORIN_BIN, ["--data-dir", dataDir, "--port", "0", "--unknown-argument-is-ignored-too"], {
      env,
      timeout: limit(10_000),
    });
    // The second start's arguments are not even parsed as its own: it hands over and ends.
    assert.equal(second.status, 0, second.stderr?.toString());
    await waitFor(async () => (await program.hook("state")).visible === true, "the window to come back");
    assert.equal(program.child.exitCode, null);
  });

  test("the tray's items show the window and reach the page", async () => {
    await program.hook("close");
    await waitFor(async () => (await program.hook("state")).visible === false, "the window to hide");
    await program.hook("tray", { id: "show" });
    await waitFor(async () => (await program.hook("state")).visible === true, "the window to come back");
    // "Sincronizare ANAF" does nothing visible yet, and must not disturb anything.
    await program.hook("tray", { id: "sync" });
    assert.equal(program.child.exitCode, null);
  });

  test("the window state survives a restart; exit through the page's profile menu ends with 0", async () => {
    await program.hook("geometry", { width: 1100, height: 700, x: 40, y: 30 });
    await waitFor(async () => {
      const s = await program.hook("state");
      return s.width === 1100 && s.height === 700 && s.x === 40 && s.y === 30;
    }, "the window to move");
    // The tray's "Ieșire" ends the program with 0 and the state is saved on the way out.
    await program.hook("tray", { id: "quit" });
    assert.deepEqual(await program.exited, { code: 0, signal: null });
    const saved = JSON.parse(await readFile(path.join(env.XDG_CONFIG_HOME, "com.merovan.rovendra", ".window-state.json"), "utf8"));
    assert.deepEqual(saved, { main: { width: 1100, height: 700, x: 40, y: 30, maximized: false } });

    // Start-up is the best of three starts, as a machine's figure: one start alone may
    // land on a moment the machine is busy with something else.
    const starts = [];
    for (let run = 0; run < 3; run++) {
      if (run > 0) {
        await program.hook("tray", { id: "quit" });
        assert.deepEqual(await program.exited, { code: 0, signal: null });
      }
      program = startProgram();
      await program.ready();
      starts.push((await pageShown(program)).elapsed);
    }
    const elapsed = Math.min(...starts);
    // The budget is judged on a machine that is not already overloaded (a build or another
    // program beside this one); the figure is printed either way. The load is per CPU this
    // process may run on, not per CPU of the machine.
    const load = loadavg()[0] / availableParallelism();
    console.log(
      `desktop start-up, exec to the page shown in the window: best ${elapsed} ms of ${starts.join(", ")} ms (budget ${START_BUDGET_MS} ms, load ${load.toFixed(2)} per CPU)`,
    );
    if (load < 1) assert.ok(elapsed < START_BUDGET_MS, `start-up took ${starts.join(", ")} ms`);
    const state = await program.hook("state");
    assert.deepEqual([state.width, state.height, state.x, state.y], [1100, 700, 40, 30]);

    // A signed-in administrator with one company reaches the frame and its profile menu.
    await program.ipc("auth_setup_admin", { username: "admin", password: "Parola-Lunga-2026!" });
    await program.ipc("create_company", {
      input: { cui: "RO1234565", legalName: "Ștefan Țesătorie SRL", address: "Str. 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    await program.evaluate("location.reload(), true");
    await waitFor(() => program.evaluate("!!document.querySelector('.account-card')").catch(() => false), "the frame");
    // The page's storage lives in the data folder and outlives the run.
    await program.evaluate("localStorage.setItem('tavorin.e2e', 'kept'), true");

    // The tray's "Factură nouă" moves the page. The page subscribes to events shortly
    // after the frame mounts: the item is chosen again until the move shows.
    await waitFor(
      async () => {
        await program.hook("tray", { id: "new_invoice" });
        // The router keeps its place in memory: the page's heading tells where it is.
        return program
          .evaluate("[...document.querySelectorAll('h2')].some((h) => h.textContent === 'Factură nouă')")
          .catch(() => false);
      },
      "tray_navigate to reach the page",
      10_000,
      400,
    ).catch(async (e) => {
      throw new Error(`${e.message}: ${await program.evaluate("document.body.innerText.slice(0, 300)")}`);
    });
    await program.hook("screenshot", { path: path.join(ARTIFACTS, "desktop-frame.png") });

    await program.evaluate("document.querySelector('.account-card').click(), true");
    const clicked = await waitFor(
      () =>
        program
          .evaluate(
            "(() => { const b = [...document.querySelectorAll('[role=menuitem]')].find((e) => e.textContent.trim() === 'Ieșire'); if (!b) return false; b.click(); return true; })()",
          )
          .catch(async (e) => {
            // The click ends the program, and on a busy machine the window can close
            // before the script's own answer comes back. A lost answer counts as the
            // click only when the program then ends by itself.
            const { child } = program;
            await waitFor(() => child.exitCode !== null || child.signalCode !== null, "the program's end", limit(5_000)).catch(() => {
              throw e;
            });
            return true;
          }),
      "the profile menu's Ieșire",
    );
    assert.ok(clicked);
    assert.deepEqual(await program.exited, { code: 0, signal: null });

    // Local storage was written to disk under the data folder.
    program = startProgram();
    await program.ready();
    await waitFor(() => program.evaluate("localStorage.getItem('tavorin.e2e')").catch(() => null), "local storage");
    await program.hook("tray", { id: "quit" });
    assert.deepEqual(await program.exited, { code: 0, signal: null });
  });
  test("a restart (after a restore) opens the window again in the same process", async () => {
    // A case before that failed midway can leave its program running, and this start
    // would hand over to it instead of opening a window of its own.
    await program?.kill();
    program = startProgram();
    await program.ready();
    await pageShown(program);
    // The code a restore ends with: the program runs itself again with the same arguments.
    const r = await fetch(new URL("/plugin/process/exit", program.baseUrl), {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Tavorin-Token": program.token },
      body: JSON.stringify({ code: 75 }),
    });
    assert.equal(r.status, 200);
    await waitFor(() => (program.output.match(/Tavorin listening on/g) ?? []).length >= 2, `the program listening again\n${program.output}`, 30_000);
    assert.equal(program.child.exitCode, null, "the restart must not end the process");
    assert.ok(program.output.includes(`Tavorin listening on ${program.baseUrl}`));
    program.token = (await readFile(tokenFile, "utf8")).trim();
    await pageShown(program);
    await program.hook("tray", { id: "quit" });
    assert.deepEqual(await program.exited, { code: 0, signal: null });
  });
});
