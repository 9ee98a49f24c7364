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
