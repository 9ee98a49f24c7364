// Moving data in and out: CSV and XML imports, other accounting programs' formats and
// the SmartBill and spreadsheet exports.

import { command } from "./entry";

/** The answer of the two CSV imports: in a dry run, the rows that would be stored. */
export type CsvImportResult = { imported: number; errors: string[] };

/** A received invoice's XML brought into the inbox (or, in a dry run, what would be). */
export type XmlImportResult = {
  imported: number;
  invoiceNumber: string | null;
  supplierName: string | null;
  supplierCui: string | null;
  issueDate: string | null;
  totalAmount: string | null;
  errors: string[];
};

export type SmartbillCredentialsStatus = { user: string | null; configured: boolean };

export const importData = {
  invoicesCsv: command("import_invoices_csv(content, companyId) with dryRun=false").as<(content: string, companyId: string) => CsvImportResult>(),
  contactsCsv: command("import_contacts_csv(content, companyId) with dryRun=false").as<(content: string, companyId: string) => CsvImportResult>(),
  invoicesCsvTemplate: command("get_invoices_csv_template").as<() => string>(),
  contactsCsvTemplate: command("get_contacts_csv_template").as<() => string>(),
  invoicesCsvDryRun: command("import_invoices_csv(content, companyId) with dryRun=true").as<(content: string, companyId: string) => CsvImportResult>(),
  contactsCsvDryRun: command("import_contacts_csv(content, companyId) with dryRun=true").as<(content: string, companyId: string) => CsvImportResult>(),
  invoiceXml: command("import_invoice_xml(xmlContent, companyId)").as<(xmlContent: string, companyId: string) => XmlImportResult>(),
  invoiceXmlFromFile: command("import_invoice_xml_from_file(filePath, companyId)").as<(filePath: string, companyId: string) => XmlImportResult>(),
  /** What the import of the file would record, nothing written. */
  invoiceXmlFromFilePreview: command("import_invoice_xml_from_file(filePath, companyId) with dryRun=true").as<
    (filePath: string, companyId: string) => XmlImportResult
  >(),
} as const;

/** The import from other accounting programs (SAGA, WinMentor, SmartBill). */
export type ImportSource = "SMARTBILL_XML" | "SMARTBILL_REST" | "SAGA_XML" | "SAGA_DBF" | "WINMENTOR_TXT";
export type ResolutionCounts = { new: number; matched: number; dupInBatch: number; review: number; error: number };
export type BatchCounts = { contacts: ResolutionCounts; products: ResolutionCounts; accounts: ResolutionCounts; invoices: ResolutionCounts };
export type DbfColumn = { name: string; sample: string };
export type StageResult = { batchId: string; counts: BatchCounts; warnings: string[] };
export type ImportSample = Record<string, string | null>;
export type ImportPreview = {
  batchId: string;
  counts: BatchCounts;
  sampleContacts: ImportSample[];
  sampleProducts: ImportSample[];
  sampleAccounts: ImportSample[];
  sampleInvoices: ImportSample[];
  /** Issued invoices whose lines do not give the amounts the file states, each with every line that differs. */
  figureDifferences: { stagingId: string; document: string; lines: string[] }[];
};
export type CommitOptions = { keepSourceFigures?: boolean };
export type CommitCounts = { created: number; matched: number; skipped: number; errors: number };
export type CommitReport = {
  batchId: string;
  contacts: CommitCounts;
  products: CommitCounts;
  accounts: CommitCounts;
  invoices: CommitCounts;
  errors: string[];
  warnings: string[];
};

export const importWaveC = {
  detectColumns: command("import_wave_c_detect_columns(companyId, source, filePaths)").as<
    (companyId: string, source: ImportSource, filePaths: string[]) => DbfColumn[]
  >(),
  stage: command("import_wave_c_stage(companyId, source, filePaths, columnMap?)").as<
    (companyId: string, source: ImportSource, filePaths: string[], columnMap?: Record<string, string> | null) => StageResult
  >(),
  /** A batch is its company's: another company's batch is not found. */
  preview: command("import_wave_c_preview(companyId, batchId)").as<(companyId: string, batchId: string) => ImportPreview>(),
  /** With keepSourceFigures, invoices whose lines differ from the file's amounts keep the file's amounts (named in the warnings). */
  commit: command("import_wave_c_commit(companyId, batchId, options?)").as<
    (companyId: string, batchId: string, options?: CommitOptions | null) => CommitReport
  >(),
} as const;

export type XlsxExportFilter = { companyId?: string | null; dateFrom?: string | null; dateTo?: string | null };

/** The record of an invoice's push to SmartBill; UNCONFIRMED: SmartBill's answer was lost, it may hold the invoice. */
export type SmartbillPush = {
  state: "SENDING" | "PUSHED" | "UNCONFIRMED";
  number: string | null;
  url: string | null;
  startedAt: number;
  finishedAt: number | null;
  /** SmartBill can be asked about it (the series' next number was read before the push). */
  checkable: boolean;
};
export type SmartbillReconcile = { outcome: "FOUND" | "ABSENT" | "UNKNOWN"; message: string; push: SmartbillPush | null };

export const integrations = {
  /** SmartBill's reference of the invoice it issued (its link, else its number). */
  smartbillPush: command("smartbill_push_invoice(companyId, invoiceId)").as<(companyId: string, invoiceId: string) => string>(),
  /** The invoice's push, null when it was never pushed (or the push was found not to be in SmartBill). */
  getSmartbillPush: command("get_smartbill_push(companyId, invoiceId)").as<(companyId: string, invoiceId: string) => SmartbillPush | null>(),
  /** Asks SmartBill whether it holds the invoice of an unconfirmed push; never sends it. */
  smartbillReconcile: command("smartbill_reconcile_push(companyId, invoiceId)").as<(companyId: string, invoiceId: string) => SmartbillReconcile>(),
  /** The user looked in SmartBill: there under `number`, or not there (it may then be pushed again). */
  smartbillConfirm: command("smartbill_confirm_push(companyId, invoiceId, inSmartbill, number?)").as<
    (companyId: string, invoiceId: string, inSmartbill: boolean, number?: string | null) => SmartbillPush | null
  >(),
  exportSagaCsv: command("export_saga_csv(companyId, dateFrom, dateTo, outputPath?)").as<
    (companyId: string, dateFrom: string, dateTo: string, outputPath?: string | null) => string
  >(),
  exportWinmentorCsv: command("export_winmentor_csv(companyId, dateFrom, dateTo, outputPath?)").as<
    (companyId: string, dateFrom: string, dateTo: string, outputPath?: string | null) => string
  >(),
  getSmartbillCredentials: command("get_smartbill_credentials(companyId)").as<(companyId: string) => SmartbillCredentialsStatus>(),
  /** A null or blank token keeps the stored one. */
  setSmartbillCredentials: command("set_smartbill_credentials(companyId, user, token?)").as<
    (companyId: string, user: string, token?: string | null) => null
  >(),
  /** The invoice register as a workbook at `outputPath` (the filter's keys left out select every invoice). */
  exportInvoicesXlsx: command("export_invoices_xlsx(filter, outputPath)").as<(filter: XlsxExportFilter, outputPath: string) => null>(),
} as const;
