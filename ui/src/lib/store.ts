// State of the interface that is not backend data. The interface store is kept in local
// storage under "varnesta-app-state" (the pre-paint theme script in index.html reads the
// same entry); the session-user store lives only as long as the page.

import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";

export type Theme = "system" | "light" | "dark";
export type Density = "compact" | "comfortable" | "relaxed";

export const APP_STATE_KEY = "varnesta-app-state";
export const APP_STATE_VERSION = 2;

type PersistedState = {
  theme: Theme;
  density: Density;
  sidebarCollapsed: boolean;
  activeCompanyId: string | null;
};

export type AppState = PersistedState & {
  /** The window is narrower than the full sidebar leaves room for (not kept). */
  narrowWindow: boolean;
  /** Opened by hand while the window is narrow; forgotten when it widens (not kept). */
  narrowExpanded: boolean;
  commandOpen: boolean;
  selectedInvoiceId: string | null;
  /** An SPV sync is running (the top bar's); any page's sync button waits for it (not kept). */
  spvSyncing: boolean;
  /** Grows by one each time a page asks for an SPV sync; the top bar runs it (not kept). */
  spvSyncRequests: number;
  setSpvSyncing: (syncing: boolean) => void;
  requestSpvSync: () => void;
  setTheme: (theme: Theme) => void;
  setDensity: (density: Density) => void;
  toggleSidebar: () => void;
  setSidebarCollapsed: (collapsed: boolean) => void;
  setNarrowWindow: (narrow: boolean) => void;
  setCommandOpen: (open: boolean) => void;
  setActiveCompanyId: (id: string | null) => void;
  setSelectedInvoiceId: (id: string | null) => void;
};

/** Brings a stored state of an older version to the current one. */
export function migrateAppState(stored: unknown, version: number): Record<string, unknown> {
  const state: Record<string, unknown> =
    stored !== null && typeof stored === "object" ? { ...(stored as Record<string, unknown>) } : {};
  // Before version 1 there was no theme choice: everyone was on the light theme.
  if (version < 1) state.theme = "light";
  // Version 2 made "system" the default; a stored "light" was the old default, not a choice.
  if (version < 2 && (state.theme === "light" || state.theme === undefined)) state.theme = "system";
  return state;
}

const DENSITY_CLASSES = ["density-compact", "density-comfy", "density-relaxed"];

/** Puts the density class on the root element (relaxed has none: the stylesheet's defaults). */
export function applyDensity(density: Density, root: Element | undefined = globalThis.document?.documentElement): void {
  if (!root) return;
  root.classList.remove(...DENSITY_CLASSES);
  if (density === "compact") root.classList.add("density-compact");
  else if (density === "comfortable") root.classList.add("density-comfy");
}

/** Whether the sidebar shows only its icons: always in a narrow window unless opened by hand. */
export function sidebarShownCollapsed(s: Pick<AppState, "narrowWindow" | "narrowExpanded" | "sidebarCollapsed">): boolean {
  return s.narrowWindow ? !s.narrowExpanded : s.sidebarCollapsed;
}

/** Below this width the sidebar collapses by itself, so the pages keep their room. */
export const NARROW_WINDOW_PX = 1200;

export const useAppStore = create<AppState>()(
  persist(
    (set, get) => ({
      theme: "system",
      density: "comfortable",
      sidebarCollapsed: false,
      narrowWindow: false,
      narrowExpanded: false,
      commandOpen: false,
      activeCompanyId: null,
      selectedInvoiceId: null,
      spvSyncing: false,
      spvSyncRequests: 0,
      setSpvSyncing: (spvSyncing) => set({ spvSyncing }),
      requestSpvSync: () => set((s) => ({ spvSyncRequests: s.spvSyncRequests + 1 })),
      setTheme: (theme) => set({ theme }),
      setDensity: (density) => {
        applyDensity(density);
        set({ density });
      },
      // In a narrow window the button opens the sidebar over the collapsed state without
      // changing the choice kept for a wide one.
      toggleSidebar: () =>
        set((s) => (s.narrowWindow ? { narrowExpanded: !s.narrowExpanded } : { sidebarCollapsed: !s.sidebarCollapsed })),
      setSidebarCollapsed: (sidebarCollapsed) => set({ sidebarCollapsed }),
      // Only a real change is set: every set writes the stored entry, and a first start
      // writes nothing until the user changes something.
      setNarrowWindow: (narrowWindow) => {
        if (get().narrowWindow !== narrowWindow) set({ narrowWindow, narrowExpanded: false });
      },
      setCommandOpen: (commandOpen) => set({ commandOpen }),
      setActiveCompanyId: (activeCompanyId) => set({ activeCompanyId }),
      setSelectedInvoiceId: (selectedInvoiceId) => set({ selectedInvoiceId }),
    }),
    {
      name: APP_STATE_KEY,
      version: APP_STATE_VERSION,
      storage: createJSONStorage(() => localStorage),
      partialize: (s): PersistedState => ({
        theme: s.theme,
        density: s.density,
        sidebarCollapsed: s.sidebarCollapsed,
        activeCompanyId: s.activeCompanyId,
      }),
      migrate: (stored, version) => migrateAppState(stored, version) as unknown as AppState,
    },
  ),
);

export type CurrentUser = { id?: string; username?: string; role?: string; [key: string]: unknown };

type AuthState = {
  currentUser: CurrentUser | null;
  role: string | null;
  /**
   * A call was refused for an expired session; the sign-in form announces it until the next
   * sign-in. Kept here rather than read once, since the refusal can answer after the session
   * status that already brought the form back.
   */
  sessionExpired: boolean;
  setCurrentUser: (user: CurrentUser) => void;
  clearCurrentUser: () => void;
  setSessionExpired: (expired: boolean) => void;
};

export const useAuthStore = create<AuthState>()((set) => ({
  currentUser: null,
  role: null,
  setCurrentUser: (user) => set({ currentUser: user, role: typeof user.role === "string" ? user.role : null }),
  clearCurrentUser: () => set({ currentUser: null, role: null }),
  sessionExpired: false,
  setSessionExpired: (sessionExpired) => set({ sessionExpired }),
}));
