import { AppInfoCard } from "../AppInfoCard";
import { PlaceholderPage } from "../PlaceholderPage";

export function SettingsPage() {
  return (
    <>
      <PlaceholderPage titleKey="shell.pages.settings" />
      <div className="page">
        <AppInfoCard />
      </div>
    </>
  );
}
