// Payroll: employees and their settings, the monthly run, D112, and dividends.

export const payrollConfig = {
  get: "get_payroll_config_cmd(companyId)",
  set: "set_payroll_config_cmd(companyId, input)",
  reset: "reset_payroll_config_cmd(companyId)",
} as const;

export const payroll = {
  list: "list_employees(companyId)",
  create: "create_employee(input)",
  update: "update_employee(id, companyId, input)",
  delete: "delete_employee(id, companyId)",
  listSedii: "list_secondary_offices(companyId)",
  createSediu: "create_secondary_office(companyId, cif, name)",
  deleteSediu: "delete_secondary_office(id, companyId)",
  listConcedii: "list_medical_leaves(companyId, periodYm)",
  createConcediu: "create_medical_leave(input)",
  deleteConcediu: "delete_medical_leave(id, companyId)",
  run: "run_payroll(companyId, periodFrom, periodTo)",
  exportD112Xml: "export_d112_xml(companyId, year, month, caen, destPath, skipDukOverride=false, isRectificative=false) as {params {companyId, year, month, caen, destPath, isRectificative}, skipDukOverride}",
  previewD112Xml: "preview_d112_xml(companyId, year, month, caen, isRectificative=false)",
  simulateSalary: "simulate_salary(grossStr, opts?)",
  simulateSalaryFromNet: "simulate_salary_from_net(targetNetStr, opts?)",
  listSporuri: "list_sporuri(companyId, period)",
  createSpor: "create_spor(input)",
  updateSpor: "update_spor(id, companyId, input)",
  deleteSpor: "delete_spor(id, companyId)",
  listRetineri: "list_retineri(companyId, period)",
  createRetinere: "create_retinere(input)",
  updateRetinere: "update_retinere(id, companyId, input)",
  deleteRetinere: "delete_retinere(id, companyId)",
  listPontaje: "list_pontaje(companyId, period)",
  createPontaj: "create_pontaj(input)",
  updatePontaj: "update_pontaj(id, companyId, input)",
  deletePontaj: "delete_pontaj(id, companyId)",
  exportRegesRegister: "export_reges_register(companyId, destPath)",
} as const;

export const dividends = {
  list: "list_dividends(companyId)",
  create: "create_dividend(input)",
  updateBeneficiary: "update_dividend_beneficiary(update)",
  delete: "delete_dividend(id, companyId)",
  exportD205Official: "export_d205_official(companyId, year, destPath, skipDukOverride=false, isRectificative=false) as {params {companyId, year, destPath, isRectificative}, skipDukOverride}",
  previewD205Xml: "preview_d205_xml(companyId, year, isRectificative=false)",
  exportD207Official: "export_d207_official(companyId, year, destPath, isRectificative=false) as {params {companyId, year, destPath, isRectificative}}",
  previewD207Xml: "preview_d207_xml(companyId, year, isRectificative=false)",
} as const;
