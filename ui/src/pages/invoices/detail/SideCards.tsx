// The right-hand column of the invoice page: the customer, the invoice's details and its
// payments.

import { useTranslation } from "react-i18next";
import type { Company, Contact, Invoice } from "../../../lib/api/types";
import { formatNumber } from "../../../lib/format";
import { DetailCard, KV, PartyCard, PartyHead } from "../../../components/DocumentParts";

export function ClientCard({ invoice, customer }: { invoice: Invoice; customer: Contact | undefined }) {
  const { t } = useTranslation();
  return (
    <PartyCard title={t("invoices.detail.client")} linkLabel={t("invoices.detail.seeContact")} testId="detail-client">
      {customer ? (
        <>
          <PartyHead name={customer.legalName} />
          <KV k={t("invoices.detail.cui")} v={<span className="mono">{customer.cui ?? "—"}</span>} />
          <KV k={t("invoices.detail.address")} v={[customer.address, customer.city, customer.county].filter(Boolean).join(", ") || "—"} />
          <KV k={t("invoices.detail.emailLabel")} v={customer.email ?? "—"} />
          <KV k={t("invoices.detail.phone")} v={customer.phone ?? "—"} />
          <KV
            k={t("invoices.detail.vatLabel")}
            v={`${customer.vatPayer ? t("invoices.detail.vatPayer") : t("invoices.detail.notVatPayer")} · ${t("invoices.detail.cashVat")} ${customer.cashVat ? t("invoices.detail.yes") : t("invoices.detail.no")}`}
          />
        </>
      ) : (
        <KV k={t("invoices.detail.clientId")} v={<span className="mono">{invoice.contactId}</span>} />
      )}
    </PartyCard>
  );
}

export function DetailsCard({ invoice, company, notes }: { invoice: Invoice; company: Company | undefined; notes: string }) {
  const { t } = useTranslation();
  return (
    <DetailCard title={t("invoices.detail.details")} testId="detail-details">
      <KV k={t("invoices.detail.series")} v={<span className="mono">{invoice.series}</span>} />
      <KV k={t("invoices.detail.supplier")} v={company ? `${company.legalName} · ${company.cui}` : invoice.companyId} />
      <KV k={t("invoices.detail.currency")} v={invoice.currency} />
      {invoice.exchangeRate !== null && <KV k={t("invoices.detail.exchangeRate")} v={formatNumber(invoice.exchangeRate, 4)} />}
      <KV
        k={t("invoices.detail.attachments")}
        v={
          invoice.xmlPath === null && invoice.pdfPath === null ? (
            <span className="text-(--text-dim)">{t("invoices.detail.noFiles")}</span>
          ) : (
            <>
              {invoice.xmlPath !== null && <div className="mono">{t("invoices.detail.xmlFile", { number: invoice.fullNumber })}</div>}
              {invoice.pdfPath !== null && <div className="mono">{t("invoices.detail.pdfFile", { number: invoice.fullNumber })}</div>}
            </>
          )
        }
      />
      {notes !== "" && <KV k={t("invoices.detail.notes")} v={<span className="whitespace-pre-line">{notes}</span>} testId="detail-notes" />}
    </DetailCard>
  );
}

export function PaymentsCard() {
  const { t } = useTranslation();
  return (
    <DetailCard title={t("invoices.detail.payments")} extra={<span title={t("invoices.later.payments")} className="pill cursor-default opacity-60">—</span>}>
      <p className="m-0 text-[13px] text-(--text-dim)">{t("invoices.detail.noPayments")}</p>
      <p className="mx-0 mt-1.5 mb-0 text-[11.5px] text-(--text-dim)">{t("invoices.later.payments")}</p>
    </DetailCard>
  );
}
