// The sign-in's reads: the session's status and the users. They sit apart from auth.ts,
// which imports no command so that the bridge's own session handling can use it; these ask
// the backend and are used only by the screens.

import { useQuery } from "@tanstack/react-query";
import { api } from "../api";
import { authKeys } from "./auth";

/** Signed in (and as whom), the first run, or a session that expired. */
export function useAuthStatus() {
  return useQuery({ queryKey: authKeys.status, queryFn: () => api.auth.status(), staleTime: 300_000, retry: false });
}

/** The installation's users. */
export function useUsers() {
  return useQuery({ queryKey: authKeys.users, queryFn: () => api.auth.listUsers() });
}
