// The fake ANAF program for the walks that talk to e-Factura, OAuth and the SPV:
// started on a free port, scripted through its plain-HTTP control API.

import { fakeBinary, startFakeProgram } from "./fake-program.mjs";

const FAKE_BIN = fakeBinary("TAVORIN_FAKE_ANAF_BIN", "tavorin_fake_anaf");

/** Runs the fake; resolves with its bases ({ base, control, caFile, domain }) once it printed them. */
export function startFakeAnaf() {
  return startFakeProgram(FAKE_BIN, "ANAF");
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
