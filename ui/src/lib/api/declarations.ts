// Tax declarations: D300 and the others, their XML previews and exports, and SAF-T.

import { command } from "./entry";
import type { DeclExportResult, DeclPreflightIssue } from "./payroll";

/**
 * A declaration in the register of the filed ones: `filePath` is the copy the filing keeps (none
 * for one filed without a file), `fileMissing` says it is no longer on the disk.
 */
export type Filing = {
  id: string;
  kind: string;
  period: string;
  isRectificative: boolean;
  anafStatus: string;
  filedAt: number;
  filePath: string | null;
  fileMissing: boolean;
};
/** One flow of the Intrastat position: the year's value so far and its share of the threshold. */
export type Flow = { ytdRon: string; pct: number; level: string };
export type Intrastat = { thresholdRon: string; dispatches: Flow; arrivals: Flow };


export type D100DividendObligation = { codOblig: string; label: string; amount: string; deadline: string; count: number };
export type D100Computation = {
  applicable: boolean;
  note: string | null;
  codOblig: string;
  label: string;
  base: string;
  ratePct: string;
  sumaDatorata: string;
  priorPayments: string;
  sumaDePlata: string;
  scadenta: string;
  dividendObligations: D100DividendObligation[];
};
export type D100Obligatie = {
  codOblig: number;
  codBugetar: string;
  scadenta: string;
  nrEvid: number;
  sumaDat?: string | null;
  sumaDed?: string | null;
  sumaPlata?: string | null;
  sumaRest?: string | null;
  cota?: number | null;
  sumaRedu?: string | null;
};
export type D100Header = {
  luna: number;
  an: number;
  dAnulare: number;
  cui: string;
  den: string;
  adresa: string;
  telefon?: string | null;
  fax?: string | null;
  email?: string | null;
  numeDeclar: string;
  prenumeDeclar: string;
  functieDeclar: string;
  obligatii: D100Obligatie[];
};
export type D101Input = Partial<Record<
  "nonDeductibleExpenses" | "nonTaxableRevenue" | "fiscalDeductions" | "priorLoss" | "sponsorship" | "anticipatedPayments",
  string
>>;
export type D101Computation = Record<
  | "accountingResult" | "nonTaxableRevenue" | "fiscalDeductions" | "nonDeductibleExpenses" | "fiscalResult" | "priorLoss"
  | "lossUsed" | "lossRemaining" | "taxableProfit" | "tax16" | "sponsorshipCap" | "sponsorshipCredit" | "taxAfterCredits"
  | "anticipatedPayments" | "balanceDue" | "balanceRecoverable",
  string
>;
export type D101Header = {
  lunaI: number; luna: number; an: number; anI: number;
  dRec: number; dAnulare: number; dSucc: number; dAlte: number; dReglem: number;
  dataI: string; dataS: string; codObligatie: string; scadenta: string; codBug: string; nrEvid: string;
  totalPlataA: number; cif: string; caen: string; denumire: string; adresa: string;
  telefon?: string | null; fax?: string | null; email?: string | null;
  numeDeclar: string; prenumeDeclar: string; functieDeclar: string;
} & Partial<Record<`p${7 | 8 | 9 | 10 | 11 | 12 | 13 | 14 | 15}`, number>>;
export type PayrollInput = { gross: string; personalDeduction?: string; nonTaxable?: string };
export type SalaryBreakdown = Record<
  "gross" | "cas" | "cass" | "personalDeduction" | "taxableBase" | "incomeTax" | "net" | "cam" | "totalEmployerCost" | "nonTaxable",
  string
>;

/** One JSON file of the e-TVA archive, as stored in it. */
export type EtvaJsonFile = { name: string; json: string };
/** The two figures read off the pre-filled statement, as typed. */
export type EtvaPrecompletat = { collectedVat?: string; deductibleVat?: string };
export type EtvaReconciliationLine = {
  label: string;
  d300: string;
  precompletat: string;
  diff: string;
  diffPct: string;
  significant: boolean;
  note: string | null;
};
export type EtvaReconciliation = {
  periodFrom: string;
  periodTo: string;
  lines: EtvaReconciliationLine[];
  anySignificant: boolean;
  cashVat: boolean;
};

