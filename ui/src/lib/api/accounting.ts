// The ledger: accounts, general-ledger postings and reports, journals, fixed assets,
// accruals, provisions and capital goods.

import { command } from "./entry";

/** One account of a company's chart. */
export type Account = {
  id: string;
  companyId: string;
  accountCode: string;
  accountName: string;
  accountClass: number | null;
  parentCode: string | null;
  active: boolean;
  createdAt: number;
  updatedAt: number;
};

export type AccountInput = {
  accountCode: string;
  accountName: string;
  accountClass?: number;
  parentCode?: string;
  active?: boolean;
};

/** A key left out keeps the stored value. */
export type UpdateAccountInput = Partial<AccountInput>;

/** Amounts of the ledger's answers are decimal text with two decimals ("1520.40"). */
export type TrialBalanceRow = {
  accountCode: string;
  accountName: string;
  openingDebit: string;
  openingCredit: string;
  periodDebit: string;
  periodCredit: string;
  totalDebit: string;
  totalCredit: string;
  closingDebit: string;
  closingCredit: string;
};

export type TrialBalance = {
  rows: TrialBalanceRow[];
  totalOpeningDebit: string;
  totalOpeningCredit: string;
  totalPeriodDebit: string;
  totalPeriodCredit: string;
  totalTotalDebit: string;
  totalTotalCredit: string;
  totalClosingDebit: string;
  totalClosingCredit: string;
  balanced: boolean;
};

export type JournalRegisterRow = {
  nrCrt: number;
  date: string;
  document: string;
  /** The document's own day (YYYY-MM-DD), when its domain names it. */
  documentDate?: string;
  explanation: string;
  /** The partner's name, when the document has one. */
  partner?: string;
  debitAccount: string;
  creditAccount: string;
  debit: string;
  credit: string;
};

/** The register of a range, or one page of its rows with `totalRows`, the whole range's; the totals are the whole range's either way. */
export type JournalRegister = { rows: JournalRegisterRow[]; totalRows?: number; totalDebit: string; totalCredit: string; balanced: boolean };

export type AccountLedgerEntry = {
  date: string;
  document: string;
  explanation: string;
  contra: string;
  debit: string;
  credit: string;
  balance: string;
  balanceSide: "D" | "C";
  amountFxForeign?: string;
  currencyCode?: string;
};

export type AccountLedger = {
  accountCode: string;
  accountName: string;
  openingDebit: string;
  openingCredit: string;
  entries: AccountLedgerEntry[];
  /** Read a page at a time: how many entries the account has in the period, of which `entries` are a window. */
  entryCount?: number;
  totalDebit: string;
  totalCredit: string;
  closingDebit: string;
  closingCredit: string;
};

export type PnlLine = { code: string; name: string; amount: string };
export type ClosingEntry = { debitAccount: string; creditAccount: string; amount: string };

export type ProfitAndLoss = {
  periodFrom: string;
  periodTo: string;
  taxRegime: string;
  revenueLines: PnlLine[];
  expenseLines: PnlLine[];
  operatingRevenue: string;
  cifraAfaceri: string;
  financialRevenue: string;
  totalRevenue: string;
  operatingExpense: string;
  financialExpense: string;
  totalExpense: string;
  grossResult: string;
  incomeTax: string;
  incomeTaxEstimated: boolean;
  /** The micro-enterprise tax's base: the revenues less those the law leaves out (711, 72x…). */
  microTaxBase?: string;
  netResult: string;
  closingEntries: ClosingEntry[];
};

export type IncomeTaxPosting = {
  taxRegime: string;
  expenseAccount: string;
  payableAccount: string;
  amount: string;
  estimated: boolean;
  posted: boolean;
  entryDate: string;
};

export type PeriodCloseResult = {
  totalRevenue: string;
  totalExpense: string;
  result: string;
  entriesCount: number;
  posted: boolean;
  entryDate: string;
  /** The VAT closing of each whole month of the range that had VAT to close (4427 = 4426, the rest to 4423 or 4424). */
  vat?: (VatCloseResult & { month: string })[];
};

export type AnnualCloseResult = { year: number; result121: string; kind: "profit" | "loss" | "zero"; posted: boolean; entryDate: string };

