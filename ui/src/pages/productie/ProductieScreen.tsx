// The production screen of the active company: the bills of materials ("rețete"), the
// production orders with their execution and cancellation, the one-step production form,
// the planned-order form and an order's detail with its two printed notes.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { MessagePage } from "../../components/ListParts";
import { useAppStore } from "../../lib/store";
import { OrderDetail } from "./OrderDetail";
import { Lookups } from "./lookups";
import { View } from "./views";
import { ListView } from "./ProductieList";
import { BomForm } from "./BomForm";
import { ProduceForm, PlannedForm } from "./OrderForms";
import { useBoms } from "../../lib/queries/production";
import { useLocations } from "../../lib/queries/stock";
import { useCompanies } from "../../lib/queries/companies";

export function ProductieScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="productie" title={t("productie.title")}>
        <div className="card p-4 text-(--text-dim) text-[13px]">{t("productie.selectCompany")}</div>
      </MessagePage>
    );
  }
  return <ProductieBody key={companyId} companyId={companyId} />;
}

function ProductieBody({ companyId }: { companyId: string }) {
  const [view, setView] = useState<View>({ mode: "list", tab: "bom" });
  const gestiuni = useLocations(companyId);
  const boms = useBoms(companyId);
  const companies = useCompanies();
  const company = companies.data?.find((c) => c.id === companyId);
  const look: Lookups = {
    locations: gestiuni.data ?? [],
    boms: boms.data ?? [],
    productName: (id) => (boms.data ?? []).find((b) => b.productId === id && b.productName)?.productName ?? id,
    locationName: (id) => (gestiuni.data ?? []).find((g) => g.id === id)?.denumire ?? id,
    bomName: (id) => (boms.data ?? []).find((b) => b.id === id)?.name ?? id,
  };
  const toList = (tab: "bom" | "orders") => setView({ mode: "list", tab });
  switch (view.mode) {
    case "bom-form":
      return <BomForm companyId={companyId} look={look} bom={view.bom} onDone={() => toList("bom")} />;
    case "produce-form":
      return <ProduceForm companyId={companyId} look={look} onCancel={() => toList("orders")} onDone={(id) => setView({ mode: "order-detail", orderId: id })} />;
    case "planned-form":
      return <PlannedForm companyId={companyId} look={look} onDone={() => toList("orders")} />;
    case "order-detail":
      return <OrderDetail companyId={companyId} orderId={view.orderId} look={look} onBack={() => toList("orders")} />;
    default:
      return (
        <ListView
          companyId={companyId}
          companyName={company?.legalName ?? ""}
          tab={view.tab}
          look={look}
          bomsQuery={boms}
          onTab={(tab) => setView({ mode: "list", tab })}
          onOpen={(next) => setView(next)}
        />
      );
  }
}
