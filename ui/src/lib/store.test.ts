import { beforeEach, describe, expect, it, vi } from "vitest";
import { migrateAppState } from "./store";

class MemoryStorage {
  data = new Map<string, string>();
  getItem(key: string) {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.data.set(key, value);
  }
  removeItem(key: string) {
    this.data.delete(key);
  }
}

let storage: MemoryStorage;

async function loadStore(entry?: unknown) {
  storage = new MemoryStorage();
  if (entry !== undefined) storage.setItem("varnesta-app-state", typeof entry === "string" ? entry : JSON.stringify(entry));
  vi.stubGlobal("localStorage", storage);
  vi.resetModules();
  const module = await import("./store");
  return module.useAppStore;
}

beforeEach(() => {
  vi.unstubAllGlobals();
});

describe("migration of the stored state", () => {
  it.each([
    [1, { theme: "light" }, "system"],
    [1, { theme: "dark" }, "dark"],
    [1, {}, "system"],
    [0, { theme: "dark" }, "system"],
    [-3, { theme: "system" }, "system"],
  ])("version %i with %j gives theme %s", (version, state, theme) => {
    expect(migrateAppState(state, version).theme).toBe(theme);
  });

  it("keeps the other fields", () => {
    expect(migrateAppState({ theme: "light", activeCompanyId: "c1", density: "compact" }, 1)).toEqual({
      theme: "system",
      activeCompanyId: "c1",
      density: "compact",
    });
  });
});

describe("interface store", () => {
  it("first start: the defaults", async () => {
    const store = await loadStore();
    const s = store.getState();
    expect([s.theme, s.density, s.sidebarCollapsed, s.activeCompanyId, s.commandOpen]).toEqual([
      "system",
      "comfortable",
      false,
      null,
      false,
    ]);
  });

  it("a version 1 entry is migrated and written back as version 2", async () => {
    const store = await loadStore({ state: { theme: "light", activeCompanyId: "c9" }, version: 1 });
    expect(store.getState().theme).toBe("system");
    expect(store.getState().activeCompanyId).toBe("c9");
    expect(JSON.parse(storage.getItem("varnesta-app-state")!)).toEqual({
      state: { theme: "system", density: "comfortable", sidebarCollapsed: false, activeCompanyId: "c9" },
      version: 2,
    });
  });

  it("a version that is not a number is merged without migration", async () => {
    const store = await loadStore({ state: { theme: "light" }, version: "x" });
    expect(store.getState().theme).toBe("light");
  });

  it("every change rewrites the entry whole, with only the kept fields", async () => {
    const store = await loadStore();
    store.getState().setTheme("dark");
    store.getState().setCommandOpen(true);
    store.getState().setSelectedInvoiceId("i1");
    store.getState().toggleSidebar();
    store.getState().setActiveCompanyId("c2");
    expect(JSON.parse(storage.getItem("varnesta-app-state")!)).toEqual({
      state: { theme: "dark", density: "comfortable", sidebarCollapsed: true, activeCompanyId: "c2" },
      version: 2,
    });
  });

  it("a narrow window collapses the sidebar; the button opens it there without changing the wide choice", async () => {
    const store = await loadStore({ state: { sidebarCollapsed: false }, version: 2 });
    const { sidebarShownCollapsed } = await import("./store");
    const shown = () => sidebarShownCollapsed(store.getState());
    expect(shown()).toBe(false);
    store.getState().setNarrowWindow(true);
    expect(shown()).toBe(true);
    store.getState().toggleSidebar();
    expect(shown()).toBe(false);
    expect(store.getState().sidebarCollapsed).toBe(false);
    store.getState().toggleSidebar();
    expect(shown()).toBe(true);
    store.getState().toggleSidebar();
    // Wide again: the kept choice, and the hand-opened state is forgotten for the next narrow spell.
    store.getState().setNarrowWindow(false);
    expect(shown()).toBe(false);
    store.getState().setNarrowWindow(true);
    expect(shown()).toBe(true);
    expect(JSON.parse(storage.getItem("varnesta-app-state")!).state).not.toHaveProperty("narrowWindow");
  });

  it("a wide window at the first start writes nothing", async () => {
    const store = await loadStore();
    store.getState().setNarrowWindow(false);
    expect(storage.getItem("varnesta-app-state")).toBeNull();
  });

  it("applyDensity sets one class, none for relaxed", async () => {
    const { applyDensity } = await import("./store");
    const classes = new Set<string>(["density-compact", "other"]);
    const root = {
      classList: {
        remove: (...names: string[]) => names.forEach((n) => classes.delete(n)),
        add: (name: string) => classes.add(name),
      },
    } as unknown as Element;
    applyDensity("comfortable", root);
    expect([...classes].sort()).toEqual(["density-comfy", "other"]);
    applyDensity("relaxed", root);
    expect([...classes]).toEqual(["other"]);
  });
});