export const declarations = {
  compute: "compute_d300(companyId, periodFrom, periodTo)",
  reconcileEtva: command("reconcile_etva(companyId, periodFrom, periodTo, precompletat)").as<
    (companyId: string, periodFrom: string, periodTo: string, precompletat: EtvaPrecompletat) => EtvaReconciliation
  >(),
  fetchEtvaPrecompletat: command("etva_fetch_precompletat(companyId, an, luna, testMode=false)").as<
    (companyId: string, an: number, luna: number, testMode?: boolean) => EtvaJsonFile[]
  >(),
  computePayroll: command("compute_payroll(input)").as<(input: PayrollInput) => SalaryBreakdown>(),
  intrastatStatus: "intrastat_status(companyId, asOf)",
  cashVatPlafonStatus: "cash_vat_plafon_status(companyId, asOf)",
  computeD100: command("compute_d100(companyId, periodFrom, periodTo, quarter, year, priorPayments)").as<
    (companyId: string, periodFrom: string, periodTo: string, quarter: number, year: number, priorPayments: string) => D100Computation
  >(),
  previewD100Xml: command("preview_d100_xml(header)").as<(header: D100Header) => string>(),
  exportD100Xml: command(
    "export_d100_xml(companyId, header, destPath, skipDukOverride=false, confirmOpenPeriod=false) as {params {companyId, header, destPath, skipDukOverride, confirmOpenPeriod}}",
  ).as<(companyId: string, header: D100Header, destPath: string, skipDukOverride?: boolean, confirmOpenPeriod?: boolean) => DeclExportResult>(),
  validateDeclarationXml: "validate_declaration_xml(declKind, xml)",
  exportDeclarationXlsx: "export_declaration_xlsx(tables, destPath)",
  openDocInBrowser: command("open_doc_in_browser(html, fileName)").as<(html: string, fileName: string) => null>(),
  computeD101: command("compute_d101(companyId, periodFrom, periodTo, input)").as<
    (companyId: string, periodFrom: string, periodTo: string, input: D101Input) => D101Computation
  >(),
  previewD101Xml: command("preview_d101_xml(header)").as<(header: D101Header) => string>(),
  exportD101Xml: command(
    "export_d101_xml(companyId, header, destPath, isRectificative=false, skipDukOverride=false, confirmOpenPeriod=false) as {params {companyId, header, destPath, isRectificative, skipDukOverride, confirmOpenPeriod}}",
  ).as<
    (companyId: string, header: D101Header, destPath: string, isRectificative?: boolean, skipDukOverride?: boolean, confirmOpenPeriod?: boolean) => DeclExportResult
  >(),
  export: "export_d300(companyId, periodFrom, periodTo, destPath, manualDeductibleVat?)",
  previewD300Xml: "preview_d300_xml(companyId, periodFrom, periodTo, submission)",
  exportD300Official: "export_d300_official(companyId, periodFrom, periodTo, destPath, submission, skipDukOverride=false, confirmOpenPeriod=false)",
  preflight: "preflight_declaration(companyId, kind, periodFrom, periodTo)",
  listFilings: "list_declaration_filings(companyId)",
  deleteFiling: "delete_declaration_filing(id, companyId)",
  exportFilingFile: command("export_declaration_file(id, companyId, destPath)").as<(id: string, companyId: string, destPath: string) => string>(),
} as const;

/** One partner group of the D390 statement, in whole lei. */
export type D390Operation = { tip: string; tara: string; codO: string; denO: string; baza: number };
/** Credit notes of this month that credit an earlier month's supply: declared by that month's rectifying statement. */
export type D390Rectify = { month: string; creditNotes: number };
export type D390Statement = { luna: number; an: number; operations: D390Operation[]; dropped: number; rectify?: D390Rectify[] };
export type D390Submission = { dRec?: boolean; numeDeclar?: string; prenumeDeclar?: string; functieDeclar?: string };

export const d390 = {
  compute: command("compute_d390(companyId, periodFrom, periodTo)").as<
    (companyId: string, periodFrom: string, periodTo: string) => D390Statement
  >(),
  export: command("export_d390(companyId, periodFrom, periodTo, destPath, submission, confirmOpenPeriod=false)").as<
    (companyId: string, periodFrom: string, periodTo: string, destPath: string, submission: D390Submission, confirmOpenPeriod?: boolean) => string
  >(),
  previewD390Xml: command("preview_d390_xml(companyId, periodFrom, periodTo, submission?)").as<
    (companyId: string, periodFrom: string, periodTo: string, submission?: D390Submission) => string
  >(),
} as const;

/** One D394 group: a partner, a VAT category and rate (and, for sales, an art. 331 code). */
export type D394PartnerGroup = {
  partnerCui: string;
  partnerName: string;
  vatCategory: string;
  vatRate: string;
  invoiceCount: number;
  base: string;
  vat: string;
  art331Code: string | null;
};

/** What the books hold for the D394 of a period (`compute_d394`). */
export type D394Data = {
  companyCui: string;
  periodFrom: string;
  periodTo: string;
  partners: D394PartnerGroup[];
  totalBase: string;
  totalVat: string;
  invoiceCount: number;
  declaredSalesInvoiceCount: number;
  purchasePartners: D394PartnerGroup[];
  totalPurchaseBase: string;
  totalPurchaseVat: string;
  purchaseInvoiceCount: number;
  purchaseUnparsedCount: number;
};

