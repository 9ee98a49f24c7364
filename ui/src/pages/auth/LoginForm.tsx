import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { getSessionExpiredFlag, setSessionExpiredFlag } from "../../lib/invoke";
import { TextInput, useFormMutation } from "../../components/parts";
import { AuthCard, errorClass, subClass, titleClass } from "./AuthCard";

/** The sign-in form; after an expired session it announces the expiry once. */
export function LoginForm({ onSuccess }: { onSuccess: () => void }) {
  const { t } = useTranslation();
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  // Decided once per showing of the form: the flag belongs to this one notice.
  const [expired] = useState(() => {
    const flag = getSessionExpiredFlag();
    if (flag) setSessionExpiredFlag(false);
    return flag;
  });
  const login = useFormMutation(() => api.auth.login(username.trim(), password), onSuccess);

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
