// The received invoice's cards beside its amounts: the intra-community kind, the SPV
// history, the files and the document's details.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DetailCard, KV } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import type { ReceivedInvoice } from "../../lib/api/received";
import { formatDay, formatUnix } from "../../lib/format";

/** One figure of the breakdown: its label over the amount. */
export function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex-1">
      <div className="text-[11.5px] text-(--text-dim)">{label}</div>
      <div className="text-[16px] font-semibold tabular-nums">{value}</div>
    </div>
  );
}

/** A detail row; the supplier's labels need a wider column than the issued invoice's. */
export function WideKV(props: { k: ReactNode; v: ReactNode }) {
  return <KV {...props} keyWidth={120} />;
}

export function openButton(label: string, icon: string, onClick: () => void, testId?: string) {
  return (
    <button type="button" className="btn" onClick={onClick} data-testid={testId}>
      <Icon name={icon} />
      {label}
    </button>
  );
}

/** Goods or services: where an intra-community purchase goes in the VAT return. */
export function IntraKindCard(props: { invoice: ReceivedInvoice; busy: boolean; onKind: (value: "goods" | "services") => void }) {
  const { t } = useTranslation();
  return (
    <DetailCard title={t("received.detail.intra")}>
      <div role="tablist" className="p-0.5 mb-2 gap-0.5 inline-flex rounded-[8px] bg-(--accent-soft)">
        {(["goods", "services"] as const).map((value) => {
          const current = props.invoice.intraEuKind === value;
          return (
            <button
              key={value}
              type="button"
              role="tab"
              aria-selected={current}
              disabled={current || props.busy}
              onClick={() => props.onKind(value)}
              className={`px-3 py-1 border-none rounded-[6px] [font-style:inherit] [font-variant:inherit] [font-stretch:inherit] text-[12.5px] [line-height:inherit] [font-family:inherit] ${current ? "cursor-default" : "cursor-pointer"} ${current ? "font-semibold" : "font-normal"} ${current ? "bg-(--bg-content)" : "bg-none bg-transparent"} ${current ? "text-(--text)" : "text-(--text-dim)"}`}
            >
              {t(`received.detail.${value}`)}
            </button>
          );
        })}
      </div>
      <div className="text-[12.5px] text-(--text-muted)">
        {t("received.detail.intraRow")} <b>{t("received.detail.goods")}</b> → R5/R18, <b>{t("received.detail.services")}</b> → R7/R20. {t("received.detail.intraNote")}
      </div>
    </DetailCard>
  );
}

export function HistoryCard(props: { invoice: ReceivedInvoice }) {
  const { t } = useTranslation();
  return (
    <DetailCard
      title={t("received.detail.history")}
      extra={<span className="text-[11.5px] text-(--text-dim)">{t("received.detail.historySub")}</span>}
      foot={
        <div className="gap-2 flex">
          <span className="flex-1">{t("received.detail.autoDownloaded")}</span>
          <span>{props.invoice.pdfPath !== null ? t("received.detail.archiveXmlPdf") : t("received.detail.archiveXml")}</span>
        </div>
      }
    >
      <div className="gap-2.5 flex flex-col text-[13px]">
        <div>
          <div className="font-medium">{t("received.detail.downloaded")}</div>
          <div className="text-[11.5px] text-(--text-dim)">
            {formatUnix(props.invoice.downloadedAt)} · {t("received.detail.downloadId")} <span className="mono">{props.invoice.anafDownloadId}</span>
            {props.invoice.anafIndex && (
              <>
                {" "}
                · {t("received.detail.anafIndex")} <span className="mono">{props.invoice.anafIndex}</span>
              </>
            )}
          </div>
        </div>
        <div>
          <div className="font-medium">{t("received.detail.registered")}</div>
          <div className="text-[11.5px] text-(--text-dim)">{formatUnix(props.invoice.createdAt)}</div>
        </div>
      </div>
    </DetailCard>
  );
}

export function FilesCard(props: { invoice: ReceivedInvoice; onXml: () => void; onPdf: () => void }) {
  const { t } = useTranslation();
  return (
    <DetailCard title={t("received.detail.files")}>
      <div className="gap-2 flex items-center text-[13px]">
        <Icon name="code" />
        <div className="flex-1 min-w-0">
          <div className="font-medium">{t("received.detail.xmlFile")}</div>
          <div className="mono text-[11px] text-(--text-dim) wrap-anywhere">
            {props.invoice.xmlPath || "—"}
          </div>
        </div>
        {openButton(t("received.detail.open"), "extLink", props.onXml)}
      </div>
      {props.invoice.pdfPath !== null && (
        <div className="mt-2.5 gap-2 flex items-center text-[13px]">
          <Icon name="docText" />
          <div className="flex-1 min-w-0">
            <div className="font-medium">{t("received.detail.pdfFile")}</div>
            <div className="mono text-[11px] text-(--text-dim) wrap-anywhere">
              {props.invoice.pdfPath}
            </div>
          </div>
          {openButton(t("received.detail.open"), "extLink", props.onPdf)}
        </div>
      )}
    </DetailCard>
  );
}

export function DocDetailsCard(props: { invoice: ReceivedInvoice; number: string }) {
  const { t } = useTranslation();
  return (
    <DetailCard title={t("received.detail.docDetails")}>
      <WideKV k={t("received.detail.docNumber")} v={<span className="mono">{props.number}</span>} />
      <WideKV k={t("received.detail.issueDate")} v={formatDay(props.invoice.issueDate)} />
      {props.invoice.bookedOn !== undefined && props.invoice.bookedOn !== props.invoice.issueDate && (
        <WideKV k={t("received.detail.bookedOn")} v={<span title={t("received.detail.bookedLaterHint")}>{formatDay(props.invoice.bookedOn)}</span>} />
      )}
      <WideKV k={t("received.detail.dueDate")} v={props.invoice.dueDate === null ? "—" : formatDay(props.invoice.dueDate)} />
      <WideKV k={t("received.detail.currency")} v={props.invoice.currency} />
      {props.invoice.exchangeRate !== null && <WideKV k={t("received.detail.exchangeRate")} v={String(props.invoice.exchangeRate)} />}
      <WideKV k={t("received.detail.indexAnaf")} v={props.invoice.anafIndex ?? "—"} />
      <WideKV k={t("received.detail.downloadIdLabel")} v={<span className="mono">{props.invoice.anafDownloadId}</span>} />
      <WideKV k={t("received.detail.downloadedAt")} v={formatUnix(props.invoice.downloadedAt)} />
      <WideKV k={t("received.detail.createdAt")} v={formatUnix(props.invoice.createdAt)} />
    </DetailCard>
  );
}
