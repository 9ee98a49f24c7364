// The guard's order and the idle timeout as a running `tavorin serve` answers
// them over the bridge. Time is moved with the test-only clock endpoint, so
// nothing waits for real minutes.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { bridgePost, startTavorin } from "./harness.mjs";

const EXPIRED =
  '{"kind":"SessionExpired","message":"Sesiunea a expirat din cauza inactivității. Vă rugăm să vă autentificați din nou."}';

async function post(server, path, body = {}) {
  const { status, body: text } = await bridgePost(server, path, body);
  return { status, value: JSON.parse(text), text };
}

describe("guard over the bridge, idle timeout 60 s", () => {
  let server;

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: { TAVORIN_IDLE_TIMEOUT_SECS: "+60" } });
    await post(server, "/test/clock", { setUnix: 1797328800 });
  });

  after(async () => {
    await server?.stop();
  });

  test("no session, then the role check, then the dispatcher", async () => {
    assert.deepEqual(await post(server, "/ipc/get_db_path"), { status: 400, value: "UNAUTHORIZED", text: '"UNAUTHORIZED"' });
    await post(server, "/test/session", { role: "viewer" });
    assert.equal((await post(server, "/ipc/create_invoice_draft")).value, "FORBIDDEN");
    assert.equal((await post(server, "/ipc/get_db_path")).status, 200);
    assert.equal((await post(server, "/ipc/get_something_else")).value, "Command get_something_else not found");
    const missing = await post(server, "/ipc/build_feedback_mailto");
    assert.equal(missing.value, "FORBIDDEN"); // a viewer may not build the mail link
    await post(server, "/test/session", { role: "operator" });
    assert.equal(
      (await post(server, "/ipc/build_feedback_mailto")).value,
      "invalid args `report` for command `build_feedback_mailto`: command build_feedback_mailto missing required key report",
    );
  });

  test("60 s idle passes, 61 s ends the session with the exact refusal", async () => {
    await post(server, "/test/session", { role: "admin" });
    await post(server, "/test/clock", { advanceSecs: 60 });
    assert.equal((await post(server, "/ipc/get_db_path")).status, 200);
    await post(server, "/test/clock", { advanceSecs: 61 });
    const expired = await post(server, "/ipc/get_db_path");
    assert.equal(expired.status, 400);
    assert.equal(expired.text, JSON.stringify(EXPIRED));
    assert.equal((await post(server, "/ipc/get_db_path")).value, "UNAUTHORIZED");
    // get_app_info keeps its keys and their order.
    const info = await post(server, "/ipc/get_app_info");
    assert.deepEqual(Object.keys(info.value), ["name", "version", "dbPath", "appDataDir"]);
  });

  test("the CSV template answer is 220 bytes", async () => {
    await post(server, "/test/session", { role: "viewer" });
    const r = await post(server, "/ipc/get_invoices_csv_template");
    assert.equal(Buffer.byteLength(r.value, "utf8"), 220);
    assert.equal(r.value.split("\n").length, 3);
  });
});

describe("test hooks are off by default", () => {
  test("/test/session is not served without --test-hooks", async () => {
    const server = await startTavorin();
    try {
      const { status } = await bridgePost(server, "/test/session", { role: "admin" });
      assert.equal(status, 404);
    } finally {
      await server.stop();
    }
  });
});

describe("scripted dialogs of tavorin serve", () => {
  let server;

  before(async () => {
    server = await startTavorin({ extraArgs: ["--test-hooks"] });
  });

  after(async () => {
    await server?.stop();
  });

  test("answers come from the scripted queue, then the page is told to fall back", async () => {
    // The shell's dialogs answer a signed-in session only.
    await post(server, "/test/session", { role: "admin" });
    await post(server, "/test/dialog", { answers: ["Cancel", "Ok", "/tmp/out.csv", null] });
    assert.equal((await post(server, "/plugin/dialog/message", { message: "Ștergeți?", buttons: "OkCancel" })).value, "Cancel");
    assert.equal((await post(server, "/plugin/dialog/message", { message: "Ștergeți?", buttons: "OkCancel" })).value, "Ok");
    assert.equal((await post(server, "/plugin/dialog/save", { defaultPath: "raport.csv" })).value, "/tmp/out.csv");
    assert.equal((await post(server, "/plugin/dialog/open", {})).value, null);
    assert.equal((await post(server, "/plugin/dialog/message", { message: "x" })).status, 404);
  });
});
