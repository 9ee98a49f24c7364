// The EUR rate of the micro-enterprise ceiling: the central bank's rate of 31 December of
// the year before, and while it cannot be had, the rate built in for the year.

/** The EUR rate used when the central bank's rate cannot be had. */
export function builtInEurRate(year: number): number {
  return year === 2026 ? 5.0985 : 5;
}

/** The day whose central-bank rate sets a year's ceiling: 31 December of the year before. */
export function ceilingRateDay(year: number): string {
  return `${year - 1}-12-31`;
}

/** The rate the ceiling uses: the central bank's answer when it is a rate, else the built-in one. */
export function ceilingEurRate(year: number, bnrAnswer: unknown): number {
  return typeof bnrAnswer === "number" && Number.isFinite(bnrAnswer) && bnrAnswer > 0 ? bnrAnswer : builtInEurRate(year);
}

/** The rate a ceiling is worked out at, with where it came from; no rate, and why, when neither source has one. */
export type CeilingRate = { rate: number; source: "bnr" | "table" } | { rate: null; reasons: string[] };

/**
 * The ceiling's rate for `year`: the central bank's for 31 December of the year before; when
 * that cannot be had, the rate the program's fiscal table holds for the last banking day of that
 * year; when neither answers, no rate with both reasons, so the card says why it has no figure
 * instead of working one out at a made-up rate.
 */
export async function resolveCeilingRate(
  year: number,
  fetchBnr: (currency: string, date: string) => Promise<unknown>,
  readTable: (year: number) => Promise<{ rate: string }>,
  describe: (error: unknown) => string,
): Promise<CeilingRate> {
  const reasons: string[] = [];
  try {
    const answer = await fetchBnr("EUR", ceilingRateDay(year));
    if (typeof answer === "number" && Number.isFinite(answer) && answer > 0) return { rate: answer, source: "bnr" };
  } catch (error) {
    reasons.push(describe(error));
  }
  try {
    const row = await readTable(year - 1);
    const rate = Number(row.rate);
    if (Number.isFinite(rate) && rate > 0) return { rate, source: "table" };
  } catch (error) {
    reasons.push(describe(error));
  }
  return { rate: null, reasons };
}
