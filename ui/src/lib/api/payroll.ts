// Payroll: employees and their settings, the monthly records, the monthly run, D112, and dividends.

import { command } from "./entry";

/** One employee as the backend stores it; amounts are plain decimal texts. */
export type Employee = {
  id: string;
  companyId: string;
  cnp: string;
  fullName: string;
  grossSalary: string;
  personalDeduction: string;
  deducereSuplimentaraCopii: string;
  employmentDate: string | null;
  contractEndDate: string | null;
  active: boolean;
  tipAsigurat: string;
  pensionar: boolean;
  tipContract: string;
  oreNorma: number;
  exceptieCasMin: string;
  sediuCif: string;
  beneficiarSumaNetaxabila: boolean;
  functia: string;
  codCor: string;
  createdAt: number;
  updatedAt: number;
  /** Persons in care, 0 to 4; null keeps the fixed personal deduction. */
  persoaneIntretinere: number | null;
};

/** The fields the employee dialog sends; a date sent as "" clears it. */
export type EmployeeFields = {
  cnp?: string;
  fullName?: string;
  grossSalary?: string;
  personalDeduction?: string;
  deducereSuplimentaraCopii?: string;
  employmentDate?: string;
  contractEndDate?: string;
  tipAsigurat?: string;
  pensionar?: boolean;
  tipContract?: string;
  oreNorma?: number;
  exceptieCasMin?: string;
  sediuCif?: string;
  beneficiarSumaNetaxabila?: boolean;
  functia?: string;
  codCor?: string;
  persoaneIntretinere?: number | null;
};
export type CreateEmployeeInput = EmployeeFields & { companyId: string; cnp: string; fullName: string; grossSalary: string };
export type UpdateEmployeeInput = EmployeeFields & { active?: boolean };

export type PayrollConfig = {
  cheltuieliSalarii: string;
  salariiDatorate: string;
  cas: string;
  cass: string;
  impozit: string;
  cheltuieliCam: string;
  cam: string;
  concedii: string;
  cheltuieliConcedii: string;
  netCasa: string;
  netBanca: string;
  diurnaInterna: string;
  diurnaPlafonNeimpozabil: string;
  diurnaCazare: string;
  isOverride: boolean;
};
export type PayrollConfigKey =
  | "contCheltuieliSalarii"
  | "contSalariiDatorate"
  | "contCas"
  | "contCass"
  | "contImpozit"
  | "contCheltuieliCam"
  | "contCam"
  | "contConcedii"
  | "contCheltuieliConcedii"
  | "contNetCasa"
  | "contNetBanca"
  | "diurnaInterna"
  | "diurnaPlafonNeimpozabil"
  | "diurnaCazare";
export type SetPayrollConfigInput = Partial<Record<PayrollConfigKey, string | null>>;

export type Pontaj = {
  id: string;
  companyId: string;
  employeeId: string;
  period: string;
  workedDays: number;
  overtimeHours: string;
  nightHours: string;
  absenceDays: number;
  leaveDays: number;
  notes: string;
  createdAt: number;
  updatedAt: number;
};
export type PontajFields = {
  workedDays: number;
  overtimeHours?: string;
  nightHours?: string;
  absenceDays?: number;
  leaveDays?: number;
  notes?: string;
};
export type CreatePontajInput = PontajFields & { companyId: string; employeeId: string; period: string };
export type UpdatePontajInput = Partial<PontajFields>;

export type Spor = {
  id: string;
  companyId: string;
  employeeId: string;
  period: string;
  amount: string;
  kind: string;
  description: string;
  createdAt: number;
  updatedAt: number;
};
export type CreateSporInput = { companyId: string; employeeId: string; period: string; amount: string; kind?: string; description?: string };
export type UpdateSporInput = { amount?: string; kind?: string; description?: string };

export type Retinere = {
  id: string;
  companyId: string;
  employeeId: string;
  period: string;
  amount: string;
  kind: string;
  creditor: string;
  account: string;
  priority: number;
  createdAt: number;
  updatedAt: number;
};
export type CreateRetinereInput = {
  companyId: string;
  employeeId: string;
  period: string;
  amount: string;
  kind?: string;
  creditor?: string;
  account?: string;
  priority?: number;
};
export type UpdateRetinereInput = { amount?: string; kind?: string; creditor?: string; account?: string; priority?: number };

export type MedicalLeave = {
  id: string;
  companyId: string;
  employeeId: string;
  periodYm: string;
  serie: string;
  numar: string;
  codIndemnizatie: string;
  dataAcordare: string;
  dataInceput: string;
  dataSfarsit: string;
  zileAngajator: number;
  zileFnuass: number;
  bazaCalcul: string;
  zileBaza: number;
  sumaAngajator: string;
  sumaFnuass: string;
  procent: number;
  locPrescriere: number;
  codBoala: string;
  createdAt: number;
};
export type MedicalLeaveInput = {
  companyId: string;
  employeeId: string;
  periodYm: string;
  serie?: string;
  numar?: string;
  codIndemnizatie?: string;
  dataAcordare?: string;
  dataInceput?: string;
  dataSfarsit?: string;
  zileAngajator?: number;
  zileFnuass?: number;
  bazaCalcul?: string;
  zileBaza?: number;
  sumaAngajator?: string;
  sumaFnuass?: string;
  procent?: number | null;
  locPrescriere?: number;
  codBoala?: string;
};

