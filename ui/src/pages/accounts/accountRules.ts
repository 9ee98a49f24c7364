// The rules of the chart-of-accounts page that need no React: which rows show and in what
// order, the class groups, the pages, and what the account dialog and the switch send.

import type { Account, AccountInput, UpdateAccountInput } from "../../lib/api/types";
import { searchKey } from "../../lib/searchText";

export const PAGE_SIZE = 50;
export type Tab = "all" | "active";

/** The rows of the tab and the search, by class (none last) and then by code as people read it. */
export function visibleAccounts(accounts: readonly Account[], tab: Tab, search: string): Account[] {
  const needle = searchKey(search.trim());
  const collator = new Intl.Collator("ro", { numeric: true });
  return accounts
    .filter((a) => (tab === "active" ? a.active : true))
    .filter((a) => needle === "" || searchKey(a.accountCode).includes(needle) || searchKey(a.accountName).includes(needle))
    .sort((a, b) => (a.accountClass ?? 99) - (b.accountClass ?? 99) || collator.compare(a.accountCode, b.accountCode));
}

/** The translation key and values of a class label. */
export function classLabel(accountClass: number | null): { key: string; n?: number } {
  if (accountClass === null || accountClass === undefined) return { key: "accounts.class.none" };
  if (Number.isInteger(accountClass) && accountClass >= 1 && accountClass <= 9) return { key: `accounts.class.${accountClass}` };
  return { key: "accounts.class.generic", n: accountClass };
}

/** Whether a class-group row stands before the row at `index` of the page. */
export function startsGroup(rows: readonly Account[], index: number): boolean {
  return index === 0 || (rows[index - 1].accountClass ?? null) !== (rows[index].accountClass ?? null);
}

export type PageView = { page: number; pages: number; first: number; last: number; buttons: number[] };

export function pageView(total: number, chosen: number): PageView {
  const pages = Math.max(1, Math.ceil(total / PAGE_SIZE));
  const page = Math.min(Math.max(1, chosen), pages);
  const start = Math.max(1, Math.min(page - 2, pages - 4));
  const end = Math.min(pages, start + 4);
  const buttons: number[] = [];
  for (let i = start; i <= end; i++) buttons.push(i);
  return { page, pages, first: total === 0 ? 0 : (page - 1) * PAGE_SIZE + 1, last: Math.min(total, page * PAGE_SIZE), buttons };
}

/** The switch's update: the row as it is with `active` turned over; absent class or parent stay absent. */
export function toggleInput(a: Account): UpdateAccountInput {
  const input: UpdateAccountInput = { accountCode: a.accountCode, accountName: a.accountName, active: !a.active };
  if (a.accountClass !== null) input.accountClass = a.accountClass;
  if (a.parentCode !== null) input.parentCode = a.parentCode;
  return input;
}

export type DialogValues = { accountCode: string; accountClass: string; accountName: string; parentCode: string; active: boolean };

export function initialValues(a: Account | null): DialogValues {
  if (!a) return { accountCode: "", accountClass: "", accountName: "", parentCode: "", active: true };
  return {
    accountCode: a.accountCode,
    accountClass: a.accountClass === null ? "" : String(a.accountClass),
    accountName: a.accountName,
    parentCode: a.parentCode ?? "",
    active: a.active,
  };
}

/** The checks of a save: the key of the code's and of the name's refusal, empty when fine. */
export function dialogErrors(v: DialogValues): { code: string; name: string } {
  return {
    code: v.accountCode.trim() === "" ? "accounts.modal.codeRequired" : "",
    name: v.accountName.trim() === "" ? "accounts.modal.nameRequired" : "",
  };
}

/** What a save sends: code and name trimmed, the class as chosen, the parent trimmed or left out. */
export function dialogInput(v: DialogValues): AccountInput {
  const input: AccountInput = { accountCode: v.accountCode.trim(), accountName: v.accountName.trim(), active: v.active };
  if (v.accountClass !== "") input.accountClass = Number(v.accountClass);
  const parent = v.parentCode.trim();
  if (parent !== "") input.parentCode = parent;
  return input;
}
