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
export type ActivityEntry = {
  id: string;
  createdAt: number;
  entityId?: string | null;
  metadata?: string | null;
  /** What was done and to which document, as words ("Factură creată — FACT-0001 din 10.03.2026"). */
  task?: string;
  /** The outcome as words ("Reușit", "copie după factura FACT-0001"). */
  result?: string;
};

/** What one manual sync did. */
export type SyncResult = { statusPolls: number; newReceived: number; updatedAt: number };

export const system = {
  appInfo: command("get_app_info").as<() => AppInfo>(),
  dbPath: command("get_db_path").as<() => string>(),
  manualSync: command("manual_sync").as<() => SyncResult>(),
  openArchiveFolder: command("open_archive_folder").as<() => null>(),
  /** Answers the full path of the written backup. */
  exportBackup: command("export_backup(destPath?)").as<(destPath?: string | null) => string>(),
  setAutostart: command("set_autostart(enabled)").as<(enabled: boolean) => null>(),
  getAutostart: command("get_autostart").as<() => boolean>(),
  getActivityLog: command("get_activity_log(companyId)").as<(companyId: string) => ActivityEntry[]>(),
  /** The log as CSV text, ready to be saved. */
  exportActivityLogCsv: command("export_activity_log_csv(companyId)").as<(companyId: string) => string>(),
  checkFormVersions: command("check_form_versions").as<() => FormVersion[]>(),
} as const;

/** The integrity check of a company's archived files. */
export type ArchiveIntegrity = {
  checked: number;
  missing: string[];
  ok: boolean;
  missingUnderRetention: number;
  corrupted: string[];
  notFingerprinted: number;
};

/** The check as a screen shows it: at most the asked number of paths of each kind, and the counts. */
export type ArchiveIntegritySummary = ArchiveIntegrity & { missingCount: number; corruptedCount: number };

/** What the personal-data export wrote. */
export type PersonalDataExport = { path: string; bytes: number };

/** The technical report for support: versions and the log's last lines. */
export type DiagnosticReport = { appVersion: string; os: string; arch: string; logTail: string[] };

export const feedback = {
  gather: command("gather_diagnostic").as<() => DiagnosticReport>(),
  /** The "mailto:" link with the report (and the message) filled in. */
  mailto: command("build_feedback_mailto(report, userMessage)").as<(report: DiagnosticReport, userMessage: string | null) => string>(),
} as const;

export const archive = {
  /** Answers the path of the ZIP written in the data folder. */
  exportZip: command("export_invoices_zip(companyId)").as<(companyId: string) => string>(),
  verifyIntegrity: command("verify_archive_integrity(companyId)").as<(companyId: string) => ArchiveIntegrity>(),
  /** The same check reading every file again, none taken as found intact by an earlier check:
   *  the user's own asking. */
  verifyIntegrityFully: command("verify_archive_integrity(companyId, full)").as<
    (companyId: string, full: true) => ArchiveIntegrity
  >(),
  /** The same check, naming at most `pathsLimit` missing and corrupted files. */
  integritySummary: command("verify_archive_integrity(companyId, pathsLimit)").as<
    (companyId: string, pathsLimit: number) => ArchiveIntegritySummary
  >(),
  /** Bytes of every file under the archive folders. */
  getSize: command("get_archive_size").as<() => number>(),
  /** Replaces the data with the backup's; the program restarts itself afterwards. */
  /** The folders where the restore kept what it replaced (the second only for an archive folder
   *  the user chose), the restored journals that do not balance, and each invoice whose totals
   *  the restore made again from its lines. */
  importBackup: command("import_backup(path)").as<
    (path: string) => {
      safetyCopy: string;
      archiveSafetyCopy: string | null;
      unbalancedJournalCount: number;
      unbalancedJournals: string[];
      remadeInvoiceTotals: string[];
    }
  >(),
  restoreSafetyCopy: command("get_restore_safety_copy").as<() => string | null>(),
  changeArchiveLocation: command("change_archive_location(newPath)").as<(newPath: string) => null>(),
} as const;

export const gdpr = {
  exportAll: command("export_all_my_data(destPath)").as<(destPath: string) => PersonalDataExport>(),
  /** With documents under the legal retention the wipe needs the acknowledgement and the
   *  path of the backup it writes and checks first. */
  wipeAll: command("wipe_all_data(acknowledgeRetention?, retentionBackupPath?)").as<
    (acknowledgeRetention?: boolean | null, retentionBackupPath?: string | null) => null
  >(),
} as const;
