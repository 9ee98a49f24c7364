// The notifications' queries: the list (all or unread only) and the unread count, under one
// prefix; the bell, the screen and the backend's events make them stale through here.

import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";

export const notificationKeys = queryKeys.notifications;

export function notificationsChanged(qc: QueryClient) {
  return qc.invalidateQueries({ queryKey: notificationKeys.all });
}

/** After one is read, all are read, or a download brought new ones: the list and the count. */
export function useNotificationsRefresh() {
  const qc = useQueryClient();
  return () => notificationsChanged(qc);
}