export type VatCloseResult = {
  collected: string;
  deductible: string;
  netVat: string;
  dePlata: string;
  deRecuperat: string;
  entryDate: string;
  posted: boolean;
};

/** A line of a new manual journal: amounts as text, the empty text for the side left empty. */
export type ManualLineInput = { accountCode: string; debit: string; credit: string };

export type ManualJournalLine = { accountCode: string; accountName: string | null; debit: string; credit: string };

export type ManualJournal = {
  sourceId: string;
  journalId: string;
  date: string;
  description: string;
  lines: ManualJournalLine[];
  totalDebit: string;
  totalCredit: string;
};

/** A locked month; `source` is "manual" or "declaration:" and the declaration's kind. */
export type PeriodLock = {
  id: string;
  companyId: string;
  period: string;
  lockedAt: number;
  source: string;
  lockedBy: string | null;
  note: string | null;
};

/** What a generation of the ledger journals of a range did. */
export type GlGenerationReply = {
  journalsInserted: number;
  entriesInserted: number;
  journalsReplaced: number;
  skippedReceived: number;
  skippedReceivedRefs: string[];
  /** Documents in another currency without a usable rate, left out of the ledger. */
  skippedNoRate?: number;
  skippedNoRateRefs?: string[];
  /** Journals whose document is gone or no longer posted, removed by the run. */
  journalsRemoved?: number;
};

/** The ledger held against the documents' VAT for a range; amounts "1234.50". */
export type ReconcileGlReport = {
  balanced: boolean;
  totalDebit: string;
  totalCredit: string;
  vatCollectedGl: string;
  vatCollectedD300: string;
  vatDeductibleGl: string;
  vatDeductibleD300: string;
  discrepancies: string[];
};

export const accounts = {
  list: command("list_accounts(companyId)").as<(companyId: string) => Account[]>(),
  get: command("get_account(id, companyId)").as<(id: string, companyId: string) => Account>(),
  create: command("create_account(companyId, input)").as<(companyId: string, input: AccountInput) => Account>(),
  update: command("update_account(id, companyId, input)").as<(id: string, companyId: string, input: UpdateAccountInput) => Account>(),
  delete: command("delete_account(id, companyId)").as<(id: string, companyId: string) => null>(),
  seedStandard: command("seed_standard_accounts(companyId)").as<(companyId: string) => number>(),
} as const;

/** The answer of a month's foreign-exchange revaluation; amounts are decimal texts. */
export type FxRevaluationResult = {
  period: string;
  rowsPosted: number;
  totalFavorable: string;
  totalUnfavorable: string;
  netDiff: string;
  glSourceId: string;
  monthEndDate: string;
  treasuryRowsPosted: number;
  treasuryFavorable: string;
  treasuryUnfavorable: string;
  /** Items left out because BNR publishes no rate for their currency. */
  skippedNoRate: string[];
  /** Journals whose 5124/5314 lines carry no currency. */
  treasuryNoCurrency: string[];
};

/** One revalued invoice of a month, as stored. */
export type FxRevaluationRecord = {
  id: string;
  companyId: string;
  period: string;
  invoiceId: string;
  invoiceKind: "ISSUED" | "RECEIVED";
  currency: string;
  foreignOutstanding: string;
  monthEndRate: string;
  priorRate: string;
  revaluedLei: string;
  priorLei: string;
  diffLei: string;
  createdAt: number;
};

/** One revalued bank or cash balance of a month, as stored. */
export type FxTreasuryRevaluationRecord = {
  id: string;
  companyId: string;
  period: string;
  treasuryKind: "BANK" | "CASH";
  accountRef: string;
  glAccount: string;
  currency: string;
  foreignBalance: string;
  monthEndRate: string;
  priorLei: string;
  revaluedLei: string;
  diffLei: string;
  createdAt: number;
};

/** The financial statement forms: micro (S1005), small (S1003), medium and large (S1002). */
export type BilantForm = "UU" | "BS" | "BL";

