// The contacts' queries: their keys (the list of a filter, a contact, a search, all under one
// prefix) and the refresh after a contact is created, changed, deleted or imported.

import { useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";

export const contactKeys = queryKeys.contacts;

/** After any change of a company's partners: every contact list, search and detail again. */
export function useContactsRefresh() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: contactKeys.all });
}
