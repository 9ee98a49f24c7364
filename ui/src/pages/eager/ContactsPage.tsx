import { ContactsList } from "../contacts/ContactsList";

export function ContactsPage() {
  return <ContactsList />;
}