/** The headline figures of a balance sheet from the period's closing balances; amounts as two-decimal texts. */
export type BilantSummary = {
  periodTo: string;
  immobilizedAssets: string;
  inventory: string;
  receivables: string;
  shortInvestments: string;
  cashBank: string;
  prepaidExpenses: string;
  totalAssets: string;
  equity: string;
  currentResult: string;
  provisions: string;
  longTermDebt: string;
  currentLiabilities: string;
  deferredRevenue: string;
  totalEquityLiabilities: string;
  balanced: boolean;
  entitySizeNote: string;
  /** The months whose VAT (4426/4427) is not closed yet, and the check's text naming them ("" for none). */
  openVatMonths?: string[];
  openVatNote?: string;
  /** What the assets exceed the equity and debts by ("0.00" when balanced). */
  imbalance?: string;
  /** The balance of 891 "Bilanț de deschidere" (credit less debit) and the text that explains it ("" for none). */
  openingBalanceUnmatched?: string;
  openingBalanceNote?: string;
};

export const gl = {
  generateEntries: command("generate_gl_entries(companyId, periodFrom, periodTo)").as<
    (companyId: string, periodFrom: string, periodTo: string) => GlGenerationReply
  >(),
  reconcile: command("reconcile_gl(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => ReconcileGlReport>(),
  closeVat: command("close_vat_period(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => VatCloseResult>(),
  /** `excludeSourceTypes`: journal source types left out of every sum (["VAT_CLOSE"] for a month's own VAT). */
  trialBalance: command("trial_balance(companyId, periodFrom, periodTo, excludeSourceTypes?)").as<
    (companyId: string, periodFrom: string, periodTo: string, excludeSourceTypes?: string[] | null) => TrialBalance
  >(),
  profitAndLoss: command("profit_and_loss(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => ProfitAndLoss>(),
  bilant: command("bilant(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => BilantSummary>(),
  /** Writes the year's statement to `destPath` and records its filing; answers the path as sent. */
  exportBilantXml: command("export_bilant_xml(companyId, year, caen, avgEmployees, formOverride, priorYearForm, destPath)").as<
    (
      companyId: string,
      year: number,
      caen: string,
      avgEmployees: number | null,
      formOverride: BilantForm | null,
      priorYearForm: BilantForm | null,
      destPath: string,
    ) => string
  >(),
  /** The year's statement as XML text, nothing written. */
  previewBilantXml: command("preview_bilant_xml(companyId, year, caen, avgEmployees, formOverride, priorYearForm)").as<
    (companyId: string, year: number, caen: string, avgEmployees: number | null, formOverride: BilantForm | null, priorYearForm: BilantForm | null) => string
  >(),
  postIncomeTax: command("post_income_tax(companyId, periodFrom, periodTo, amount?)").as<
    (companyId: string, periodFrom: string, periodTo: string, amount?: string | null) => IncomeTaxPosting
  >(),
  postAnnualClose: command("post_annual_close(companyId, year)").as<(companyId: string, year: number) => AnnualCloseResult>(),
  closePeriod: command("close_period(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => PeriodCloseResult>(),
  listPeriodLocks: command("list_period_locks(companyId)").as<(companyId: string) => PeriodLock[]>(),
  isPeriodLocked: command("is_period_locked(companyId, period)").as<(companyId: string, period: string) => boolean>(),
  lockPeriod: command("lock_period(companyId, period, note)").as<(companyId: string, period: string, note: string | null) => null>(),
  unlockPeriod: command("unlock_period(companyId, period)").as<(companyId: string, period: string) => null>(),
  journalRegister: command("journal_register(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => JournalRegister>(),
  journalRegisterPage: command("journal_register(companyId, periodFrom, periodTo, offset, limit)").as<
    (companyId: string, periodFrom: string, periodTo: string, offset: number, limit: number) => JournalRegister
  >(),
  /** A page of the register's rows that hold `search`, with how many they are (totalRows). */
  journalRegisterSearch: command("journal_register(companyId, periodFrom, periodTo, offset, limit, search)").as<
    (companyId: string, periodFrom: string, periodTo: string, offset: number, limit: number, search: string) => JournalRegister
  >(),
  generalLedger: command("general_ledger(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => AccountLedger[]>(),
  /** One account's whole ledger of the period (none when it has neither an opening nor an entry). */
  accountLedger: command("general_ledger(companyId, periodFrom, periodTo, accountCode)").as<
    (companyId: string, periodFrom: string, periodTo: string, accountCode: string) => AccountLedger[]
  >(),
  /** Each account's entries from `offset`, at most `limit`, or one account's alone. */
  generalLedgerPage: command("general_ledger(companyId, periodFrom, periodTo, accountCode, offset, limit)").as<
    (companyId: string, periodFrom: string, periodTo: string, accountCode: string | null, offset: number, limit: number) => AccountLedger[]
  >(),
  partnerLedger: command("partner_ledger(companyId, partnerCui, periodFrom, periodTo)").as<
    (companyId: string, partnerCui: string, periodFrom: string, periodTo: string) => AccountLedger[]
  >(),
  createManualJournal: command("create_manual_journal(companyId, date, description, lines)").as<
    (companyId: string, date: string, description: string, lines: ManualLineInput[]) => string
  >(),
  listManualJournals: command("list_manual_journals(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => ManualJournal[]>(),
  deleteManualJournal: command("delete_manual_journal(companyId, sourceId)").as<(companyId: string, sourceId: string) => boolean>(),
  computeFxRevaluation: command("compute_fx_revaluation(companyId, period)").as<(companyId: string, period: string) => FxRevaluationResult>(),
  listFxRevaluations: command("list_fx_revaluations(companyId, period)").as<(companyId: string, period: string) => FxRevaluationRecord[]>(),
  listFxTreasuryRevaluations: command("list_fx_treasury_revaluations(companyId, period)").as<
    (companyId: string, period: string) => FxTreasuryRevaluationRecord[]
  >(),
} as const;

/** One line of the sales journal: amounts in lei; a foreign invoice names its currency, rate and own total. */
export type SalesJournalRow = {
  id: string;
  number: string;
  date: string;
  client: string;
  cui: string;
  net: string;
  vat: string;
  total: string;
  currency: string;
  exchangeRate: number | null;
  totalInCurrency: string | null;
  status: string;
};
/** The month's sales journal as the VAT return counts it, with its totals in lei. */
export type SalesJournal = { rows: SalesJournalRow[]; net: string; vat: string; total: string };

/** One line of the purchase journal: amounts in lei, vat the deductible VAT; unparsed until its VAT is read from its file. */
export type PurchaseJournalRow = {
  id: string;
  supplier: string;
  cui: string;
  series: string;
  number: string;
  date: string;
  net: string;
  vat: string;
  total: string;
  currency: string;
  exchangeRate: number | null;
  totalInCurrency: string | null;
  unparsed: boolean;
};
/** The month's purchase journal as the VAT return counts it, with its totals in lei. */
export type PurchaseJournal = { rows: PurchaseJournalRow[]; net: string; vat: string; total: string };

export const journals = {
  sales: command("compute_sales_journal(companyId, dateFrom, dateTo)").as<(companyId: string, dateFrom: string, dateTo: string) => SalesJournal>(),
  purchases: command("compute_purchase_journal(companyId, dateFrom, dateTo)").as<(companyId: string, dateFrom: string, dateTo: string) => PurchaseJournal>(),
  exportSales: command("export_sales_journal(companyId, dateFrom, dateTo, destPath)").as<
    (companyId: string, dateFrom: string, dateTo: string, destPath: string) => string
  >(),
  exportPurchases: command("export_purchase_journal(companyId, dateFrom, dateTo, destPath)").as<
    (companyId: string, dateFrom: string, dateTo: string, destPath: string) => string
  >(),
} as const;

/** One (rate, category) group of the VAT summary; amounts are decimal text in lei. */
export type VatGroup = { rate: string; vatCategory: string; baseAmount: string; vatAmount: string; invoiceCount: number };

/** The VAT summary of a period's VALIDATED and STORNED invoices, in lei. */
export type VatReport = {
  dateFrom: string;
  dateTo: string;
  companyId: string | null;
  totalBase: string;
  totalVat: string;
  totalAmount: string;
  invoiceCount: number;
  vatGroups: VatGroup[];
  /** Numbers of the foreign-currency invoices without a usable rate, left out of the figures. */
  unconverted: string[];
  generatedAt: number;
};

export type AgingDirection = "RECEIVABLE" | "PAYABLE";

/** One partner's open amount by days past due; every amount is decimal text with two decimals. */
export type AgingRow = {
  partnerCui: string;
  partnerName: string;
  totalOutstanding: string;
  current: string;
  d130: string;
  d3160: string;
  d6190: string;
  over90: string;
};

export type AgingReport = {
  asOf: string;
  direction: AgingDirection;
  rows: AgingRow[];
  totals: AgingRow;
  /** Open foreign-currency documents without a usable rate, left out of the figures. */
  unconverted: number;
};

/**
 * The overview's figures in one answer, each the one its own report gives: the balance sheet's
 * cash at the month's end and at the end of each trend month, the month's VAT rows (4426, 4427)
 * without the VAT closings, the profit and loss of the month, the month before and the trend,
 * and the totals of the aged receivables and payables at the month's last day.
 */
export type DashboardFigures = {
  month: string;
  cashBank: string;
  cashTrend: { month: string; cashBank: string }[];
  vatRows: TrialBalanceRow[];
  profitAndLoss: ProfitAndLoss;
  previousProfitAndLoss: ProfitAndLoss;
  profitAndLossTrend: ProfitAndLoss[];
  receivables: Omit<AgingReport, "rows">;
  payables: Omit<AgingReport, "rows">;
};

export type ExportReportParams = { dateFrom?: string | null; dateTo?: string | null; companyId?: string | null };

export const reports = {
  generateVatReport: command("generate_vat_report(dateFrom, dateTo, companyId?)").as<
    (dateFrom: string, dateTo: string, companyId?: string | null) => VatReport
  >(),
  /** Writes the report to `outputPath` ("json" as JSON, any other format as CSV); answers the path. */
  exportReport: command("export_report(reportType, params, format, outputPath)").as<
    (reportType: string, params: ExportReportParams, format: string, outputPath: string) => string
  >(),
  /** `month` the month shown and `trendTo` the trend's last month, both "YYYY-MM". */
  dashboardFigures: command("get_dashboard_figures(companyId, month, trendTo)").as<
    (companyId: string, month: string, trendTo: string) => DashboardFigures
  >(),
  aging: command("aging_report(companyId, direction, asOf)").as<(companyId: string, direction: AgingDirection, asOf: string) => AgingReport>(),
  /** Writes the aged balance as CSV; answers the path. */
  exportAgingCsv: command("export_aging_csv(companyId, direction, asOf, outputPath)").as<
    (companyId: string, direction: AgingDirection, asOf: string, outputPath: string) => string
  >(),
} as const;

/** One fixed asset of the register; amounts are decimal text as stored. */
export type FixedAsset = {
  id: string;
  companyId: string;
  assetCode: string;
  accountId: string;
  description: string;
  valuationClass: string;
  supplierId: string;
  supplierName: string;
  dateOfAcquisition: string;
  startUpDate: string;
  acquisitionCost: string;
  lifeMonths: number;
  depreciationMethod: string;
  depreciationPct: string;
  disposalDate: string | null;
  active: boolean;
  createdAt: number;
  updatedAt: number;
  fiscalMethod: string | null;
  isNew: boolean;
  subgroup: string | null;
  /** "factura" (booked by its received invoice), "furnizor" (booked against 404), "preluare" (against 891); null on an older card. */
  acquisitionSource?: string | null;
  /** The received invoice's line the asset was bought on; null for an asset bought otherwise. */
  receivedInvoiceId?: string | null;
  receivedLinePosition?: number | null;
};

/** A line of a received invoice as the purchase books it, with the card tied to it (if any). */
export type InvoiceLineInBooks = {
  receivedInvoiceId: string;
  invoiceRef: string;
  issueDate: string;
  supplierName: string;
  supplierCui: string;
  position: number;
  lineName: string;
  account: string;
  amount: string;
  assetId: string | null;
  assetCode: string | null;
};

/** A key left out takes the default on create and keeps the stored value on update. */
export type FixedAssetInput = {
  assetCode: string;
  description: string;
  dateOfAcquisition: string;
  acquisitionCost: string;
  accountId?: string;
  startUpDate?: string;
  lifeMonths?: number;
  depreciationMethod?: string;
  isNew?: boolean;
  subgroup?: string | null;
  acquisitionSource?: string;
  supplierName?: string;
  receivedInvoiceId?: string;
  receivedLinePosition?: number;
  /** The user's word that a card booking its own acquisition is not the invoice line found with the same cost. */
  confirmOtherAcquisition?: boolean;
};

export type AssetDepreciationState = {
  assetId: string;
  assetCode: string;
  description: string;
  monthlyCharge: string;
  accumulated: string;
  bookValue: string;
  expenseAcct: string;
  amortAcct: string;
};

export type DepreciationRunResult = {
  states: AssetDepreciationState[];
  totalAmount: string;
  posted: boolean;
  entryDate: string;
};

export type AssetRevaluation = {
  id: string;
  companyId: string;
  assetId: string;
  revaluationDate: string;
  fairValue: string;
  priorNetValue: string;
  priorCost: string;
  priorAccumulated: string;
  surplusOrDeficit: string;
  reserveMovement: string;
  incomeAmount: string;
  expenseAmount: string;
  method: string;
  createdAt: number;
};

export type RevaluationResult = {
  revaluation: AssetRevaluation;
  reserveMovement: string;
  income7558: string;
  expense655: string;
};

export type FiscalScheduleRow = { year: number; fiscalAmount: string; bookAmount: string; tempDiff: string };

export const assets = {
  list: command("list_fixed_assets(companyId)").as<(companyId: string) => FixedAsset[]>(),
  create: command("create_fixed_asset(companyId, input)").as<(companyId: string, input: FixedAssetInput) => FixedAsset>(),
  update: command("update_fixed_asset(id, companyId, input)").as<(id: string, companyId: string, input: FixedAssetInput) => FixedAsset>(),
  delete: command("delete_fixed_asset(id, companyId)").as<(id: string, companyId: string) => null>(),
  runDepreciation: command("run_depreciation(companyId, periodFrom, periodTo)").as<
    (companyId: string, periodFrom: string, periodTo: string) => DepreciationRunResult
  >(),
  dispose: command("dispose_asset(companyId, assetId, disposalDate)").as<(companyId: string, assetId: string, disposalDate: string) => null>(),
  getFiscalSchedule: command("get_asset_fiscal_schedule(companyId, assetId)").as<(companyId: string, assetId: string) => FiscalScheduleRow[]>(),
  revalue: command("revalue_fixed_asset(companyId, assetId, fairValue, revaluationDate)").as<
    (companyId: string, assetId: string, fairValue: string, revaluationDate: string) => RevaluationResult
  >(),
  /** The invoice lines that already book the acquisition the input would book; `message` "" for none. */
  checkAcquisition: command("check_fixed_asset_acquisition(companyId, input)").as<
    (companyId: string, input: FixedAssetInput) => { lines: InvoiceLineInBooks[]; message: string }
  >(),
  receivedLine: command("get_received_line_for_fixed_asset(companyId, receivedInvoiceId, position)").as<
    (companyId: string, receivedInvoiceId: string, position: number) => InvoiceLineInBooks
  >(),
  listRevaluations: command("list_asset_revaluations(companyId, assetId?)").as<(companyId: string, assetId?: string | null) => AssetRevaluation[]>(),
} as const;

export const accrualsApi = {
  list: "list_accruals(companyId)",
  create: "create_accrual(input)",
  delete: "delete_accrual(id, companyId)",
  run: "run_accruals(companyId, period)",
} as const;

export const provisionsApi = {
  list: "list_provisions(companyId)",
  create: "create_provision(input)",
  reverse: "reverse_provision(id, companyId, period)",
  delete: "delete_provision(id, companyId)",
} as const;

export const capitalGoodsApi = {
  list: "list_capital_goods(companyId)",
  create: "create_capital_good(input)",
  listAdjustments: "list_capital_good_adjustments(capitalGoodId, companyId)",
  recordAdjustment: "record_capital_good_adjustment(input)",
  periodAdjustment: "capital_good_period_adjustment(companyId, period)",
  delete: "delete_capital_good(id, companyId)",
} as const;
