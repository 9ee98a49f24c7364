// How the interface reacts to the events the backend sends on its own: it refreshes the
// cached data the event makes stale, or navigates. No event raises a toast or a dialog.

import type { QueryClient } from "@tanstack/react-query";
import { listen, type UnlistenFn } from "./bridge";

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
      await queryClient.invalidateQueries({ queryKey: ["notifications"] });
      return;
    case "invoice_status_changed":
      await queryClient.invalidateQueries({ queryKey: ["invoices", "list"] });
      // The crash recovery sends snake-case keys without `invoiceId`: then only the lists.
      if (typeof body.invoiceId === "string") {
        await queryClient.invalidateQueries({ queryKey: ["invoices", "detail", body.invoiceId] });
      }
      return;
    case "sync_completed":
      await queryClient.invalidateQueries({ queryKey: ["settings", "last_sync_at"] });
      await queryClient.invalidateQueries({ queryKey: ["received", "list"] });
      return;
    case "oauth_completed":
      if (body.success !== true) return;
      await queryClient.invalidateQueries({ queryKey: ["companies", "list"] });
      await queryClient.invalidateQueries({ queryKey: ["companies", "detail", body.companyId] });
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
