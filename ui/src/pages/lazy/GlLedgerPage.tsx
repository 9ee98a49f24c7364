import { PlaceholderPage } from "../PlaceholderPage";

export function GlLedgerPage() {
  return <PlaceholderPage titleKey="shell.nav.ledger" />;
}
