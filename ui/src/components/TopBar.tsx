import { useMutation } from "@tanstack/react-query";
import { useEscapeClose } from "../lib/useEscapeClose";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../lib/api";
import { errorText, notify } from "../lib/invoke";
import { available, laterHint } from "../lib/later";
import { isMacPlatform, notificationIcon, notificationTarget, platformKeys } from "../lib/nav";
import { useAnafAuth, useAnafTestModeQuery } from "../lib/queries/settings";
import { useNotifications, useNotificationsRefresh } from "../lib/queries/notifications";
import { useReceivedRefresh } from "../lib/queries/received";
import { useAppStore } from "../lib/store";
import { Icon } from "./Icon";
import { useUnreadCount } from "./Sidebar";
import type { Notification } from "../lib/api/types";

const NEW_MENU = [
  { key: "shell.topbar.newInvoice", icon: "docUp", to: "/invoices/new" },
  { key: "shell.topbar.newReceipt", icon: "receipt", to: "/receipts" },
  { key: "shell.topbar.newContact", icon: "users", to: "/contacts" },
  { key: "shell.topbar.newProduct", icon: "cube", to: "/products" },
  null,
  { key: "shell.topbar.importSpv", icon: "docDown", to: "/received" },
] as const;

function useOutsideClose(open: boolean, close: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) close();
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open, close]);
  return ref;
}

