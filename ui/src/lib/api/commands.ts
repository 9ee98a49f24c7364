// Every backend command the screens call: domain object, method, command and the keys of
// its argument object in the order a screen passes them. The entries live in one file per
// domain beside their response types; this table puts the domains together in the order
// the layer has always had. The notation of an entry's text:
//   command(a, b?, c=false)        b is sent as null when not given, c defaults to false
//   command(a) with dryRun=true    a key of fixed value added by the method
//   command(a, b) as {params {a}, b}   the shape of a nested argument object
//   command(companyId, ...options) the last argument's fields spread beside the others
// How an entry carries its argument and result types: entry.ts. api/index.ts turns the
// table into methods; nothing else is written by hand.

import { archive, feedback, gdpr, system } from "./system";
import { auth } from "./auth";
import { settings, vatRates } from "./settings";
import { notifications } from "./notifications";
import { bnr, companies } from "./companies";
import { anaf, certificates, etransport } from "./anaf";
import { contacts } from "./contacts";
import { accountMapping, productGroups, products } from "./products";
import { advanceSettlements, invoices, ubl } from "./invoices";
import { received } from "./received";
import { avize, contracts, orders, quotes, recurring } from "./documents";
import { bankImport, deconturi, fiscalReceipts, ordinPlata, paymentInstruments, payments, receipts, receivedPayments } from "./treasury";
import { dezmembrari, gestiuni, inventory, invoiceStock, nir, productie, stockTransfer, stockValuation } from "./stock";
import { accounts, accrualsApi, assets, capitalGoodsApi, gl, journals, provisionsApi, reports } from "./accounting";
import { d301, d390, d394, d700, d710, declarations, saft } from "./declarations";
import { dividends, payroll, payrollConfig } from "./payroll";
import { importData, importWaveC, integrations } from "./integrations";

export const rootCommands = {
  accountMapping,
  accounts,
  payrollConfig,
  anaf,
  bankImport,
  archive,
  bnr,
  certificates,
  companies,
  contacts,
  d390,
  d394,
  declarations,
  etransport,
  feedback,
  fiscalReceipts,
  gdpr,
  gestiuni,
  gl,
  importData,
  importWaveC,
  inventory,
  invoiceStock,
  integrations,
  invoices,
  advanceSettlements,
  journals,
  nir,
  notifications,
  payments,
  productGroups,
  products,
  receipts,
  received,
  receivedPayments,
  quotes,
  orders,
  ordinPlata,
  recurring,
  contracts,
  reports,
  assets,
  productie,
  stockTransfer,
  stockValuation,
  payroll,
  saft,
  dividends,
  d301,
  d700,
  d710,
  avize,
  dezmembrari,
  deconturi,
  paymentInstruments,
  settings,
  system,
  ubl,
  vatRates,
  auth,
} as const;

/** Domain objects that stand beside `api`; their screens import them directly. */
export const standaloneCommands = { accrualsApi, provisionsApi, capitalGoodsApi } as const;
