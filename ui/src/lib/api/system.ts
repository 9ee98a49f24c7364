// The application itself: its facts, the start with the session, the sync, the archive
// folder and the activity log; feedback, archive and data-protection commands beside it.

import { command } from "./entry";

export type AppInfo = {
  name: string;
  version: string;
  dbPath: string;
  appDataDir: string;
};

/** A published form whose version differs from the built-in one. */
export type FormVersion = { form: string; bundled: string; latest: string };

/** One finished background task of the activity log. */
export type ActivityEntry = { id: string; createdAt: number; entityId?: string | null; metadata?: string | null };

/** What one manual sync did. */
export type SyncResult = { statusPolls: number; newReceived: number; updatedAt: number };

export const system = {
  appInfo: command("get_app_info").as<() => AppInfo>(),
  dbPath: command("get_db_path").as<() => string>(),
  manualSync: command("manual_sync").as<() => SyncResult>(),
  openArchiveFolder: command("open_archive_folder").as<() => null>(),
  exportBackup: "export_backup(destPath?)",
  setAutostart: command("set_autostart(enabled)").as<(enabled: boolean) => null>(),
  getAutostart: command("get_autostart").as<() => boolean>(),
  getActivityLog: command("get_activity_log(companyId)").as<(companyId: string) => ActivityEntry[]>(),
  /** The log as CSV text, ready to be saved. */
  exportActivityLogCsv: command("export_activity_log_csv(companyId)").as<(companyId: string) => string>(),
  checkFormVersions: command("check_form_versions").as<() => FormVersion[]>(),
} as const;

export const feedback = {
  gather: "gather_diagnostic",
  mailto: "build_feedback_mailto(report, userMessage)",
} as const;

export const archive = {
  exportZip: "export_invoices_zip(companyId)",
  verifyIntegrity: "verify_archive_integrity(companyId)",
  getSize: "get_archive_size",
  importBackup: "import_backup(path)",
  changeArchiveLocation: "change_archive_location(newPath)",
} as const;

export const gdpr = {
  exportAll: "export_all_my_data(destPath)",
  wipeAll: "wipe_all_data(acknowledgeRetention?)",
} as const;
