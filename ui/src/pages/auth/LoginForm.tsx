import { useMutation } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, getSessionExpiredFlag, notify, setSessionExpiredFlag } from "../../lib/invoke";
import { AuthCard, errorStyle, subStyle, titleStyle } from "./AuthCard";

/** The sign-in form; after an expired session it announces the expiry once. */
export function LoginForm({ onSuccess }: { onSuccess: () => void }) {
  const { t } = useTranslation();
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [failure, setFailure] = useState("");
  // Decided once per showing of the form: the flag belongs to this one notice.
  const [expired] = useState(() => {
    const flag = getSessionExpiredFlag();
    if (flag) setSessionExpiredFlag(false);
    return flag;
  });
  const login = useMutation({
    mutationFn: () => api.auth.login(username.trim(), password),
    onSuccess: () => onSuccess(),
    onError: (error) => {
      const text = errorText(error);
      setFailure(text);
      notify.error(text);
    },
  });

  function submit(event: FormEvent) {
    event.preventDefault();
    setFailure("");
    login.mutate();
  }

  return (
    <AuthCard onSubmit={submit} testId="login-form">
      {expired && (
        <p className="notice" role="alert" style={{ margin: 0 }}>
          {t("auth.login.sessionExpiredNotice")}
        </p>
      )}
      <h1 style={titleStyle}>{t("auth.login.title")}</h1>
      <p style={subStyle}>{t("auth.login.sub")}</p>
      <input
        className="input"
        type="text"
        required
        autoFocus
        autoComplete="username"
        value={username}
        onChange={(e) => setUsername(e.target.value)}
        placeholder={t("auth.login.usernamePlaceholder")}
        aria-label={t("auth.login.usernamePlaceholder")}
      />
      <input
        className="input"
        type="password"
        required
        autoComplete="current-password"
        value={password}
        onChange={(e) => setPassword(e.target.value)}
        placeholder={t("auth.login.passwordPlaceholder")}
        aria-label={t("auth.login.passwordPlaceholder")}
      />
      {failure !== "" && (
        <p style={errorStyle} data-testid="auth-form-error">
          {failure}
        </p>
      )}
      <button type="submit" className="btn primary wide" disabled={login.isPending}>
        {login.isPending ? t("auth.login.submitting") : t("auth.login.submitBtn")}
      </button>
    </AuthCard>
  );
}
