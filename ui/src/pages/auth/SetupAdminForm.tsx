import { useMutation } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { AuthCard, errorStyle, subStyle, titleStyle } from "./AuthCard";

/** The form that creates the first administrator; the backend signs that account in. */
export function SetupAdminForm({ onSuccess }: { onSuccess: () => void }) {
  const { t } = useTranslation();
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [localError, setLocalError] = useState("");
  const [failure, setFailure] = useState("");
  const setup = useMutation({
    mutationFn: () => api.auth.setupAdmin(username.trim(), password),
    onSuccess: () => {
      notify.success(t("auth.setup.success"));
      onSuccess();
    },
    onError: (error) => {
      const text = errorText(error);
      setFailure(text);
      notify.error(text);
    },
  });

  function submit(event: FormEvent) {
    event.preventDefault();
    setLocalError("");
    setFailure("");
    if (password !== confirm) {
      setLocalError(t("auth.setup.passwordMismatch"));
      return;
    }
    setup.mutate();
  }

  const line = localError !== "" ? localError : failure;
  return (
    <AuthCard onSubmit={submit} testId="setup-admin-form">
      <h1 style={titleStyle}>{t("auth.setup.title")}</h1>
      <p style={subStyle}>{t("auth.setup.sub")}</p>
      <input
        className="input"
        type="text"
        required
        autoComplete="username"
        value={username}
        onChange={(e) => setUsername(e.target.value)}
        placeholder={t("auth.setup.usernamePlaceholder")}
        aria-label={t("auth.setup.usernamePlaceholder")}
      />
      <input
        className="input"
        type="password"
        required
        autoComplete="new-password"
        value={password}
        onChange={(e) => setPassword(e.target.value)}
        placeholder={t("auth.setup.passwordPlaceholder")}
        aria-label={t("auth.setup.passwordPlaceholder")}
      />
      <input
        className="input"
        type="password"
        required
        autoComplete="new-password"
        value={confirm}
        onChange={(e) => setConfirm(e.target.value)}
        placeholder={t("auth.setup.confirmPlaceholder")}
        aria-label={t("auth.setup.confirmPlaceholder")}
      />
      {line !== "" && (
        <p style={errorStyle} data-testid="auth-form-error">
          {line}
        </p>
      )}
      <button type="submit" className="btn primary wide" disabled={setup.isPending}>
        {setup.isPending ? t("auth.setup.submitting") : t("auth.setup.submitBtn")}
      </button>
    </AuthCard>
  );
}
