// The buyer field of the invoice form: the shared partner picker, offering customers only.

import { ContactPicker } from "../../components/ContactPicker";
import type { Contact } from "../contacts/contactRules";

export type { Contact };

const CUSTOMERS = ["CUSTOMER", "BOTH"] as const;

export function BuyerPicker(props: { companyId: string; value: Contact | null; onChange: (contact: Contact | null) => void }) {
  return <ContactPicker value={props.value} onChange={props.onChange} companyId={props.companyId} filterType={CUSTOMERS} width="100%" />;
}
