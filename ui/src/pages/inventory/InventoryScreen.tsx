// Stock-taking of the active company: the sessions of one fiscal year, the dialog that opens
// a session, and the view of one session where counted quantities and causes are typed, the
// session is finalised into the inventory register and its differences are posted.

import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { MessagePage } from "../../components/ListParts";
import { api } from "../../lib/api";
import { companyKeys } from "../../lib/queries/companies";
import type { InventorySession } from "../../lib/api/inventoryTypes";
import { useAppStore } from "../../lib/store";
import { SessionView } from "./SessionView";
import { SessionList } from "./SessionList";

function useCompanyName(companyId: string | null): string {
  const companies = useQuery({ queryKey: companyKeys.list(), queryFn: () => api.companies.list() });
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
