// The label style of the transfer forms.

export const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";
