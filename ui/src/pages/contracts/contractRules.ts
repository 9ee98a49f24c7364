// What the contracts screen decides without the backend: tabs, search, the moves a
// status offers, the count text and the form's arguments.

export type ContractStatus = "draft" | "active" | "expired" | "terminated";
export type Tab = "all" | ContractStatus;
export const TABS: readonly Tab[] = ["all", "draft", "active", "expired", "terminated"];

export type Contract = {
  id: string;
  companyId: string;
  contactId: string | null;
  number: string | null;
  title: string;
  object: string | null;
  value: string | null;
  currency: string;
  startDate: string;
  endDate: string | null;
  status: string;
  paymentTermsDays: number | null;
  autoRenew: boolean;
  renewalNoticeDays: number;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
};

/** The statuses a contract may be moved to by hand from the one it has (not itself). */
export function nextStatuses(status: string): ContractStatus[] {
  switch (status) {
    case "draft":
      return ["active", "terminated"];
    case "active":
      return ["expired", "terminated"];
    case "expired":
      return ["active", "terminated"];
    default:
      return [];
  }
}

export function filterContracts(list: readonly Contract[], tab: Tab, search: string): Contract[] {
  const q = search.trim().toLocaleLowerCase("ro");
  return list.filter(
    (c) =>
      (tab === "all" || c.status === tab) &&
      (q === "" || [c.title, c.number ?? "", c.object ?? ""].some((s) => s.toLocaleLowerCase("ro").includes(q))),
  );
}

/** "1 contract", "0 contracte", "5 contracte", "20 de contracte" (Romanian: "de" from 20 on, but not after 1–19 in the last two digits). */
export function contractCount(n: number): string {
  if (n === 1) return "1 contract";
  const rest = n % 100;
  if (n >= 20 && (rest === 0 || rest >= 20)) return `${n} de contracte`;
  return `${n} contracte`;
}

export type ContractForm = {
  title: string;
  number: string;
  contactId: string | null;
  object: string;
  value: string;
  currency: string;
  startDate: string;
  endDate: string;
  status: "draft" | "active";
  paymentTermsDays: string;
  autoRenew: boolean;
  renewalNoticeDays: string;
  notes: string;
};

export function emptyForm(today: string): ContractForm {
  return {
    title: "",
    number: "",
    contactId: null,
    object: "",
    value: "",
    currency: "RON",
    startDate: today,
    endDate: "",
    status: "active",
    paymentTermsDays: "",
    autoRenew: false,
    renewalNoticeDays: "30",
    notes: "",
  };
}

export function formOf(c: Contract): ContractForm {
  return {
    title: c.title,
    number: c.number ?? "",
    contactId: c.contactId,
    object: c.object ?? "",
    value: c.value ?? "",
    currency: c.currency,
    startDate: c.startDate,
    endDate: c.endDate ?? "",
    status: c.status === "draft" ? "draft" : "active",
    paymentTermsDays: c.paymentTermsDays === null ? "" : String(c.paymentTermsDays),
    autoRenew: c.autoRenew,
    renewalNoticeDays: String(c.renewalNoticeDays),
    notes: c.notes ?? "",
  };
}

const orNull = (s: string) => (s.trim() === "" ? null : s.trim());
const wholeOrNull = (s: string) => (/^-?\d+$/.test(s.trim()) ? Number(s.trim()) : null);

/** The arguments of create_contract (or update_contract with `id`): blank texts are left out. */
export function argsOf(companyId: string, f: ContractForm, id?: string): Record<string, unknown> {
  const args: Record<string, unknown> = {
    companyId,
    title: f.title.trim(),
    number: orNull(f.number),
    contactId: f.contactId,
    object: orNull(f.object),
    value: orNull(f.value),
    currency: orNull(f.currency) ?? "RON",
    startDate: f.startDate.trim(),
    endDate: orNull(f.endDate),
    paymentTermsDays: wholeOrNull(f.paymentTermsDays),
    autoRenew: f.autoRenew,
    renewalNoticeDays: wholeOrNull(f.renewalNoticeDays) ?? 30,
    notes: orNull(f.notes),
  };
  if (id === undefined) args.status = f.status;
  else args.id = id;
  return args;
}
