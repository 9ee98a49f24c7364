import {
  Link,
  Outlet,
  createRootRoute,
  createRoute,
  createRouter,
} from "@tanstack/react-router";
import { Languages } from "lucide-react";
import { useTranslation } from "react-i18next";
import { toggleLanguage } from "./i18n";
import { AppInfoPage } from "./pages/AppInfoPage";

function Frame() {
  const { t, i18n } = useTranslation();
  return (
    <div className="flex min-h-screen flex-col bg-background text-foreground">
      <header className="flex items-center justify-between border-b border-border px-6 py-3">
        <div className="flex items-center gap-3">
          <img src="/tavorin.png" alt="" width={28} height={28} className="rounded-md" />
          <h1 className="text-lg font-semibold tracking-tight">Tavorin</h1>
        </div>
        <button
          type="button"
          onClick={() => void toggleLanguage()}
          title={t("shell.language.switch")}
          aria-label={t("shell.language.switch")}
          className="flex items-center gap-1.5 rounded-full border border-border px-3 py-1 text-xs font-medium hover:bg-muted"
        >
          <Languages aria-hidden="true" className="size-3.5" />
          {i18n.language.startsWith("en") ? "EN" : "RO"}
        </button>
      </header>
      <main className="flex flex-1 items-start justify-center p-6">
        <Outlet />
      </main>
    </div>
  );
}

function NotFound() {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col items-center gap-3 text-sm">
      <p>{t("shell.notFound.message")}</p>
      <Link to="/" className="underline">
        {t("shell.notFound.home")}
      </Link>
    </div>
  );
}

const rootRoute = createRootRoute({ component: Frame, notFoundComponent: NotFound });

const indexRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/",
  component: AppInfoPage,
});

const routeTree = rootRoute.addChildren([indexRoute]);

/** Built after the token has been taken out of the address (see main.tsx). */
export function createAppRouter() {
  return createRouter({ routeTree });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof createAppRouter>;
  }
}
