import { PlaceholderPage } from "../PlaceholderPage";

export function DeconturiPage() {
  return <PlaceholderPage titleKey="shell.nav.deconturi" />;
}
