// How the interface reacts to the events the backend sends on its own: it refreshes the
// cached data the event makes stale, or navigates. No event raises a toast or a dialog.

import type { QueryClient } from "@tanstack/react-query";
import { listen, type UnlistenFn } from "./bridge";
import { companyChanged } from "./queries/companies";
import { invoiceStatusChanged } from "./queries/invoices";
import { notificationsChanged } from "./queries/notifications";
import { spvSynced } from "./queries/received";

export const BACKEND_EVENTS = [
  "tray_navigate",
  "new_notification",
  "invoice_status_changed",
  "sync_completed",
  "oauth_completed",
] as const;
export type BackendEventName = (typeof BACKEND_EVENTS)[number];

type Reactor = { queryClient: QueryClient; navigate: (to: string) => void };

export async function reactToEvent(name: BackendEventName, payload: unknown, { queryClient, navigate }: Reactor) {
  const body = (payload !== null && typeof payload === "object" ? payload : {}) as Record<string, unknown>;
  switch (name) {
    case "tray_navigate":
      if (typeof payload === "string") navigate(payload);
      return;
    case "new_notification":
      await notificationsChanged(queryClient);
      return;
    case "invoice_status_changed":
      // The crash recovery sends snake-case keys without `invoiceId`: then only the lists.
      await invoiceStatusChanged(queryClient, typeof body.invoiceId === "string" ? body.invoiceId : undefined);
      return;
    case "sync_completed":
      await spvSynced(queryClient);
      return;
    case "oauth_completed":
      if (body.success !== true) return;
      await companyChanged(queryClient, typeof body.companyId === "string" ? body.companyId : undefined);
      return;
  }
}

/** Subscribes to all five events; the answer removes every subscription that was made. */
export function subscribeBackendEvents(reactor: Reactor): () => void {
  const unlisteners: UnlistenFn[] = [];
  let stopped = false;
  for (const name of BACKEND_EVENTS) {
    listen(name, (event) => void reactToEvent(name, event.payload, reactor)).then(
      (unlisten) => {
        if (stopped) unlisten();
        else unlisteners.push(unlisten);
      },
      () => {
        // A failed registration leaves that event unhandled; nothing is shown.
      },
    );
  }
  return () => {
    stopped = true;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}
