// The new-invoice and edit pages: their guards, the reads they need, then the shared form.

import { Link, useParams } from "@tanstack/react-router";
import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { errorText, notify } from "../../lib/invoke";
import { numberToPlain } from "../../lib/numberText";
import { useCompany } from "../../lib/queries/companies";
import { useContact } from "../../lib/queries/contacts";
import { useInvoiceDetail, useNextInvoiceNumber } from "../../lib/queries/invoices";
import { useAppStore } from "../../lib/store";
import { newFormState, type FormState } from "./form/formState";
import { InvoiceForm } from "./InvoiceForm";
import { lineFromStored } from "../../lib/lines/lineRules";

function Guard({ title, text, children }: { title: string; text: string; children?: React.ReactNode }) {
  return (
    <section className="page">
      <h2 className="page-title">{title}</h2>
      <p className="m-0 text-(--text-dim) text-[13px]">{text}</p>
      {children}
    </section>
  );
}

function useActiveCompany(companyId: string | null) {
  return useCompany(companyId ?? "", { enabled: companyId !== null });
}

export function NewInvoice() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const company = useActiveCompany(companyId);
  const next = useNextInvoiceNumber(companyId);
  if (companyId === null) return <Guard title={t("invoices.form.titleNew")} text={t("invoices.form.noCompanyNew")} />;
  if (company.isPending || next.isPending) return <Guard title={t("invoices.form.titleNew")} text={t("invoices.common.loading")} />;
  if (!company.data) return <Guard title={t("invoices.form.titleNew")} text={errorText(company.error)} />;
  return <InvoiceForm key={company.data.id} mode="new" company={company.data} initial={newFormState(company.data, next.data)} />;
}

export function EditInvoice() {
  const { t } = useTranslation();
  const { id } = useParams({ strict: false }) as { id: string };
  const companyId = useAppStore((s) => s.activeCompanyId);
  const company = useActiveCompany(companyId);
  const invoice = useInvoiceDetail(companyId, id);
  const contactId = invoice.data?.invoice.contactId;
  const contact = useContact(companyId, contactId);
  const told = useRef(false);
  useEffect(() => {
    if (contact.isError && !told.current) {
      told.current = true;
      notify.error(errorText(contact.error, t("invoices.form.contactFailed")));
    }
  }, [contact.isError, contact.error, t]);

  const title = t("invoices.form.titleEdit");
  if (companyId === null) return <Guard title={title} text={t("invoices.form.noCompanyEdit")} />;
  if (invoice.isPending || company.isPending || (contactId !== undefined && contact.isPending)) return <Guard title={title} text={t("invoices.common.loading")} />;
  if (!invoice.data || !company.data) return <Guard title={title} text={t("invoices.form.notFound")} />;
  const stored = invoice.data.invoice;
  if (stored.status !== "DRAFT") {
    return (
      <Guard title={title} text={t("invoices.form.notDraft")}>
        <div>
          <Link to="/invoices/$id" params={{ id }} className="btn">
            {t("invoices.form.backToInvoice")}
          </Link>
        </div>
      </Guard>
    );
  }
  const initial: FormState = {
    buyer: contact.data ?? null,
    series: stored.series,
    number: String(stored.number),
    issueDate: stored.issueDate,
    dueDate: stored.dueDate,
    currency: stored.currency || "RON",
    exchangeRate: stored.exchangeRate === null ? "" : numberToPlain(stored.exchangeRate),
    notes: stored.notes ?? "",
    paymentMeansCode: stored.paymentMeansCode || "30",
    lines: invoice.data.lines.map(lineFromStored),
    method: "ot",
    iban: "",
    reference: "",
    advance: false,
  };
  return <InvoiceForm key={`${stored.id}-${stored.updatedAt}`} mode="edit" company={company.data} initial={initial} invoice={stored} />;
}
