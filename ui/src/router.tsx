import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  lazyRouteComponent,
  type AnyRoute,
} from "@tanstack/react-router";
import type { ComponentType, ReactElement } from "react";
import { AppFrame } from "./components/AppFrame";
import { PlaceholderPage } from "./pages/PlaceholderPage";
import { DashboardPage } from "./pages/dashboard/DashboardPage";
import { NAV_SECTIONS } from "./lib/nav";
import { ROUTES, validateInvoicesSearch, validateListSearch, validateReportsSearch } from "./routes";

// Each lazily loaded page is its own chunk, fetched the first time its route is shown.
const lazyModules = import.meta.glob<Record<string, ComponentType>>("./pages/lazy/*.tsx");

function lazyPage(name: string) {
  const load = lazyModules[`./pages/lazy/${name}.tsx`];
  if (!load) throw new Error(`no page chunk ${name}`);
  const component = lazyRouteComponent(load, name);
  // The route's own load once the module has come, so the page draws without suspending.
  const preload = () => (component as { preload?: () => Promise<void> }).preload?.();
  return { component, warm: () => load().then(preload) };
}

/** Each lazy page's way to fetch its chunk ahead of its first showing, by route. */
const warmers = new Map<string, () => Promise<unknown>>();

// Pages of the main chunk, by route: the everyday screens open without a fetch.
const eagerModules = import.meta.glob<Record<string, () => ReactElement>>("./pages/eager/*.tsx", { eager: true });
const EAGER_PAGES: Record<string, string> = {
  "/companies": "CompaniesPage",
  "/companies/new": "CompanyNewPage",
  "/companies/$id": "CompanyDetailPage",
  "/companies/$id/edit": "CompanyEditPage",
  "/contacts": "ContactsPage",
  "/received": "ReceivedPage",
  "/stornate": "CreditedPage",
  "/orders": "OrdersPage",
  "/quotes": "QuotesPage",
  "/vat-rates": "VatRatesPage",
  "/gestiuni": "GestiuniPage",
  "/stock-transfer": "StockTransferPage",
  "/accruals": "AccrualsPage",
  "/provisions": "ProvisionsPage",
  "/dividends": "DividendsPage",
  "/capital-goods": "CapitalGoodsPage",
  "/avize": "AvizePage",
  "/dezmembrari": "DezmembrariPage",
};

function eagerPage(path: string): (() => ReactElement) | undefined {
  const name = EAGER_PAGES[path];
  return name ? eagerModules[`./pages/eager/${name}.tsx`]?.[name] : undefined;
}

const rootRoute = createRootRoute({ component: AppFrame });

const SEARCH: Record<string, (search: Record<string, unknown>) => Record<string, unknown>> = {
  "/invoices": validateInvoicesSearch,
  "/reports": validateReportsSearch,
  "/contacts": validateListSearch,
  "/products": validateListSearch,
};

function lazyRoute(path: string, name: string) {
  const page = lazyPage(name);
  warmers.set(path, page.warm);
  return page.component;
}

const children: AnyRoute[] = ROUTES.map((entry) => {
  const component =
    entry.path === "/"
      ? DashboardPage
      : entry.lazy
        ? lazyRoute(entry.path, entry.lazy)
        : (eagerPage(entry.path) ?? (() => <PlaceholderPage titleKey={entry.titleKey} />));
  return createRoute({
    getParentRoute: () => rootRoute,
    path: entry.path,
    component,
    validateSearch: SEARCH[entry.path],
  }) as unknown as AnyRoute;
});

/**
 * Fetches the chunks of the sidebar's lazy pages one after another in the page's idle time,
 * so that a click on one draws its screen and sends its calls at once instead of after a fetch
 * and an evaluation of its code (some 40-100 ms on ten-year books' screens). A chunk that does
 * not come is left to the route's own load when it is shown.
 */
export function warmSidebarPages(idle: (run: () => void) => void = whenIdle) {
  const queue = NAV_SECTIONS.flatMap((section) => section.items.map((item) => warmers.get(item.path))).filter((w) => w !== undefined);
  const next = () => {
    const warm = queue.shift();
    if (warm) idle(() => void warm().catch(() => undefined).finally(next));
  };
  next();
}

function whenIdle(run: () => void) {
  if (typeof requestIdleCallback === "function") requestIdleCallback(run, { timeout: 3000 });
  else setTimeout(run, 50);
}

export function createAppRouter() {
  const router = createRouter({
    routeTree: rootRoute.addChildren(children),
    history: createMemoryHistory({ initialEntries: ["/"] }),
    defaultPreload: "intent",
    defaultPreloadStaleTime: 0,
  });
  // Once the first screen has been drawn.
  const unsubscribe = router.subscribe("onRendered", () => {
    unsubscribe();
    warmSidebarPages();
  });
  return router;
}
