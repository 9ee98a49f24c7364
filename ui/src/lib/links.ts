// The addresses the program links to: the support address, the privacy policy and the e-Factura
// documentation.



// The help page without its screen: the support address and the search of the questions.

/** Where users write; the same address the backend puts in the diagnostic's link. */
export const SUPPORT_EMAIL = "suport@merovan.ro";

/** The maker's page on how the program's data is processed (the personal-data card opens it). */
export const PRIVACY_POLICY_URL = "https://merovan.ro/confidentialitate";

/** The Ministry of Finance's technical information on e-Factura. */
export const EFACTURA_DOCS_URL = "https://mfinante.gov.ro/ro/web/efactura/informatii-tehnice";
