import { useMutation } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import {
  filterNotifications,
  notificationKind,
  notificationTarget,
  oldestExpiryDays,
  PAGE_SIZE,
  paging,
  parseLastSync,
  rangeText,
  rowTimeLabel,
  syncTimeLabel,
  type TimeLabel,
} from "./logic";
import { Chip, dimText } from "../../components/parts";
import type { Notification } from "../../lib/api/types";
import {
  markAllNotificationsRead,
  useNotifications,
  useNotificationsRefresh,
  useUnreadNotifications,
} from "../../lib/queries/notifications";
import { useSetting } from "../../lib/queries/settings";
import { useAppStore } from "../../lib/store";

const CHIP_ICONS: Record<string, string> = { warning: "triangle", check: "checkC", clock: "clock", sync: "sync", send: "send" };

export function NotificationsPage() {
  const { t, i18n } = useTranslation();
  const refreshNotifications = useNotificationsRefresh();
  const navigate = useNavigate();
  const [tab, setTab] = useState<"all" | "unread">("all");
  const [search, setSearch] = useState("");
  const [chosenPage, setChosenPage] = useState(1);

  const companyId = useAppStore((s) => s.activeCompanyId);
  const list = useNotifications(false, { companyId });
  const unread = useUnreadNotifications({ companyId });
  const lastSync = useSetting("last_sync_at");
  const stale = () => void refreshNotifications();

  const markAll = useMutation({
    mutationFn: () => markAllNotificationsRead(companyId),
    onSuccess: () => {
      stale();
      notify.success(t("notifications.notify.allMarkedRead"));
    },
    onError: (error) => notify.error(errorText(error, t("notifications.notify.markReadError"))),
  });
  const deleteOne = useMutation({
    mutationFn: (id: string) => api.notifications.deleteOne(id),
    onSuccess: stale,
    onError: (error) => notify.error(errorText(error, t("notifications.notify.deleteOneError"))),
  });
  const deleteRead = useMutation({
    mutationFn: () => api.notifications.deleteAllRead(),
    onSuccess: () => {
      stale();
      notify.success(t("notifications.notify.readDeleted"));
    },
    onError: (error) => notify.error(errorText(error, t("notifications.notify.deleteReadError"))),
  });

  const rows = list.data ?? [];
  const unreadCount = typeof unread.data === "number" ? unread.data : 0;
  const readCount = rows.filter((r) => r.isRead).length;
  const filtered = filterNotifications(rows, tab, search);
  const pager = paging(filtered.length, chosenPage);
  const shown = filtered.slice((pager.page - 1) * PAGE_SIZE, pager.page * PAGE_SIZE);
  const now = Math.floor(Date.now() / 1000);
  const expiry = oldestExpiryDays(rows, now);
  const syncAt = parseLastSync(lastSync.data);

  const label = (time: TimeLabel) => {
    if (time.key === "date") return time.text;
    if ("count" in time) return t(`notifications.time.${time.key}`, { count: time.count });
    return t(`notifications.time.${time.key}`, { time: time.time });
  };

  async function askDeleteRead() {
    let ok = false;
    try {
      ok = await confirmAction(t("notifications.confirm.deleteReadMsg", { count: readCount }), {
        title: t("notifications.confirm.deleteReadTitle"),
        kind: "warning",
      });
    } catch (error) {
      notify.error(errorText(error, t("notifications.notify.deleteReadError")));
      return;
    }
    if (ok) deleteRead.mutate();
  }

  function open(row: Notification) {
    if (!row.isRead) {
      api.notifications.markRead(row.id).then(stale, () => {
        // Opening still works; the row simply stays unread.
      });
    }
    const target = notificationTarget(row.data);
    if (target === null) return;
    if (target.to === "/received") void navigate({ to: "/received" });
    else void navigate({ to: target.to, params: { id: target.id } });
  }

  const emptyText =
    rows.length === 0
      ? t("notifications.states.empty")
      : search.trim() !== ""
        ? t("notifications.states.emptySearch")
        : t("notifications.states.emptyUnread");

  const markAllDisabled = unreadCount === 0 || markAll.isPending;
  const deleteReadDisabled = readCount === 0 || deleteRead.isPending;
  return (
    <section className="page" data-testid="notifications-page">
      <div className="gap-3 flex items-start">
        <div className="flex-1">
          <h2 className="page-title">{t("notifications.title")}</h2>
          <p className={dimText} data-testid="notifications-sub">
            {t("notifications.sub.unread", { n: unreadCount })}
            {syncAt !== null && t("notifications.sub.lastSync", { when: label(syncTimeLabel(syncAt, now, i18n.language)) })}
          </p>
        </div>
        <button type="button" className={`btn ${markAllDisabled ? "opacity-50" : "opacity-100"}`} disabled={markAllDisabled} onClick={() => markAll.mutate()}>
          <Icon name="checkC" /> {t("notifications.head.markAllRead")}
        </button>
        <button type="button" className={`btn ${deleteReadDisabled ? "opacity-50" : "opacity-100"}`} disabled={deleteReadDisabled} onClick={() => void askDeleteRead()}>
          <Icon name="xMark" /> {t("notifications.head.deleteRead")}
        </button>
        <button type="button" className="btn" onClick={() => void list.refetch()}>
          <Icon name="sync" /> {t("notifications.head.refresh")}
        </button>
      </div>

      <div className="banner warn">
        <Icon name="clock" />
        <span className="banner-body">
          <strong>{t("notifications.banner.title")}</strong>
          {t("notifications.banner.body")}
        </span>
      </div>

      <div className="card p-0">
        <div className="px-3.5 py-2.5 gap-2 border-b border-b-(--border) flex items-center">
          <div role="tablist" className="gap-1 flex flex-1">
            {(["all", "unread"] as const).map((name) => (
              <button
                key={name}
                type="button"
                role="tab"
                aria-selected={tab === name}
                className={`btn ${tab === name ? "font-semibold" : "font-normal"} ${tab === name ? "bg-(--accent-soft)" : ""}`}
                onClick={() => {
                  setTab(name);
                  setChosenPage(1);
                }}
              >
                {t(`notifications.tabs.${name}`)} <span className="mono text-(--text-dim)">{name === "all" ? rows.length : unreadCount}</span>
              </button>
            ))}
          </div>
          <input
            className="input w-[240px]"
            type="search"
            value={search}
            placeholder={t("notifications.search")}
            aria-label={t("notifications.search")}
            onChange={(e) => {
              setSearch(e.target.value);
              setChosenPage(1);
            }}
          />
        </div>

        {list.isPending ? (
          <p className={`${dimText} p-4`}>{t("notifications.states.loading")}</p>
        ) : list.isError ? (
          <div className="p-3">
            <QueryErrorPanel error={list.error} label={t("notifications.states.errorLabel")} onRetry={() => void list.refetch()} />
          </div>
        ) : shown.length === 0 ? (
          <p className={`${dimText} p-6 text-center`} data-testid="notifications-empty">
            {emptyText}
          </p>
        ) : (
          <ul className="p-0 m-0 [list-style:none]">
            {shown.map((row) => {
              const kind = notificationKind(row.notificationType);
              return (
                <li
                  key={row.id}
                  data-testid="notification-row"
                  className={`px-3.5 py-2.5 gap-2.5 border-b border-b-(--border) flex items-center cursor-pointer ${
                    row.isRead ? "notification-row font-normal" : "notification-row unread bg-(--accent-soft) font-medium"
                  }`}
                  onClick={() => open(row)}
                >
                  <span className="avatar">{kind.avatar}</span>
                  <div className="flex-1 min-w-0">
                    <div className="gap-1.5 flex items-center text-[12px] text-(--text-dim)">
                      <span>{kind.sender}</span>
                      {!row.isRead && <span aria-hidden="true" className="w-[6px] h-[6px] rounded-[3px] bg-(--accent)" />}
                      <span>{label(rowTimeLabel(row.createdAt, now, i18n.language))}</span>
                    </div>
                    <div className="overflow-hidden text-[13px] text-ellipsis whitespace-nowrap">
                      {row.title}
                      {row.body !== "" && ` — ${row.body}`}
                    </div>
                  </div>
                  <span onClick={(e) => e.stopPropagation()}>
                    <Chip kind={kind.chip}>
                      <Icon name={CHIP_ICONS[kind.icon] ?? "send"} size={12} /> {t(`notifications.kind.${kind.label}`)}
                    </Chip>
                  </span>
                  <button
                    type="button"
                    className="icon-btn"
                    title={t("notifications.row.delete")}
                    aria-label={t("notifications.row.delete")}
                    onClick={(e) => {
                      e.stopPropagation();
                      deleteOne.mutate(row.id);
                    }}
                  >
                    <Icon name="xMark" size={14} />
                  </button>
                </li>
              );
            })}
          </ul>
        )}

        <div className="px-3.5 py-2.5 gap-2 flex items-center text-[12px] text-(--text-dim)">
          <span className="flex-1" data-testid="notifications-pager">
            {t("notifications.pager.showing")} {rangeText(pager)} {t("notifications.pager.of")} {filtered.length} {t("notifications.pager.messages")}
            {expiry !== null && expiry > 0 && ` ${t("notifications.pager.oldestExpire")} ${t("notifications.pager.days", { count: expiry })}`}
          </span>
          <button type="button" className="btn" aria-label="‹" disabled={pager.page <= 1} onClick={() => setChosenPage(pager.page - 1)}>
            <Icon name="chevL" size={14} />
          </button>
          {pager.numbers.map((n) => (
            <button
              key={n}
              type="button"
              className={n === pager.page ? "btn primary" : "btn"}
              aria-current={n === pager.page ? "page" : undefined}
              onClick={() => setChosenPage(n)}
            >
              {n}
            </button>
          ))}
          <button type="button" className="btn" aria-label="›" disabled={pager.page >= pager.pages} onClick={() => setChosenPage(pager.page + 1)}>
            <Icon name="chevR" size={14} />
          </button>
        </div>
      </div>
    </section>
  );
}
