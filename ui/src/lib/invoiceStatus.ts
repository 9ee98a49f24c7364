// The statuses of an issued invoice and how a chip shows each one.

export const INVOICE_STATUSES = ["DRAFT", "QUEUED", "SUBMITTED", "VALIDATED", "REJECTED", "STORNED"] as const;
export type InvoiceStatus = (typeof INVOICE_STATUSES)[number];

/** An unknown status is shown like a draft. */
export function knownStatus(status: string): InvoiceStatus {
  return (INVOICE_STATUSES as readonly string[]).includes(status) ? (status as InvoiceStatus) : "DRAFT";
}

export const STATUS_LOOK: Record<InvoiceStatus, { kind: "paid" | "late" | "wait" | "sent"; icon: string }> = {
  DRAFT: { kind: "sent", icon: "docText" },
  QUEUED: { kind: "wait", icon: "clock" },
  SUBMITTED: { kind: "sent", icon: "send" },
  VALIDATED: { kind: "paid", icon: "check" },
  REJECTED: { kind: "late", icon: "xMark" },
  STORNED: { kind: "wait", icon: "undo" },
};
