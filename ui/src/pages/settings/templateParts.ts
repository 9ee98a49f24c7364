// The label and hint styles of the invoice-template card.

export const label = "mb-1 text-[13px] font-medium block";
export const hint = "mx-0 mt-1 mb-0 text-[12px] text-(--text-dim)";
