import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../lib/api";
import { errorDetail } from "../lib/errorDetail";
import { errorText, getSessionExpiredFlag, setSessionExpiredFlag } from "../lib/invoke";
import { queryKeys } from "../lib/queryKeys";
import { useAuthStore, type CurrentUser } from "../lib/store";

export type AuthStatus = { authenticated?: boolean; needsSetup?: boolean; currentUser?: CurrentUser | null };

/** Stands before every page: first administrator, sign-in, or the application. */
export function AuthGate({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const status = useQuery({
    queryKey: queryKeys.auth.status,
    queryFn: () => api.auth.status<AuthStatus>(),
    staleTime: 300_000,
    retry: false,
  });
  const setCurrentUser = useAuthStore((s) => s.setCurrentUser);
  const clearCurrentUser = useAuthStore((s) => s.clearCurrentUser);

  useEffect(() => {
    const data = status.data;
    if (data?.authenticated && data.currentUser) setCurrentUser(data.currentUser);
    else clearCurrentUser();
  }, [status.data, setCurrentUser, clearCurrentUser]);

  if (status.isPending) {
    return (
      <div className="full-panel" style={{ color: "var(--text-dim)", fontSize: 14 }}>
        {t("shared.common.loading")}
      </div>
    );
  }
  if (status.isError) {
    return (
      <div className="full-panel" role="alert" data-testid="auth-error" style={{ fontSize: 14, padding: 24 }}>
        <p>{t("shared.common.authLoadError")}</p>
        <p className="dim" data-testid="auth-error-detail">
          {t("shell.authGate.detail", { message: errorDetail(status.error, t) })}
        </p>
      </div>
    );
  }
  if (status.data?.needsSetup) return <CredentialsForm mode="setup" />;
  if (status.data?.authenticated) return <>{children}</>;
  return <CredentialsForm mode="login" />;
}

/** A minimal form for the first administrator and for signing in. */
function CredentialsForm({ mode }: { mode: "setup" | "login" }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Each expiry is announced once, however many calls were refused.
  const [expired] = useState(() => {
    const flag = mode === "login" && getSessionExpiredFlag();
    if (flag) setSessionExpiredFlag(false);
    return flag;
  });

  async function submit(event: FormEvent) {
    event.preventDefault();
    setBusy(true);
    setError(null);
    try {
      if (mode === "setup") await api.auth.setupAdmin(username, password);
      else await api.auth.login(username, password);
      await queryClient.invalidateQueries({ queryKey: queryKeys.auth.status });
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="full-panel">
      <form className="card auth-form" onSubmit={(e) => void submit(e)}>
        <h1>{t(mode === "setup" ? "auth.setup.title" : "auth.login.title")}</h1>
        {mode === "setup" && <p className="dim">{t("auth.setup.lead")}</p>}
        {expired && (
          <p className="notice" role="status">
            {t("auth.login.sessionExpiredNotice")}
          </p>
        )}
        <label>
          {t("auth.login.username")}
          <input className="input" value={username} onChange={(e) => setUsername(e.target.value)} autoComplete="username" />
        </label>
        <label>
          {t("auth.login.password")}
          <input
            className="input"
            type="password"
            value={password}
            onChange={(e) => setPassword(e.target.value)}
            autoComplete={mode === "setup" ? "new-password" : "current-password"}
          />
        </label>
        {error && <p className="error-line">{error}</p>}
        <button type="submit" className="btn primary" disabled={busy}>
          {busy ? t("auth.login.submitting") : t(mode === "setup" ? "auth.setup.submit" : "auth.login.submit")}
        </button>
      </form>
    </div>
  );
}
