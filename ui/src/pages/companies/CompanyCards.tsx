// The company detail's cards of SPV access and of its certificates.

import { useMutation } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { useFailureText } from "../../lib/failureText";
import { useCertificates, useCompanyRefresh } from "../../lib/queries/companies";
import { DataTable, type Column } from "../../components/kit";
import { available, laterHint } from "../../lib/later";
import { Pill } from "../../components/DirectoryParts";
import { LaterHint } from "../../components/Badges";
import { certificateDate } from "./companyRules";
import type { Company } from "../../lib/api/types";
import { InfoCard } from "./CompanyDetail";
import { useAnafAuth } from "../../lib/queries/settings";

export function SpvCard({ company }: { company: Company }) {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const refreshCompany = useCompanyRefresh();
  const ready = available("anaf_authorize");
  const signedIn = useAnafAuth(company.id, { staleTime: 30_000 }).data === true;
  const connected = company.spvEnabled || signedIn;
  const connect = useMutation({
    mutationFn: () => api.anaf.authorize(company.id),
    onSuccess: async (ok) => {
      if (ok === true) {
        await refreshCompany.anafConnected(company.id);
        notify.success(t("companies.detail.spv.notifyConnected"));
      } else {
        notify.error(t("companies.detail.spv.notifyCancelled"));
      }
    },
    onError: (error) => notify.error(failureText(error, t("companies.detail.spv.notifyFailed"))),
  });
  return (
    <InfoCard title={t("companies.detail.spv.title")} testId="card-spv">
      <div className="gap-3 flex items-start">
        <span
          className={`w-[32px] h-[32px] rounded-[16px] inline-flex items-center justify-center shrink-0 ${connected ? "text-(--vr-success)" : "text-(--text-dim)"} ${connected ? "bg-(--vr-success-bg)" : "bg-(--fill)"}`}
          aria-hidden="true"
        >
          <Icon name={connected ? "check" : "xMark"} />
        </span>
        <div className="flex-1">
          <div className="font-semibold text-[13px]">
            {connected ? t("companies.detail.spv.connectedTitle") : t("companies.detail.spv.notConnectedTitle")}
          </div>
          <p className="dim mt-0.5 text-[12.5px]">
            {connected ? t("companies.detail.spv.connectedDesc") : t("companies.detail.spv.notConnectedDesc")}
          </p>
        </div>
      </div>
      {!connected && (
        <div className="mt-3 gap-2.5 flex items-center flex-wrap">
          <button type="button" className="btn primary" disabled={!ready || connect.isPending} onClick={() => connect.mutate()}>
            <Icon name="shield" />
            {connect.isPending ? t("companies.detail.spv.authorizing") : t("companies.detail.spv.connect")}
          </button>
          {!ready && <LaterHint>{t(laterHint("anaf_authorize"))}</LaterHint>}
        </div>
      )}
    </InfoCard>
  );
}

export function CertificatesCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const refreshCompany = useCompanyRefresh();
  const listed = available("anaf_get_certificates");
  const canRefresh = available("anaf_refresh_certificate");
  const canRevoke = available("anaf_revoke_certificate");
  const certificates = useCertificates(companyId, { enabled: listed });
  const reload = () => refreshCompany.certificates(companyId);
  const refresh = useMutation({
    mutationFn: () => api.certificates.refresh(companyId),
    onSuccess: async () => {
      await reload();
      notify.success(t("companies.detail.certs.notifyRefreshed"));
    },
    onError: (error) => notify.error(failureText(error, t("companies.detail.certs.notifyRefreshError"))),
  });
  // The command acts on the company's authorisation as a whole, whichever row was used.
  const revoke = useMutation({
    mutationFn: () => api.certificates.revoke(companyId),
    onSuccess: async () => {
      await reload();
      notify.success(t("companies.detail.certs.notifyRevoked"));
    },
    onError: (error) => notify.error(failureText(error, t("companies.detail.certs.notifyRevokeError"))),
  });

  const columns: Column<NonNullable<typeof certificates.data>[number]>[] = [
    { key: "issued", header: t("companies.detail.certs.issued"), className: "mono", cell: (cert) => certificateDate(cert.issuedAt) },
    { key: "expires", header: t("companies.detail.certs.expires"), className: "mono", cell: (cert) => certificateDate(cert.expiresAt) },
    {
      key: "status",
      header: t("companies.detail.certs.status"),
      cell: (cert) =>
        cert.isActive ? (
          <Pill tone="ok" icon="check">
            {t("companies.detail.certs.active")}
          </Pill>
        ) : (
          <Pill tone="neutral">{t("companies.detail.certs.inactive")}</Pill>
        ),
    },
    {
      key: "revoke",
      header: "",
      align: "right",
      cell: () => (
        <button type="button" className="btn" disabled={!canRevoke || revoke.isPending} onClick={() => revoke.mutate()}>
          {t("companies.detail.certs.revoke")}
        </button>
      ),
    },
  ];
  const list = certificates.data ?? [];
  let body: ReactNode;
  if (!listed) body = <LaterHint>{t("companies.later.certs")}</LaterHint>;
  else if (certificates.isPending) body = <p className="dim text-[13px]">{t("companies.loading")}</p>;
  else if (certificates.isError || list.length === 0) body = <p className="dim text-[13px]">{t("companies.detail.certs.empty")}</p>;
  else
    body = (
      <DataTable rows={list} columns={columns} rowKey={(cert) => cert.id} />
    );

  return (
    <InfoCard
      title={t("companies.detail.certs.title")}
      testId="card-certificates"
      extra={
        <button type="button" className="btn" disabled={!canRefresh || refresh.isPending} onClick={() => refresh.mutate()}>
          <Icon name="sync" />
          {refresh.isPending ? t("companies.detail.certs.authorizing") : t("companies.detail.certs.reauth")}
        </button>
      }
    >
      {body}
    </InfoCard>
  );
}
