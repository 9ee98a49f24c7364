// The payroll tables' cell classes and chip tones.



export const th = "px-2.5 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
export const thNum = `${th} text-right`;
export const td = "px-2.5 py-2 border-b border-b-(--border) text-[13px] align-middle";
export const tdNum = `${td} text-right tabular-nums whitespace-nowrap`;
export const chipTone: Record<string, string> = {
  plain: "text-(--text-muted) border-(--border)",
  green: "text-(--ok,#15803d) border-[color-mix(in_srgb,#15803d_35%,transparent)]",
  amber: "text-(--warn,#b45309) border-[color-mix(in_srgb,#b45309_35%,transparent)]",
  dim: "text-(--text-dim) border-(--border)",
};
