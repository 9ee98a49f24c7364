import { useEffect, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { errorDetail } from "../../lib/errorDetail";
import { useAuthRefresh } from "../../lib/queries/auth";
import { useAuthStatus } from "../../lib/queries/authReads";
import { useAuthStore } from "../../lib/store";
import { LoginForm } from "./LoginForm";
import { SetupAdminForm } from "./SetupAdminForm";

/** Stands before every page: first administrator, sign-in, or the application. */
export function AuthGate({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const status = useAuthStatus();
  const refreshAuth = useAuthRefresh();
  const setCurrentUser = useAuthStore((s) => s.setCurrentUser);
  const clearCurrentUser = useAuthStore((s) => s.clearCurrentUser);

  useEffect(() => {
    const data = status.data;
    if (data?.authenticated && data.currentUser) setCurrentUser(data.currentUser);
    else clearCurrentUser();
  }, [status.data, setCurrentUser, clearCurrentUser]);

  if (status.isPending) {
    return (
      <div className="full-panel text-(--text-dim) text-[14px]">
        {t("shared.common.loading")}
      </div>
    );
  }
  if (status.isError) {
    return (
      <div className="full-panel p-6 text-[14px]" role="alert" data-testid="auth-error">
        <p>{t("shared.common.authLoadError")}</p>
        <p className="dim" data-testid="auth-error-detail">
          {t("shell.authGate.detail", { message: errorDetail(status.error, t) })}
        </p>
      </div>
    );
  }
  const refresh = () => void refreshAuth.session();
  if (status.data?.needsSetup) return <SetupAdminForm onSuccess={refresh} />;
  if (status.data?.authenticated) return <>{children}</>;
  return <LoginForm onSuccess={refresh} />;
}
