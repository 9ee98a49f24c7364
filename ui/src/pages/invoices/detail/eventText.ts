// The journal's messages as the screen shows them. Rows written before the journal
// said "Index încărcare" name ANAF's upload index in English; they read as the new ones.

export function eventMessageText(message: string): string {
  return message.replace(/Upload ID( respins)?:/g, (_m, rejected: string | undefined) => `Index încărcare${rejected ?? ""}:`);
}