export function TopBar() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const refreshReceived = useReceivedRefresh();
  const refreshNotifications = useNotificationsRefresh();
  const toggleSidebar = useAppStore((s) => s.toggleSidebar);
  const setCommandOpen = useAppStore((s) => s.setCommandOpen);
  const companyId = useAppStore((s) => s.activeCompanyId);
  const unread = useUnreadCount();
  const [newOpen, setNewOpen] = useState(false);
  const [bellOpen, setBellOpen] = useState(false);
  const [syncing, setSyncingHere] = useState(false);
  const setSpvSyncing = useAppStore((s) => s.setSpvSyncing);
  const spvSyncRequests = useAppStore((s) => s.spvSyncRequests);
  // One sync for the whole window: the received page's button asks this one to run.
  const setSyncing = (on: boolean) => {
    setSyncingHere(on);
    setSpvSyncing(on);
  };
  const [settling, setSettling] = useState(false);
  const running = useRef(false);

  const testMode = useAnafTestModeQuery({ enabled: available("anaf_sync_spv") });
  const anafAuth = useAnafAuth(companyId, { enabled: available("anaf_is_authenticated"), staleTime: 30_000 });
  // The bell lists the active company's notifications beside the installation's, as its dot counts them.
  const notifications = useNotifications(false, { enabled: bellOpen, companyId });

  // The bell swings when the unread count grows past the last one seen.
  const lastSeen = useRef<number | null>(null);
  const [swing, setSwing] = useState(false);
  useEffect(() => {
    if (lastSeen.current !== null && unread > lastSeen.current) {
      setSwing(true);
      const timer = setTimeout(() => setSwing(false), 600);
      lastSeen.current = unread;
      return () => clearTimeout(timer);
    }
    lastSeen.current = unread;
  }, [unread]);

  const markRead = useMutation({
    mutationFn: (id: string) => api.notifications.markRead(id),
    onSuccess: () => void refreshNotifications(),
  });

  const newRef = useOutsideClose(newOpen, () => setNewOpen(false));
  const bellRef = useOutsideClose(bellOpen, () => setBellOpen(false));
  useEscapeClose(() => setNewOpen(false), newOpen);
  useEscapeClose(() => setBellOpen(false), bellOpen);

  const syncReady = available("anaf_sync_spv");
  const syncHint = syncReady ? t("shell.topbar.syncSpv") : t(laterHint("anaf_sync_spv"));

  const handledRequests = useRef(spvSyncRequests);
  useEffect(() => {
    if (spvSyncRequests === handledRequests.current) return;
    handledRequests.current = spvSyncRequests;
    void sync();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [spvSyncRequests]);

  async function sync() {
    if (!syncReady) return;
    if (companyId === null) {
      notify.warn(t("shell.notify.selectCompany"));
      return;
    }
    if (running.current) return;
    running.current = true;
    setSyncing(true);
    try {
      const count = await api.anaf.syncSpv(companyId, testMode.data === "1");
      void refreshReceived.all();
      void refreshNotifications();
      const n = typeof count === "number" ? count : 0;
      if (n > 0) notify.success(t("shell.notify.spvNew", { count: n }));
      else notify.info(t("shell.notify.noNewSpv"));
      void navigate({ to: "/received" });
    } catch (error) {
      notify.error(errorText(error, t("shell.notify.spvSyncFailed")));
    } finally {
      running.current = false;
      setSyncing(false);
      setSettling(true);
      setTimeout(() => setSettling(false), 400);
    }
  }

  function activate(n: Notification) {
    if (!n.isRead) markRead.mutate(n.id);
    setBellOpen(false);
    const target = notificationTarget(n.data);
    void navigate(target.params ? { to: target.to, params: target.params } : { to: target.to });
  }

  const onSearchKey = (event: KeyboardEvent) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      setCommandOpen(true);
    }
  };

  // Without an active company there is nothing to be connected: neither state is claimed.
  const spv =
    companyId === null ? "none" : anafAuth.data === true ? "connected" : "notAuth";

  return (
    <header className="topbar">
      <button type="button" className="icon-btn" aria-label={t("shell.topbar.collapseMenu")} title={t("shell.topbar.collapseMenu")} onClick={toggleSidebar}>
        <Icon name="collapse" />
      </button>
      <div className="search-field" onClick={() => setCommandOpen(true)}>
        <Icon name="lens" />
        <input readOnly placeholder={t("shell.topbar.searchPlaceholder")} onKeyDown={onSearchKey} aria-label={t("shell.topbar.searchPlaceholder")} />
        <kbd data-testid="palette-keys">{platformKeys("Ctrl+K", isMacPlatform())}</kbd>
      </div>
      <div className="grow" />
      <div className="spv-status" data-testid="spv-status">
        SPV:{" "}
        {spv === "connected" && (
          <>
            <span className="status-dot ok" /> {t("shell.topbar.spvConnected")}
          </>
        )}
        {spv === "notAuth" && (
          <>
            <Icon name="shield" className="ic error" /> {t("shell.topbar.spvNotAuth")}
          </>
        )}
        {spv === "none" && <span className="dim">{t("shell.topbar.spvNoCompany")}</span>}
      </div>
      <span title={syncHint} className="inline-flex" data-later={syncReady ? undefined : "anaf_sync_spv"}>
        <button
          type="button"
          className={`icon-btn${syncing ? " spinning" : ""}${settling ? " settle" : ""}`}
          data-spv-sync
          aria-label={t("shell.topbar.syncSpv")}
          aria-description={syncReady ? undefined : syncHint}
          title={syncHint}
          disabled={syncing || !syncReady}
          onClick={() => void sync()}
        >
          <Icon name="sync" />
        </button>
      </span>
      <div className="menu-anchor" ref={newRef}>
        <button type="button" className="btn primary" aria-expanded={newOpen} onClick={() => setNewOpen((o) => !o)}>
          <Icon name="plus" /> {t("shell.topbar.new")} <Icon name="chevD" />
        </button>
        {newOpen && (
          <div className="popup menu" role="menu">
            <div className="popup-heading">{t("shell.topbar.create")}</div>
            {NEW_MENU.map((entry, i) =>
              entry === null ? (
                <hr key={i} />
              ) : (
                <button
                  type="button"
                  role="menuitem"
                  key={entry.key}
                  className="popup-row"
                  onClick={() => {
                    setNewOpen(false);
                    void navigate({ to: entry.to });
                  }}
                >
                  <Icon name={entry.icon} /> {t(entry.key)}
                </button>
              ),
            )}
          </div>
        )}
      </div>
      <div className="menu-anchor" ref={bellRef}>
        <button
          type="button"
          className={`icon-btn bell${swing ? " swing" : ""}`}
          aria-label={t("shell.profile.notifications")}
          title={t("shell.profile.notifications")}
          aria-expanded={bellOpen}
          onClick={() => setBellOpen((o) => !o)}
        >
          <Icon name="bell" />
          {unread > 0 && <span className={`bell-dot${swing ? " pop" : ""}`} />}
        </button>
        {bellOpen && (
          <div className="popup notif-popup">
            <div className="popup-head row">
              <b className="grow">{t("shell.topbar.notifTitle")}</b>
              <button
                type="button"
                className="link"
                onClick={() => {
                  setBellOpen(false);
                  void navigate({ to: "/notifications" });
                }}
              >
                {t("shell.topbar.notifSeeAll")}
              </button>
            </div>
            {(notifications.data ?? []).slice(0, 6).map((n) => (
              <div
                key={n.id}
                role="button"
                tabIndex={0}
                className="notif-row"
                onClick={() => activate(n)}
                onKeyDown={(e) => {
                  if (e.key === "Enter" || e.key === " ") {
                    e.preventDefault();
                    activate(n);
                  }
                }}
              >
                <Icon name={notificationIcon(n.notificationType)} />
                <div>
                  <div className={n.isRead ? "font-normal" : "font-semibold"}>{n.title}</div>
                  <div className="dim">{n.body}</div>
                </div>
              </div>
            ))}
            {!notifications.isFetching && (notifications.data ?? []).length === 0 && (
              <div className="dim notif-empty">{t("shell.topbar.notifEmpty")}</div>
            )}
          </div>
        )}
      </div>
    </header>
  );
}
