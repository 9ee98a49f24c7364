import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { TextInput, useFormMutation } from "../../components/parts";
import { AuthCard, errorClass, subClass, titleClass } from "./AuthCard";

/** The form that creates the first administrator; the backend signs that account in. */
export function SetupAdminForm({ onSuccess }: { onSuccess: () => void }) {
  const { t } = useTranslation();
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const setup = useFormMutation(
    () => api.auth.setupAdmin(username.trim(), password),
    () => {
      notify.success(t("auth.setup.success"));
      onSuccess();
    },
  );
  // A mismatch stops here: nothing is sent.
  const mismatch = () => (password !== confirm ? t("auth.setup.passwordMismatch") : "");
  return (
    <AuthCard onSubmit={(e) => setup.submit(e, mismatch)} testId="setup-admin-form">
      <h1 className={titleClass}>{t("auth.setup.title")}</h1>
      <p className={subClass}>{t("auth.setup.sub")}</p>
      <TextInput label={t("auth.setup.usernamePlaceholder")} value={username} onChange={setUsername} autoComplete="username" />
      <TextInput label={t("auth.setup.passwordPlaceholder")} value={password} onChange={setPassword} type="password" autoComplete="new-password" />
      <TextInput label={t("auth.setup.confirmPlaceholder")} value={confirm} onChange={setConfirm} type="password" autoComplete="new-password" />
      {setup.failure !== "" && (
        <p className={errorClass} data-testid="auth-form-error">
          {setup.failure}
        </p>
      )}
      <button type="submit" className="btn primary wide" disabled={setup.pending}>
        {setup.pending ? t("auth.setup.submitting") : t("auth.setup.submitBtn")}
      </button>
    </AuthCard>
  );
}
