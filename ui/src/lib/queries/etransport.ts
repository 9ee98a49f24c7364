// The e-Transport declarations' queries: a company's register of sent declarations.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";

export const etransportKeys = {
  declarations: queryKeys.etransportDecls,
};

/** A declaration sent, refused or its state read again: the company's register. */
export function useEtransportRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: etransportKeys.declarations(companyId) });
}

export function useEtransportDeclarations(companyId: string) {
  return useQuery({ queryKey: etransportKeys.declarations(companyId), queryFn: () => api.etransport.listDeclarations(companyId) });
}
