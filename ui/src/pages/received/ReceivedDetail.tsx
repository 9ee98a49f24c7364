// One received invoice: amounts and VAT breakdown, the review moves, the intra-community
// kind and the advance mark, its SPV history, files and supplier.

import { useMutation } from "@tanstack/react-query";
import { useParams } from "@tanstack/react-router";
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { openPdfViewer } from "../../lib/pdfFile";
import { openXmlViewer } from "../../lib/xmlViewer";
import { useReceivedDetail, useReceivedRefresh } from "../../lib/queries/received";
import { useAppStore } from "../../lib/store";
import { formatMoney, formatDay } from "../../lib/format";
import { DetailCard, DetailCrumb, PartyCard, PartyHead } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { detailNumber, isIntraEuPurchase, type ReceivedStatus } from "./receivedLogic";
import { ReceivedChip } from "./ReceivedChip";
import { SupplierPaymentsCard } from "../payments/SupplierPayments";
import { RegularizeReceivedAdvanceButton, SettledReceivedAdvancesCard } from "./ReceivedAdvanceSettlements";
import { ExchangeRateCard, VatLinesCard } from "./ReceivedVatCards";
import { DocDetailsCard, Figure, FilesCard, HistoryCard, IntraKindCard, openButton, WideKV } from "./ReceivedCards";
import { ReceivedLinesCard } from "./ReceivedLinesCard";

