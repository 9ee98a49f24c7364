// The e-Transport page against the fake ANAF program: a domestic declaration checked,
// previewed as XML, sent, its UIT shown and kept in the register "În prelucrare" until the
// status pass hears "ok", a second send of the same declaration refused, and the register's
// expiry chips as the browser's clock moves.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { activateCompany, bridgePost, clearToasts, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, toastOf, walkTools, watchErrors, walkNow } from "./harness.mjs";
import { fakeAnafEnv, startFakeAnaf } from "./fake-anaf-program.mjs";

function localDay(offsetDays = 0) {
  const d = new Date(walkNow().getTime() + offsetDays * 86_400_000);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
}

describe("e-Transport", () => {
  let anaf;
  let server;
  let browser;
  let page;
  let errors;
  let company;

  const command = walkTools(() => server).ipc;
  const rows = () => command("list_etransport_declarations", { companyId: company.id });

  before(async () => {
    anaf = await startFakeAnaf();
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fakeAnafEnv(anaf) });
    // An English browser: its own date boxes take MM/DD, the form's date field takes the day first.
    browser = await launchBrowser({ args: ["--lang=en-US"] });
    page = await (await browser.newContext({ locale: "en-US", viewport: { width: 1440, height: 1000 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    company = await command("create_company", {
      input: { cui: "RO12345674", legalName: "Ștefan Țesătorie SRL", address: "Str. Lânii 4", city: "Brașov", county: "Brașov", vatPayer: true, invoiceSeries: "FACT" },
    });
    const seeded = await bridgePost(server, "/test/anaf/tokens", { companyId: company.id, expiresIn: 30 * 86400 });
    assert.equal(seeded.status, 200, seeded.body);
    await anaf.control("/refresh-token", { token: `test-refresh-${company.id}` });
    await activateCompany(page, company.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("a domestic declaration is checked, previewed, sent once and followed to its verdict", async () => {
    await page.locator("[data-nav=etransport]").click();
    const form = page.getByTestId("etransport-form");
    await form.waitFor({ timeout: limit(10_000) });
    await eventually(() => page.getByTestId("et-declarant").inputValue(), "RO12345674");

    // A fresh form: the checks list what is missing.
    await page.getByRole("button", { name: "Validează" }).click();
    const issues = page.getByTestId("etransport-issues");
    await issues.getByText("Marfa 1: denumirea este obligatorie.").waitFor({ timeout: limit(10_000) });
    await issues.getByText("Lipsește numărul de înmatriculare al vehiculului.").waitFor();

    const good = page.getByTestId("et-good").first();
    // At a laptop's 1024 px every box of a goods line shows its whole caption (the empty boxes
    // are named only by it) and the purpose's name.
    await page.setViewportSize({ width: 1024, height: 700 });
    try {
      const cutCaptions = () =>
        good.evaluate((line) => {
          const canvas = document.createElement("canvas").getContext("2d");
          return [...line.querySelectorAll("input[placeholder], select")].flatMap((box) => {
            const style = getComputedStyle(box);
            canvas.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
            const text = box.matches("select") ? box.options[box.selectedIndex].text : box.placeholder;
            const room = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - (box.matches("select") ? 14 : 0);
            const need = canvas.measureText(text).width;
            return need > room + 1 ? [`${text}: ${Math.ceil(need)} > ${Math.floor(room)}`] : [];
          });
        });
      await eventually(cutCaptions, []);
    } finally {
      await page.setViewportSize({ width: 1440, height: 1000 });
    }
    await good.getByLabel("Denumire marfă").fill("Grâu panificație");
    await good.getByLabel("Cod NC").fill("1001");
    await good.getByLabel("Cantitate").fill("1000");
    await good.getByLabel("Greut. netă (kg)").fill("1000");
    await good.getByLabel("Greut. brută (kg)").fill("1020");
    await good.getByLabel("Valoare fără TVA (lei)").fill("15000");
    await page.getByTestId("et-partner-name").fill("Alfa Construcții SA");
    await page.getByTestId("et-partner-code").fill("18547290");
    await page.getByTestId("et-vehicle").fill("b123abc");
    await eventually(() => page.getByTestId("et-vehicle").inputValue(), "B123ABC");
    // The transport day typed as an accountant does: DDMMYYYY.
    const day = page.getByTestId("et-date");
    await day.click();
    await page.keyboard.type(localDay(1).split("-").reverse().join(""));
    await eventually(() => day.inputValue(), localDay(1));
    // The counties picked by name; the declaration carries their codes.
    await page.getByTestId("et-start-county").selectOption({ label: "Brașov" });
    await eventually(() => page.getByTestId("et-start-county").inputValue(), "8");
    await page.getByTestId("et-start-city").fill("Brașov");
    await page.getByTestId("et-start-street").fill("Str. Lânii");
    await page.getByTestId("et-end-county").selectOption({ label: "Cluj" });
    await page.getByTestId("et-end-city").fill("Cluj-Napoca");
    await page.getByTestId("et-end-street").fill("Str. Fabricii");
    const doc = page.getByTestId("et-document").first();
    await doc.getByLabel("Număr").fill("FACT-0001");
    await doc.locator("input[type=date]").fill(localDay(0));

    await page.getByRole("button", { name: "Validează" }).click();
    await toastOf(page, "Declarație validă.").waitFor({ timeout: limit(10_000) });
    await issues.waitFor({ state: "detached" });

    // The preview opens the viewer under the vehicle's name.
    await page.getByRole("button", { name: "Vizualizează / Editează XML" }).click();
    const viewer = page.getByTestId("xml-viewer");
    await viewer.waitFor({ timeout: limit(10_000) });
    await eventually(() => viewer.getAttribute("aria-label"), "etransport-B123ABC.xml");
    // The document is drawn first; its text is the other tab.
    await viewer.getByTestId("xml-view-xml").click();
    await viewer.getByText('nrVehicul="B123ABC"').first().waitFor();
    await page.screenshot({ path: "/tmp/etransport-preview.png" });
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });

    // Sent: the UIT banner, the register row in processing.
    await clearToasts(page);
    await page.getByRole("button", { name: "Trimite la ANAF" }).click();
    const banner = page.getByTestId("etransport-uit");
    await banner.waitFor({ timeout: limit(15_000) });
    const sent = await anaf.control("/et/uploads");
    assert.equal(sent.requests, 1);
    const { uit, index } = sent.uploads[0];
    await eventually(() => banner.innerText(), new RegExp(`UIT:\\s*${uit}\\s*· index încărcare\\s*${index}`));
    const row = page.getByTestId("etransport-row").first();
    await row.getByText(uit).waitFor({ timeout: limit(10_000) });
    await eventually(() => row.getByTestId("etransport-chip").innerText(), "În prelucrare");

    // The status pass hears "ok": the row becomes valid without a reload.
    const ran = await bridgePost(server, "/test/task/run", { name: "etransport_status" });
    assert.equal(ran.status, 200, ran.body);
    await eventually(async () => (await rows())[0].state, "VALID");
    await eventually(() => row.getByTestId("etransport-chip").innerText(), "Valabil", { timeout: limit(15_000) });
    await page.screenshot({ path: "/tmp/etransport-register.png", fullPage: true });

    // The same declaration again: refused, nothing sent.
    await clearToasts(page);
    await page.getByRole("button", { name: "Trimite la ANAF" }).click();
    await toastOf(page, `Această declarație a fost deja transmisă (UIT ${uit})`).waitFor({ timeout: limit(10_000) });
    assert.equal((await anaf.control("/et/uploads")).requests, 1);
    assert.equal((await rows()).length, 1);
    assert.deepEqual(realErrors(errors), []);
  });

  test("the register's chips follow the clock to the code's expiry", async () => {
    const [stored] = await rows();
    assert.ok(stored.expiresAt, "the accepted row has its expiry");
    const chip = page.getByTestId("etransport-row").first().getByTestId("etransport-chip");
    const at = async (secs, text) => {
      await page.clock.setFixedTime(new Date(secs * 1000));
      // A fresh read of the register renders the chips at the browser's new time.
      await page.getByTestId("et-partner-name").fill(`Alfa ${secs}`);
      await eventually(() => chip.innerText(), text);
    };
    await at(stored.expiresAt - 3600, "Expiră în 24h");
    await at(stored.expiresAt + 60, "Expirat");
    await eventually(() => page.getByTestId("etransport-row").first().getAttribute("class"), "opacity-60");
    await at(stored.expiresAt - 2 * 86400, "Valabil");
  });
});
