// What a declaration's dialog proposes from the company's own data.

import { useEffect } from "react";
import { api } from "./api";
import { useCompany } from "./queries/companies";

/** Puts the company's main CAEN code into a field the user has not typed in yet. */
export function useProposedCaen(companyId: string, current: string, set: (caen: string) => void) {
  const caen = useCompany(companyId, { enabled: companyId !== "" }).data?.caenCode?.trim() ?? "";
  useEffect(() => {
    if (caen !== "" && current === "") set(caen);
    // Only when the company's code arrives: a field the user emptied stays empty.
  }, [caen]);
}

type SetupSteps = { seedChart: (companyId: string) => Promise<unknown>; mainLocation: (companyId: string) => Promise<unknown> };

const setupSteps: SetupSteps = {
  seedChart: (companyId) => api.accounts.seedStandard(companyId),
  mainLocation: (companyId) => api.gestiuni.getDefaultId(companyId),
};

/**
 * Makes a company just created on the screens ready for its first documents: the standard chart
 * of accounts (the ledger books on it) and its main stock location (a reception note enters goods
 * into one). Both commands leave what exists alone. The company stands whatever happens here: a
 * failure is answered as its error for the screen to tell, never thrown.
 */
export async function readyNewCompany(companyId: string, steps: SetupSteps = setupSteps): Promise<unknown | null> {
  try {
    // One after the other: each writes in its own transaction.
    await steps.seedChart(companyId);
    await steps.mainLocation(companyId);
    return null;
  } catch (error) {
    return error;
  }
}
