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
import { ROUTES, validateInvoicesSearch, validateListSearch, validateReportsSearch } from "./routes";

// Each lazily loaded page is its own chunk, fetched the first time its route is shown.
const lazyModules = import.meta.glob<Record<string, ComponentType>>("./pages/lazy/*.tsx");

function lazyPage(name: string) {
  const load = lazyModules[`./pages/lazy/${name}.tsx`];
  if (!load) throw new Error(`no page chunk ${name}`);
  return lazyRouteComponent(load, name);
}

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

const children: AnyRoute[] = ROUTES.map((entry) => {
  const component =
    entry.path === "/"
      ? DashboardPage
      : entry.lazy
        ? lazyPage(entry.lazy)
        : (eagerPage(entry.path) ?? (() => <PlaceholderPage titleKey={entry.titleKey} />));
  return createRoute({
    getParentRoute: () => rootRoute,
    path: entry.path,
    component,
    validateSearch: SEARCH[entry.path],
  }) as unknown as AnyRoute;
});

export function createAppRouter() {
  return createRouter({
    routeTree: rootRoute.addChildren(children),
    history: createMemoryHistory({ initialEntries: ["/"] }),
    defaultPreload: "intent",
    defaultPreloadStaleTime: 0,
  });
}
