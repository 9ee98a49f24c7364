// The company detail page (/companies/$id): identity, address, contact and billing cards,
// the SPV connection and the ANAF certificates.

import { useNavigate } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { useCompany } from "../../lib/queries/companies";
import { useAnafAuth } from "../../lib/queries/settings";
import { CompanyNotFound, Crumb, LoadingPage, PageHead, Pill, RegimeChip } from "../../components/DirectoryParts";
import { padNumber } from "./companyForm";
import { SpvCard, CertificatesCard } from "./CompanyCards";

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

export function InfoCard({ title, extra, children, testId }: { title: string; extra?: ReactNode; children: ReactNode; testId?: string }) {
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
export const mono = (value: string | null | undefined) => <span className="mono">{or(value)}</span>;

export function CompanyDetail({ id }: { id: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const company = useCompany(id);
  const anafConnected = useAnafAuth(id, { staleTime: 30_000 }).data === true;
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
            {c.spvEnabled || anafConnected ? (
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
