import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { useAuthStore } from "../../lib/store";
import { TextInput, useFormMutation } from "../../components/parts";
import { AuthCard, errorClass, subClass, titleClass } from "./AuthCard";

/** The sign-in form; after an expired session it announces the expiry until the next sign-in. */
export function LoginForm({ onSuccess }: { onSuccess: () => void }) {
  const { t } = useTranslation();
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  // Read as it changes: the calls refreshed together answer in any order, and the refused one
  // can arrive after the session status that showed this form. A sign-in ends the notice, so
  // a later sign-out brings the form without it.
  const expired = useAuthStore((s) => s.sessionExpired);
  const setSessionExpired = useAuthStore((s) => s.setSessionExpired);
  const login = useFormMutation(
    () => api.auth.login(username.trim(), password),
    () => {
      setSessionExpired(false);
      onSuccess();
    },
  );

  return (
    <AuthCard onSubmit={(e) => login.submit(e)} testId="login-form">
      {expired && (
        <p className="notice m-0" role="alert">
          {t("auth.login.sessionExpiredNotice")}
        </p>
      )}
      <h1 className={titleClass}>{t("auth.login.title")}</h1>
      <p className={subClass}>{t("auth.login.sub")}</p>
      <TextInput label={t("auth.login.usernamePlaceholder")} value={username} onChange={setUsername} autoComplete="username" autoFocus />
      <TextInput
        label={t("auth.login.passwordPlaceholder")}
        value={password}
        onChange={setPassword}
        type="password"
        autoComplete="current-password"
      />
      {login.failure !== "" && (
        <p className={errorClass} data-testid="auth-form-error">
          {login.failure}
        </p>
      )}
      <button type="submit" className="btn primary wide" disabled={login.pending}>
        {login.pending ? t("auth.login.submitting") : t("auth.login.submitBtn")}
      </button>
    </AuthCard>
  );
}
