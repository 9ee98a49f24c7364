import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Card, SettingsRow } from "../../components/parts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { askInPage } from "../../lib/pageDialogs";
import { confirmAction, needsDesktopWindow, openDialog, openPath, processInstance, saveDialog, uploadFile } from "../../lib/shell";
import { runArchiveIntegrityCheck } from "../../lib/exports/reportExports";
import { backupFileName, formatArchiveSize, restoreFindings, waitForRestart, type RestoreResult } from "./archiveLogic";
import { useArchiveSize, useRestoreSafetyCopy, useSettingsRefresh } from "../../lib/queries/settings";

const ZIP = [{ name: "ZIP", extensions: ["zip"] }];

// A program without the browser's upload road: the restore needs its window there.
const NO_UPLOAD = Symbol("no upload");

type Task = "backup" | "export" | "move" | "integrity" | "restore";

/** Backup and restore, the company's archive export, the archive folder and its check. */
export function BackupCard({ companyId }: { companyId: string | null }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`settings.${key}`, values);
  const refreshSettings = useSettingsRefresh();
  const size = useArchiveSize({ staleTime: 60_000 });
  const safetyCopy = useRestoreSafetyCopy();
  const [running, setRunning] = useState<Task | null>(null);

  const run = async (task: Task, action: () => Promise<void>) => {
    if (running) return;
    setRunning(task);
    try {
      await action();
    } finally {
      setRunning(null);
    }
  };

  const backup = () =>
    run("backup", async () => {
      const path = await saveDialog({ title: k("dialogs.backupSaveTitle"), defaultPath: backupFileName(new Date()), filters: ZIP });
      if (!path) return;
      try {
        const saved = await api.system.exportBackup(path);
        notify.success(k("notify.backupSaved", { path: saved }));
      } catch (error) {
        notify.error(errorText(error, k("notify.backupExportFailed")));
      }
    });

  const withCompany = (task: Task, action: (id: string) => Promise<void>) => () => {
    if (!companyId) {
      notify.warn(k("notify.selectCompany"));
      return;
    }
    void run(task, () => action(companyId));
  };

  const exportZip = withCompany("export", async (id) => {
    try {
      const path = await api.archive.exportZip(id);
      notify.success(k("notify.archiveExported", { path }));
    } catch (error) {
      notify.error(errorText(error, k("notify.archiveExportFailed")));
    }
  });

  const integrity = withCompany("integrity", (id) => runArchiveIntegrityCheck(id, t));

  const openFolder = async () => {
    try {
      await api.system.openArchiveFolder();
    } catch {
      notify.error(k("notify.folderOpenFailed"));
    }
  };

  const move = () =>
    run("move", async () => {
      const dir = await openDialog({ title: k("dialogs.folderPickTitle"), directory: true });
      if (typeof dir !== "string") return;
      if (!(await confirmAction(k("dialogs.moveMsg", { dir }), { title: k("dialogs.moveTitle"), kind: "warning" }))) return;
      try {
        await api.archive.changeArchiveLocation(dir);
        notify.success(k("notify.archiveMoved"));
      } catch (error) {
        notify.error(errorText(error, k("notify.archiveMoveFailed")));
      }
      await refreshSettings.archiveSize();
    });

  // The archive to restore: the shell's open dialog in the program's window; in a browser,
  // which has none, the page's own file input, whose file is sent to the program first.
  const fileInput = useRef<HTMLInputElement>(null);

  const restore = () =>
    run("restore", async () => {
      let path: string | string[] | null;
      try {
        path = await openDialog({ title: k("dialogs.restoreOpenTitle"), filters: ZIP });
      } catch (error) {
        if (!needsDesktopWindow(error)) {
          notify.error(errorText(error, k("notify.restoreFailed")));
          return;
        }
        if (fileInput.current) {
          fileInput.current.value = "";
          fileInput.current.click();
        } else notify.error(k("notify.restoreNeedsWindow"));
        return;
      }
      if (typeof path !== "string") return;
      await restoreFrom(async () => path as string);
    });

  const restoreChosen = (file: File | undefined) => {
    if (!file) return;
    void run("restore", async () => {
      if (!/\.zip$/i.test(file.name)) {
        notify.error(k("notify.restoreNotZip", { name: file.name }));
        return;
      }
      await restoreFrom(async () => {
        try {
          return await uploadFile(file, file.name);
        } catch (error) {
          throw needsDesktopWindow(error) ? NO_UPLOAD : error;
        }
      });
    });
  };

  const restoreFrom = async (archive: () => Promise<string>) => {
    if (!(await confirmAction(k("dialogs.restoreMsg"), { title: k("dialogs.restoreTitle"), kind: "warning" }))) return;
    let before: string;
    let kept: RestoreResult;
    try {
      before = await processInstance();
      kept = await api.archive.importBackup(await archive());
    } catch (error) {
      notify.error(error === NO_UPLOAD ? k("notify.restoreNeedsWindow") : errorText(error, k("notify.restoreFailed")));
      return;
    }
    // The program stops and starts itself on the restored data, at the same address and with
    // the same token: once the new one answers the page starts over on it (sign-in first).
    notify.info(k("notify.restoreRestarting", { path: kept.safetyCopy }));
    // What the restore made again or found wrong in the backup is read before the page starts
    // over on the restored books, which would take any notice with it. The page's own dialog:
    // the program is restarting and answers no call meanwhile.
    const findings = restoreFindings(kept, k);
    if (findings) await askInPage(findings, { title: k("restoreFindings.title"), kind: "warning", confirmLabel: k("restoreFindings.ok") });
    if (await waitForRestart(before, processInstance)) window.location.reload();
    else notify.error(k("notify.restoreNoRestart"));
  };

  const button = (task: Task, icon: string, label: string, onClick: () => void, testId: string, dim = false) => (
    <button
      type="button"
      className={`btn ${dim ? "opacity-50" : ""}`}
      data-testid={testId}
      disabled={running !== null}
      onClick={onClick}
    >
      <Icon name={icon} />
      {running === task ? k("backup.working") : label}
    </button>
  );

  return (
    <Card
      title={k("backup.title")}
      testId="backup-card"
      extra={
        <span className="text-[12px] text-(--text-dim) tabular-nums" data-testid="archive-size">
          {k("backup.archiveSize", { size: formatArchiveSize(size.data) })}
        </span>
      }
    >
      <SettingsRow title={k("backup.full.title")} description={k("backup.full.desc")} testId="backup-row-full">
        {button("backup", "dl", k("backup.full.download"), () => void backup(), "backup-download")}
      </SettingsRow>
      <SettingsRow title={k("backup.export.title")} description={k("backup.export.desc")} testId="backup-row-export">
        {button("export", "dl", k("common.export"), exportZip, "backup-export-zip", !companyId)}
      </SettingsRow>
      <SettingsRow title={k("backup.folder.title")} description={k("backup.folder.desc")} testId="backup-row-folder">
        <button type="button" className="btn" data-testid="archive-open" onClick={() => void openFolder()}>
          {k("backup.folder.open")}
        </button>
        {button("move", "swap", k("backup.folder.move"), () => void move(), "archive-move")}
      </SettingsRow>
      <SettingsRow title={k("backup.integrity.title")} description={k("backup.integrity.desc")} testId="backup-row-integrity">
        {button("integrity", "checkC", k("backup.integrity.check"), integrity, "archive-verify", !companyId)}
      </SettingsRow>
      <SettingsRow title={k("backup.restore.title")} description={k("backup.restore.desc")} testId="backup-row-restore">
        {button("restore", "docUp", k("backup.restore.upload"), () => void restore(), "backup-restore")}
        <input
          ref={fileInput}
          type="file"
          accept=".zip,application/zip"
          className="hidden"
          data-testid="backup-restore-file"
          onChange={(e) => restoreChosen(e.target.files?.[0])}
        />
      </SettingsRow>
      {safetyCopy.data && (
        <SettingsRow
          title={k("backup.safetyCopy.title")}
          description={k("backup.safetyCopy.desc", { path: safetyCopy.data })}
          testId="backup-row-safety-copy"
        >
          <button
            type="button"
            className="btn"
            data-testid="safety-copy-open"
            onClick={() => void openPath(safetyCopy.data as string)}
          >
            {k("backup.folder.open")}
          </button>
        </SettingsRow>
      )}
    </Card>
  );
}
