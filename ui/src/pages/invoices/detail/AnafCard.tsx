// The invoice's road to ANAF: sending and status checks, what ANAF answered, and the
// journal of everything that happened to the invoice.

import { useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { available } from "../../../lib/later";
import { useAnafAuth } from "../../../lib/queries/settings";
import { Icon } from "../../../components/Icon";
import type { Invoice, InvoiceEvent } from "../../../lib/api/types";
import type { detailActions } from "../listLogic";
import { useAnafInvoiceActions } from "../anafActions";
import { DetailCard } from "../../../components/DocumentParts";
import { formatUnix } from "../../../lib/format";
import { eventMessageText } from "./eventText";

type Props = { invoice: Invoice; events: InvoiceEvent[]; actions: ReturnType<typeof detailActions> };

export function AnafCard({ invoice, events, actions }: Props) {
  const { t } = useTranslation();
  // The kind of an event in words; one the screen has no words for is left out, its message says enough.
  const eventLabel = (type: string) => t(`invoices.detail.eventTypes.${type}`, { defaultValue: "" });
  const anaf = useAnafInvoiceActions(invoice.companyId);
  const busy = anaf.submit.isPending || anaf.check.isPending || anaf.reopen.isPending;
  const navigate = useNavigate();
  // The same answer as the top bar's: connecting in the settings refreshes both.
  const auth = useAnafAuth(invoice.companyId, { enabled: available("anaf_is_authenticated"), staleTime: 30_000 });
  return (
    <DetailCard
      title={t("invoices.detail.anafTitle")}
      extra={<span className="text-[11.5px] text-(--text-dim)">{anaf.testMode ? t("invoices.detail.anafEnvTest") : t("invoices.detail.anafEnvProd")}</span>}
      foot={
        <div className="gap-2 flex items-center">
          {auth.data === true ? (
            <span data-testid="anaf-auth">{t("invoices.detail.authenticated")}</span>
          ) : (
            <>
              <span data-testid="anaf-auth">{t("invoices.detail.notAuthenticated")}</span>
              <button type="button" className="link p-0 border-none [font:inherit] bg-none bg-transparent" onClick={() => void navigate({ to: "/settings" })}>
                {t("invoices.detail.authorize")}
              </button>
            </>
          )}
          <span className="flex-1" />
          <span>{t("invoices.detail.archiveNote")}</span>
        </div>
      }
    >
      <div className="mb-3 gap-2 flex">
        {actions.submit && (
          <button type="button" className="btn" data-testid="anaf-submit" disabled={busy || !anaf.ready} onClick={() => anaf.submit.mutate(invoice.id)}>
            <Icon name="send" />
            {anaf.submit.isPending ? t("invoices.anaf.submitting") : t("invoices.detail.sendAnaf")}
          </button>
        )}
        {actions.reopen && (
          <button type="button" className="btn" data-testid="anaf-reopen" disabled={busy} onClick={() => anaf.reopen.mutate(invoice.id)}>
            <Icon name="edit" />
            {t("invoices.detail.reopenRejected")}
          </button>
        )}
        {actions.checkStatus && (
          <button type="button" className="btn" data-testid="anaf-check" disabled={busy} onClick={() => anaf.check.mutate(invoice.id)}>
            <Icon name="sync" />
            {anaf.check.isPending ? t("invoices.anaf.checking") : t("invoices.detail.checkAnaf")}
          </button>
        )}
      </div>
      <div className="gap-2 flex flex-col text-[13px]">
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
      <div className="mx-0 mt-3.5 mb-1.5 text-[12px] font-semibold text-(--text-dim)">{t("invoices.detail.journal")}</div>
      <div className="gap-1.5 flex flex-col" data-testid="event-journal">
        {events.map((event) => (
          <div key={event.id} className="gap-2 text-[12.5px] flex" data-testid="event-row">
            <b className="flex-1">{eventMessageText(event.message)}</b>
            <span className="text-(--text-dim) whitespace-nowrap">{formatUnix(event.createdAt)}</span>
            <span className="text-(--text-dim) text-[11px]">{eventLabel(event.eventType)}</span>
          </div>
        ))}
      </div>
    </DetailCard>
  );
}

function EventLine(props: { title: string; when?: string; detail?: string; danger?: boolean }) {
  return (
    <div className="gap-2 flex">
      <span className={`mt-[1px] ${props.danger ? "text-(--danger)" : "text-(--text-dim)"}`}>
        <Icon name={props.danger ? "xMark" : "dot"} />
      </span>
      <div className="flex-1">
        <div className={`font-medium ${props.danger ? "text-(--danger)" : ""}`}>{props.title}</div>
        <div className="text-[11.5px] text-(--text-dim)">{[props.when, props.detail].filter(Boolean).join(" · ")}</div>
      </div>
    </div>
  );
}

