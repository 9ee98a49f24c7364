import { SettingsPage as Screen } from "../settings/SettingsScreen";

export function SettingsPage() {
  return <Screen />;
}
