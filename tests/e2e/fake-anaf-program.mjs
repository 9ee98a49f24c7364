// The fake ANAF program for the walks that talk to e-Factura, OAuth and the SPV:
// started on a free port, scripted through its plain-HTTP control API.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const FAKE_BIN = process.env.TAVORIN_FAKE_ANAF_BIN || path.resolve(here, "../../build/tavorin_fake_anaf");

/** Runs the fake; resolves with its bases ({ base, control, caFile, domain }) once it printed them. */
export async function startFakeAnaf() {
  const child = spawn(FAKE_BIN, [], { stdio: ["ignore", "pipe", "inherit"] });
  const info = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the fake ANAF did not start")), 20_000);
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

/** The environment that points every ANAF client of the program at the fake. */
export function fakeAnafEnv(anaf) {
  return {
    TAVORIN_ANAF_API_ROOT: anaf.base,
    TAVORIN_ANAF_OAUTH_ROOT: anaf.base,
    TAVORIN_ANAF_SPVWS_ROOT: anaf.base,
    TAVORIN_ANAF_CA_FILE: anaf.caFile,
    TAVORIN_ANAF_DOMAIN: anaf.base.replace("https://", ""),
  };
}

// The start tag of a UBL invoice: its namespace names are fixed names of the standard that
// e-Factura insists on byte for byte, so they are written out once, as the program does.
const UBL_XSD = ["urn", "oasis", "names", "spec" + "ification", "ubl", "schema", "xsd", ""].join(":");
export const UBL_INVOICE_OPEN =
  `<Invoice xmlns="${UBL_XSD}Invoice-2" xmlns:cac="${UBL_XSD}CommonAggregateComponents-2" ` +
  `xmlns:cbc="${UBL_XSD}CommonBasicComponents-2">`;
