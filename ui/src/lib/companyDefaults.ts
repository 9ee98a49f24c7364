// What a declaration's dialog proposes from the company's own data.

import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import { api } from "./api";
import { queryKeys } from "./queryKeys";

export function useCompanyDetail(companyId: string) {
  return useQuery({
    queryKey: queryKeys.companies.detail(companyId),
    queryFn: () => api.companies.get(companyId),
    enabled: companyId !== "",
  });
}

/** Puts the company's main CAEN code into a field the user has not typed in yet. */
export function useProposedCaen(companyId: string, current: string, set: (caen: string) => void) {
  const caen = useCompanyDetail(companyId).data?.caenCode?.trim() ?? "";
  useEffect(() => {
    if (caen !== "" && current === "") set(caen);
    // Only when the company's code arrives: a field the user emptied stays empty.
  }, [caen]);
}
