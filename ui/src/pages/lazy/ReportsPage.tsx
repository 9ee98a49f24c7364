import { useSearch } from "@tanstack/react-router";
import { PlaceholderPage } from "../PlaceholderPage";
import { AccountingExportView } from "../reports/AccountingExportTab";

export function ReportsPage() {
  const { view } = useSearch({ strict: false }) as { view?: string };
  if (view === "accounting-export") return <AccountingExportView />;
  return <PlaceholderPage titleKey="shell.nav.reports" />;
}
