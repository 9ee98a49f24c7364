import { useMutation } from "@tanstack/react-query";
import { useEscapeClose } from "../lib/useEscapeClose";
import { Link, useLocation, useNavigate } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toggleLanguage } from "../i18n";
import { api } from "../lib/api";
import { companyColour, companyInitials } from "../lib/companyAvatar";
import { initials, isItemActive, NAV_SECTIONS } from "../lib/nav";
import { useCompanies } from "../lib/queries/companies";
import { useUnreadNotifications } from "../lib/queries/notifications";
import { useAuthRefresh } from "../lib/queries/auth";
import { exitProcess } from "../lib/shell";
import { useAppStore, useAuthStore } from "../lib/store";
import { Icon } from "./Icon";

/** The active company's unread notifications and the installation's, as its badge and the bell show them. */
export function useUnreadCount(): number {
  const companyId = useAppStore((s) => s.activeCompanyId);
  const count = useUnreadNotifications({ refetchInterval: 60_000, companyId });
  return typeof count.data === "number" ? count.data : 0;
}

export function Sidebar() {
  const { t, i18n } = useTranslation();
  const pathname = useLocation({ select: (l) => l.pathname });
  const navigate = useNavigate();
  const refreshAuth = useAuthRefresh();
  const companies = useCompanies();
  const activeCompanyId = useAppStore((s) => s.activeCompanyId);
  const setActiveCompanyId = useAppStore((s) => s.setActiveCompanyId);
  const currentUser = useAuthStore((s) => s.currentUser);
  const role = useAuthStore((s) => s.role);
  const clearCurrentUser = useAuthStore((s) => s.clearCurrentUser);
  const unread = useUnreadCount();
  const [popup, setPopup] = useState<"company" | "profile" | null>(null);
  useEscapeClose(() => setPopup(null), popup !== null);
  const [moreToggled, setMoreToggled] = useState<Record<number, boolean>>({});
  const root = useRef<HTMLElement>(null);

  const list = companies.data ?? [];
  const shown = list.find((c) => c.id === activeCompanyId) ?? null;

  // The active company lives in this browser's storage: a browser that has none stored (a new
  // profile, cleared storage) or one that names a company no longer in the books takes the
  // first one of the list, so the switcher and every page speak of the same company.
  useEffect(() => {
    if (list.length > 0 && !list.some((c) => c.id === activeCompanyId)) setActiveCompanyId(list[0].id);
  }, [list, activeCompanyId, setActiveCompanyId]);

  useEffect(() => {
    if (!popup) return;
    const onDown = (event: MouseEvent) => {
      const target = event.target as Node;
      if (root.current?.querySelector(".popup")?.contains(target)) return;
      if ((target as Element).closest?.("[data-popup-toggle]")) return;
      setPopup(null);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [popup]);

  // The signed-in user and their role; the generic name only while no session is known.
  const accountName = currentUser?.username || t("shell.profile.defaultAccount");
  const accountRole = currentUser?.role ? t(`auth.roles.${currentUser.role}`, { defaultValue: currentUser.role }) : t("shell.profile.defaultAccount");

  const logout = useMutation({
    mutationFn: () => api.auth.logout(),
    onSuccess: () => {
      clearCurrentUser();
      void refreshAuth.session();
    },
  });

  const go = (to: string) => {
    setPopup(null);
    void navigate({ to });
  };

  const language = i18n.language.startsWith("en") ? "EN" : "RO";

  return (
    <aside className="sidebar" ref={root}>
      <button
        type="button"
        className="company-button"
        data-popup-toggle
        onClick={() => setPopup((p) => (p === "company" ? null : "company"))}
      >
        <span className="avatar" style={shown ? { background: companyColour(shown.cui), color: "#fff" } : undefined} data-testid="company-avatar">
          {shown ? companyInitials(shown.legalName) : initials(undefined, 2)}
        </span>
        <span className="company-text label">
          <span className="company-name">{shown?.legalName ?? t("shell.company.none")}</span>
          <span className="company-cui mono">{shown?.cui ?? ""}</span>
        </span>
        <Icon name="chevUD" />
      </button>
      {popup === "company" && (
        <div className="popup company-popup">
          <div className="popup-heading">{t("shell.company.active")}</div>
          {shown && (
            <div className="popup-row">
              <span className="avatar small" style={{ background: companyColour(shown.cui), color: "#fff" }}>
                {companyInitials(shown.legalName)}
              </span>
              <span className="grow">
                {shown.legalName}
                <span className="dim mono"> {shown.cui}</span>
              </span>
              <Icon name="check" />
            </div>
          )}
          {list.filter((c) => c !== shown).length > 0 && (
            <>
              <hr />
              <div className="popup-heading">{t("shell.company.switch")}</div>
              {list
                .filter((c) => c !== shown)
                .map((c) => (
                  <button
                    type="button"
                    key={c.id}
                    className="popup-row"
                    onClick={() => {
                      setActiveCompanyId(c.id);
                      setPopup(null);
                    }}
                  >
                    <span className="avatar small" style={{ background: companyColour(c.cui), color: "#fff" }}>
                      {companyInitials(c.legalName)}
                    </span>
                    <span className="grow">
                      {c.legalName}
                      <span className="dim mono"> {c.cui}</span>
                    </span>
                  </button>
                ))}
            </>
          )}
          <hr />
          <button type="button" className="popup-row" onClick={() => go("/companies/new")}>
            <Icon name="plus" /> {t("shell.company.add")}
          </button>
          <button type="button" className="popup-row" onClick={() => go("/companies")}>
            <Icon name="cog" /> {t("shell.company.manage")}
          </button>
        </div>
      )}

      <nav className="nav" aria-label="Tavorin">
        {NAV_SECTIONS.map((section, index) => {
          const main = section.items.filter((i) => !i.more);
          const more = section.items.filter((i) => i.more);
          const open = moreToggled[index] ?? more.some((i) => isItemActive(i, pathname));
          const render = (item: (typeof section.items)[number]) => (
            <Link
              key={item.key}
              to={item.path}
              className={`nav-item${isItemActive(item, pathname) ? " active" : ""}`}
              data-nav={item.key}
            >
              <Icon name={item.icon} />
              <span className="label">{t(item.labelKey)}</span>
              {item.key === "mesaje-spv" && unread > 0 && <span className="badge">{unread}</span>}
            </Link>
          );
          return (
            <div className="nav-section" key={index}>
              {section.headingKey && <div className="nav-heading label">{t(section.headingKey)}</div>}
              {main.map(render)}
              {more.length > 0 && (
                <>
                  {open && more.map(render)}
                  <button
                    type="button"
                    className="nav-more"
                    aria-expanded={open}
                    onClick={() => setMoreToggled((m) => ({ ...m, [index]: !open }))}
                  >
                    <Icon name={open ? "minus" : "plus"} />
                    <span className="label">{t(open ? "shell.nav.fewer" : "shell.nav.more")}</span>
                    <span className="count label">{more.length}</span>
                  </button>
                </>
              )}
            </div>
          );
        })}
      </nav>

      <div className="sidebar-footer">
        {popup === "profile" && (
          <div className="popup profile-popup" role="menu">
            <div className="popup-head">
              <div>{accountName}</div>
              <div className="dim">{accountRole}</div>
            </div>
            <hr />
            <button type="button" role="menuitem" className="popup-row" onClick={() => go("/settings")}>
              <Icon name="cog" /> {t("shell.profile.settings")}
            </button>
            <button type="button" role="menuitem" className="popup-row" onClick={() => void toggleLanguage()}>
              <Icon name="lang" /> <span className="grow">{t("shell.profile.language")}</span>
              <span className="pill" data-testid="language-pill">
                {language}
              </span>
            </button>
            <button type="button" role="menuitem" className="popup-row" onClick={() => go("/notifications")}>
              <Icon name="bell" /> <span className="grow">{t("shell.profile.notifications")}</span>
              {unread > 0 && <span className="pill">{unread}</span>}
            </button>
            <button type="button" role="menuitem" className="popup-row" onClick={() => go("/documents")}>
              <Icon name="docText" /> {t("shell.profile.documents")}
            </button>
            {role === "admin" && (
              <button type="button" role="menuitem" className="popup-row" onClick={() => go("/users")}>
                <Icon name="users" /> {t("auth.users.title")}
              </button>
            )}
            <button type="button" role="menuitem" className="popup-row" onClick={() => go("/help")}>
              <Icon name="help" /> {t("shell.profile.help")}
            </button>
            <hr />
            {currentUser && (
              <button type="button" role="menuitem" className="popup-row danger" onClick={() => logout.mutate()}>
                <Icon name="exit" /> {t("auth.logout")}
              </button>
            )}
            <button
              type="button"
              role="menuitem"
              className="popup-row"
              onClick={() => void exitProcess(0).catch(() => undefined)}
            >
              <Icon name="exit" /> {t("shell.profile.exit")}
            </button>
          </div>
        )}
        <button
          type="button"
          className="account-card"
          data-popup-toggle
          aria-label={t("shared.common.account")}
          onClick={() => setPopup((p) => (p === "profile" ? null : "profile"))}
        >
          <span className="avatar">{initials(accountName, 2).slice(0, 1)}</span>
          <span className="label account-text" data-testid="account-text">
            <span>{accountName}</span>
            <span className="dim">{accountRole}</span>
          </span>
        </button>
      </div>
    </aside>
  );
}
