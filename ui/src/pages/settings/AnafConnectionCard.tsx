// The settings card "Conectare ANAF SPV": the active company's sign-in and sign-out, its
// authorisation record, the e-Factura environment, and the panel of the OAuth client the
// tax authority requires of every application.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { useCertificates } from "../../lib/queries/companies";
import { useAppStore } from "../../lib/store";
import { Card, Chip, SettingsRow, Switch, Tabs } from "../../components/parts";
import {
  certificateDay,
  certificateValid,
  DEFAULT_AUTHORIZE_URL,
  DEFAULT_TOKEN_URL,
  emptyOAuthFields,
  OAUTH_SETTING_KEYS,
  saveAdvancedConfig,
  shownCertificate,
  signInErrorText,
  type OAuthFields,
  type OAuthSettingKey,
} from "./anafCardLogic";
import { anafRestBase } from "./settingsLogic";
import { useAnafAuth, useAnafTestModeQuery, useSettingsRefresh } from "../../lib/queries/settings";

const label = "mb-1 text-[12px] font-medium block";
const hint = "mx-0 mt-1 mb-0 text-[11.5px] text-(--text-dim)";

export function AnafConnectionCard() {
  const { t } = useTranslation();
  const refreshSettings = useSettingsRefresh();
  const companyId = useAppStore((s) => s.activeCompanyId);

  const connected = useAnafAuth(companyId);
  const certificates = useCertificates(companyId);
  const env = useAnafTestModeQuery({ retry: false });
  const testEnv = env.data === "1";

  const [fields, setFields] = useState<OAuthFields>(emptyOAuthFields);
  const [secret, setSecret] = useState("");
  const [secretSet, setSecretSet] = useState(false);
  const [open, setOpen] = useState(false);
  const [savedShown, setSavedShown] = useState(false);
  const [signInError, setSignInError] = useState("");
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  // The advanced fields and the secret flag are global: read once when the page opens.
  useEffect(() => {
    let live = true;
    void (async () => {
      const values = await Promise.all(
        OAUTH_SETTING_KEYS.map((key) => api.settings.get(key).then((v) => v ?? "", () => "")),
      );
      if (!live) return;
      setFields(Object.fromEntries(OAUTH_SETTING_KEYS.map((key, i) => [key, values[i]])) as OAuthFields);
      const stored = await api.anaf.hasOauthClientSecret().then((v) => v === true, () => false);
      if (live) setSecretSet(stored);
    })();
    return () => {
      live = false;
      if (savedTimer.current) clearTimeout(savedTimer.current);
    };
  }, []);

  const reloadConnected = () => refreshSettings.anafAuth(companyId ?? "");

  const connect = useMutation({
    mutationFn: (id: string) => api.anaf.authorize(id),
    onSuccess: async () => {
      setSignInError("");
      await reloadConnected();
    },
    onError: (error) => setSignInError(signInErrorText(error, t("settings.notify.authorizeError"))),
  });
  const disconnect = useMutation({
    mutationFn: (id: string) => api.anaf.logout(id),
    onSuccess: async () => {
      setSignInError("");
      await reloadConnected();
    },
  });
  const save = useMutation({
    mutationFn: () => saveAdvancedConfig(fields, secret, { setSetting: api.settings.set, setSecret: api.anaf.setOauthClientSecret }),
    onSuccess: (sentSecret) => {
      if (sentSecret) {
        setSecret("");
        setSecretSet(true);
      }
      setSavedShown(true);
      if (savedTimer.current) clearTimeout(savedTimer.current);
      savedTimer.current = setTimeout(() => setSavedShown(false), 3000);
    },
    onError: (error) => notify.error(errorText(error, t("settings.notify.anafAdvancedSaveError"))),
  });

  const withCompany = (run: (id: string) => void) => () => {
    if (companyId === null) {
      notify.warn(t("settings.notify.selectCompany"));
      return;
    }
    run(companyId);
  };
  const chooseEnv = (value: "0" | "1") =>
    api.settings.set("use_anaf_test_env", value).then(
      () => refreshSettings.testMode(),
      () => {
        // A refused write shows nothing; the tabs keep showing the stored value.
      },
    );

  const isConnected = companyId !== null && connected.data === true;
  const cert = companyId !== null ? shownCertificate(certificates.data) : null;
  const setField = (key: OAuthSettingKey) => (value: string) => setFields((f) => ({ ...f, [key]: value }));

  return (
    <Card
      title={t("settings.anaf.title")}
      testId="anaf-card"
      extra={
        companyId === null ? (
          <span className="text-[12px] text-(--text-dim)" data-testid="anaf-status">
            {t("settings.anaf.noCompany")}
          </span>
        ) : isConnected ? (
          <span data-testid="anaf-status">
            <Chip kind="paid">
              <Icon name="check" size={12} /> {t("settings.anaf.connected")}
            </Chip>
          </span>
        ) : (
          <span data-testid="anaf-status">
            <Chip kind="sent">
              <Icon name="dot" size={12} /> {t("settings.anaf.notConnected")}
            </Chip>
          </span>
        )
      }
    >
      <SettingsRow
        title={t("settings.anaf.oauth")}
        description={isConnected ? t("settings.anaf.oauthConnectedDesc") : t("settings.anaf.oauthDesc")}
        testId="anaf-oauth-row"
      >
        {isConnected ? (
          <button
            type="button"
            className="btn text-(--danger) border-(--danger)"
            disabled={disconnect.isPending}
            onClick={withCompany((id) => disconnect.mutate(id))}
          >
            {disconnect.isPending ? t("settings.anaf.disconnecting") : t("settings.anaf.disconnect")}
          </button>
        ) : (
          <button type="button" className="btn primary" disabled={connect.isPending} onClick={withCompany((id) => connect.mutate(id))}>
            <Icon name="shield" />
            {connect.isPending ? t("settings.anaf.connecting") : t("settings.anaf.connect")}
          </button>
        )}
      </SettingsRow>
      <SettingsRow title={t("settings.anaf.secret")} description={t("settings.anaf.secretDesc")} testId="anaf-secret-row">
        {secretSet ? <Chip kind="paid">{t("settings.anaf.secretSet")}</Chip> : <Chip kind="wait">{t("settings.anaf.secretMissing")}</Chip>}
        <button type="button" className="btn" onClick={() => setOpen(true)}>
          {t("settings.anaf.change")}
        </button>
      </SettingsRow>
      <SettingsRow title={t("settings.anaf.env")} description={<span className="mono">{anafRestBase(testEnv)}</span>} testId="anaf-env-row">
        <Tabs
          label={t("settings.anaf.env")}
          value={testEnv ? "1" : "0"}
          options={[
            { value: "1", label: t("settings.anaf.test") },
            { value: "0", label: t("settings.anaf.production") },
          ]}
          onChange={(value) => void chooseEnv(value)}
        />
      </SettingsRow>
      <SettingsRow
        title={t("settings.anaf.certificate")}
        description={
          cert
            ? t("settings.anaf.certificateDesc", { until: certificateDay(cert.expiresAt), refresh: certificateDay(cert.refreshableUntil) })
            : t("settings.anaf.certificateNone")
        }
        testId="anaf-certificate-row"
      >
        {cert ? (
          certificateValid(cert, Date.now()) ? (
            <Chip kind="paid">{t("settings.anaf.valid")}</Chip>
          ) : (
            <Chip kind="late">{t("settings.anaf.expired")}</Chip>
          )
        ) : (
          <span className="text-(--text-dim)">—</span>
        )}
      </SettingsRow>
      <SettingsRow title={t("settings.anaf.autoSync")} description={t("settings.anaf.autoSyncDesc")}>
        <Switch on label={t("settings.anaf.autoSync")} onToggle={() => notify.info(t("settings.notify.comingSoon"))} />
      </SettingsRow>
      <SettingsRow title={t("settings.anaf.advanced")} description={t("settings.anaf.advancedDesc")}>
        <button type="button" className="btn" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
          {open ? t("settings.anaf.hide") : t("settings.anaf.configure")}
          <Icon name={open ? "chevD" : "chevR"} size={14} />
        </button>
      </SettingsRow>
      {signInError !== "" && (
        <div className="banner danger mt-2" role="alert" data-testid="anaf-error">
          <Icon name="triangle" />
          <span className="banner-body">{signInError}</span>
        </div>
      )}
      {open && (
        <div className="mt-2 pt-3 border-t border-t-(--border)" data-testid="anaf-advanced">
          <div className="banner mb-3">
            <Icon name="shield" />
            <span className="banner-body">
              {t("settings.anaf.bannerStart")}
              <b>{t("settings.anaf.bannerClientId")}</b> {t("settings.anaf.bannerAnd")} <b>{t("settings.anaf.bannerClientSecret")}</b>
              {t("settings.anaf.bannerEnd")}
            </span>
          </div>
          <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(220px,1fr))]">
            <Field id="anaf-client-id" title={t("settings.anaf.clientId")} hintText={t("settings.anaf.clientIdHint")}
              placeholder={t("settings.anaf.clientIdPlaceholder")} value={fields.anaf_oauth_client_id} onChange={setField("anaf_oauth_client_id")} />
            <Field id="anaf-client-secret" type="password" title={t("settings.anaf.clientSecret")}
              hintText={secretSet ? t("settings.anaf.clientSecretHintSet") : t("settings.anaf.clientSecretHint")}
              placeholder={secretSet ? t("settings.anaf.clientSecretPlaceholderSet") : t("settings.anaf.clientSecretPlaceholder")}
              value={secret} onChange={setSecret} />
            <Field id="anaf-redirect-uri" title={t("settings.anaf.redirectUri")} placeholder={t("settings.anaf.redirectUriPlaceholder")}
              value={fields.anaf_oauth_redirect_uri} onChange={setField("anaf_oauth_redirect_uri")} />
            <Field id="anaf-callback-port" title={t("settings.anaf.callbackPort")} placeholder={t("settings.anaf.callbackPortPlaceholder")}
              value={fields.anaf_oauth_callback_port} onChange={setField("anaf_oauth_callback_port")} />
            <Field id="anaf-authorize-url" title={t("settings.anaf.authorizeUrl")} placeholder={DEFAULT_AUTHORIZE_URL}
              value={fields.anaf_oauth_authorize_url} onChange={setField("anaf_oauth_authorize_url")} />
            <Field id="anaf-token-url" title={t("settings.anaf.tokenUrl")} placeholder={DEFAULT_TOKEN_URL}
              value={fields.anaf_oauth_token_url} onChange={setField("anaf_oauth_token_url")} />
          </div>
          <div className="mt-3 gap-3 flex items-center">
            <button type="button" className="btn primary" disabled={save.isPending} onClick={() => save.mutate()}>
              {save.isPending ? t("settings.anaf.saving") : t("settings.anaf.save")}
            </button>
            {savedShown && (
              <span className="text-[12px] text-(--vr-success)" data-testid="anaf-saved">
                <Icon name="check" size={12} /> {t("settings.anaf.saved")}
              </span>
            )}
          </div>
        </div>
      )}
    </Card>
  );
}

function Field(props: {
  id: string;
  title: string;
  hintText?: string;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
  type?: "text" | "password";
}) {
  return (
    <div className="min-w-0">
      <label className={label} htmlFor={props.id}>
        {props.title}
      </label>
      <input
        id={props.id}
        className="input w-full"
        type={props.type ?? "text"}
        autoComplete={props.type === "password" ? "new-password" : "off"}
        spellCheck={false}
        value={props.value}
        placeholder={props.placeholder}
        onChange={(e) => props.onChange(e.target.value)}
      />
      {props.hintText && <p className={hint}>{props.hintText}</p>}
    </div>
  );
}
