// The SmartBill card of the settings page: the company's SmartBill user and API token.
// The token is kept by the backend in the system's credential store and never comes back:
// a stored one shows as bullets, and bullets are never sent as a token.

import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { Card, Chip, SettingsRow } from "../../components/parts";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { storeSmartbillCredentials, useSmartbillCredentials } from "../../lib/queries/settings";

export const STORED_TOKEN = "••••••••";

/** The token to send: what was typed, or null for an empty field or the stored bullets. */
export function tokenToSend(field: string): string | null {
  return field !== "" && !field.startsWith("•") ? field : null;
}

export function SmartbillCard({ companyId }: { companyId: string | null }) {
  const { t } = useTranslation();
  const [user, setUser] = useState("");
  const [token, setToken] = useState("");
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const queryClient = useQueryClient();

  // A failed read is retried and then shown with a retry button: an empty field after a
  // failed read would look like no token is stored, and saving it would lose the user.
  const stored = useSmartbillCredentials(companyId);
  const configured = stored.data?.configured ?? false;
  // The fields take typing only once the stored values are in them: the values arriving
  // afterwards would replace what was typed, and a save would then store an empty user
  // beside the new token, which reads back as not configured.
  const loaded = stored.isSuccess;
  useEffect(() => {
    const status = stored.data;
    if (!status) return;
    setUser(status.user ?? "");
    setToken(status.configured ? STORED_TOKEN : "");
  }, [stored.data]);

  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(false), 3000);
    return () => clearTimeout(timer);
  }, [saved]);

  const save = async () => {
    if (!companyId) return;
    const sent = tokenToSend(token);
    setSaving(true);
    try {
      await api.integrations.setSmartbillCredentials(companyId, user, sent);
      // The token field is set here too: data equal to what was cached does not change
      // the query's value, so the effect above would not turn a new token into bullets.
      storeSmartbillCredentials(queryClient, companyId, { user, configured: sent !== null || configured });
      if (sent !== null) setToken(STORED_TOKEN);
      setSaved(true);
    } catch {
      notify.error(t("settings.notify.smartbillSaveError"));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Card title={t("settings.smartbill.cardTitle")} testId="smartbill-card">
      <SettingsRow title={t("settings.smartbill.row.title")} description={t("settings.smartbill.row.desc")}>
        {configured ? (
          <Chip kind="paid">
            <Icon name="check" />
            {t("settings.smartbill.configured")}
          </Chip>
        ) : (
          <Chip kind="wait">
            <Icon name="dot" />
            {t("settings.smartbill.notConfigured")}
          </Chip>
        )}
      </SettingsRow>
      {stored.error && (
        <QueryErrorPanel
          error={stored.error}
          label={t("settings.smartbill.loadLabel")}
          onRetry={() => void stored.refetch()}
        />
      )}
      <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(200px,1fr))]">
        <label className="gap-1 flex flex-col text-[12px]">
          <span className="text-(--text-dim)">{t("settings.smartbill.user.label")}</span>
          <input
            className="input"
            type="email"
            value={user}
            placeholder={t("settings.smartbill.user.ph")}
            onChange={(e) => setUser(e.target.value)}
            disabled={!loaded}
            data-testid="smartbill-user"
          />
        </label>
        <label className="gap-1 flex flex-col text-[12px]">
          <span className="text-(--text-dim)">{t("settings.smartbill.token.label")}</span>
          <input
            className="input"
            type="password"
            autoComplete="off"
            value={token}
            placeholder={t("settings.smartbill.token.ph")}
            onChange={(e) => setToken(e.target.value)}
            disabled={!loaded}
            data-testid="smartbill-token"
          />
          <span className="text-(--text-dim)">{t("settings.smartbill.token.hint")}</span>
        </label>
      </div>
      <div className="mt-3 gap-2 flex items-center">
        <button type="button" className="btn primary" disabled={saving || !companyId || !loaded} onClick={() => void save()}>
          <Icon name="check" />
          {saving ? t("settings.common.saving") : t("settings.smartbill.save")}
        </button>
        {saved && <span className="text-[12px] text-(--text-dim)">{t("settings.common.saved")}</span>}
      </div>
    </Card>
  );
}
