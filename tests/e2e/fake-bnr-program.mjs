// The fake BNR feed program for the walks that fetch exchange rates: started on a free port,
// scripted through its plain-HTTP control API.

import { fakeBinary, startFakeProgram } from "./fake-program.mjs";

const FAKE_BIN = fakeBinary("TAVORIN_FAKE_BNR_BIN", "tavorin_fake_bnr");

/** Runs the fake; resolves with { base, control, caFile } once it printed them. */
export function startFakeBnr() {
  return startFakeProgram(FAKE_BIN, "BNR");
}

/** The environment that points the program's rate lookups at the fake. */
export function fakeBnrEnv(bnr) {
  return { TAVORIN_BNR_BASE_URL: bnr.base, TAVORIN_BNR_CA_FILE: bnr.caFile };
}
