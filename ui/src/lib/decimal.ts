// Exact decimals for the amounts the page works out itself, so that what the form shows
// is what the backend will store: a value is an integer mantissa and a count of decimals,
// and rounding is half away from zero, never through binary floating point.

export type Dec = { m: bigint; s: number };

export const ZERO: Dec = { m: 0n, s: 0 };

export function isDec(value: unknown): value is Dec {
  return value !== null && typeof value === "object" && typeof (value as Dec).m === "bigint" && typeof (value as Dec).s === "number";
}

const TEN = 10n;

function pow10(n: number): bigint {
  return TEN ** BigInt(n);
}

/** Reads a plain or exponent decimal text; anything unreadable is 0. */
export function parseDec(text: string): Dec {
  const match = /^\s*([+-]?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?\s*$/i.exec(text);
  if (!match || (match[2] === "" && (match[3] ?? "") === "")) return ZERO;
  const [, sign, whole, fraction = "", exponent = "0"] = match;
  let digits = (whole + fraction).replace(/^0+(?=\d)/, "");
  let scale = fraction.length - Number(exponent);
  if (scale < 0) {
    digits += "0".repeat(-scale);
    scale = 0;
  }
  const m = BigInt(digits === "" ? "0" : digits);
  return normal({ m: sign === "-" ? -m : m, s: scale });
}

/**
 * A number as the backend turns a received double into a decimal: its shortest text, with
 * the run-off digits of a sum such as 0.1 + 0.2 cut back to sixteen significant digits.
 */
export function decFromNumber(value: number): Dec {
  if (!Number.isFinite(value)) return ZERO;
  const shortest = String(value);
  const significant = shortest.replace(/e.*$/i, "").replace(/[-.]/g, "").replace(/^0+/, "");
  const text = significant.length > 16 ? value.toPrecision(16) : shortest;
  return trimZeros(parseDec(text));
}

function normal(value: Dec): Dec {
  return value.m === 0n ? ZERO : value;
}

function trimZeros(value: Dec): Dec {
  let { m, s } = value;
  while (s > 0 && m % TEN === 0n) {
    m /= TEN;
    s -= 1;
  }
  return normal({ m, s });
}

function align(a: Dec, b: Dec): [bigint, bigint, number] {
  const s = Math.max(a.s, b.s);
  return [a.m * pow10(s - a.s), b.m * pow10(s - b.s), s];
}

export function add(a: Dec, b: Dec): Dec {
  const [x, y, s] = align(a, b);
  return normal({ m: x + y, s });
}

export function mul(a: Dec, b: Dec): Dec {
  return normal({ m: a.m * b.m, s: a.s + b.s });
}

/** Division by 100 is exact: two more decimals. */
export function percentOf(a: Dec): Dec {
  return normal({ m: a.m, s: a.s + 2 });
}

/** Rounds half away from zero to `places` decimals; a value with fewer is left as it is. */
export function round(value: Dec, places = 2): Dec {
  if (value.s <= places) return value;
  const divisor = pow10(value.s - places);
  const negative = value.m < 0n;
  const magnitude = negative ? -value.m : value.m;
  let q = magnitude / divisor;
  if ((magnitude % divisor) * 2n >= divisor) q += 1n;
  return normal({ m: negative ? -q : q, s: places });
}

export function decToNumber(value: Dec): number {
  return Number(decToText(value));
}

/** The plain text of a decimal: its own decimals, "-" when negative, no exponent. */
export function decToText(value: Dec): string {
  const negative = value.m < 0n;
  let digits = (negative ? -value.m : value.m).toString();
  if (value.s > 0) {
    digits = digits.padStart(value.s + 1, "0");
    digits = `${digits.slice(0, -value.s)}.${digits.slice(-value.s)}`;
  }
  return negative ? `-${digits}` : digits;
}

export function compare(a: Dec, b: Dec): number {
  const [x, y] = align(a, b);
  return x < y ? -1 : x > y ? 1 : 0;
}