/** The cash-register and simplified-invoice totals of one VAT rate, in whole lei. */
export type D394CashRow = {
  cota: number;
  bazaI1: number;
  tvaI1: number;
  bazaI2: number;
  tvaI2: number;
  bazaFsl: number;
  tvaFsl: number;
  bazaFslCod: number;
  tvaFslCod: number;
  bazaFsa: number;
  tvaFsa: number;
  bazaFsai: number;
  tvaFsai: number;
  bazaBfai: number;
  tvaBfai: number;
};

/** The declarant's entries of an official D394, sent with every preview and export. */
export type D394Submission = {
  tipD394: "L" | "T" | "S" | "A";
  sistemTva: boolean;
  opEfectuate: boolean;
  caen: string;
  telefon: string;
  denR: string;
  functieReprez: string;
  adresaR: string;
  tipIntocmit: number;
  denIntocmit: string;
  cifIntocmit: number;
  calitateIntocmit: string | null;
  optiune: boolean;
  prsAfiliat: boolean;
  solicit: boolean;
  nrBfI1: number;
  cashRows: D394CashRow[];
};


export const d394 = {
  compute: command("compute_d394(companyId, periodFrom, periodTo)").as<(companyId: string, periodFrom: string, periodTo: string) => D394Data>(),
  export: command("export_d394(companyId, periodFrom, periodTo, destPath)").as<
    (companyId: string, periodFrom: string, periodTo: string, destPath: string) => string
  >(),
  previewD394Xml: command("preview_d394_xml(companyId, periodFrom, periodTo, submission)").as<
    (companyId: string, periodFrom: string, periodTo: string, submission: D394Submission) => { xml: string; warnings: DeclPreflightIssue[] }
  >(),
  exportD394Official: command(
    "export_d394_official(companyId, periodFrom, periodTo, destPath, submission, skipDukOverride=false, confirmOpenPeriod=false)",
  ).as<
    (
      companyId: string,
      periodFrom: string,
      periodTo: string,
      destPath: string,
      submission: D394Submission,
      skipDukOverride?: boolean,
      confirmOpenPeriod?: boolean,
    ) => DeclExportResult
  >(),
} as const;

/** One operation of the D301 return; amounts as decimal texts (numbers are read too). */
export type D301Sectiune = {
  tipOperatie: number;
  nrDoc: string;
  dataDoc: string;
  valValuta: string | number;
  tipValuta: string;
  cursValutar: string | number;
  baza: string | number;
  tva: string | number;
};
export type D301Data = { sectiuni: D301Sectiune[] };

export const d301 = {
  previewXml: command("preview_d301_xml(companyId, luna, an, dRec, data)").as<
    (companyId: string, luna: number, an: number, dRec: number, data: D301Data) => string
  >(),
  exportXmlOfficial: command(
    "export_d301_xml(companyId, luna, an, dRec, data, destPath, skipDukOverride=false, confirmOpenPeriod=false) as {params {companyId, luna, an, dRec, data, destPath, skipDukOverride, confirmOpenPeriod}}",
  ).as<
    (
      companyId: string,
      luna: number,
      an: number,
      dRec: number,
      data: D301Data,
      destPath: string,
      skipDukOverride?: boolean,
      confirmOpenPeriod?: boolean,
    ) => DeclExportResult
  >(),
  aggregateRows: command("aggregate_d301_rows(companyId, luna, an)").as<
    (companyId: string, luna: number, an: number) => D301Sectiune[]
  >(),
} as const;

export const d700 = {
  previewXml: "preview_d700_xml(input)",
  exportXmlOfficial: "export_d700_xml(input, destPath, skipDukOverride=false) as {params {input, destPath, skipDukOverride}}",
} as const;

export const d710 = {
  previewXml: "preview_d710_xml(input)",
  exportXmlOfficial: "export_d710_xml(input, destPath, skipDukOverride=false) as {params {input, destPath, skipDukOverride}}",
} as const;

/** `params` of the official D406 commands: a month or a quarter (null otherwise), none for the year. */
export type SaftOfficialParams = { companyId: string; year: number; month: number | null; quarter: number | null; destPath: string };

export const saft = {
  exportD406: command("export_saft_d406(companyId, year, month?) as {params {companyId, year, month}}").as<
    (companyId: string, year: number, month?: number | null) => string
  >(),
  exportSaftOfficial: command(
    "export_saft_official(companyId, year, month, destPath, skipDukOverride=false, quarter=null) as {params {companyId, year, month, quarter, destPath}, skipDukOverride}",
  ).as<
    (companyId: string, year: number, month: number | null, destPath: string, skipDukOverride?: boolean, quarter?: number | null) => DeclExportResult
  >(),
  previewSaftOfficial: command("preview_saft_official_xml(params)").as<(params: SaftOfficialParams) => string>(),
} as const;
