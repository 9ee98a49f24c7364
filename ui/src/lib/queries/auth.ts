// The sign-in's queries: the session's status (signed in, first run, expired) and the users.
// It imports no command, so the bridge's own session handling can use it.

import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";

export const authKeys = queryKeys.auth;

/** Signed in or out, or the session expired: the status again, which shows the gate. */
export function sessionChanged(qc: QueryClient) {
  return qc.invalidateQueries({ queryKey: authKeys.status });
}

export function useAuthRefresh() {
  const qc = useQueryClient();
  return {
    session: () => sessionChanged(qc),
    /** A user created, its role or password changed, or deleted. */
    users: () => qc.invalidateQueries({ queryKey: authKeys.users }),
  };
}
