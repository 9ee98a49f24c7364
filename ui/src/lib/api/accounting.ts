// The ledger: accounts, general-ledger postings and reports, journals, fixed assets,
// accruals, provisions and capital goods.

export const accounts = {
  list: "list_accounts(companyId)",
  get: "get_account(id, companyId)",
  create: "create_account(companyId, input)",
  update: "update_account(id, companyId, input)",
  delete: "delete_account(id, companyId)",
  seedStandard: "seed_standard_accounts(companyId)",
} as const;

export const gl = {
  generateEntries: "generate_gl_entries(companyId, periodFrom, periodTo)",
  reconcile: "reconcile_gl(companyId, periodFrom, periodTo)",
  closeVat: "close_vat_period(companyId, periodFrom, periodTo)",
  trialBalance: "trial_balance(companyId, periodFrom, periodTo)",
  profitAndLoss: "profit_and_loss(companyId, periodFrom, periodTo)",
  bilant: "bilant(companyId, periodFrom, periodTo)",
  exportBilantXml: "export_bilant_xml(companyId, year, caen, avgEmployees, formOverride, priorYearForm, destPath)",
  previewBilantXml: "preview_bilant_xml(companyId, year, caen, avgEmployees, formOverride, priorYearForm)",
  postIncomeTax: "post_income_tax(companyId, periodFrom, periodTo, amount?)",
  postAnnualClose: "post_annual_close(companyId, year)",
  closePeriod: "close_period(companyId, periodFrom, periodTo)",
  listPeriodLocks: "list_period_locks(companyId)",
  isPeriodLocked: "is_period_locked(companyId, period)",
  lockPeriod: "lock_period(companyId, period, note)",
  unlockPeriod: "unlock_period(companyId, period)",
  journalRegister: "journal_register(companyId, periodFrom, periodTo)",
  generalLedger: "general_ledger(companyId, periodFrom, periodTo)",
  partnerLedger: "partner_ledger(companyId, partnerCui, periodFrom, periodTo)",
  createManualJournal: "create_manual_journal(companyId, date, description, lines)",
  listManualJournals: "list_manual_journals(companyId, periodFrom, periodTo)",
  deleteManualJournal: "delete_manual_journal(companyId, sourceId)",
  computeFxRevaluation: "compute_fx_revaluation(companyId, period)",
  listFxRevaluations: "list_fx_revaluations(companyId, period)",
  listFxTreasuryRevaluations: "list_fx_treasury_revaluations(companyId, period)",
} as const;

export const journals = {
  exportSales: "export_sales_journal(companyId, dateFrom, dateTo, destPath)",
  exportPurchases: "export_purchase_journal(companyId, dateFrom, dateTo, destPath)",
} as const;

export const reports = {
  generateVatReport: "generate_vat_report(dateFrom, dateTo, companyId?)",
  exportReport: "export_report(reportType, params, format, outputPath)",
  aging: "aging_report(companyId, direction, asOf)",
  exportAgingCsv: "export_aging_csv(companyId, direction, asOf, outputPath)",
} as const;

export const assets = {
  list: "list_fixed_assets(companyId)",
  create: "create_fixed_asset(companyId, input)",
  update: "update_fixed_asset(id, companyId, input)",
  delete: "delete_fixed_asset(id, companyId)",
  runDepreciation: "run_depreciation(companyId, periodFrom, periodTo)",
  dispose: "dispose_asset(companyId, assetId, disposalDate)",
  getFiscalSchedule: "get_asset_fiscal_schedule(companyId, assetId)",
  revalue: "revalue_fixed_asset(companyId, assetId, fairValue, revaluationDate)",
  listRevaluations: "list_asset_revaluations(companyId, assetId?)",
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
