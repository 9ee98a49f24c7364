// The fake BNR feed program for the walks that fetch exchange rates: started on a free port,
// scripted through its plain-HTTP control API.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const FAKE_BIN = process.env.TAVORIN_FAKE_BNR_BIN || path.resolve(here, "../../build/tavorin_fake_bnr");

/** Runs the fake; resolves with { base, control, caFile } once it printed them. */
export async function startFakeBnr() {
  const child = spawn(FAKE_BIN, [], { stdio: ["ignore", "pipe", "inherit"] });
  const info = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the fake BNR did not start")), 20_000);
    child.once("error", (e) => reject(new Error(`cannot start ${FAKE_BIN}: ${e.message}`)));
    createInterface({ input: child.stdout }).once("line", (line) => {
      clearTimeout(timer);
      resolve(JSON.parse(line));
    });
  });
  return {
    ...info,
    async control(route, body) {
      const response = await fetch(new URL(route, info.control), {
        method: body === undefined ? "GET" : "POST",
        headers: { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      assert.equal(response.status, 200, `${route}: ${await response.clone().text()}`);
      return response.json();
    },
    stop() {
      child.kill("SIGKILL");
    },
  };
}

/** The environment that points the program's rate lookups at the fake. */
export function fakeBnrEnv(bnr) {
  return { TAVORIN_BNR_BASE_URL: bnr.base, TAVORIN_BNR_CA_FILE: bnr.caFile };
}
