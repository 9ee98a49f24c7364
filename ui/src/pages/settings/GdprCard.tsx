import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Card, Dialog, SettingsRow } from "../../components/parts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction, openUrl, saveDialog } from "../../lib/shell";
import { PRIVACY_POLICY_URL } from "../../lib/links";
import { WIPE_WORD, backupFileName, personalDataFileName, runWipe, wipeConfirmReady } from "./archiveLogic";

const ZIP = [{ name: "ZIP", extensions: ["zip"] }];

/** The personal-data card: the export of everything kept and the total deletion. */
export function GdprCard() {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`settings.${key}`, values);
  const [exporting, setExporting] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);

  const exportAll = async () => {
    if (exporting) return;
    setExporting(true);
    try {
      const path = await saveDialog({ title: k("dialogs.gdprExportSaveTitle"), defaultPath: personalDataFileName(new Date()), filters: ZIP });
      if (!path) return;
      try {
        const written = await api.gdpr.exportAll(path);
        notify.success(k("notify.gdprExported", { path: written.path }));
      } catch (error) {
        notify.error(errorText(error, k("notify.gdprExportFailed")));
      }
    } finally {
      setExporting(false);
    }
  };

  return (
    <Card title={k("gdpr.title")} testId="gdpr-card">
      <SettingsRow title={k("gdpr.export.title")} description={k("gdpr.export.desc")} testId="gdpr-row-export">
        <button type="button" className="btn" data-testid="gdpr-export" disabled={exporting} onClick={() => void exportAll()}>
          <Icon name="dl" />
          {exporting ? k("backup.working") : k("common.export")}
        </button>
      </SettingsRow>
      <SettingsRow title={k("gdpr.privacy.title")} description={k("gdpr.privacy.desc", { page: PRIVACY_POLICY_URL.replace(/^https:\/\//, "") })} testId="gdpr-row-privacy">
        {/* A browser that cannot be opened leaves nothing to say: the row names the address. */}
        <button type="button" className="btn" data-testid="gdpr-privacy" onClick={() => void openUrl(PRIVACY_POLICY_URL).catch(() => {})}>
          {k("common.open")}
        </button>
      </SettingsRow>
      <SettingsRow
        danger
        title={k("gdpr.wipe.title")}
        testId="gdpr-row-wipe"
        description={
          <>
            {k("gdpr.wipe.descPre")} <b>{k("gdpr.wipe.years")}</b> {k("gdpr.wipe.descPost")}
          </>
        }
      >
        <button type="button" className="btn text-(--danger)" data-testid="gdpr-wipe" onClick={() => setDialogOpen(true)}>
          <Icon name="trash" />
          {k("gdpr.wipe.button")}
        </button>
      </SettingsRow>
      {dialogOpen && <WipeDialog onClose={() => setDialogOpen(false)} />}
    </Card>
  );
}

/** The type-to-confirm dialog of the wipe; it opens with an empty field each time. */
function WipeDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`settings.${key}`, values);
  const [typed, setTyped] = useState("");
  const [running, setRunning] = useState(false);

  const confirm = async () => {
    if (!wipeConfirmReady(typed, running)) return;
    setRunning(true);
    try {
      const outcome = await runWipe({
        wipe: (ack, path) => api.gdpr.wipeAll(ack, path),
        errorText: (error) => errorText(error, ""),
        confirmRetention: (refusal) =>
          confirmAction(`${refusal}\n\n${k("dialogs.gdprRetentionAck")}`, { title: k("dialogs.gdprRetentionTitle"), kind: "warning" }),
        chooseBackupPath: () => saveDialog({ title: k("dialogs.gdprRetentionSaveTitle"), defaultPath: backupFileName(new Date()), filters: ZIP }),
      });
      if (outcome.kind === "wiped") {
        onClose();
        notify.success(k("notify.wiped"));
        setTimeout(() => globalThis.location.reload(), 2_000);
      } else if (outcome.kind === "failed") {
        notify.error(errorText(outcome.error, k("notify.wipeFailed")));
      }
    } finally {
      setRunning(false);
    }
  };

  return (
    <Dialog width={520} label={k("gdpr.modal.title")} onClose={onClose}>
      <div className="gap-2 flex items-start" data-testid="wipe-dialog">
        <div className="flex-1">
          <h2 className="m-0 text-[16px] text-(--danger)">{k("gdpr.modal.title")}</h2>
          <div className="text-[12.5px] text-(--text-dim)">{k("gdpr.modal.subtitle")}</div>
        </div>
        <button type="button" className="btn" aria-label={k("gdpr.modal.close")} onClick={onClose}>
          <Icon name="xMark" />
        </button>
      </div>
      <div className="banner danger text-[12.5px]">
        <p className="m-0">
          <b>{k("gdpr.modal.bannerBold")}</b> {k("gdpr.modal.bannerP1")} <b>{k("gdpr.modal.banner5y")}</b> {k("gdpr.modal.bannerP2")}
        </p>
      </div>
      <label className="field">
        <span>
          {k("gdpr.modal.typePre")} <b>{WIPE_WORD}</b> {k("gdpr.modal.typePost")}
        </span>
        <input
          className="input"
          autoFocus
          placeholder={WIPE_WORD}
          data-testid="wipe-confirm-input"
          value={typed}
          onChange={(e) => setTyped(e.target.value)}
        />
      </label>
      <div className="gap-2 flex items-center justify-end">
        <button type="button" className="btn" onClick={onClose}>
          {k("gdpr.modal.cancel")}
        </button>
        <button
          type="button"
          className="btn primary bg-(--danger) border-(--danger)"
          data-testid="wipe-confirm"
          disabled={!wipeConfirmReady(typed, running)}
          onClick={() => void confirm()}
        >
          {running ? k("gdpr.modal.wiping") : k("gdpr.modal.confirm")}
        </button>
      </div>
    </Dialog>
  );
}