export type SecondaryOffice = { id: string; companyId: string; cif: string; name: string; createdAt: number };

/** One employee's line of the payroll register; amounts as decimal texts. */
export type PayrollStatementRow = {
  employeeId: string;
  fullName: string;
  gross: string;
  cas: string;
  cass: string;
  incomeTax: string;
  net: string;
  cam: string;
  spor: string;
  totalRetinut: string;
  netEmployee: string;
};
/** The salary figures a month is computed with; `reused` when the month lies past the table
 *  and takes the figures of its last months, each named in `warnings`. */
export type PayrollConstants = {
  period: string;
  minWage: string;
  carveOut: string;
  carveOutCeiling: string;
  casPercent: string;
  cassPercent: string;
  incomeTaxPercent: string;
  camPercent: string;
  fromPeriod: string;
  untilPeriod: string;
  reused: boolean;
  warnings: string[];
};
export type PayrollRunResult = {
  states: PayrollStatementRow[];
  totalGross: string;
  totalCas: string;
  totalCass: string;
  totalIncomeTax: string;
  totalNet: string;
  totalCam: string;
  totalRetinut: string;
  posted: boolean;
  entryDate: string;
  constants?: PayrollConstants;
};
export type PreflightIssue = { severity: string; code: string; message: string; hint: string };
export type D112ExportResult = {
  path: string;
  written: boolean;
  dukAvailable: boolean;
  dukPassed: boolean;
  issues: PreflightIssue[];
};
export type SalarySimOpts = { dependents?: number; month?: number; year?: number; beneficiarSumaNetaxabila?: boolean };
export type SalarySimulation = {
  gross: string;
  cas: string;
  cass: string;
  nonTaxable: string;
  deducerePersonala: string;
  impozitBase: string;
  impozit: string;
  net: string;
  cam: string;
  totalEmployerCost: string;
  deducereTabel: string;
  deducereEfectiva: string;
  carveoutApplied: boolean;
};

export const payrollConfig = {
  get: command("get_payroll_config_cmd(companyId)").as<(companyId: string) => PayrollConfig>(),
  set: command("set_payroll_config_cmd(companyId, input)").as<(companyId: string, input: SetPayrollConfigInput) => PayrollConfig>(),
  reset: command("reset_payroll_config_cmd(companyId)").as<(companyId: string) => PayrollConfig>(),
} as const;

export const payroll = {
  list: command("list_employees(companyId)").as<(companyId: string) => Employee[]>(),
  create: command("create_employee(input)").as<(input: CreateEmployeeInput) => Employee>(),
  update: command("update_employee(id, companyId, input)").as<(id: string, companyId: string, input: UpdateEmployeeInput) => Employee>(),
  delete: command("delete_employee(id, companyId)").as<(id: string, companyId: string) => null>(),
  listSedii: command("list_secondary_offices(companyId)").as<(companyId: string) => SecondaryOffice[]>(),
  createSediu: command("create_secondary_office(companyId, cif, name)").as<(companyId: string, cif: string, name: string) => SecondaryOffice>(),
  deleteSediu: command("delete_secondary_office(id, companyId)").as<(id: string, companyId: string) => null>(),
  listConcedii: command("list_medical_leaves(companyId, periodYm)").as<(companyId: string, periodYm: string) => MedicalLeave[]>(),
  createConcediu: command("create_medical_leave(input)").as<(input: MedicalLeaveInput) => MedicalLeave>(),
  deleteConcediu: command("delete_medical_leave(id, companyId)").as<(id: string, companyId: string) => null>(),
  run: command("run_payroll(companyId, periodFrom, periodTo)").as<
    (companyId: string, periodFrom: string, periodTo: string) => PayrollRunResult
  >(),
  exportD112Xml: command(
    "export_d112_xml(companyId, year, month, caen, destPath, skipDukOverride=false, isRectificative=false, confirmOpenPeriod=false) as {params {companyId, year, month, caen, destPath, isRectificative}, skipDukOverride, confirmOpenPeriod}",
  ).as<
    (
      companyId: string,
      year: number,
      month: number,
      caen: string,
      destPath: string,
      skipDukOverride?: boolean,
      isRectificative?: boolean,
      confirmOpenPeriod?: boolean,
    ) => D112ExportResult
  >(),
  constants: command("get_payroll_constants(year, month)").as<(year: number, month: number) => PayrollConstants>(),
  previewD112Xml: command("preview_d112_xml(companyId, year, month, caen, isRectificative=false)").as<
    (companyId: string, year: number, month: number, caen: string, isRectificative?: boolean) => string
  >(),
  simulateSalary: command("simulate_salary(grossStr, opts?)").as<
    (grossStr: string, opts?: SalarySimOpts | null) => SalarySimulation
  >(),
  simulateSalaryFromNet: command("simulate_salary_from_net(targetNetStr, opts?)").as<
    (targetNetStr: string, opts?: SalarySimOpts | null) => SalarySimulation
  >(),
  listSporuri: command("list_sporuri(companyId, period)").as<(companyId: string, period: string) => Spor[]>(),
  createSpor: command("create_spor(input)").as<(input: CreateSporInput) => Spor>(),
  updateSpor: command("update_spor(id, companyId, input)").as<(id: string, companyId: string, input: UpdateSporInput) => Spor>(),
  deleteSpor: command("delete_spor(id, companyId)").as<(id: string, companyId: string) => null>(),
  listRetineri: command("list_retineri(companyId, period)").as<(companyId: string, period: string) => Retinere[]>(),
  createRetinere: command("create_retinere(input)").as<(input: CreateRetinereInput) => Retinere>(),
  updateRetinere: command("update_retinere(id, companyId, input)").as<(id: string, companyId: string, input: UpdateRetinereInput) => Retinere>(),
  deleteRetinere: command("delete_retinere(id, companyId)").as<(id: string, companyId: string) => null>(),
  listPontaje: command("list_pontaje(companyId, period)").as<(companyId: string, period: string) => Pontaj[]>(),
  createPontaj: command("create_pontaj(input)").as<(input: CreatePontajInput) => Pontaj>(),
  updatePontaj: command("update_pontaj(id, companyId, input)").as<(id: string, companyId: string, input: UpdatePontajInput) => Pontaj>(),
  deletePontaj: command("delete_pontaj(id, companyId)").as<(id: string, companyId: string) => null>(),
  /** The month's register as a workbook; answers the path written. */
  exportRegisterXlsx: command("export_payroll_register_xlsx(companyId, periodFrom, periodTo, destPath)").as<
    (companyId: string, periodFrom: string, periodTo: string, destPath: string) => string
  >(),
  exportRegesRegister: command("export_reges_register(companyId, destPath)").as<
    (companyId: string, destPath: string) => string
  >(),
} as const;

