// Numbers as a Romanian user types them, read without guessing. Both the Romanian form
// ("1.234,56", "4,9752", "1 234,56") and the plain form ("1234.56") are read; a text that
// could mean two different numbers ("1.234": one thousand two hundred and thirty-four, or
// one point two three four) is refused rather than read one way, and so is anything else
// that is not a number. The value the page keeps is plain decimal text ("4250.50"), never
// a binary fraction, so what was typed is what is sent.

export type NumberReading =
  | { kind: "empty" }
  | { kind: "ok"; value: string }
  | { kind: "ambiguous"; thousands: string; decimal: string }
  | { kind: "invalid" };

/** "1.234.567" with `sep` "." → "1234567"; null unless every group after the first has three digits. */
function ungroup(text: string, sep: string): string | null {
  const groups = text.split(sep);
  if (!/^\d{1,3}$/.test(groups[0])) return null;
  if (groups.length > 1 && groups[0].startsWith("0")) return null;
  for (const group of groups.slice(1)) if (!/^\d{3}$/.test(group)) return null;
  return groups.join("");
}

function plain(sign: string, whole: string, fraction: string): NumberReading {
  const digits = whole.replace(/^0+(?=\d)/, "") || "0";
  const negative = sign === "-" && /[1-9]/.test(digits + fraction);
  return { kind: "ok", value: `${negative ? "-" : ""}${digits}${fraction === "" ? "" : `.${fraction}`}` };
}

/** Reads what was typed into a number field. */
export function readNumberText(input: string): NumberReading {
  let text = input.trim();
  if (text === "") return { kind: "empty" };
  let sign = "";
  if (/^[+\-\u2212]/.test(text)) {
    sign = text[0] === "+" ? "" : "-";
    text = text.slice(1).trimStart();
  }
  // Spaces may only group thousands; they are read as a grouping sign of their own.
  const spaced = /\d[\s\u00a0\u202f\u2009]+\d/.test(text);
  text = spaced ? text.replace(/[\s\u00a0\u202f\u2009]+/g, " ") : text;
  if (!/^[\d.,' ]*\d[\d.,' ]*$/.test(text) || text.includes("'")) return { kind: "invalid" };

  const dots = text.split(".").length - 1;
  const commas = text.split(",").length - 1;
  const split = (at: number): [string, string] => [text.slice(0, at), text.slice(at + 1)];

  let whole: string;
  let fraction: string;
  if (dots > 0 && commas > 0) {
    // Both signs: the last one is the decimal sign and appears once, the other groups thousands.
    const decimalSign = text.lastIndexOf(",") > text.lastIndexOf(".") ? "," : ".";
    const groupSign = decimalSign === "," ? "." : ",";
    if ((decimalSign === "," ? commas : dots) !== 1 || spaced) return { kind: "invalid" };
    [whole, fraction] = split(text.lastIndexOf(decimalSign));
    const ungrouped = ungroup(whole, groupSign);
    if (ungrouped === null) return { kind: "invalid" };
    whole = ungrouped;
  } else if (commas > 0) {
    // The Romanian decimal comma; commas never group thousands here.
    if (commas !== 1) return { kind: "invalid" };
    [whole, fraction] = split(text.indexOf(","));
    if (spaced) {
      const ungrouped = ungroup(whole, " ");
      if (ungrouped === null) return { kind: "invalid" };
      whole = ungrouped;
    }
  } else if (dots > 1) {
    // "1.234.567": dots that group thousands, no decimals.
    if (spaced) return { kind: "invalid" };
    const ungrouped = ungroup(text, ".");
    if (ungrouped === null) return { kind: "invalid" };
    whole = ungrouped;
    fraction = "";
  } else if (dots === 1) {
    [whole, fraction] = split(text.indexOf("."));
    if (spaced) {
      const ungrouped = ungroup(whole, " ");
      if (ungrouped === null) return { kind: "invalid" };
      whole = ungrouped;
    } else if (/^[1-9]\d{0,2}$/.test(whole) && /^\d{3}$/.test(fraction)) {
      // "1.234" is a thousand in the Romanian form and a fraction in the plain one.
      return { kind: "ambiguous", thousands: `${sign}${whole}${fraction}`, decimal: `${sign}${whole},${fraction}` };
    }
  } else {
    whole = spaced ? (ungroup(text, " ") ?? "") : text;
    if (whole === "") return { kind: "invalid" };
    fraction = "";
  }
  if (!/^\d*$/.test(whole) || !/^\d*$/.test(fraction) || whole + fraction === "") return { kind: "invalid" };
  return plain(sign, whole, fraction);
}

/**
 * What was typed into a field of lei, which holds at most two decimals: read as above, except
 * that a dot before three digits ("4.325") can only group thousands there, so it is read so.
 */
export function readAmountText(input: string): NumberReading {
  const reading = readNumberText(input);
  return reading.kind === "ambiguous" ? { kind: "ok", value: reading.thousands } : reading;
}

/**
 * A plain decimal value ("4250.5", a number, or the backend's decimal text) in the Romanian
 * form: thousands grouped with dots, a decimal comma, at least `minDecimals` decimals.
 * `grouped: false` gives the form the field shows while it is being edited ("4250,50").
 */
export function formatNumberText(value: string | number | null | undefined, options: { minDecimals?: number; grouped?: boolean } = {}): string {
  if (value === null || value === undefined) return "";
  const text = typeof value === "number" ? (Number.isFinite(value) ? numberToPlain(value) : "") : value.trim();
  if (text === "") return "";
  const match = /^(-?)(\d*)(?:\.(\d*))?$/.exec(text);
  if (!match) return text;
  const [, sign, rawWhole, rawFraction = ""] = match;
  const whole = rawWhole.replace(/^0+(?=\d)/, "") || "0";
  const fraction = rawFraction.replace(/0+$/, "").padEnd(options.minDecimals ?? 0, "0");
  // A whole number of four to six digits stays ungrouped: "1.234" would read two ways.
  const ambiguous = fraction === "" && whole.length >= 4 && whole.length <= 6;
  const shownWhole = options.grouped === false || ambiguous ? whole : whole.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
  return `${sign}${shownWhole}${fraction === "" ? "" : `,${fraction}`}`;
}

/** A number as plain decimal text without an exponent ("0.0000001", not "1e-7"). */
export function numberToPlain(value: number): string {
  const text = String(value);
  if (!/e/i.test(text)) return text;
  const digits = Math.max(0, Math.min(20, -Math.floor(Math.log10(Math.abs(value))) + 15));
  return value.toFixed(digits).replace(/\.?0+$/, "");
}

/** The value of plain decimal text as a number; empty is `empty`, unreadable is NaN. */
export function plainToNumber(value: string | null, empty = 0): number {
  if (value === null) return Number.NaN;
  if (value.trim() === "") return empty;
  return /^-?\d+(\.\d+)?$/.test(value.trim()) ? Number(value) : Number.NaN;
}
