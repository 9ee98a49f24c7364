// The goods reception notes of the active company: the list with its tabs and search, the
// form of a new note (by hand or proposed from a received invoice), and one note in the
// layout of the printed form 14-3-1A with its finalisation.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { MessagePage } from "../../components/ListParts";
import { useAppStore } from "../../lib/store";
import { NirList } from "./NirList";
import { NirCreateModal } from "./NirCreateModal";
import { NirDetailView } from "./NirDetail";
import { useCompanies } from "../../lib/queries/companies";
import { useLocations } from "../../lib/queries/stock";

type View = { mode: "list" } | { mode: "create" } | { mode: "detail"; id: string };

export function NirScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="nir" title={t("nir.title")}>
        <div className="card p-4 text-(--text-dim) text-[13px]">{t("nir.selectCompany")}</div>
      </MessagePage>
    );
  }
  return <NirPageBody key={companyId} companyId={companyId} />;
}

function NirPageBody({ companyId }: { companyId: string }) {
  const [view, setView] = useState<View>({ mode: "list" });
  const gestiuni = useLocations(companyId);
  const companies = useCompanies();
  const company = companies.data?.find((c) => c.id === companyId) ?? companies.data?.[0];
  const locations = gestiuni.data ?? [];
  if (view.mode === "detail") {
    return <NirDetailView companyId={companyId} id={view.id} locations={locations} onBack={() => setView({ mode: "list" })} />;
  }
  return (
    <>
      <NirList companyId={companyId} companyName={company?.legalName ?? ""} onNew={() => setView({ mode: "create" })} onOpen={(id) => setView({ mode: "detail", id })} />
      {view.mode === "create" && (
        <NirCreateModal companyId={companyId} locations={locations} onClose={() => setView({ mode: "list" })} onSaved={(id) => setView({ mode: "detail", id })} />
      )}
    </>
  );
}
