import { beforeEach, describe, expect, it, vi } from "vitest";

const calls = vi.hoisted(() => ({ invokeCommand: vi.fn() }));
vi.mock("../invoke", () => calls);

import { rootCommands, standaloneCommands } from "./commands";
import { accrualsApi, api, buildArgs, capitalGoodsApi, parseEntry, provisionsApi } from "./index";

function lastCall() {
  return calls.invokeCommand.mock.calls.at(-1);
}

beforeEach(() => {
  calls.invokeCommand.mockReset();
  calls.invokeCommand.mockResolvedValue(null);
});

describe("command table", () => {
  const entries = [...Object.values(rootCommands), ...Object.values(standaloneCommands)].flatMap((d) =>
    Object.values(d as Record<string, string>),
  );

  it("has 60 root domains in order, 444 methods over 433 commands, and every entry reads", () => {
    expect(Object.keys(api)).toHaveLength(60);
    expect(Object.keys(api)[0]).toBe("accountMapping");
    expect(Object.keys(api).at(-1)).toBe("auth");
    expect(entries).toHaveLength(444);
    const commands = new Set(entries.map((e) => parseEntry(e).command));
    expect(commands.size).toBe(433);
    expect(commands.has("set_smartbill_credentials")).toBe(true);
  });

  it("the standalone domains stand beside the root", () => {
    expect("accrualsApi" in api).toBe(false);
    expect(typeof accrualsApi.run).toBe("function");
    expect(typeof provisionsApi.reverse).toBe("function");
    expect(typeof capitalGoodsApi.periodAdjustment).toBe("function");
  });
});

describe("argument objects", () => {
  it("an optional parameter not given is sent as null", async () => {
    await api.products.list("c1");
    expect(lastCall()).toEqual(["list_products", { companyId: "c1", query: null }]);
  });

  it("defaults fill in what the screen did not pass", async () => {
    await api.anaf.submitInvoice("c1", "i1");
    expect(lastCall()).toEqual(["anaf_submit_invoice", { companyId: "c1", invoiceId: "i1", testMode: false, confirmNotSentBefore: null }]);
    await api.anaf.listSpvInbox("c1");
    expect(lastCall()).toEqual(["anaf_list_spv_inbox", { companyId: "c1", days: 60, testMode: false }]);
    await api.anaf.syncSpv("c1", true);
    expect(lastCall()).toEqual(["anaf_sync_spv", { companyId: "c1", testMode: true }]);
    await api.notifications.list();
    expect(lastCall()).toEqual(["list_notifications", { onlyUnread: false, companyId: null }]);
    // A company's screens ask for its own notifications beside the installation's.
    await api.notifications.list(false, "c1");
    expect(lastCall()).toEqual(["list_notifications", { onlyUnread: false, companyId: "c1" }]);
    // Its badge and "mark all read" alike; without a company, the whole installation's.
    await api.notifications.unreadCount("c1");
    expect(lastCall()).toEqual(["unread_notification_count", { companyId: "c1" }]);
    await api.notifications.markAllRead("c1");
    expect(lastCall()).toEqual(["mark_all_notifications_read", { companyId: "c1" }]);
    await api.notifications.unreadCount();
    expect(lastCall()).toEqual(["unread_notification_count", { companyId: null }]);
  });

  it("commands without parameters get an empty object", async () => {
    await api.system.appInfo();
    expect(lastCall()).toEqual(["get_app_info", {}]);
  });

  it("the dry run and the import differ only in dryRun", async () => {
    await api.importData.invoicesCsvDryRun("a;b", "c1");
    const dry = lastCall();
    await api.importData.invoicesCsv("a;b", "c1");
    const real = lastCall();
    expect(dry).toEqual(["import_invoices_csv", { content: "a;b", companyId: "c1", dryRun: true }]);
    expect(real).toEqual(["import_invoices_csv", { content: "a;b", companyId: "c1", dryRun: false }]);
  });

  it("official exports nest their arguments under params", async () => {
    await api.payroll.exportD112Xml("c1", 2026, 3, "6201", "/tmp/d112.xml");
    expect(lastCall()).toEqual([
      "export_d112_xml",
      {
        params: { companyId: "c1", year: 2026, month: 3, caen: "6201", destPath: "/tmp/d112.xml", isRectificative: false },
        skipDukOverride: false,
        confirmOpenPeriod: false,
      },
    ]);
    await api.saft.exportSaftOfficial("c1", 2026, 1, "/tmp/s.xml");
    expect(lastCall()).toEqual([
      "export_saft_official",
      { params: { companyId: "c1", year: 2026, month: 1, quarter: null, destPath: "/tmp/s.xml" }, skipDukOverride: false },
    ]);
    await api.saft.exportD406("c1", 2026);
    expect(lastCall()).toEqual(["export_saft_d406", { params: { companyId: "c1", year: 2026, month: null } }]);
    await api.d700.exportXmlOfficial({ a: 1 }, "/tmp/x.xml", true);
    expect(lastCall()).toEqual(["export_d700_xml", { params: { input: { a: 1 }, destPath: "/tmp/x.xml", skipDukOverride: true } }]);
  });

  it("the D300 official export stays flat", async () => {
    await api.declarations.exportD300Official("c1", "2026-01-01", "2026-01-31", "/tmp/d.xml", { s: 1 });
    expect(lastCall()).toEqual([
      "export_d300_official",
      { companyId: "c1", periodFrom: "2026-01-01", periodTo: "2026-01-31", destPath: "/tmp/d.xml", submission: { s: 1 }, skipDukOverride: false, confirmOpenPeriod: false },
    ]);
  });

  it("the template preview spreads the options beside the company", async () => {
    await api.ubl.previewInvoiceTemplate("c1", { accentColor: "#000", showLogo: true });
    expect(lastCall()).toEqual(["preview_invoice_template", { companyId: "c1", accentColor: "#000", showLogo: true }]);
  });

  it("a failure reaches the screen as the same rejection", async () => {
    const refusal = { kind: "Validation", message: "x" };
    calls.invokeCommand.mockRejectedValue(refusal);
    await expect(api.companies.get("c1")).rejects.toBe(refusal);
  });

  it("buildArgs keeps every declared key on the wire", () => {
    const entry = parseEntry("preview_d390_xml(companyId, periodFrom, periodTo, submission?)");
    expect(JSON.parse(JSON.stringify(buildArgs(entry, ["c", "a", "b"])))).toEqual({
      companyId: "c",
      periodFrom: "a",
      periodTo: "b",
      submission: null,
    });
  });
});
