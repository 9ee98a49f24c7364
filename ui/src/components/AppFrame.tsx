import { useQueryClient } from "@tanstack/react-query";
import { openLayers } from "../lib/useEscapeClose";
import { frameAction, goSequence, isTypingTarget } from "../lib/shortcuts";
import { Outlet, useNavigate, useRouterState } from "@tanstack/react-router";
import { Suspense, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useFormVersions } from "../lib/queries/settings";
import { useRefreshShown } from "../lib/queries/shell";
import { subscribeBackendEvents } from "../lib/backendEvents";
import { NARROW_WINDOW_PX, sidebarShownCollapsed, useAppStore } from "../lib/store";
import { useTheme } from "../lib/useTheme";
import { Banner } from "./Banner";
import { CommandPalette } from "./CommandPalette";
import { FirstRunGate } from "./FirstRunGate";
import { PdfViewerHost } from "./PdfViewerModal";
import { XmlViewerHost } from "./XmlViewerModal";
import { ShortcutsHelp } from "./ShortcutsHelp";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";

function FormVersionBanner() {
  const { t } = useTranslation();
  const [dismissed, setDismissed] = useState(false);
  const versions = useFormVersions();
  const list = Array.isArray(versions.data) ? versions.data : [];
  if (dismissed || list.length === 0) return null;
  return (
    <div className="form-banner">
      <Banner
        variant="warning"
        actions={
          <button type="button" className="banner-close" aria-label={t("shell.banner.close")} onClick={() => setDismissed(true)}>
            ×
          </button>
        }
      >
        {t("shell.banner.formStale", { forms: list.map((v) => v.form).join(", ") })}
      </Banner>
    </div>
  );
}

/** The theme in use: "system" follows the system's choice. */
function isDark(theme: string): boolean {
  if (theme === "dark") return true;
  if (theme === "light") return false;
  return globalThis.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false;
}

/** The frame of every page: layout, global listeners and shortcuts, palette and help. */
export function AppFrame() {
  useTheme();
  const queryClient = useQueryClient();
  const refreshShown = useRefreshShown();
  const navigate = useNavigate();
  // The container is keyed by the path of the page it shows, not the address being loaded:
  // while a page's chunk loads the previous page stays, and must not be remounted as if new.
  const pathname = useRouterState({ select: (s) => s.matches[s.matches.length - 1]?.pathname ?? s.location.pathname });
  const collapsed = useAppStore(sidebarShownCollapsed);
  const setNarrowWindow = useAppStore((s) => s.setNarrowWindow);
  const setCommandOpen = useAppStore((s) => s.setCommandOpen);
  const theme = useAppStore((s) => s.theme);
  const setTheme = useAppStore((s) => s.setTheme);
  const [helpOpen, setHelpOpen] = useState(false);
  const themeRef = useRef(theme);
  themeRef.current = theme;

  useEffect(() => {
    const query = globalThis.matchMedia?.(`(max-width: ${NARROW_WINDOW_PX - 0.02}px)`);
    if (!query) return;
    setNarrowWindow(query.matches);
    const onChange = (event: MediaQueryListEvent) => setNarrowWindow(event.matches);
    query.addEventListener("change", onChange);
    return () => query.removeEventListener("change", onChange);
  }, [setNarrowWindow]);

  useEffect(
    () => subscribeBackendEvents({ queryClient, navigate: (to) => void navigate({ to }) }),
    [queryClient, navigate],
  );

  useEffect(() => {
    const go = goSequence();
    const onKey = (event: KeyboardEvent) => {
      const action = frameAction(event);
      if (action !== null) {
        event.preventDefault();
        if (action === "palette") setCommandOpen(true);
        else if (action === "newInvoice") void navigate({ to: "/invoices/new" });
        else if (action === "refresh") void refreshShown();
        else if (action === "help") setHelpOpen(true);
        else if (action === "toggleTheme") setTheme(isDark(themeRef.current) ? "light" : "dark");
        return;
      }
      // The G keys act on the page itself, not while something is typed or a layer is open.
      if (event.defaultPrevented || isTypingTarget(event.target) || openLayers() > 0) return;
      const to = go(event, Date.now());
      if (to !== null) {
        event.preventDefault();
        void navigate({ to });
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [navigate, refreshShown, setCommandOpen, setTheme]);

  return (
    <>
      <FirstRunGate>
        <div className={`app-grid${collapsed ? " sidebar-collapsed" : ""}`}>
          <Sidebar />
          <TopBar />
          <main className="content">
            <FormVersionBanner />
            <div className="page-container" key={pathname} data-path={pathname}>
              <Suspense fallback={<div className="route-loading" />}>
                <Outlet />
              </Suspense>
            </div>
          </main>
        </div>
      </FirstRunGate>
      <CommandPalette />
      <PdfViewerHost />
      <XmlViewerHost />
      {helpOpen && <ShortcutsHelp onClose={() => setHelpOpen(false)} />}
    </>
  );
}
