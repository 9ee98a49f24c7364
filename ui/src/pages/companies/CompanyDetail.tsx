// The company detail page (/companies/$id): identity, address, contact and billing cards,
// the SPV connection and the ANAF certificates.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { useFailureText } from "../../lib/failureText";
import { queryKeys } from "../../lib/queryKeys";
import { tableClass, tdClass, thClass } from "../../components/parts";
import { available, laterHint } from "../../lib/later";
import { CompanyNotFound, Crumb, LaterHint, LoadingPage, PageHead, Pill, RegimeChip } from "./bits";
import { certificateDate, padNumber } from "./companyRules";
import type { Company } from "../../lib/api/types";

const DASH = "—";

function Rows({ rows }: { rows: [label: string, value: ReactNode][] }) {
  return (
    <dl className="m-0 gap-y-2 gap-x-4 grid grid-cols-[minmax(120px,max-content)_1fr] text-[13px]">
      {rows.map(([label, value]) => (
        <div key={label} className="contents">
          <dt className="text-(--text-muted)">{label}</dt>
          <dd className="m-0 min-w-0 wrap-anywhere">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function InfoCard({ title, extra, children, testId }: { title: string; extra?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <section className="card p-4.5" data-testid={testId}>
      <div className="mb-3 gap-2 flex items-center">
        <h3 className="m-0 text-[13.5px] font-semibold flex-1">{title}</h3>
        {extra}
      </div>
      {children}
    </section>
  );
}

const or = (value: string | null | undefined) => (value && value.trim() !== "" ? value : DASH);
const mono = (value: string | null | undefined) => <span className="mono">{or(value)}</span>;

export function CompanyDetail({ id }: { id: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const company = useQuery({ queryKey: queryKeys.companies.detail(id), queryFn: () => api.companies.get(id) });
  if (company.isPending) return <LoadingPage title={t("companies.detail.loadingTitle")} />;
  if (company.isError || !company.data) return <CompanyNotFound id={id} />;
  const c = company.data;
  const field = (key: string) => t(`companies.form.fields.${key}`);
  const number = `${c.invoiceSeries}-${padNumber(c.lastInvoiceNumber)}`;

  return (
    <section className="page" data-testid="company-detail">
      <PageHead
        crumb={<Crumb items={[{ label: t("companies.title"), to: "/companies" }, { label: c.legalName }]} />}
        title={c.legalName}
        chips={
          <>
            {c.spvEnabled ? (
              <Pill tone="ok" icon="checkC" testId="spv-chip">
                {t("companies.detail.spvActive")}
              </Pill>
            ) : (
              <Pill tone="neutral" icon="dot" testId="spv-chip">
                {t("companies.detail.spvInactive")}
              </Pill>
            )}
            <RegimeChip regime={c.taxRegime} />
          </>
        }
        sub={
          <span data-testid="company-sub">
            <span className="mono">{c.cui}</span> · {c.city}, {c.county} · {t("companies.form.subSeries")} <span className="mono">{number}</span>
          </span>
        }
        actions={
          <>
            <button type="button" className="btn" onClick={() => void navigate({ to: "/companies" })}>
              {t("companies.detail.back")}
            </button>
            <button type="button" className="btn primary" onClick={() => void navigate({ to: "/companies/$id/edit", params: { id: c.id } })}>
              <Icon name="pen" />
              {t("companies.actions.edit")}
            </button>
          </>
        }
      />
      <div className="gap-4 grid grid-cols-[repeat(auto-fit,minmax(360px,1fr))] [align-items:start]">
        <div className="gap-4 flex flex-col">
          <InfoCard title={t("companies.form.sections.identification")} testId="card-identification">
            <Rows
              rows={[
                [field("cui"), mono(c.cui)],
                [field("legalName"), c.legalName],
                ...(c.tradeName ? [[field("tradeName"), c.tradeName] as [string, ReactNode]] : []),
                [field("regCom"), mono(c.registryNumber)],
                [
                  field("vatPayer"),
                  c.vatPayer ? <span className="text-(--vr-success)">{`✓ ${t("companies.form.yes")}`}</span> : t("companies.form.no"),
                ],
                [field("taxRegime"), c.taxRegime === "profit" ? t("companies.form.regime.profit") : t("companies.form.regime.micro")],
              ]}
            />
          </InfoCard>
          <InfoCard title={t("companies.form.sections.address")}>
            <Rows
              rows={[
                [field("address"), c.address],
                [field("city"), c.city],
                [field("county"), c.county],
                [field("postalCode"), mono(c.postalCode)],
                [t("companies.detail.kv.country"), c.country],
              ]}
            />
          </InfoCard>
          <InfoCard title={t("companies.form.sections.representative")} testId="card-representative">
            <Rows
              rows={[
                [
                  t("companies.detail.kv.representative"),
                  [c.legalRepLastName, c.legalRepFirstName].filter((p) => p && p.trim()).join(" ") || (
                    <span className="text-(--vr-error)">{t("companies.detail.kv.none")}</span>
                  ),
                ],
                [field("legalRepFunction"), or(c.legalRepFunction)],
                [t("companies.detail.kv.caen"), c.caenCode ? mono(c.caenCode) : <span className="text-(--vr-error)">{t("companies.detail.kv.none")}</span>],
              ]}
            />
          </InfoCard>
          <InfoCard title={t("companies.detail.sections.contactPay")}>
            <Rows
              rows={[
                [field("email"), or(c.email)],
                [field("phone"), mono(c.phone)],
                [field("iban"), mono(c.iban)],
                [field("bank"), or(c.bankName)],
              ]}
            />
          </InfoCard>
        </div>
        <div className="gap-4 flex flex-col">
          <InfoCard title={t("companies.detail.sections.billing")}>
            <Rows
              rows={[
                [field("invoiceSeries"), mono(c.invoiceSeries)],
                [t("companies.detail.kv.lastNumber"), <span className="mono" data-testid="last-number">{padNumber(c.lastInvoiceNumber)}</span>],
              ]}
            />
          </InfoCard>
          <SpvCard company={c} />
          <CertificatesCard companyId={c.id} />
        </div>
      </div>
    </section>
  );
}

function SpvCard({ company }: { company: Company }) {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const queryClient = useQueryClient();
  const ready = available("anaf_authorize");
  const connect = useMutation({
    mutationFn: () => api.anaf.authorize(company.id),
    onSuccess: async (ok) => {
      if (ok === true) {
        await Promise.all([
          queryClient.invalidateQueries({ queryKey: queryKeys.companies.detail(company.id) }),
          queryClient.invalidateQueries({ queryKey: queryKeys.certificates.list(company.id) }),
        ]);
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
          className={`w-[32px] h-[32px] rounded-[16px] inline-flex items-center justify-center shrink-0 ${company.spvEnabled ? "text-(--vr-success)" : "text-(--text-dim)"} ${company.spvEnabled ? "bg-(--vr-success-bg)" : "bg-(--fill)"}`}
          aria-hidden="true"
        >
          <Icon name={company.spvEnabled ? "check" : "xMark"} />
        </span>
        <div className="flex-1">
          <div className="font-semibold text-[13px]">
            {company.spvEnabled ? t("companies.detail.spv.connectedTitle") : t("companies.detail.spv.notConnectedTitle")}
          </div>
          <p className="dim mt-0.5 text-[12.5px]">
            {company.spvEnabled ? t("companies.detail.spv.connectedDesc") : t("companies.detail.spv.notConnectedDesc")}
          </p>
        </div>
      </div>
      {!company.spvEnabled && (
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

function CertificatesCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const queryClient = useQueryClient();
  const listed = available("anaf_get_certificates");
  const canRefresh = available("anaf_refresh_certificate");
  const canRevoke = available("anaf_revoke_certificate");
  const certificates = useQuery({
    queryKey: queryKeys.certificates.list(companyId),
    queryFn: () => api.certificates.list(companyId),
    enabled: listed,
  });
  const reload = () => queryClient.invalidateQueries({ queryKey: queryKeys.certificates.list(companyId) });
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

  const list = certificates.data ?? [];
  let body: ReactNode;
  if (!listed) body = <LaterHint>{t("companies.later.certs")}</LaterHint>;
  else if (certificates.isPending) body = <p className="dim text-[13px]">{t("companies.loading")}</p>;
  else if (certificates.isError || list.length === 0) body = <p className="dim text-[13px]">{t("companies.detail.certs.empty")}</p>;
  else
    body = (
      <table className={tableClass}>
        <thead>
          <tr>
            <th className={thClass}>{t("companies.detail.certs.issued")}</th>
            <th className={thClass}>{t("companies.detail.certs.expires")}</th>
            <th className={thClass}>{t("companies.detail.certs.status")}</th>
            <th className={thClass} />
          </tr>
        </thead>
        <tbody>
          {list.map((cert) => (
            <tr key={cert.id}>
              <td className={`mono ${tdClass}`}>
                {certificateDate(cert.issuedAt)}
              </td>
              <td className={`mono ${tdClass}`}>
                {certificateDate(cert.expiresAt)}
              </td>
              <td className={tdClass}>
                {cert.isActive ? (
                  <Pill tone="ok" icon="check">
                    {t("companies.detail.certs.active")}
                  </Pill>
                ) : (
                  <Pill tone="neutral">{t("companies.detail.certs.inactive")}</Pill>
                )}
              </td>
              <td className={`${tdClass} text-right`}>
                <button type="button" className="btn" disabled={!canRevoke || revoke.isPending} onClick={() => revoke.mutate()}>
                  {t("companies.detail.certs.revoke")}
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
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
