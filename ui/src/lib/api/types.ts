// The response and argument types of every domain, for the screens to import from one place.

export type * from "./system";
export type * from "./auth";
export type * from "./settings";
export type * from "./notifications";
export type * from "./companies";
export type * from "./anaf";
export type * from "./contacts";
export type * from "./products";
export type * from "./invoices";
export type * from "./received";
export type * from "./documents";
export type * from "./treasury";
export type * from "./stock";
export type * from "./accounting";
export type * from "./declarations";
export type * from "./payroll";
export type * from "./integrations";
