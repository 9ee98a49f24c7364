// "Save as recurring template" from an invoice: the template dialog started with the
// invoice's client, series, lines (each with its stored category and rate) and notes.

import type { Contact, Invoice } from "../../lib/api/types";
import { useRecurringRefresh } from "../../lib/queries/sales";
import { lineFromStored, newRowId } from "../../lib/lines/lineRules";
import { TemplateDialog } from "./TemplateDialog";
import { useInvoiceForTemplate } from "../../lib/queries/invoices";

export function SaveAsTemplate(props: { invoice: Invoice; customer: Contact | undefined; onClose: () => void }) {
  const refreshTemplates = useRecurringRefresh(props.invoice.companyId);
  const inv = props.invoice;
  const full = useInvoiceForTemplate(inv.companyId, inv.id);
  if (!full.data) return null;
  return (
    <TemplateDialog
      companyId={inv.companyId}
      template={null}
      seed={{
        clientId: inv.contactId,
        clientName: props.customer?.legalName ?? inv.contactId,
        series: inv.series,
        name: props.customer?.legalName ?? inv.fullNumber,
        notes: inv.notes,
        lines: full.data.lines.map((l) => ({ ...lineFromStored(l), rowId: newRowId() })),
      }}
      onClose={props.onClose}
      onSaved={() => {
        void refreshTemplates();
        props.onClose();
      }}
    />
  );
}
