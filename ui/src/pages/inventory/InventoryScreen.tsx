// Stock-taking of the active company: the sessions of one fiscal year, the dialog that opens
// a session, and the view of one session where counted quantities and causes are typed, the
// session is finalised into the inventory register and its differences are posted.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { MessagePage } from "../../components/ListParts";
import type { InventorySession } from "../../lib/api/inventoryTypes";
import { useAppStore } from "../../lib/store";
import { SessionView } from "./SessionView";
import { SessionList } from "./SessionList";
import { useCompanies } from "../../lib/queries/companies";

function useCompanyName(companyId: string | null): string {
  const companies = useCompanies();
  return companies.data?.find((c) => c.id === companyId)?.legalName ?? "";
}

export function InventoryScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const companyName = useCompanyName(companyId);
  const [open, setOpen] = useState<InventorySession | null>(null);
  if (!companyId) return <MessagePage testId="inventory" title={t("inventory.pageTitle")} text={t("inventory.selectCompany")} />;
  if (open) return <SessionView companyId={companyId} session={open} onBack={() => setOpen(null)} />;
  return <SessionList companyId={companyId} companyName={companyName} onOpen={setOpen} />;
}
