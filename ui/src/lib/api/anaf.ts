// The ANAF connection of a company: authorisation, e-Factura submission and the SPV inbox,
// the company's certificates and the e-Transport declarations.

import { command } from "./entry";

/** One message of the company's SPV space, with the category the inbox colours. */
export type SpvInboxItem = {
  id: string;
  tip: string;
  dataCreare: string;
  cif: string;
  idSolicitare: string | null;
  detalii: string | null;
  category: string;
};

/** A company's authorisation record (the tokens themselves stay in the OS credential store). */
export type Certificate = {
  id: string;
  companyId: string;
  keychainRef: string;
  issuedAt: number;
  expiresAt: number;
  refreshableUntil: number;
  isActive: boolean;
  lastRefreshedAt: number | null;
  lastUsedAt: number | null;
  createdAt: number;
  updatedAt: number;
};

export const anaf = {
  /** Whether the authorisation completed. */
  authorize: command("anaf_authorize(companyId)").as<(companyId: string) => boolean>(),
  isAuthenticated: command("anaf_is_authenticated(companyId)").as<(companyId: string) => boolean>(),
  logout: command("anaf_logout(companyId)").as<(companyId: string) => null>(),
  setOauthClientSecret: command("anaf_set_oauth_client_secret(secret)").as<(secret: string) => null>(),
  /** Whether a client secret is stored; the secret itself never leaves the backend. */
  hasOauthClientSecret: command("anaf_has_oauth_client_secret").as<() => boolean>(),
  /** The upload index ANAF gave the invoice. */
  /** An invoice imported from another program is refused until `confirmNotSentBefore` is true. */
  submitInvoice: command("anaf_submit_invoice(companyId, invoiceId, testMode=false, confirmNotSentBefore?)").as<
    (companyId: string, invoiceId: string, testMode?: boolean, confirmNotSentBefore?: boolean | null) => string
  >(),
  /** A rejected invoice back to DRAFT (number and date kept), to be corrected and sent again. */
  reopenRejected: command("anaf_reopen_rejected_invoice(companyId, invoiceId)").as<(companyId: string, invoiceId: string) => string>(),
  /** ANAF's state of the invoice's upload, as ANAF words it. */
  checkStatus: command("anaf_check_invoice_status(companyId, invoiceId, testMode=false)").as<(companyId: string, invoiceId: string, testMode?: boolean) => string>(),
  /** How many invoices the sync brought in. */
  syncSpv: command("anaf_sync_spv(companyId, testMode=false)").as<(companyId: string, testMode?: boolean) => number>(),
  listSpvInbox: command("anaf_list_spv_inbox(companyId, days=60, testMode=false)").as<(companyId: string, days?: number, testMode?: boolean) => SpvInboxItem[]>(),
} as const;

export const certificates = {
  list: command("anaf_get_certificates(companyId)").as<(companyId: string) => Certificate[]>(),
  refresh: command("anaf_refresh_certificate(companyId)").as<(companyId: string) => unknown>(),
  revoke: command("anaf_revoke_certificate(companyId)").as<(companyId: string) => unknown>(),
} as const;

/** The e-Transport declaration as the backend reads it (see the e-Transport page). */
export type EtransportGood = {
  codScopOperatiune: string;
  codTarifar: string;
  denumireMarfa: string;
  cantitate: number;
  codUnitateMasura: string;
  greutateNeta: number | null;
  greutateBruta: number;
  valoareLeiFaraTva: number | null;
};
export type EtransportPlace = { codJudet: number | null; denumireLocalitate: string; denumireStrada: string };
export type EtransportDeclaration = {
  codDeclarant: string;
  codTipOperatiune: string;
  goods: EtransportGood[];
  partner: { codTara: string; cod: string; denumire: string };
  transport: {
    nrVehicul: string;
    dataTransport: string;
    codTaraOrgTransport: string;
    codOrgTransport: string;
    denumireOrgTransport: string;
  };
  locStart: EtransportPlace;
  locFinal: EtransportPlace;
  documents: { tipDocument: string; numarDocument: string; dataDocument: string; observatii: string }[];
};
/** The answer of an accepted upload. */
export type EtransportUploadResult = { index_incarcare: string; UIT: string | null };
export type EtransportState = "UPLOAD_STARTED" | "UNCONFIRMED" | "SUBMITTED" | "VALID" | "REJECTED";
/** One row of the register; submittedAt and expiresAt are null while the upload is in flight. */
export type EtransportDeclarationRow = {
  id: string;
  companyId: string;
  uit: string | null;
  indexIncarcare: string;
  codTipOperatiune: string;
  partnerName: string;
  vehicle: string;
  testMode: boolean;
  submittedAt: number | null;
  expiresAt: number | null;
  state: EtransportState;
  refDeclarant: string;
  dataTransport: string;
  anafErrors: string | null;
  statusCheckedAt: number | null;
};

export const etransport = {
  validate: command("etransport_validate(declaration)").as<(declaration: EtransportDeclaration) => string[]>(),
  generateXml: command("etransport_generate_xml(declaration)").as<(declaration: EtransportDeclaration) => string>(),
  submit: command("etransport_submit(companyId, declaration, testMode=false)").as<
    (companyId: string, declaration: EtransportDeclaration, testMode?: boolean) => EtransportUploadResult
  >(),
  listDeclarations: command("list_etransport_declarations(companyId)").as<(companyId: string) => EtransportDeclarationRow[]>(),
} as const;

