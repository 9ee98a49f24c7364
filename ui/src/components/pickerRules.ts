import type { Contact, ContactType } from "../lib/api/types";
// What the contact picker's list shows, apart from the screen.


/** The search reply, limited to the given partner types when a limit is given. */
export function pickerResults(reply: readonly Contact[] | undefined, filterType?: readonly ContactType[]): Contact[] {
  const list = reply ?? [];
  return filterType ? list.filter((c) => (filterType as readonly string[]).includes(c.contactType)) : [...list];
}

export type PickerState = "minChars" | "searching" | "empty" | "results";

export function pickerState({ query, searching, count }: { query: string; searching: boolean; count: number }): PickerState {
  if (query.length < 2) return "minChars";
  if (searching) return "searching";
  return count === 0 ? "empty" : "results";
}

/** Whether the list ends with the line that more partners or articles match than it shows: only under rows of
 *  the typed text, when the search found more than its page. */
export function showsMore(state: PickerState, page: { more: boolean } | undefined): boolean {
  return state === "results" && page?.more === true;
}
