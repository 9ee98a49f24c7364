// Starts one of the fake outside services built beside the program: it listens on a free port,
// prints its addresses as one JSON line, and is scripted through its plain-HTTP control API.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

/** The fake's binary: the one named by `envVar` when set, else `build/<binName>`. */
export function fakeBinary(envVar, binName) {
  return process.env[envVar] || path.resolve(here, "../../build", binName);
}

/** Runs the fake; resolves with the addresses it printed, a `control` call and `stop`. */
export async function startFakeProgram(bin, label) {
  const child = spawn(bin, [], { stdio: ["ignore", "pipe", "inherit"] });
  const info = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the fake ${label} did not start`)), 20_000);
    child.once("error", (e) => reject(new Error(`cannot start ${bin}: ${e.message}`)));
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
