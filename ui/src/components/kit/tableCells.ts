// The cell classes the shared table and its group lines share.

export const ALIGN = { left: "text-left", right: "text-right tabular-nums", center: "text-center" } as const;

/** The classes given, without empty ones; no attribute at all when none is left. */
export function classes(...names: (string | undefined)[]): string | undefined {
  const joined = names.filter(Boolean).join(" ");
  return joined === "" ? undefined : joined;
}
