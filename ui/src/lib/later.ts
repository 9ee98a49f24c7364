// Commands of later parts of the program that the screens call. Until the backend registers
// a command, its control is shown disabled with the feature's hint instead of a button that
// can only fail; switch the entry on together with the command. One feature has one hint,
// wherever its control stands.

export const LATER_COMMANDS = {
  /** The central bank's rate; without it the ceiling cards use the built-in EUR rate. */
  fetch_bnr_rate: true,
  /** The invoice list's payment column and chips. */
  list_payments: true,
  /** The invoice list's exports and imports for other programs (SAGA CSV, XML, CSV). */
  export_saga_csv: true,
  import_invoice_xml_from_file: true,
  import_invoices_csv: true,
  /** The invoice register as a workbook. */
  export_invoices_xlsx: true,
  /** The invoice's copy in SmartBill. */
  smartbill_push_invoice: true,
  /** The ANAF authorisation and the company's certificates. */
  anaf_authorize: true,
  anaf_get_certificates: true,
  anaf_refresh_certificate: true,
  anaf_revoke_certificate: true,
  /** The SPV inbox sync (top bar, received invoices) and the ANAF session state. */
  anaf_sync_spv: true,
  anaf_is_authenticated: true,
  /** The partners' CSV import and the import wizard for other accounting programs. */
  import_contacts_csv: true,
  import_wave_c_commit: true,
  /** The ledger journals of a month made from its documents, the GL ↔ D300 reconciliation,
   *  the balance sheet and the foreign-exchange revaluation of the ledger page. */
  generate_gl_entries: true,
  reconcile_gl: true,
  bilant: true,
  compute_fx_revaluation: true,
  /** Receivables and payables by age (the dashboard's two aging cards). */
  aging_report: true,
  /** The Intrastat thresholds of the year (the dashboard's Intrastat banners). */
  intrastat_status: true,
  /** The payroll page's register run, its D112 export and preview, the REGES register and
   *  the salary simulator. */
  run_payroll: true,
  export_d112_xml: true,
  export_reges_register: true,
  simulate_salary: true,
  /** The e-Transport page: declarations checked, sent to ANAF and their UIT register. */
  etransport_submit: true,
  /** The reports page's D406 tab: the official audit file (preview and export) and its simple extract. */
  preview_saft_official_xml: true,
  export_saft_official: true,
  export_saft_d406: true,
  /** The document archive (reports, settings and documents pages): its size, its ZIP export
   *  and its integrity check, the archive folder's move, the backup and its restore. */
  get_archive_size: true,
  export_invoices_zip: true,
  verify_archive_integrity: true,
  change_archive_location: true,
  export_backup: true,
  import_backup: true,
  /** The personal-data card: the export of everything kept and the total deletion. */
  export_all_my_data: true,
  wipe_all_data: true,
  /** The help page's diagnostic report for support. */
  gather_diagnostic: true,
} as const satisfies Record<string, boolean>;

export type LaterCommand = keyof typeof LATER_COMMANDS;

export function available(command: LaterCommand): boolean {
  return LATER_COMMANDS[command];
}

/** The hint of a later command's control: the same text on every screen that shows it. */
export const LATER_HINTS: Partial<Record<keyof typeof LATER_COMMANDS, string>> = {
  anaf_sync_spv: "received.later.spv",
  anaf_authorize: "companies.later.spv",
  fetch_bnr_rate: "invoices.later.bnr",
  list_payments: "invoices.later.payments",
  export_saga_csv: "invoices.later.exchange",
  import_invoice_xml_from_file: "invoices.later.exchange",
  import_invoices_csv: "invoices.later.exchange",
  export_invoices_xlsx: "invoices.later.exchange",
  smartbill_push_invoice: "invoices.later.smartbill",
  generate_gl_entries: "gl.later.generate",
  reconcile_gl: "gl.later.reconcile",
  bilant: "gl.later.bilant",
  compute_fx_revaluation: "gl.later.fx",
  aging_report: "dashboard.later.aging",
  intrastat_status: "dashboard.later.intrastat",
  run_payroll: "payroll.later.run",
  export_d112_xml: "payroll.later.d112",
  export_reges_register: "payroll.later.reges",
  simulate_salary: "payroll.later.simulator",
};

export function laterHint(command: keyof typeof LATER_COMMANDS): string {
  return LATER_HINTS[command] ?? "invoices.later.hint";
}
