// Moving data in and out: CSV and XML imports, other accounting programs' formats and
// the SmartBill and spreadsheet exports.

export const importData = {
  invoicesCsv: "import_invoices_csv(content, companyId) with dryRun=false",
  contactsCsv: "import_contacts_csv(content, companyId) with dryRun=false",
  invoicesCsvTemplate: "get_invoices_csv_template",
  contactsCsvTemplate: "get_contacts_csv_template",
  invoicesCsvDryRun: "import_invoices_csv(content, companyId) with dryRun=true",
  contactsCsvDryRun: "import_contacts_csv(content, companyId) with dryRun=true",
  invoiceXml: "import_invoice_xml(xmlContent, companyId)",
  invoiceXmlFromFile: "import_invoice_xml_from_file(filePath, companyId)",
} as const;

export const importWaveC = {
  detectColumns: "import_wave_c_detect_columns(companyId, source, filePaths)",
  stage: "import_wave_c_stage(companyId, source, filePaths, columnMap?)",
  preview: "import_wave_c_preview(batchId)",
  commit: "import_wave_c_commit(batchId)",
} as const;

export const integrations = {
  smartbillPush: "smartbill_push_invoice(companyId, invoiceId)",
  exportSagaCsv: "export_saga_csv(companyId, dateFrom, dateTo, outputPath?)",
  exportWinmentorCsv: "export_winmentor_csv(companyId, dateFrom, dateTo, outputPath?)",
  getSmartbillCredentials: "get_smartbill_credentials(companyId)",
  exportInvoicesXlsx: "export_invoices_xlsx(filter, outputPath)",
} as const;
