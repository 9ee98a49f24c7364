// A fiscal or VAT code as the program stores it.



/** A fiscal or VAT code as it is stored and written on invoices: upper case, no blanks. */
export function storedFiscalCode(text: string): string {
  return text.replace(/[\s\u00a0]+/g, "").toUpperCase();
}