export function ReceivedDetail() {
  const { t } = useTranslation();
  const { id } = useParams({ strict: false }) as { id: string };
  const received = useReceivedRefresh();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const [confirmation, setConfirmation] = useState<ReceivedStatus | null>(null);

  const query = useReceivedDetail(companyId, id);
  const refetchAll = async () => {
    await received.all();
  };

  useEffect(() => {
    if (confirmation === null) return;
    const timer = setTimeout(() => setConfirmation(null), 3000);
    return () => clearTimeout(timer);
  }, [confirmation]);

  const move = useMutation({
    mutationFn: (status: ReceivedStatus) => api.received.updateStatus(id, companyId!, status),
    onSuccess: (_answer, status) => {
      void received.statusMoved();
      setConfirmation(status);
    },
    onError: (error) => notify.error(errorText(error, t("received.detail.statusFailed"))),
  });
  const reparse = useMutation({
    mutationFn: () => api.received.reparseVat(companyId),
    onSuccess: (count) => {
      void refetchAll();
      notify.success(t("received.detail.reparsed", { count }));
    },
    onError: (error) => notify.error(errorText(error, t("received.detail.reparseFailed"))),
  });
  const kind = useMutation({
    mutationFn: (value: "goods" | "services") => api.received.setIntraEuKind(id, companyId!, value),
    onSuccess: () => void received.detail(id),
    onError: (error) => notify.error(errorText(error, t("received.detail.intraFailed"))),
  });
  const advance = useMutation({
    mutationFn: (flag: boolean) => api.received.setAdvanceFlag(id, companyId!, flag),
    onSuccess: (_answer, flag) => {
      void refetchAll();
      notify.success(flag ? t("received.detail.advanceOn") : t("received.detail.advanceOff"));
    },
    onError: (error) => notify.error(errorText(error, t("received.detail.advanceFailed"))),
  });

  const title = t("received.detail.title");
  const heading = (text: string) => <MessagePage testId="received-detail-page" title={title} text={text} />;
  if (companyId === null) return heading(t("received.detail.noCompany"));
  if (query.isPending) return heading(t("invoices.common.loading"));
  if (query.isError) {
    const kindOf = (query.error as { kind?: string } | null)?.kind;
    if (kindOf === "NotFound") return heading(t("received.detail.notFound"));
    return (
      <MessagePage testId="received-detail-page" title={title}>
        <QueryErrorPanel error={query.error} label={t("received.detail.loadLabel")} onRetry={() => void query.refetch()} />
      </MessagePage>
    );
  }
  const inv = query.data;
  if (!inv) return heading(t("received.detail.notFound"));

  const number = detailNumber(inv);
  const hasBreakdown = inv.netAmount !== null;
  const statusHint = t("received.detail.statusHint");
  const statusButton = (status: ReceivedStatus, label: string, icon: string, danger = false) => (
    <button
      key={status}
      type="button"
      className={danger ? "btn text-(--danger)" : "btn primary"}
      title={statusHint}
      disabled={move.isPending}
      onClick={() => move.mutate(status)}
    >
      <Icon name={icon} />
      {label}
    </button>
  );

  // The received files are shown in the page, as the issued invoice's XML is: the desktop
  // opener is not there in a browser.
  const name = detailNumber(inv);
  const showXml = () => {
    openXmlViewer(inv.xmlPath, `${name}.xml`, { docKey: "INVOICE" }).catch((error: unknown) => notify.error(errorText(error, t("received.detail.openFailed"))));
  };
  const showPdf = () => {
    if (inv.pdfPath === null) return;
    openPdfViewer(inv.pdfPath, `${name}.pdf`).catch((error: unknown) =>
      notify.error(error instanceof Error ? error.message : errorText(error, t("received.detail.openFailed"))),
    );
  };

  let moves: ReactNode[] = [];
  if (inv.status === "NEW" || inv.status === "REVIEWED") {
    moves = [statusButton("REJECTED", t("received.detail.rejectLocal"), "xMark", true), statusButton("APPROVED", t("received.detail.approveLocal"), "checkC")];
  } else if (inv.status === "APPROVED") {
    moves = [
      <button
        key="advance"
        type="button"
        className="btn"
        title={t("received.detail.advanceHint")}
        disabled={advance.isPending}
        onClick={() => advance.mutate(!inv.isAdvance)}
      >
        <Icon name="banknotes" />
        {inv.isAdvance ? t("received.detail.unmarkAdvance") : t("received.detail.markAdvance")}
      </button>,
      <RegularizeReceivedAdvanceButton key="settle" invoice={inv} />,
      statusButton("ARCHIVED", t("received.detail.archive"), "archive"),
    ];
  } else if (inv.status === "REJECTED") {
    moves = [statusButton("REVIEWED", t("received.detail.reanalyse"), "rotL")];
  }

  const chip = !hasBreakdown ? (
    <Chip kind="late">{t("received.detail.chipMissing")}</Chip>
  ) : inv.vatAmount === null ? (
    <Chip kind="wait">{t("received.detail.chipVatMissing")}</Chip>
  ) : (
    <Chip kind="paid">{t("received.detail.chipParsed")}</Chip>
  );
  const closing = !hasBreakdown ? t("received.detail.lineMissing") : inv.vatAmount === null ? t("received.detail.lineVatMissing") : t("received.detail.lineParsed");

  return (
    <section className="page" data-testid="received-detail-page">
      <div>
        <DetailCrumb to="/received" listLabel={t("received.list.title")} number={number} />
        <div className="gap-3 flex items-start flex-wrap">
          <div className="flex-1 min-w-[360px]">
            <h2 className="page-title gap-2.5 flex items-center">
              <span className="mono">{number}</span>
              <ReceivedChip status={inv.status} />
              {inv.isAdvance && (
                <span className="pill cursor-default" data-testid="advance-chip">
                  {t("received.detail.advanceChip")}
                </span>
              )}
            </h2>
            <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">
              {inv.issuerName} · CUI {inv.issuerCui} · {t("received.detail.issued", { date: formatDay(inv.issueDate) })}
              {inv.dueDate !== null && <> · {t("received.detail.due", { date: formatDay(inv.dueDate) })}</>}
            </p>
          </div>
          <div className="gap-1.5 flex flex-wrap">
            {openButton(t("received.detail.openXml"), "code", showXml, "received-open-xml")}
            {inv.pdfPath !== null && openButton(t("received.detail.openPdf"), "docText", showPdf)}
            <button type="button" className="btn" title={t("received.detail.reparseHint")} disabled={reparse.isPending} onClick={() => reparse.mutate()}>
              <Icon name="calc" />
              {reparse.isPending ? t("received.list.reparsing") : t("received.detail.reparse")}
            </button>
            {moves}
          </div>
        </div>
      </div>

      {confirmation !== null && (
        <div className="banner ok" data-testid="status-confirmation">
          <Icon name="checkC" />
          <div className="banner-body">
            {t("received.detail.marked", { status: t(`received.statusLower.${confirmation}`) })} {t("received.detail.markedNote")}
          </div>
          <button type="button" className="banner-close" aria-label={t("received.detail.close")} onClick={() => setConfirmation(null)}>
            ×
          </button>
        </div>
      )}
      {!hasBreakdown && (
        <div className="banner warn" data-testid="breakdown-missing">
          <Icon name="triangle" />
          <div className="banner-body">
            <b>{t("received.detail.missingTitle")}</b> {t("received.detail.missingA")} <b>{t("received.detail.missingB")}</b> {t("received.detail.missingC")}
          </div>
        </div>
      )}

      <div className="gap-4 grid grid-cols-[minmax(0,1fr)_340px] [align-items:start]">
        <div className="gap-4 flex flex-col min-w-0">
          <DetailCard
            title={t("received.detail.breakdown")}
            extra={chip}
            testId="received-breakdown"
            foot={
              <div className="gap-2 flex">
                <span className="flex-1">{closing}</span>
                <span>
                  {t("received.detail.total")} <b>{formatMoney(inv.totalAmount)} {inv.currency}</b>
                </span>
              </div>
            }
          >
            <div className="gap-4 flex">
              <Figure label={t("received.detail.base")} value={inv.netAmount === null ? "—" : `${formatMoney(inv.netAmount)} ${inv.currency}`} />
              <Figure label={t("received.detail.vat")} value={inv.vatAmount === null ? "—" : `${formatMoney(inv.vatAmount)} ${inv.currency}`} />
              <Figure label={t("received.detail.total")} value={`${formatMoney(inv.totalAmount)} ${inv.currency}`} />
            </div>
          </DetailCard>

          <VatLinesCard invoice={inv} />

          <ReceivedLinesCard id={inv.id} companyId={inv.companyId} currency={inv.currency} />

          {isIntraEuPurchase(inv) && <IntraKindCard invoice={inv} busy={kind.isPending} onKind={(value) => kind.mutate(value)} />}

          <HistoryCard invoice={inv} />

          <FilesCard invoice={inv} onXml={showXml} onPdf={showPdf} />

          <SettledReceivedAdvancesCard invoice={inv} />
        </div>

        <div className="gap-4 flex flex-col">
          <PartyCard title={t("received.detail.supplier")} linkLabel={t("received.detail.seeContacts")}>
            <PartyHead name={inv.issuerName} />
            <WideKV k={t("received.detail.cui")} v={<span className="mono">{inv.issuerCui}</span>} />
            <WideKV k={t("received.detail.relation")} v={t("received.detail.relationValue")} />
          </PartyCard>

          <DocDetailsCard invoice={inv} number={number} />

          <ExchangeRateCard key={`${inv.id}-${inv.exchangeRate ?? ""}`} invoice={inv} />

          <SupplierPaymentsCard invoice={inv} companyId={inv.companyId} />
        </div>
      </div>
    </section>
  );
}
