// The invoice's road to ANAF: sending and status checks, what ANAF answered, and the
// journal of everything that happened to the invoice.

import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import type { Invoice, InvoiceEvent } from "../../../lib/api/types";
import { formatUnix } from "../formatting";
import type { detailActions } from "../listLogic";
import { DetailCard, LaterButton } from "../ui";

type Props = { invoice: Invoice; events: InvoiceEvent[]; actions: ReturnType<typeof detailActions> };

export function AnafCard({ invoice, events, actions }: Props) {
  const { t } = useTranslation();
  return (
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

