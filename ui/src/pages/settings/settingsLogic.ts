// Small rules of the settings cards.

export const ANAF_API_HOST = "api.anaf.ro";

/** The e-Factura REST address of the chosen environment. */
export function anafRestBase(testEnv: boolean): string {
  return `https://${ANAF_API_HOST}/${testEnv ? "test" : "prod"}/FCTEL/rest/`;
}

export const notificationPreferenceKinds = ["validated", "rejected", "received", "cert_expiring", "cert_expired"] as const;
export const PREFERENCE_VALUES = ["os", "inapp", "off"] as const;
export type Preference = (typeof PREFERENCE_VALUES)[number];

/** A stored preference, "os" for anything missing or unknown. */
export function preferenceOf(stored: unknown): Preference {
  return (PREFERENCE_VALUES as readonly unknown[]).includes(stored) ? (stored as Preference) : "os";
}

const pad4 = (n: number) => String(n).padStart(4, "0");

/** The last invoice number and the next one, both padded to four digits. */
export function invoiceNumbers(lastInvoiceNumber: unknown): { last: string; next: string } {
  const last = typeof lastInvoiceNumber === "number" && Number.isFinite(lastInvoiceNumber) ? Math.trunc(lastInvoiceNumber) : 0;
  return { last: pad4(last), next: pad4(last + 1) };
}

/** The value quiet hours get when the switch is pressed. */
export function toggledQuietHours(stored: unknown): "0" | "1" {
  return stored === "1" ? "0" : "1";
}