/** One dividend distribution as the register answers it (18 keys, amounts as decimal text). */
export type Dividend = {
  id: string;
  companyId: string;
  distributionDate: string;
  paymentDate: string | null;
  grossAmount: string;
  taxRate: number;
  taxAmount: string;
  netAmount: string;
  interim2025: boolean;
  shareholder: string | null;
  beneficiaryCnp: string | null;
  beneficiaryResident: boolean;
  beneficiaryType: string;
  beneficiaryCountry: string | null;
  beneficiaryForeignTaxId: string | null;
  exemptArt434: boolean;
  note: string | null;
  taxDeadline: string;
};

export type DividendInput = {
  companyId: string;
  distributionDate: string;
  paymentDate: string | null;
  grossAmount: string;
  interim2025?: boolean;
  shareholder: string | null;
  beneficiaryCnp: string | null;
  beneficiaryResident?: boolean;
  beneficiaryType: string | null;
  beneficiaryCountry?: string | null;
  beneficiaryForeignTaxId?: string | null;
  exemptArt434?: boolean;
  note?: string | null;
};

/** A key left out keeps what is stored; null clears it. */
export type DividendBeneficiaryUpdate = {
  id: string;
  companyId: string;
  paymentDate?: string | null;
  shareholder?: string | null;
  beneficiaryCnp?: string | null;
  beneficiaryResident?: boolean;
  beneficiaryType?: string | null;
  beneficiaryCountry?: string | null;
  beneficiaryForeignTaxId?: string | null;
  note?: string | null;
};

export type DeclPreflightIssue = { severity: string; code: string; message: string; hint: string };

/** The reply of an official declaration export. */
export type DeclExportResult = { path: string; written: boolean; dukAvailable: boolean; dukPassed: boolean; issues: DeclPreflightIssue[] };

export const dividends = {
  list: command("list_dividends(companyId)").as<(companyId: string) => Dividend[]>(),
  create: command("create_dividend(input)").as<(input: DividendInput) => Dividend>(),
  updateBeneficiary: command("update_dividend_beneficiary(update)").as<(update: DividendBeneficiaryUpdate) => Dividend>(),
  delete: command("delete_dividend(id, companyId)").as<(id: string, companyId: string) => null>(),
  exportD205Official: command(
    "export_d205_official(companyId, year, destPath, skipDukOverride=false, isRectificative=false) as {params {companyId, year, destPath, isRectificative}, skipDukOverride}",
  ).as<(companyId: string, year: number, destPath: string, skipDukOverride?: boolean, isRectificative?: boolean) => DeclExportResult>(),
  previewD205Xml: command("preview_d205_xml(companyId, year, isRectificative=false)").as<(companyId: string, year: number, isRectificative?: boolean) => string>(),
  exportD207Official: command(
    "export_d207_official(companyId, year, destPath, isRectificative=false) as {params {companyId, year, destPath, isRectificative}}",
  ).as<(companyId: string, year: number, destPath: string, isRectificative?: boolean) => DeclExportResult>(),
  previewD207Xml: command("preview_d207_xml(companyId, year, isRectificative=false)").as<(companyId: string, year: number, isRectificative?: boolean) => string>(),
} as const;
