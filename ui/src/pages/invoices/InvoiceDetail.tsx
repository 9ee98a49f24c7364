// One issued invoice: its lines, history, customer and details, and the actions on it
// (credit note, devalidation, duplication, editing a draft).

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate, useParams } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { openPdfViewer } from "../../lib/pdfFile";
import { openPath, openUrl, readTextFile, writeClipboardText } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { Dialog } from "../parts";
import { formatDay, formatUnix, money } from "./formatting";
import { detailActions, displayNotes, efacturaDeadline, progressStep } from "./listLogic";
import { DetailCard, DetailCrumb, KV, LaterButton, MenuHeading, MenuItem, MenuPanel, numCell, PartyCard, PartyHead, StatusChip } from "./ui";

const th = { textAlign: "left", fontWeight: 600, fontSize: 12, color: "var(--text-dim)", padding: "6px 8px", borderBottom: "1px solid var(--border)" } as const;
const td = { padding: "8px", borderBottom: "1px solid var(--border)", fontSize: 13, verticalAlign: "top" } as const;

export function InvoiceDetail() {
  const { t } = useTranslation();
  const { id } = useParams({ strict: false }) as { id: string };
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const setSelectedInvoiceId = useAppStore((s) => s.setSelectedInvoiceId);
  const [failure, setFailure] = useState("");
  const [message, setMessage] = useState("");
  const [dialog, setDialog] = useState<"storno" | "devalidate" | null>(null);
  const [reason, setReason] = useState("");
  const [menuOpen, setMenuOpen] = useState(false);
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    setSelectedInvoiceId(id);
    return () => setSelectedInvoiceId(null);
  }, [id, setSelectedInvoiceId]);

  const data = useQuery({
    queryKey: queryKeys.invoices.detail(id),
    queryFn: () => api.invoices.get(id, companyId!),
    enabled: companyId !== null,
    retry: false,
    // The status moves in the background too (submission, status polling): read it afresh.
    staleTime: 0,
  });
  const invoice = data.data?.invoice;
  const company = useQuery({
    queryKey: queryKeys.companies.detail(invoice?.companyId ?? ""),
    queryFn: () => api.companies.get(invoice?.companyId!),
    enabled: invoice !== undefined,
  });
  const contact = useQuery({
    queryKey: queryKeys.contacts.detail(invoice?.contactId ?? ""),
    queryFn: () => api.contacts.get(invoice?.contactId!, companyId!),
    enabled: invoice !== undefined,
    retry: false,
  });

  const changed = () => {
    void queryClient.invalidateQueries({ queryKey: queryKeys.invoices.detail(id) });
    void queryClient.invalidateQueries({ queryKey: queryKeys.invoices.all });
  };
  const storno = useMutation({
    mutationFn: (text: string) => api.invoices.storno(id, companyId!, text),
    onSuccess: (note) => {
      changed();
      setMessage(t("invoices.detail.stornoCreated", { nr: note.fullNumber }));
      notify.success(t("invoices.detail.stornoCreated", { nr: note.fullNumber }));
      void navigate({ to: "/invoices/$id", params: { id: note.id } });
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.stornoFailed"))),
  });
  const devalidate = useMutation({
    mutationFn: () => api.invoices.devalidate(id, companyId!),
    onSuccess: () => {
      changed();
      notify.success(t("invoices.detail.devalidated"));
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.devalidateFailed"))),
    onSettled: () => setDialog(null),
  });
  const duplicate = useMutation({
    mutationFn: () => api.invoices.duplicate(id, companyId!),
    onSuccess: (newId) => {
      changed();
      notify.success(t("invoices.detail.duplicated"));
      void navigate({ to: "/invoices/$id", params: { id: newId } });
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.duplicateFailed"))),
  });

  // The PDF is stored first; only then is it shown, so a viewer that cannot open the file
  // is told apart from a generation that failed.
  const pdf = useMutation({
    mutationFn: () => api.ubl.generatePdf(id, companyId!),
    onSuccess: async (path) => {
      changed();
      notify.success(t("invoices.detail.pdfDone"));
      try {
        await openPdfViewer(path, `${data.data?.invoice.fullNumber || "factura"}.pdf`);
      } catch (error) {
        notify.error(t("invoices.detail.pdfOpenFailed", { error: reasonOf(error) }));
      }
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.pdfFailed"))),
  });
  const openFile = (path: string) => {
    openPath(path).catch((error: unknown) => notify.error(t("invoices.detail.openFailed", { error: reasonOf(error) })));
  };
  const xml = useMutation({
    mutationFn: (_view: boolean) => api.ubl.generateXml(id, companyId!),
    onSuccess: (path, view) => {
      changed();
      if (view) {
        openFile(path);
        return;
      }
      toast.success(t("invoices.detail.xmlDone"), { action: { label: t("invoices.detail.openFile"), onClick: () => openFile(path) } });
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.xmlFailed"))),
  });
  const copyXml = async (path: string) => {
    try {
      await writeClipboardText(await readTextFile(path));
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch {
      notify.error(t("invoices.detail.copyFailed"));
    }
  };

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
  const step = progressStep(invoice, null);
  const deadline = efacturaDeadline(invoice.issueDate, invoice.status, new Date());
  const isCreditDraft = invoice.status === "DRAFT" && invoice.stornoOfInvoiceId !== null;
  const notes = displayNotes(invoice.notes);

  const mail = () => {
    if (!customer?.email) return;
    const nr = invoice.fullNumber;
    const subject = t("invoices.detail.mailSubject", { nr });
    const body = t("invoices.detail.mailBody", { nr, date: invoice.issueDate, amount: money(invoice.totalAmount), currency: invoice.currency });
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
    { label: t("invoices.detail.stepPaid"), when: step >= 3 ? t("invoices.detail.paidFully") : `${t("invoices.detail.balanceLeft")} ${money(invoice.totalAmount)} ${invoice.currency}` },
  ];

  return (
    <section className="page" data-testid="invoice-detail-page">
      <div>
        <DetailCrumb to="/invoices" listLabel={t("invoices.list.title")} number={invoice.fullNumber} />
        <div style={{ display: "flex", alignItems: "flex-start", gap: 12, flexWrap: "wrap" }}>
          <div style={{ flex: 1, minWidth: 260 }}>
            <h2 className="page-title" style={{ display: "flex", alignItems: "center", gap: 10 }}>
              <span className="mono" data-testid="invoice-number">
                {invoice.fullNumber}
              </span>
              <StatusChip status={invoice.status} detail />
              {invoice.invoiceKind === "advance" && (
                <span className="pill" style={{ cursor: "default" }}>
                  {t("invoices.status.advance")}
                </span>
              )}
            </h2>
            <p style={{ margin: "4px 0 0", fontSize: 13, color: "var(--text-dim)" }}>
              {[customer?.legalName, t("invoices.detail.issued", { date: formatDay(invoice.issueDate) }), t("invoices.detail.due", { date: formatDay(invoice.dueDate) })]
                .filter(Boolean)
                .join(" · ")}
            </p>
          </div>
          <div style={{ display: "flex", gap: 6, flexWrap: "wrap", alignItems: "center" }}>
            <button type="button" className="btn" disabled={pdf.isPending} onClick={() => pdf.mutate()} data-testid="invoice-pdf">
              <Icon name="docText" />
              {pdf.isPending ? t("invoices.detail.pdfBusy") : t("invoices.detail.pdf")}
            </button>
            <button type="button" className="btn" disabled={xml.isPending} onClick={() => xml.mutate(false)} data-testid="invoice-xml">
              <Icon name="code" />
              {xml.isPending && xml.variables === false ? t("invoices.detail.xmlBusy") : invoice.xmlPath === null ? t("invoices.detail.generateXml") : t("invoices.detail.xml")}
            </button>
            <button type="button" className="btn" disabled={xml.isPending} onClick={() => xml.mutate(true)} data-testid="invoice-view-xml">
              <Icon name="eye" />
              {t("invoices.detail.viewXml")}
            </button>
            {actions.storno && (
              <button type="button" className="btn" style={{ color: "var(--danger)" }} onClick={() => (setReason(""), setDialog("storno"))}>
                <Icon name="undo" />
                {t("invoices.detail.storno")}
              </button>
            )}
            {actions.advance && (
              <LaterButton feature="advance" icon="swap">
                {t("invoices.detail.advance")}
              </LaterButton>
            )}
            {actions.devalidate && (
              <button type="button" className="btn" disabled={devalidate.isPending} onClick={() => setDialog("devalidate")}>
                <Icon name="rotL" />
                {devalidate.isPending ? t("invoices.detail.devalidating") : t("invoices.detail.devalidate")}
              </button>
            )}
            {actions.payment && (
              <LaterButton feature="payments" icon="incasat">
                {t("invoices.detail.payment")}
              </LaterButton>
            )}
            <div style={{ position: "relative" }}>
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
                      duplicate.mutate();
                    }}
                  >
                    {duplicate.isPending ? t("invoices.detail.duplicating") : t("invoices.detail.duplicate")}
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
                  <MenuItem icon="loop" later="recurring">
                    {t("invoices.detail.recurring")}
                  </MenuItem>
                  <MenuHeading>{t("invoices.detail.sending")}</MenuHeading>
                  {customer?.email && (
                    <MenuItem icon="mail" onClick={() => (setMenuOpen(false), mail())}>
                      {t("invoices.detail.email")}
                    </MenuItem>
                  )}
                  <MenuItem icon="extLink" later="smartbill">
                    {t("invoices.detail.smartbill")}
                  </MenuItem>
                  {invoice.xmlPath !== null && (
                    <MenuItem icon="clipboard" onClick={() => void copyXml(invoice.xmlPath ?? "")}>
                      {copied ? t("invoices.detail.copied") : t("invoices.detail.copyXml")}
                    </MenuItem>
                  )}
                </MenuPanel>
              )}
            </div>
          </div>
        </div>
      </div>

      {failure !== "" ? (
        <div role="alert" className="banner danger" data-testid="detail-error">
          <Icon name="triangle" />
          <div className="banner-body">
            <b>{t("invoices.detail.error")}</b> {failure}
          </div>
          <button type="button" className="banner-close" aria-label={t("invoices.detail.close")} onClick={() => setFailure("")}>
            ×
          </button>
        </div>
      ) : (
        message !== "" && (
          <div className="banner ok">
            <Icon name="checkC" />
            <div className="banner-body">{message}</div>
            <button type="button" className="banner-close" aria-label={t("invoices.detail.close")} onClick={() => setMessage("")}>
              ×
            </button>
          </div>
        )
      )}
      {isCreditDraft && (
        <div className="banner warn" data-testid="credit-draft-banner">
          <Icon name="triangle" />
          <div className="banner-body">
            <b>{t("invoices.detail.stornoDraftTitle")}</b> {t("invoices.detail.stornoDraftA")} <b>{t("invoices.detail.stornoDraftB")}</b> {t("invoices.detail.stornoDraftC")}
          </div>
        </div>
      )}
      {deadline && (
        <div className={`banner${deadline.daysLeft < 0 ? " danger" : deadline.daysLeft <= 1 ? " warn" : ""}`} data-testid="deadline-banner">
          <Icon name="clock" />
          <div className="banner-body">
            {t("invoices.detail.deadlineA")}{" "}
            <b>
              {String(deadline.deadline.getDate()).padStart(2, "0")}.{String(deadline.deadline.getMonth() + 1).padStart(2, "0")}.{deadline.deadline.getFullYear()}
            </b>{" "}
            {deadline.daysLeft < 0 ? t("invoices.detail.overdue", { count: -deadline.daysLeft }) : t("invoices.detail.left", { count: deadline.daysLeft })}
          </div>
        </div>
      )}

      <div className="card" style={{ display: "grid", gridTemplateColumns: "repeat(4, 1fr)", gap: 12, padding: 14 }} data-testid="progress-strip">
        {steps.map((s, index) => {
          const state = index < step ? "done" : index === step ? "current" : "todo";
          const failed = "failed" in s && s.failed;
          return (
            <div key={s.label} style={{ display: "flex", flexDirection: "column", gap: 6 }}>
              <div className={`segment${state === "done" ? " done" : state === "current" ? " current" : ""}`} style={{ flex: "none", height: 4, ...(failed ? { background: "var(--danger)" } : {}) }} />
              <div style={{ fontSize: 12.5, fontWeight: state === "todo" ? 400 : 600, color: failed ? "var(--danger)" : state === "todo" ? "var(--text-dim)" : undefined }}>{s.label}</div>
              <div style={{ fontSize: 11.5, color: "var(--text-dim)" }}>{s.when}</div>
            </div>
          );
        })}
      </div>

      <div style={{ display: "grid", gridTemplateColumns: "minmax(0, 1fr) 340px", gap: 16, alignItems: "start" }}>
        <div style={{ display: "flex", flexDirection: "column", gap: 16, minWidth: 0 }}>
          <DetailCard title={t("invoices.detail.linesTitle")} extra={<span className="mono" style={{ fontSize: 12, color: "var(--text-dim)" }}>{invoice.currency}</span>} testId="detail-lines">
            {lines.length === 0 ? (
              <p style={{ margin: 0, color: "var(--text-dim)", fontSize: 13 }}>{t("invoices.detail.noLines")}</p>
            ) : (
              <table style={{ width: "100%", borderCollapse: "collapse" }}>
                <thead>
                  <tr>
                    <th style={th}>{t("invoices.detail.colItem")}</th>
                    <th style={{ ...th, textAlign: "right" }}>{t("invoices.detail.colQty")}</th>
                    <th style={th}>{t("invoices.detail.colUnit")}</th>
                    <th style={{ ...th, textAlign: "right" }}>{t("invoices.detail.colPrice")}</th>
                    <th style={th}>{t("invoices.detail.colVat")}</th>
                    <th style={{ ...th, textAlign: "right" }}>{t("invoices.detail.colValue")}</th>
                  </tr>
                </thead>
                <tbody>
                  {lines.map((line) => (
                    <tr key={line.id} data-testid="detail-line">
                      <td style={td}>
                        <div style={{ fontWeight: 500 }}>{line.name}</div>
                        {line.description && <div style={{ fontSize: 11.5, color: "var(--text-dim)" }}>{line.description}</div>}
                      </td>
                      <td style={{ ...td, ...numCell }}>{line.quantity}</td>
                      <td style={td}>{line.unit}</td>
                      <td style={{ ...td, ...numCell }}>{money(line.unitPrice)}</td>
                      <td style={{ ...td, whiteSpace: "nowrap" }} data-testid="detail-line-vat">
                        {line.vatRate}% · {line.vatCategory}
                      </td>
                      <td style={{ ...td, ...numCell }}>{money(line.subtotalAmount)}</td>
                    </tr>
                  ))}
                </tbody>
                <tfoot>
                  <tr>
                    <td colSpan={5} style={{ ...td, textAlign: "right", color: "var(--text-dim)", borderBottom: 0 }}>
                      {t("invoices.detail.subtotal")}
                    </td>
                    <td style={{ ...td, ...numCell, borderBottom: 0 }} data-testid="detail-subtotal">
                      {money(invoice.subtotalAmount)}
                    </td>
                  </tr>
                  <tr>
                    <td colSpan={5} style={{ ...td, textAlign: "right", color: "var(--text-dim)", borderBottom: 0, paddingTop: 0 }}>
                      {t("invoices.detail.vat")}
                    </td>
                    <td style={{ ...td, ...numCell, borderBottom: 0, paddingTop: 0 }} data-testid="detail-vat">
                      {money(invoice.vatAmount)}
                    </td>
                  </tr>
                  <tr>
                    <td colSpan={5} style={{ ...td, textAlign: "right", fontWeight: 700, borderBottom: 0, paddingTop: 0 }}>
                      {t("invoices.detail.total")}
                    </td>
                    <td style={{ ...td, ...numCell, fontWeight: 700, borderBottom: 0, paddingTop: 0 }} data-testid="detail-total">
                      {money(invoice.totalAmount)} {invoice.currency}
                    </td>
                  </tr>
                </tfoot>
              </table>
            )}
          </DetailCard>

          <DetailCard
            title={t("invoices.detail.anafTitle")}
            extra={<span style={{ fontSize: 11.5, color: "var(--text-dim)" }}>{t("invoices.detail.anafEnvProd")}</span>}
            foot={
              <div style={{ display: "flex", gap: 8, alignItems: "center" }}>
                <span title={t("invoices.later.anaf")}>{t("invoices.detail.notAuthenticated")}</span>
                <button type="button" className="link" disabled title={t("invoices.later.anaf")} style={{ border: 0, background: "none", padding: 0, font: "inherit", opacity: 0.6 }}>
                  {t("invoices.detail.authorize")}
                </button>
                <span style={{ flex: 1 }} />
                <span>{t("invoices.detail.archiveNote")}</span>
              </div>
            }
          >
            <div style={{ display: "flex", gap: 8, marginBottom: 12 }}>
              {actions.submit && (
                <LaterButton feature="anaf" icon="send">
                  {t("invoices.detail.sendAnaf")}
                </LaterButton>
              )}
              {actions.checkStatus && (
                <LaterButton feature="anaf" icon="sync">
                  {t("invoices.detail.checkAnaf")}
                </LaterButton>
              )}
            </div>
            <div style={{ display: "flex", flexDirection: "column", gap: 8, fontSize: 13 }}>
              {invoice.anafSubmittedAt !== null && (
                <EventLine title={t("invoices.detail.xmlSent")} when={formatUnix(invoice.anafSubmittedAt)} detail={`${t("invoices.detail.uploadIndex")} ${invoice.anafUploadId ?? "—"}`} />
              )}
              {invoice.anafValidatedAt !== null && (
                <EventLine
                  title={`${t("invoices.detail.validatedByAnaf")} ${t("invoices.detail.noErrors")}`}
                  when={formatUnix(invoice.anafValidatedAt)}
                  detail={`${t("invoices.detail.anafIndex")} ${invoice.anafIndex ?? "—"}`}
                />
              )}
              {invoice.anafRejectedAt !== null && (
                <EventLine
                  title={`${t("invoices.detail.rejectedByAnaf")}${invoice.rejectionCode ? ` · ${t("invoices.detail.rejectCode", { code: invoice.rejectionCode })}` : ""}`}
                  when={formatUnix(invoice.anafRejectedAt)}
                  detail={invoice.rejectionReason ?? ""}
                  danger
                />
              )}
              {invoice.anafSubmittedAt === null && invoice.anafValidatedAt === null && invoice.anafRejectedAt === null && (
                <EventLine title={t("invoices.detail.notSent")} detail={invoice.xmlPath !== null ? t("invoices.detail.xmlReady") : t("invoices.detail.xmlNeeded")} />
              )}
            </div>
            <div style={{ fontSize: 12, fontWeight: 600, color: "var(--text-dim)", margin: "14px 0 6px" }}>{t("invoices.detail.journal")}</div>
            <div style={{ display: "flex", flexDirection: "column", gap: 6 }} data-testid="event-journal">
              {events.map((event) => (
                <div key={event.id} style={{ fontSize: 12.5, display: "flex", gap: 8 }} data-testid="event-row">
                  <b style={{ flex: 1 }}>{event.message}</b>
                  <span style={{ color: "var(--text-dim)", whiteSpace: "nowrap" }}>{formatUnix(event.createdAt)}</span>
                  <span className="mono" style={{ color: "var(--text-dim)", fontSize: 11 }}>
                    {event.eventType}
                  </span>
                </div>
              ))}
            </div>
          </DetailCard>
        </div>

        <div style={{ display: "flex", flexDirection: "column", gap: 16 }}>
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

          <DetailCard title={t("invoices.detail.details")} testId="detail-details">
            <KV k={t("invoices.detail.series")} v={<span className="mono">{invoice.series}</span>} />
            <KV k={t("invoices.detail.supplier")} v={company.data ? `${company.data.legalName} · ${company.data.cui}` : invoice.companyId} />
            <KV k={t("invoices.detail.currency")} v={invoice.currency} />
            {invoice.exchangeRate !== null && <KV k={t("invoices.detail.exchangeRate")} v={invoice.exchangeRate.toFixed(4)} />}
            <KV
              k={t("invoices.detail.attachments")}
              v={
                invoice.xmlPath === null && invoice.pdfPath === null ? (
                  <span style={{ color: "var(--text-dim)" }}>{t("invoices.detail.noFiles")}</span>
                ) : (
                  <>
                    {invoice.xmlPath !== null && <div className="mono">{t("invoices.detail.xmlFile", { number: invoice.fullNumber })}</div>}
                    {invoice.pdfPath !== null && <div className="mono">{t("invoices.detail.pdfFile", { number: invoice.fullNumber })}</div>}
                  </>
                )
              }
            />
            {notes !== "" && <KV k={t("invoices.detail.notes")} v={<span style={{ whiteSpace: "pre-line" }}>{notes}</span>} testId="detail-notes" />}
          </DetailCard>

          <DetailCard title={t("invoices.detail.payments")} extra={<span title={t("invoices.later.payments")} className="pill" style={{ cursor: "default", opacity: 0.6 }}>—</span>}>
            <p style={{ margin: 0, fontSize: 13, color: "var(--text-dim)" }}>{t("invoices.detail.noPayments")}</p>
            <p style={{ margin: "6px 0 0", fontSize: 11.5, color: "var(--text-dim)" }}>{t("invoices.later.payments")}</p>
          </DetailCard>
        </div>
      </div>

      {dialog === "storno" && (
        <Dialog width={480} label={t("invoices.detail.stornoDialog")} onClose={() => setDialog(null)}>
          <div>
            <h2 style={{ fontSize: 16, margin: 0 }}>{t("invoices.detail.stornoDialog")}</h2>
            <div style={{ fontSize: 12.5, color: "var(--text-dim)" }}>
              {invoice.fullNumber} · {t("invoices.detail.stornoSub")}
            </div>
          </div>
          <label className="field">
            <span>{t("invoices.detail.stornoReasonLabel")}</span>
            <textarea
              className="input"
              required
              rows={3}
              autoFocus
              style={{ height: "auto", padding: 8 }}
              placeholder={t("invoices.detail.stornoReason")}
              aria-label={t("invoices.detail.stornoReasonLabel")}
              value={reason}
              onChange={(e) => setReason(e.target.value)}
            />
          </label>
          <div style={{ display: "flex", alignItems: "center", gap: 8 }}>
            <span style={{ flex: 1, fontSize: 12, color: "var(--text-dim)" }}>{t("invoices.detail.stornoFoot")}</span>
            <button type="button" className="btn" onClick={() => setDialog(null)}>
              {t("invoices.common.cancel")}
            </button>
            <button
              type="button"
              className="btn primary"
              disabled={reason.trim() === "" || storno.isPending}
              onClick={() => {
                setDialog(null);
                storno.mutate(reason.trim());
              }}
            >
              {storno.isPending ? t("invoices.detail.stornoBusy") : t("invoices.detail.stornoGo")}
            </button>
          </div>
        </Dialog>
      )}
      {dialog === "devalidate" && (
        <Dialog width={500} label={t("invoices.detail.devalidateDialog")} onClose={() => setDialog(null)}>
          <div>
            <h2 style={{ fontSize: 16, margin: 0 }}>{t("invoices.detail.devalidateDialog")}</h2>
            <div style={{ fontSize: 12.5, color: "var(--text-dim)" }}>
              {invoice.fullNumber} · {t("invoices.detail.devalidateSub")}
            </div>
          </div>
          <div style={{ fontSize: 13 }}>
            <b>{t("invoices.detail.devalidateOp")}</b>
            <ul style={{ margin: "6px 0", paddingLeft: 18 }}>
              <li>{t("invoices.detail.devalidateP1")}</li>
              <li>{t("invoices.detail.devalidateP2")}</li>
              <li>{t("invoices.detail.devalidateP3", { nr: invoice.fullNumber })}</li>
            </ul>
            <div style={{ color: "var(--text-dim)", fontSize: 12 }}>{t("invoices.detail.devalidateForbidden")}</div>
          </div>
          <div style={{ display: "flex", gap: 8, justifyContent: "flex-end" }}>
            <button type="button" className="btn" onClick={() => setDialog(null)}>
              {t("invoices.common.cancel")}
            </button>
            <button type="button" className="btn primary" disabled={devalidate.isPending} onClick={() => devalidate.mutate()}>
              {devalidate.isPending ? t("invoices.detail.devalidateBusy") : t("invoices.detail.devalidateGo")}
            </button>
          </div>
        </Dialog>
      )}
    </section>
  );
}

function EventLine(props: { title: string; when?: string; detail?: string; danger?: boolean }) {
  return (
    <div style={{ display: "flex", gap: 8 }}>
      <span style={{ color: props.danger ? "var(--danger)" : "var(--text-dim)", marginTop: 1 }}>
        <Icon name={props.danger ? "xMark" : "dot"} />
      </span>
      <div style={{ flex: 1 }}>
        <div style={{ fontWeight: 500, color: props.danger ? "var(--danger)" : undefined }}>{props.title}</div>
        <div style={{ fontSize: 11.5, color: "var(--text-dim)" }}>{[props.when, props.detail].filter(Boolean).join(" · ")}</div>
      </div>
    </div>
  );
}

/** The reason of a failure, for a message that names it. */
function reasonOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return errorText(error, String(error));
}
