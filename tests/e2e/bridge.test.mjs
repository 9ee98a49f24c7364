// The bridge as the page uses it, without a browser: the token and origin checks, the
// refusal bodies the page parses, and the event stream the page reads with fetch().

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { bridgePost, startTavorin } from "./harness.mjs";

describe("bridge of tavorin serve", () => {
  let server;

  before(async () => {
    server = await startTavorin();
  });

  after(async () => {
    await server?.stop();
  });

  test("get_app_info answers without sign-in", async () => {
    const { status, body } = await bridgePost(server, "/ipc/get_app_info");
    assert.equal(status, 200);
    const info = JSON.parse(body);
    assert.equal(info.name, "Tavorin");
    assert.equal(info.version, "0.7.16");
    assert.equal(info.appDataDir, server.dataDir);
  });

  test("refusals come as the JSON the page expects", async () => {
    // A command behind the guard without a session: a JSON string.
    const guarded = await bridgePost(server, "/ipc/get_db_path");
    assert.equal(guarded.status, 400);
    assert.equal(JSON.parse(guarded.body), "UNAUTHORIZED");

    const unknown = await bridgePost(server, "/ipc/no_such_command");
    assert.equal(unknown.status, 400);
    assert.equal(typeof JSON.parse(unknown.body), "string");
  });

  test("requests without the token, or from another origin, are refused", async () => {
    const noToken = await fetch(new URL("/ipc/get_app_info", server.baseUrl), { method: "POST", body: "{}" });
    assert.equal(noToken.status, 401);
    const wrongToken = await fetch(new URL("/ipc/get_app_info", server.baseUrl), {
      method: "POST",
      headers: { "X-Tavorin-Token": "0".repeat(64) },
      body: "{}",
    });
    assert.equal(wrongToken.status, 401);
    const foreign = await fetch(new URL("/ipc/get_app_info", server.baseUrl), {
      method: "POST",
      headers: { "X-Tavorin-Token": server.token, Origin: "http://evil.example" },
      body: "{}",
    });
    assert.equal(foreign.status, 403);
    // Assets need no token.
    const page = await fetch(server.baseUrl);
    assert.equal(page.status, 200);
    assert.match(page.headers.get("content-security-policy") ?? "", /script-src/);
  });

  test("an emitted event arrives on the event stream as `event:` and `data:` lines", async () => {
    const controller = new AbortController();
    const response = await fetch(new URL("/events", server.baseUrl), {
      headers: { "X-Tavorin-Token": server.token, Accept: "text/event-stream" },
      signal: controller.signal,
    });
    try {
      assert.equal(response.status, 200);
      assert.match(response.headers.get("content-type") ?? "", /^text\/event-stream/);
      const reader = response.body.getReader();
      const decoder = new TextDecoder();

      const payload = { to: "/receipts", text: "Chitanță nouă" };
      // The stream may have been opened after the first emit went out: emit until it arrives.
      let text = "";
      const deadline = Date.now() + 10_000;
      let found = null;
      let pending = null; // one read at a time, kept across the waits below
      while (!found && Date.now() < deadline) {
        const emitted = await bridgePost(server, "/plugin/event/emit", { event: "e2e_probe", payload });
        assert.equal(emitted.status, 200, emitted.body);
        pending ??= reader.read();
        const chunk = await Promise.race([pending, new Promise((resolve) => setTimeout(() => resolve(null), 500))]);
        if (chunk === null) continue;
        pending = null;
        if (chunk.done) break;
        text += decoder.decode(chunk.value, { stream: true });
        found = /(?:^|\n)event: e2e_probe\r?\ndata: (.*)\r?\n\r?\n/.exec(text);
      }
      assert.ok(found, `no e2e_probe event in ${JSON.stringify(text)}`);
      assert.deepEqual(JSON.parse(found[1]), payload);
    } finally {
      controller.abort();
    }
  });

  test("the event stream needs the token", async () => {
    const response = await fetch(new URL("/events", server.baseUrl));
    assert.equal(response.status, 401);
    await response.body?.cancel();
  });
});
