// The e-Transport page: a declaration for the active company filled in, checked, looked at
// as XML and sent to ANAF, then the register of the declarations sent with the state of
// each code (in processing, valid, expiring, expired, rejected).

import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { MessagePage } from "../../components/ListParts";
import type { EtransportDeclarationRow } from "../../lib/api/anaf";
import { useAppStore } from "../../lib/store";
import { EtransportForm, useEtransportForm } from "./EtransportForm";
import { Register } from "./EtransportRegister";
import { useEtransportDeclarations } from "../../lib/queries/etransport";
import { useCompany } from "../../lib/queries/companies";

export function EtransportPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId)
    return (
      <MessagePage testId="etransport" title={t("etransport.title")}>
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("etransport.selectCompany")}</p>
      </MessagePage>
    );
  return <EtransportScreen companyId={companyId} />;
}

function EtransportScreen({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const company = useCompany(companyId);
  const register = useEtransportDeclarations(companyId);
  const rows: EtransportDeclarationRow[] = register.data ?? [];
  // The register follows a row through its states: asked again while one is open.
  const open = rows.some((r) => r.state === "SUBMITTED" || r.state === "UNCONFIRMED" || r.state === "UPLOAD_STARTED");
  useEffect(() => {
    if (!open) return;
    const timer = setInterval(() => void register.refetch(), 5000);
    return () => clearInterval(timer);
  }, [open, register]);
  const draft = useEtransportForm(companyId, company.data ? { cui: company.data.cui ?? "", legalName: company.data.legalName } : undefined);

  return (
    <section className="page" data-testid="etransport">
      <div className="mb-3">
        <h2 className="page-title gap-2 flex items-center">
          {t("etransport.title")}
          <span className="chip">{t("etransport.schemaChip")}</span>
        </h2>
        <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">{t("etransport.sub")}</p>
      </div>
      <div className="banner info mb-3 text-[13px]" data-testid="etransport-info">
        {/* One body: the banner lays its children out side by side, which cut the sentence into columns. */}
        <span className="banner-body">
          {t("etransport.infoBanner.p1")} <b>{t("etransport.infoBanner.b1")}</b> {t("etransport.infoBanner.p2")}{" "}
          <b>{t("etransport.infoBanner.b2")}</b> {t("etransport.infoBanner.p3")} <b>{t("etransport.infoBanner.b3")}</b>{" "}
          {t("etransport.infoBanner.p4")} <b>{t("etransport.infoBanner.b4")}</b> {t("etransport.infoBanner.p5")}{" "}
          <b>{t("etransport.infoBanner.b5")}</b>
          {t("etransport.infoBanner.p6")}
        </span>
      </div>

      <EtransportForm state={draft} companyName={company.data?.legalName ?? ""} />

      <Register rows={rows} />
    </section>
  );
}
