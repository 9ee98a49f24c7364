// The shell's own queries: the command palette's search over a company's records.

export const paletteKeys = {
  search: (companyId: string | null, term: string) => ["palette", "search", companyId, term] as const,
};
