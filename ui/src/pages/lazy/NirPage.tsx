import { PlaceholderPage } from "../PlaceholderPage";

export function NirPage() {
  return <PlaceholderPage titleKey="shell.nav.nir" />;
}
