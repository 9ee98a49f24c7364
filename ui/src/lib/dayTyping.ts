// A calendar day typed as digits, day first (DDMMYYYY), whatever the browser's own locale:
// the native date box would read the same digits in its locale's order (MM/DD in English).

/** "01122026" → "2026-12-01"; null for anything that is not eight digits naming a real day. */
export function typedDay(digits: string): string | null {
  const match = /^(\d{2})(\d{2})(\d{4})$/.exec(digits);
  if (!match) return null;
  const [d, m, y] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (y < 1900 || m < 1 || m > 12 || d < 1) return null;
  const last = new Date(y, m, 0).getDate();
  if (d > last) return null;
  return `${match[3]}-${match[2]}-${match[1]}`;
}

/**
 * The digits after one more key: a digit is added (eight at most), a separator after a lone
 * digit of the day or the month pads it ("1." → "01"), Backspace takes the last digit back.
 * Null when the key is not one the typing reads.
 */
export function nextDigits(digits: string, key: string): string | null {
  if (/^\d$/.test(key)) return digits.length >= 8 ? digits : digits + key;
  if (key === "Backspace") return digits.slice(0, -1);
  if (key === "." || key === "/" || key === "-" || key === ",") {
    if (digits.length === 1 || digits.length === 3) return `${digits.slice(0, -1)}0${digits.slice(-1)}`;
    return digits;
  }
  return null;
}

/** What the box shows while a day is being typed: "01.12.2___" (Romanian), "01/12/2___" (English). */
export function typedMask(digits: string, language: string): string {
  const separator = language.startsWith("en") ? "/" : ".";
  const filled = digits.padEnd(8, "_");
  return `${filled.slice(0, 2)}${separator}${filled.slice(2, 4)}${separator}${filled.slice(4)}`;
}
