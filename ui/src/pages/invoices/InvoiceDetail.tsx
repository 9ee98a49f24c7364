// One issued invoice: its lines, history, customer and details, and the actions on it
// (credit note, devalidation, duplication, editing a draft). The parts of the page are in
// detail/; this file holds what they share: the reads, the banners' texts and the dialogs.

import { useParams } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { MessagePage } from "../../components/ListParts";
import { notify } from "../../lib/invoke";
import { useCompany } from "../../lib/queries/companies";
import { useContact } from "../../lib/queries/contacts";
import { useInvoiceDetail } from "../../lib/queries/invoices";
import { openUrl } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { AnafCard } from "./detail/AnafCard";
import { DetailBanners } from "./detail/DetailBanners";
import { DetailHeader } from "./detail/DetailHeader";
import { DevalidateDialog, StornoDialog } from "./detail/Dialogs";
import { GoodsCard } from "./detail/GoodsCard";
import { LinesCard } from "./detail/LinesCard";
import { ProgressStrip } from "./detail/ProgressStrip";
import { SmartbillPushNotice } from "./detail/SmartbillPushNotice";
import { ClientCard, DetailsCard } from "./detail/SideCards";
import { SettledAdvancesCard } from "./AdvanceSettlements";
import { InvoicePaymentsCard, outstanding } from "../payments/InvoicePayments";
import { usePaymentSummary } from "../../lib/queries/payments";
import { useInvoiceActions, type DetailDialog } from "./detail/useInvoiceActions";
import { formatMoney, formatUnix } from "../../lib/format";
import { detailActions, displayNotes, efacturaDeadline, progressStep } from "./listLogic";

export function InvoiceDetail() {
  const { t } = useTranslation();
  const { id } = useParams({ strict: false }) as { id: string };
  const companyId = useAppStore((s) => s.activeCompanyId);
  const setSelectedInvoiceId = useAppStore((s) => s.setSelectedInvoiceId);
  const [failure, setFailure] = useState("");
  const [message, setMessage] = useState("");
  const [dialog, setDialog] = useState<DetailDialog>(null);
  const [menuOpen, setMenuOpen] = useState(false);

  useEffect(() => {
    setSelectedInvoiceId(id);
    return () => setSelectedInvoiceId(null);
  }, [id, setSelectedInvoiceId]);

  // The status moves in the background too (submission, status polling): read it afresh.
  const data = useInvoiceDetail(companyId, id, { staleTime: 0 });
  const invoice = data.data?.invoice;
  const company = useCompany(invoice?.companyId ?? "", { enabled: invoice !== undefined });
  const contact = useContact(companyId, invoice?.contactId);

  const payment = usePaymentSummary(id, companyId);
  const ops = useInvoiceActions({ id, companyId, fullNumber: data.data?.invoice.fullNumber, setFailure, setMessage, setDialog });

  // A new invoice id is a new page: banners and dialogs of the previous one go.
  useEffect(() => {
    setFailure("");
    setDialog(null);
    setMenuOpen(false);
  }, [id]);

  const heading = (text: string) => <MessagePage testId="invoice-detail-page" title={t("invoices.detail.title")} text={text} />;
  if (companyId === null) return heading(t("invoices.detail.noCompany"));
  if (data.isPending) return heading(t("invoices.common.loading"));
  if (!data.data || !invoice) return heading(t("invoices.detail.notFound"));

  const lines = data.data.lines;
  const events = data.data.events;
  const actions = detailActions(invoice);
  const customer = contact.data;
  const step = progressStep(invoice, payment.data?.paymentStatus ?? null);
  const deadline = efacturaDeadline(invoice.issueDate, invoice.status, new Date());
  const isCreditDraft = invoice.status === "DRAFT" && invoice.stornoOfInvoiceId !== null;
  const notes = displayNotes(invoice.notes);

  const mail = () => {
    if (!customer?.email) return;
    const nr = invoice.fullNumber;
    const subject = t("invoices.detail.mailSubject", { nr });
    const body = t("invoices.detail.mailBody", { nr, date: invoice.issueDate, amount: formatMoney(invoice.totalAmount), currency: invoice.currency });
    openUrl(`mailto:${customer.email}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`).catch(() => notify.error(t("invoices.detail.mailFailed")));
  };

  const steps = [
    { label: t("invoices.detail.stepDraft"), when: formatUnix(invoice.createdAt) },
    {
      label: t("invoices.detail.stepSent"),
      when: invoice.anafSubmittedAt !== null ? formatUnix(invoice.anafSubmittedAt) : invoice.status === "QUEUED" ? t("invoices.detail.stepQueued") : "—",
    },
    invoice.status === "REJECTED"
      ? { label: t("invoices.detail.stepRejected"), when: formatUnix(invoice.anafRejectedAt), failed: true }
      : { label: t("invoices.detail.stepValidated"), when: formatUnix(invoice.anafValidatedAt) },
    { label: t("invoices.detail.stepPaid"), when: step >= 3 ? t("invoices.detail.paidFully") : `${t("invoices.detail.balanceLeft")} ${formatMoney(outstanding(invoice.totalAmount, payment.data?.paidAmount))} ${invoice.currency}` },
  ];

  return (
    <section className="page" data-testid="invoice-detail-page">
      <DetailHeader
        id={id}
        invoice={invoice}
        customer={customer}
        actions={actions}
        ops={ops}
        menuOpen={menuOpen}
        setMenuOpen={setMenuOpen}
        onStorno={() => setDialog("storno")}
        onDevalidate={() => setDialog("devalidate")}
        onMail={mail}
        onFailure={setFailure}
      />

      <DetailBanners
        failure={failure}
        message={message}
        onCloseFailure={() => setFailure("")}
        onCloseMessage={() => setMessage("")}
        isCreditDraft={isCreditDraft}
        deadline={deadline}
      />

      <SmartbillPushNotice invoiceId={id} companyId={invoice.companyId} setFailure={setFailure} setMessage={setMessage} />

      <ProgressStrip steps={steps} step={step} />

      <div className="gap-4 grid grid-cols-[minmax(0,1fr)_340px] [align-items:start]">
        <div className="gap-4 flex flex-col min-w-0">
          <LinesCard invoice={invoice} lines={lines} />

          <GoodsCard invoice={invoice} onFailure={setFailure} />

          <AnafCard invoice={invoice} events={events} actions={actions} />
        </div>

        <div className="gap-4 flex flex-col">
          <ClientCard invoice={invoice} customer={customer} />

          <DetailsCard invoice={invoice} company={company.data} notes={notes} />

          <InvoicePaymentsCard invoice={invoice} companyId={invoice.companyId} />

          <SettledAdvancesCard invoice={invoice} onFailure={setFailure} />
        </div>
      </div>

      {dialog === "storno" && (
        <StornoDialog
          invoice={invoice}
          busy={ops.storno.isPending}
          onClose={() => setDialog(null)}
          onConfirm={(reason) => {
            setDialog(null);
            ops.storno.mutate(reason);
          }}
        />
      )}
      {dialog === "devalidate" && (
        <DevalidateDialog invoice={invoice} busy={ops.devalidate.isPending} onClose={() => setDialog(null)} onConfirm={() => ops.devalidate.mutate()} />
      )}
    </section>
  );
}
