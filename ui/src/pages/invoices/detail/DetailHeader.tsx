// The head of the invoice page: its number and status, the file and status actions, and
// the menu of the other actions.

import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { SaveAsTemplate } from "../../recurring/SaveAsTemplate";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import type { Contact, Invoice } from "../../../lib/api/types";
import type { detailActions } from "../listLogic";
import { DetailCrumb, MenuHeading, MenuItem, MenuPanel, StatusChip } from "../../../components/DocumentParts";
import type { InvoiceActions } from "./useInvoiceActions";
import { RecordPaymentButton } from "../../payments/InvoicePayments";
import { RegularizeAdvanceButton } from "../AdvanceSettlements";
import { formatDay } from "../../../lib/format";

type Props = {
  id: string;
  invoice: Invoice;
  customer: Contact | undefined;
  actions: ReturnType<typeof detailActions>;
  ops: InvoiceActions;
  menuOpen: boolean;
  setMenuOpen: (open: boolean) => void;
  onStorno: () => void;
  onDevalidate: () => void;
  onMail: () => void;
  onFailure?: (text: string) => void;
};

export function DetailHeader({ id, invoice, customer, actions, ops, menuOpen, setMenuOpen, onStorno, onDevalidate, onMail, onFailure }: Props) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [savingTemplate, setSavingTemplate] = useState(false);
  return (
    <div>
      {savingTemplate && <SaveAsTemplate invoice={invoice} customer={customer} onClose={() => setSavingTemplate(false)} />}
      <DetailCrumb to="/invoices" listLabel={t("invoices.list.title")} number={invoice.fullNumber} />
      <div className="gap-3 flex items-start flex-wrap">
        <div className="flex-1 min-w-[260px]">
          <h2 className="page-title gap-2.5 flex items-center">
            <span className="mono" data-testid="invoice-number">
              {invoice.fullNumber}
            </span>
            <StatusChip status={invoice.status} detail />
            {invoice.invoiceKind === "advance" && (
              <span className="pill cursor-default">
                {t("invoices.status.advance")}
              </span>
            )}
          </h2>
          <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">
            {[customer?.legalName, t("invoices.detail.issued", { date: formatDay(invoice.issueDate) }), t("invoices.detail.due", { date: formatDay(invoice.dueDate) })]
              .filter(Boolean)
              .join(" · ")}
          </p>
        </div>
        <div className="gap-1.5 flex flex-wrap items-center">
          <button type="button" className="btn" disabled={ops.pdf.isPending} onClick={() => ops.pdf.mutate()} data-testid="invoice-pdf">
            <Icon name="docText" />
            {ops.pdf.isPending ? t("invoices.detail.pdfBusy") : t("invoices.detail.pdf")}
          </button>
          <button type="button" className="btn" disabled={ops.xml.isPending} onClick={() => ops.xml.mutate(false)} data-testid="invoice-xml">
            <Icon name="code" />
            {ops.xml.isPending && ops.xml.variables === false ? t("invoices.detail.xmlBusy") : invoice.xmlPath === null ? t("invoices.detail.generateXml") : t("invoices.detail.xml")}
          </button>
          <button type="button" className="btn" disabled={ops.xml.isPending} onClick={() => ops.xml.mutate(true)} data-testid="invoice-view-xml">
            <Icon name="eye" />
            {t("invoices.detail.viewXml")}
          </button>
          {actions.storno && (
            <button type="button" className="btn text-(--danger)" onClick={onStorno}>
              <Icon name="undo" />
              {t("invoices.detail.storno")}
            </button>
          )}
          {actions.advance && <RegularizeAdvanceButton invoice={invoice} onFailure={onFailure ?? (() => undefined)} />}
          {actions.devalidate && (
            <button type="button" className="btn" disabled={ops.devalidate.isPending} onClick={onDevalidate}>
              <Icon name="rotL" />
              {ops.devalidate.isPending ? t("invoices.detail.devalidating") : t("invoices.detail.devalidate")}
            </button>
          )}
          {actions.payment && (
            <RecordPaymentButton invoice={invoice} companyId={invoice.companyId} customerName={customer?.legalName} />
          )}
          <div className="relative">
            <button type="button" className="btn" aria-label={t("invoices.detail.moreActions")} title={t("invoices.detail.moreActions")} onClick={() => setMenuOpen(!menuOpen)}>
              <Icon name="dots" />
            </button>
            {menuOpen && (
              <MenuPanel label={t("invoices.detail.moreActions")} onClose={() => setMenuOpen(false)}>
                <MenuHeading>{t("invoices.detail.invoiceActions")}</MenuHeading>
                {actions.edit && (
                  <MenuItem icon="pen" onClick={() => void navigate({ to: "/invoices/$id/edit", params: { id } })}>
                    {t("invoices.detail.edit")}
                  </MenuItem>
                )}
                <MenuItem
                  icon="copy"
                  onClick={() => {
                    setMenuOpen(false);
                    ops.duplicate.mutate();
                  }}
                >
                  {ops.duplicate.isPending ? t("invoices.detail.duplicating") : t("invoices.detail.duplicate")}
                </MenuItem>
                <MenuItem
                  icon="printer"
                  onClick={() => {
                    setMenuOpen(false);
                    globalThis.print?.();
                  }}
                >
                  <span title={t("invoices.detail.printHint", { shortcut: "Ctrl+P" })}>{t("invoices.detail.print")}</span>
                </MenuItem>
                <MenuItem icon="loop" onClick={() => (setMenuOpen(false), setSavingTemplate(true))}>
                  {t("invoices.detail.recurring")}
                </MenuItem>
                <MenuHeading>{t("invoices.detail.sending")}</MenuHeading>
                {customer?.email && (
                  <MenuItem icon="mail" onClick={() => (setMenuOpen(false), onMail())}>
                    {t("invoices.detail.email")}
                  </MenuItem>
                )}
                <MenuItem
                  icon="docUp"
                  later="smartbill_push_invoice"
                  disabled={ops.smartbill.isPending}
                  onClick={() => {
                    setMenuOpen(false);
                    ops.smartbill.mutate();
                  }}
                >
                  {ops.smartbill.isPending ? t("invoices.detail.smartbillSending") : t("invoices.detail.smartbill")}
                </MenuItem>
                {invoice.xmlPath !== null && (
                  <MenuItem icon="clipboard" onClick={() => void ops.copyXml(invoice.xmlPath ?? "")}>
                    {ops.copied ? t("invoices.detail.copied") : t("invoices.detail.copyXml")}
                  </MenuItem>
                )}
              </MenuPanel>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
