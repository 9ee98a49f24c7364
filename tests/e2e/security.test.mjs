// What another local account or a password-guessing burst can get from a running
// `tavorin serve`: the sign-in lockout holds under a parallel burst, and the books on
// disk are readable by the program's own account only.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { stat } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { ADMIN, bridgePost, startTavorin } from "./harness.mjs";

const login = (server, password) => bridgePost(server, "/ipc/auth_login", { username: ADMIN.username, password });

describe("a running tavorin serve under attack", () => {
  let server;

  before(async () => {
    server = await startTavorin();
    const setup = await bridgePost(server, "/ipc/auth_setup_admin", ADMIN);
    assert.equal(setup.status, 200, setup.body);
    await bridgePost(server, "/ipc/auth_logout");
  });

  after(async () => {
    await server?.stop();
  });

  test("fifty wrong passwords at once check five and leave the account locked", async () => {
    const answers = await Promise.all(Array.from({ length: 50 }, (_, i) => login(server, `gresit-${i}`)));
    for (const a of answers) assert.equal(a.status, 400);
    // Each checked password adds one failed attempt in the database: five means five checks.
    const row = execFileSync("sqlite3", [path.join(server.dataDir, "data.db"),
      "SELECT failed_attempts || '|' || (locked_until IS NOT NULL) FROM users"], { encoding: "utf8" }).trim();
    assert.equal(row, "5|1");
    const locked = answers.filter((a) => a.body.includes("Contul este blocat temporar"));
    assert.equal(locked.length, 45);
    // The right password cannot wipe the lock.
    const right = await login(server, ADMIN.password);
    assert.equal(right.status, 400);
    assert.match(JSON.parse(right.body).message, /Contul este blocat temporar\. Încercați din nou în 15 minut\(e\)\./);
  });

  test("the data folder, the database and its journal are private", async () => {
    const mode = async (p) => (await stat(p)).mode & 0o777;
    assert.equal(await mode(server.dataDir), 0o700);
    for (const name of ["data.db", "data.db-wal", "data.db-shm"]) {
      assert.equal(await mode(path.join(server.dataDir, name)), 0o600, name);
    }
  });
});
