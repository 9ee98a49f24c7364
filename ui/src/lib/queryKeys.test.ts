import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { reactToEvent } from "./backendEvents";
import { queryKeys } from "./queryKeys";

/** A cache holding the given keys, each fresh; answers the keys that went stale. */
function cacheWith(keys: readonly (readonly unknown[])[]) {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity } } });
  for (const key of keys) client.setQueryData(key, 1);
  return {
    client,
    stale: () =>
      client
        .getQueryCache()
        .getAll()
        .filter((q) => q.state.isInvalidated)
        .map((q) => q.queryKey),
  };
}

const filter = { companyId: "c1", page: { offset: 0, limit: 5 } };
const KEYS = [
  queryKeys.invoices.list(filter),
  queryKeys.invoices.detail("i1"),
  queryKeys.invoices.detail("i2"),
  ["invoices", "picker", "c1"],
  queryKeys.received.list({ companyId: "c1" }),
  queryKeys.received.detail("r1"),
  queryKeys.notifications.list(false),
  queryKeys.notifications.unreadCount(),
  queryKeys.settings.get("last_sync_at"),
  queryKeys.anaf.testMode,
  queryKeys.companies.list(),
  queryKeys.companies.detail("c1"),
  queryKeys.companies.detail("c2"),
  queryKeys.auth.status,
] as const;

describe("query keys", () => {
  it("give the documented shapes", () => {
    expect(queryKeys.payments.summaries("c1")).toEqual(["payment_summaries", "c1"]);
    expect(queryKeys.recurring.list("c1")).toEqual(["recurringInvoices", "c1"]);
    expect(queryKeys.invoiceValidation.get("i1")).toEqual(["validation", "i1"]);
    expect(queryKeys.anaf.testMode).toEqual(["settings", "use_anaf_test_env"]);
    expect(queryKeys.certificates.list("c1")).toEqual(["certificates", "c1"]);
    expect(queryKeys.products.list("c1", null)).toEqual(["products", "list", "c1", null]);
  });

  it("invalidate by prefix", async () => {
    const invoices = cacheWith(KEYS);
    await invoices.client.invalidateQueries({ queryKey: queryKeys.invoices.all });
    expect(invoices.stale()).toEqual([KEYS[0], KEYS[1], KEYS[2], KEYS[3]]);

    const settings = cacheWith(KEYS);
    await settings.client.invalidateQueries({ queryKey: queryKeys.settings.all });
    expect(settings.stale()).toEqual([KEYS[8], KEYS[9]]);
  });
});

describe("backend events", () => {
  const cases: [string, unknown, readonly (readonly unknown[])[]][] = [
    ["new_notification", {}, [KEYS[6], KEYS[7]]],
    ["invoice_status_changed", { invoiceId: "i1", newStatus: "VALIDATED" }, [KEYS[0], KEYS[1]]],
    ["invoice_status_changed", { invoice_id: "i1", new_status: "VALIDATED" }, [KEYS[0]]],
    ["sync_completed", { source: "tray" }, [KEYS[4], KEYS[8]]],
    ["oauth_completed", { companyId: "c1", success: true }, [KEYS[10], KEYS[11]]],
    ["oauth_completed", { companyId: "c1", success: false }, []],
  ];

  it.each(cases)("%s %j invalidates the right keys", async (name, payload, expected) => {
    const cache = cacheWith(KEYS);
    const navigated: string[] = [];
    await reactToEvent(name as never, payload, { queryClient: cache.client, navigate: (to) => navigated.push(to) });
    expect(new Set(cache.stale())).toEqual(new Set(expected));
    expect(navigated).toEqual([]);
  });

  it("tray_navigate navigates and refreshes nothing", async () => {
    const cache = cacheWith(KEYS);
    const navigated: string[] = [];
    await reactToEvent("tray_navigate", "/invoices/new", { queryClient: cache.client, navigate: (to) => navigated.push(to) });
    expect(navigated).toEqual(["/invoices/new"]);
    expect(cache.stale()).toEqual([]);
  });
});
