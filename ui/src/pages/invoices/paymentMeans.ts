// The invoice's payment: the UBL payment means of each way of paying, the number shown before a
// save and the notes the payment details add.



export const PAYMENT_MEANS = ["30", "10", "48", "42", "58"] as const;
export const PAYMENT_METHODS = ["ot", "cash", "card", "comp"] as const;

/**
 * The UBL payment means of a payment method, so the XML tells the buyer how to pay as the
 * form does; a compensation has no code of its own and keeps the one chosen.
 */
export const METHOD_MEANS: Record<string, string | undefined> = { ot: "30", cash: "10", card: "48" };

/** The notes sent by the new page: the typed notes, then the payment details that apply. */
export function composeNotes(notes: string, method: string, iban: string, reference: string): string | null {
  const parts: string[] = [];
  if (method !== "ot") parts.push(`Metodă plată: ${method}`);
  if (iban.trim() !== "") parts.push(`IBAN: ${iban.trim()}`);
  if (reference.trim() !== "") parts.push(`Ref: ${reference.trim()}`);
  const tail = parts.join(" | ");
  const head = notes.trim() === "" ? "" : notes;
  if (head !== "" && tail !== "") return `${head}\n${tail}`;
  if (head !== "") return head;
  return tail === "" ? null : tail;
}

/** The number shown before saving: padded to four digits. */
export function paddedNumber(number: number | string | null | undefined): string {
  const text = String(number ?? "");
  return text === "" ? "" : text.padStart(4, "0");
}
