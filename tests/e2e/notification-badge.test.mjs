// Two companies of one installation, each with supplier invoices come through its own SPV
// inbox: the count beside "Mesaje SPV", the bell and "Marchează toate citite" speak of the
// active company's messages only (beside the installation's notices), so one company's
// badge never counts the other's and marking all read on its page leaves the other's unread.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { activateCompany, eventually, launchBrowser, passSignIn, realErrors, startTavorin, walkTools, sidebarBadge, watchErrors } from "./harness.mjs";
import { spvInbox, startSpv, supplierInvoice } from "./spv-inbox.mjs";

describe("each company's SPV messages on its own badge", () => {
  let server;
  let browser;
  let page;
  let errors;
  let anaf;
  let bakery;
  let shop;
  const { ipc, go } = walkTools(() => server);

  const badge = () => sidebarBadge(page, "Mesaje SPV");

  before(async () => {
    const fake = await startSpv();
    anaf = fake.anaf;
    server = await startTavorin({ extraArgs: ["--test-hooks"], env: fake.env });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    const make = (cui, legalName) =>
      ipc("create_company", { input: { cui, legalName, address: "Str. Morii 3", city: "Sibiu", county: "Sibiu", vatPayer: true } });
    bakery = await make("RO12345674", "Brutăria Spicul SRL");
    shop = await make("RO16341004", "Magazin Nord SRL");
    const supplier = { cui: "RO44556610", name: "Moara Făinii SRL" };
    const lines = [{ name: "Făină albă 000", quantity: 100, unit: "KGM", price: "2.40", net: "240.00", rate: 11 }];
    const bakeryInbox = await spvInbox(server, anaf, bakery);
    await bakeryInbox.receive(supplierInvoice({ id: "MF-1", issueDate: "2026-12-02", supplier, buyer: { cui: bakery.cui, name: bakery.legalName }, lines }));
    const shopInbox = await spvInbox(server, anaf, shop);
    for (const id of ["MF-2", "MF-3"])
      await shopInbox.receive(supplierInvoice({ id, issueDate: "2026-12-03", supplier, buyer: { cui: shop.cui, name: shop.legalName }, lines }));
    await activateCompany(page, bakery.id);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    anaf?.stop();
  });

  test("the badge and the bell count and list only the active company's messages", async () => {
    await eventually(badge, 1, { message: "the bakery's one SPV message, not the shop's two" });
    await page.locator("header .icon-btn.bell").click();
    const rows = page.locator(".notif-popup .notif-row", { hasText: "Factură primită de la Moara Făinii SRL" });
    await eventually(() => rows.count(), 1, { message: "the bell lists the bakery's message only" });
    await page.keyboard.press("Escape");
    await activateCompany(page, shop.id);
    await eventually(badge, 2, { message: "the shop's two SPV messages" });
  });

  test("marking all read on one company's page leaves the other's unread", async () => {
    await activateCompany(page, bakery.id);
    await go("/notifications");
    await page.getByRole("button", { name: "Marchează toate citite" }).click();
    await eventually(badge, 0, { message: "the bakery's messages are read" });
    assert.equal(await ipc("unread_notification_count", { companyId: shop.id }), 2);
    await activateCompany(page, shop.id);
    await eventually(badge, 2, { message: "the shop's two messages are still unread" });
    assert.deepEqual(realErrors(errors), []);
  });
});
