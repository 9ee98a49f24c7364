// The notifications' queries: the list (all or unread only) and the unread count, under one
// prefix; the bell, the screen and the backend's events make them stale through here.

import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";
import { api } from "../api";

export const notificationKeys = queryKeys.notifications;

export function notificationsChanged(qc: QueryClient) {
  return qc.invalidateQueries({ queryKey: notificationKeys.all });
}

/** After one is read, all are read, or a download brought new ones: the list and the count. */
export function useNotificationsRefresh() {
  const qc = useQueryClient();
  return () => notificationsChanged(qc);
}

/**
 * The notifications, all or the unread only; the bell asks only while it is open. With a
 * company, those about it and the installation's: a company's screens never list another's.
 */
export function useNotifications(onlyUnread: boolean, { enabled = true, companyId }: { enabled?: boolean; companyId?: string | null } = {}) {
  return useQuery({
    queryKey: notificationKeys.list(onlyUnread, companyId),
    queryFn: () => (companyId ? api.notifications.list(onlyUnread, companyId) : api.notifications.list(onlyUnread)),
    enabled,
  });
}

/**
 * How many notifications are unread; the sidebar asks again every minute. With a company,
 * its own and the installation's, so its badge never counts another company's messages.
 */
export function unreadNotificationsQuery(companyId?: string | null) {
  return {
    queryKey: notificationKeys.unreadCount(companyId),
    queryFn: () => (companyId ? api.notifications.unreadCount(companyId) : api.notifications.unreadCount()),
  };
}

export function useUnreadNotifications({ refetchInterval, companyId }: { refetchInterval?: number; companyId?: string | null } = {}) {
  return useQuery({ ...unreadNotificationsQuery(companyId), refetchInterval });
}

/** Marks read what the company's page lists (its own and the installation's); none: every one. */
export function markAllNotificationsRead(companyId?: string | null) {
  return companyId ? api.notifications.markAllRead(companyId) : api.notifications.markAllRead();
}
