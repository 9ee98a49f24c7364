import { PlaceholderPage } from "../PlaceholderPage";

export function ContactsPage() {
  return <PlaceholderPage titleKey="shell.nav.contacts" />;
}
