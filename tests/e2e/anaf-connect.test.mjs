// The "Conectare ANAF SPV" card against the fake ANAF program: a sign-in refused for want of
// an OAuth client, the advanced OAuth panel saved (the secret only into the credential store),
// the sign-in through the fake's authorize page and the loopback listener (following the URL
// the recording opener got), "Conectat" with the authorisation record, then the disconnection
// that revokes both tokens.

import assert from "node:assert/strict";
import { createServer } from "node:net";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, watchErrors } from "./harness.mjs";
import { fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";


function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

describe("ANAF connection card", () => {
  let fake;
  let server;
  let browser;
  let context;
  let page;
  let errors;
  let companyId;

  async function ipc(command, args = {}) {
    const answer = await bridgePost(server, `/ipc/${command}`, args);
    assert.equal(answer.status, 200, `${command}: ${answer.body}`);
    return JSON.parse(answer.body);
  }

  async function opened() {
    const response = await fetch(new URL("/test/opener", server.baseUrl), { headers: { "X-Tavorin-Token": server.token } });
    assert.equal(response.status, 200);
    return response.json();
  }

  before(async () => {
    fake = await startFakeAnaf();
    const env = fakeAnafEnv(fake);
    server = await startTavorin({ extraArgs: ["--test-hooks"], env });
    assert.equal((await bridgePost(server, "/test/opener", { record: true })).status, 200);
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const company = await ipc("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj" },
    });
    companyId = company.id;
    await activateCompany(page, companyId);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
    fake?.stop();
  });

  async function openSettings() {
    await page.locator(".account-card").click();
    await page.getByRole("menuitem", { name: "Setări" }).click();
  }

  test("OAuth settings, sign-in through the fake, Conectat, disconnection", async () => {
    await openSettings();
    const card = page.getByTestId("anaf-card");
    await card.getByRole("heading", { name: "Conectare ANAF SPV" }).waitFor({ timeout: limit(10_000) });
    await eventually(() => card.getByTestId("anaf-status").innerText(), "Neconectat");
    await eventually(() => card.getByTestId("anaf-secret-row").getByText("Lipsește").count(), 1);
    await eventually(async () => (await card.getByTestId("anaf-certificate-row").innerText()).includes("niciun certificat înregistrat"), true);

    // Without an OAuth client of its own the sign-in says where to enter one, and opens nothing.
    await card.getByRole("button", { name: "Conectează", exact: true }).click();
    await eventually(
      () => card.getByTestId("anaf-error").innerText(),
      "Conexiunea SPV nu este configurată: completați «client_id»-ul OAuth propriu (înregistrat la ANAF) în Setări → ANAF → Configurare avansată, apoi reîncercați.",
    );
    assert.deepEqual(await opened(), []);

    // The advanced panel: the fields are settings, the secret goes to the credential store.
    const port = await freePort();
    await card.getByRole("button", { name: "Configurează" }).click();
    const panel = card.getByTestId("anaf-advanced");
    await panel.getByLabel("Client ID").fill("client-tavorin");
    await panel.getByLabel("Client Secret").fill("  secret-de-test  ");
    await panel.getByLabel("Port callback").fill(String(port));
    await panel.getByRole("button", { name: "Salvează configurarea" }).click();
    await panel.getByTestId("anaf-saved").waitFor();
    await eventually(() => panel.getByLabel("Client Secret").inputValue(), "");
    await eventually(() => panel.getByLabel("Client Secret").getAttribute("placeholder"), "•••••••• (configurat)");
    await card.getByTestId("anaf-secret-row").getByText("Configurat").waitFor();
    await eventually(() => ipc("get_setting", { key: "anaf_oauth_client_id" }), "client-tavorin");
    await eventually(() => ipc("get_setting", { key: "anaf_oauth_callback_port" }), String(port));
    await eventually(() => ipc("get_setting", { key: "anaf_oauth_redirect_uri" }), "");
    await eventually(() => ipc("anaf_has_oauth_client_secret"), true);
    const all = await ipc("get_all_settings");
    assert.ok(!JSON.stringify(all).includes("secret-de-test"), "the secret is not a setting");

    // The sign-in: the browser goes to the fake's authorize page, which sends it back to the listener.
    await card.getByRole("button", { name: "Conectează", exact: true }).click();
    await card.getByRole("button", { name: "Se autorizează…" }).waitFor();
    let url;
    await eventually(async () => {
      url = (await opened()).at(-1);
      return typeof url === "string";
    }, true);
    assert.ok(url.startsWith(`${fake.base}/anaf-oauth2/v1/authorize?response_type=code&client_id=client-tavorin&redirect_uri=http://localhost:${port}/callback&scope=&code_challenge=`), url);
    const { location } = await fake.control("/authorize", { url });
    assert.ok(location.startsWith(`http://localhost:${port}/callback?code=`), location);
    const callback = await fetch(location.replace("//localhost:", "//127.0.0.1:"));
    assert.equal(callback.status, 200);
    assert.equal(await callback.text(), "<!DOCTYPE html><html><body><h2>Autentificare reușită. Puteți închide această fereastră.</h2></body></html>");
    await eventually(() => card.getByTestId("anaf-status").innerText(), "Conectat", { timeout: limit(20_000) });
    assert.equal(await card.getByTestId("anaf-error").count(), 0);
    await eventually(async () => (await card.getByTestId("anaf-oauth-row").innerText()).includes("token valabil · reînnoire automată"), true);
    await eventually(() => ipc("anaf_is_authenticated", { companyId }), true);

    // The authorisation record, written at the sign-in, shows once the page reads it again.
    const records = await ipc("anaf_get_certificates", { companyId });
    assert.equal(records.length, 1, JSON.stringify(records));
    await page.reload();
    await passSignIn(page);
    await openSettings();
    const row = page.getByTestId("anaf-certificate-row");
    await row.getByText("Valabil", { exact: true }).waitFor({ timeout: limit(10_000) });
    await eventually(() => row.innerText(), /valabil până la \d{2}\.\d{2}\.\d{4} · reînnoibil până la \d{2}\.\d{2}\.\d{4}/);

    // Disconnection: both tokens revoked at the fake, the company signed out.
    await page.getByTestId("anaf-card").getByRole("button", { name: "Deconectează", exact: true }).click();
    await eventually(() => page.getByTestId("anaf-status").innerText(), "Neconectat");
    await eventually(() => ipc("anaf_is_authenticated", { companyId }), false);
    const requests = await fake.control("/requests");
    const revokes = requests.filter((r) => r.path === "/anaf-oauth2/v1/revoke");
    assert.equal(revokes.length, 2, JSON.stringify(requests.map((r) => r.path)));
    assert.deepEqual(realErrors(errors), []);
  });
});
