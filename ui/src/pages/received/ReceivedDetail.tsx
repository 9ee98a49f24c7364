// One received invoice: amounts and VAT breakdown, the review moves, the intra-community
// kind and the advance mark, its SPV history, files and supplier.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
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
import { queryKeys } from "../../lib/queryKeys";
import { useAppStore } from "../../lib/store";
import { formatDay, formatUnix } from "../invoices/formatting";
import { formatMoney, formatPrice, formatQuantity } from "../../lib/format";
import type { ReceivedLine } from "../../lib/api/received";
import type { Account } from "../../lib/api/accounting";
import { DetailCard, DetailCrumb, KV, PartyCard, PartyHead } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { detailNumber, type ReceivedStatus } from "./receivedLogic";
import { ReceivedChip } from "./ReceivedChip";
import { SupplierPaymentsCard } from "../payments/SupplierPayments";
import { RegularizeReceivedAdvanceButton, SettledReceivedAdvancesCard } from "./ReceivedAdvanceSettlements";
import { ExchangeRateCard, VatLinesCard } from "./ReceivedVatCards";

/** A detail row; the supplier's labels need a wider column than the issued invoice's. */
function WideKV(props: { k: ReactNode; v: ReactNode }) {
  return <KV {...props} keyWidth={120} />;
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex-1">
      <div className="text-[11.5px] text-(--text-dim)">{label}</div>
      <div className="text-[16px] font-semibold tabular-nums">{value}</div>
    </div>
  );
}

/** A quantity as the supplier wrote it, in the Romanian form: "3,5", "1.250", "0,125". */
const quantityText = (value: string) => formatQuantity(value);

/** The accounts a purchase may be booked on: expenses (6), stocks (3), fixed assets (2). */
function purchaseAccountOptions(chart: readonly Account[]): Account[] {
  return chart
    .filter((a) => a.active && /^[236][0-9]{2,}$/.test(a.accountCode))
    .sort((a, b) => (a.accountCode < b.accountCode ? -1 : a.accountCode > b.accountCode ? 1 : 0));
}

/** The options with the line's own account among them, even when the chart no longer lists it. */
function withCurrent(options: Account[], current: string | undefined): { accountCode: string; accountName: string }[] {
  if (!current || options.some((a) => a.accountCode === current)) return options;
  return [{ accountCode: current, accountName: "" }, ...options];
}

/** The lines of the supplier's document, as read from its XML, each with the account it is booked on. */
function ReceivedLinesCard({ id, companyId, currency }: { id: string; companyId: string; currency: string }) {
  const { t } = useTranslation();
  const lines = useQuery({
    queryKey: [...queryKeys.received.detail(id), "lines"],
    queryFn: () => api.received.lines(id, companyId),
    retry: false,
  });
  const rows: ReceivedLine[] = lines.data ?? [];
  const queryClient = useQueryClient();
  const chart = useQuery({
    queryKey: queryKeys.accounts.list(companyId),
    queryFn: () => api.accounts.list(companyId),
    enabled: rows.length > 0,
  });
  const purchaseAccounts = purchaseAccountOptions(chart.data ?? []);
  const products = useQuery({
    queryKey: queryKeys.products.list(companyId, null),
    queryFn: () => api.products.list(companyId, null),
    enabled: rows.length > 0,
    staleTime: 60_000,
  });
  const productName = (productId: string | null | undefined) =>
    (products.data ?? []).find((p) => p.id === productId)?.name ?? "";
  const match = useMutation({
    mutationFn: ({ position, productId }: { position: number; productId: string | null }) =>
      api.received.setLineProduct(companyId, id, position, productId),
    onSuccess: async () => {
      notify.success(t("received.detail.productSaved"));
      await queryClient.invalidateQueries({ queryKey: queryKeys.received.detail(id) });
    },
    onError: (error: unknown) => notify.error(errorText(error, t("received.detail.productSaveError"))),
  });
  const choose = useMutation({
    mutationFn: ({ position, account }: { position: number; account: string | null }) =>
      api.received.setLineAccount(companyId, id, position, account),
    onSuccess: async () => {
      notify.success(t("received.detail.accountSaved"));
      await queryClient.invalidateQueries({ queryKey: queryKeys.received.detail(id) });
    },
    onError: (error: unknown) => notify.error(errorText(error, t("received.detail.accountSaveError"))),
  });
  return (
    <DetailCard title={t("received.detail.lines")} testId="received-lines">
      {lines.isError ? (
        <QueryErrorPanel error={lines.error} label={t("received.detail.lines")} onRetry={() => void lines.refetch()} />
      ) : rows.length === 0 ? (
        <div className="text-[12.5px] text-(--text-dim)">{lines.isPending ? t("invoices.common.loading") : t("received.detail.noLines")}</div>
      ) : (
        <table className="tbl w-full text-[12.5px]">
          <thead>
            <tr>
              <th className="text-left">{t("received.detail.lineName")}</th>
              <th className="text-right">{t("received.detail.lineQuantity")}</th>
              <th className="text-right">{t("received.detail.linePrice")}</th>
              <th className="text-right">{t("received.detail.lineVat")}</th>
              <th className="text-right">{t("received.detail.lineAmount")}</th>
              <th className="text-left">{t("received.detail.lineProduct")}</th>
              <th className="text-left">{t("received.detail.lineAccount")}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((l) => (
              <tr key={l.position}>
                <td className="wrap-anywhere">
                  {l.name || "—"}
                  {l.sellerCode && <div className="mono text-[11px] text-(--text-dim)">{t("received.detail.lineCode", { code: l.sellerCode })}</div>}
                </td>
                <td className="text-right tabular-nums whitespace-nowrap">
                  {quantityText(l.quantity)} {l.unitCode ?? ""}
                </td>
                <td className="text-right tabular-nums whitespace-nowrap">{l.unitPrice === null ? "—" : formatPrice(l.unitPrice)}</td>
                <td className="text-right tabular-nums whitespace-nowrap">{l.vatRate === null ? "—" : `${l.vatRate}%`}</td>
                <td className="text-right tabular-nums whitespace-nowrap">
                  {formatMoney(l.lineAmount)} {currency}
                </td>
                <td className="whitespace-nowrap" data-testid={`line-product-${l.position}`}>
                  <select
                    className="input h-7 max-w-[200px] text-[12px]"
                    aria-label={t("received.detail.lineProduct")}
                    value={l.productId ?? ""}
                    disabled={match.isPending}
                    onChange={(e) => match.mutate({ position: l.position, productId: e.target.value || null })}
                  >
                    <option value="">
                      {!l.productId && l.matchedProductId
                        ? t("received.detail.productMatched", { name: productName(l.matchedProductId) })
                        : t("received.detail.productNone")}
                    </option>
                    {(products.data ?? []).map((p) => (
                      <option key={p.id} value={p.id}>
                        {p.code ? `${p.code} · ${p.name}` : p.name}
                      </option>
                    ))}
                  </select>
                </td>
                <td className="whitespace-nowrap" data-testid={`line-account-${l.position}`}>
                  {l.accountSource === "product" || l.accountSource === "supplier" ? (
                    <span className="mono">{l.account}</span>
                  ) : (
                    <select
                      className="input h-7 text-[12px]"
                      aria-label={t("received.detail.lineAccount")}
                      value={l.accountSource === "chosen" ? (l.account ?? "") : ""}
                      disabled={choose.isPending}
                      onChange={(e) => choose.mutate({ position: l.position, account: e.target.value || null })}
                    >
                      <option value="">{t("received.detail.accountDefault")}</option>
                      {withCurrent(purchaseAccounts, l.accountSource === "chosen" ? l.account : undefined).map((a) => (
                        <option key={a.accountCode} value={a.accountCode}>
                          {a.accountCode} {a.accountName}
                        </option>
                      ))}
                    </select>
                  )}
                  <div className="text-[11px] text-(--text-dim)">{t(`received.detail.accountFrom.${l.accountSource ?? "default"}`)}</div>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </DetailCard>
  );
}

export function ReceivedDetail() {
  const { t } = useTranslation();
  const { id } = useParams({ strict: false }) as { id: string };
  const queryClient = useQueryClient();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const [confirmation, setConfirmation] = useState<ReceivedStatus | null>(null);

  const query = useQuery({
    queryKey: queryKeys.received.detail(id),
    queryFn: () => api.received.get(id, companyId!),
    enabled: companyId !== null,
    retry: false,
  });
  const refetchAll = async () => {
    await queryClient.invalidateQueries({ queryKey: queryKeys.received.all });
  };

  useEffect(() => {
    if (confirmation === null) return;
    const timer = setTimeout(() => setConfirmation(null), 3000);
    return () => clearTimeout(timer);
  }, [confirmation]);

  const move = useMutation({
    mutationFn: (status: ReceivedStatus) => api.received.updateStatus(id, companyId!, status),
    onSuccess: (_answer, status) => {
      void refetchAll();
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
    onSuccess: () => void queryClient.invalidateQueries({ queryKey: queryKeys.received.detail(id) }),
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
  const openButton = (label: string, icon: string, onClick: () => void, testId?: string) => (
    <button type="button" className="btn" onClick={onClick} data-testid={testId}>
      <Icon name={icon} />
      {label}
    </button>
  );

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

          <DetailCard title={t("received.detail.intra")}>
            <div role="tablist" className="p-0.5 mb-2 gap-0.5 inline-flex rounded-[8px] bg-(--accent-soft)">
              {(["goods", "services"] as const).map((value) => {
                const current = inv.intraEuKind === value;
                return (
                  <button
                    key={value}
                    type="button"
                    role="tab"
                    aria-selected={current}
                    disabled={current || kind.isPending}
                    onClick={() => kind.mutate(value)}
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

          <DetailCard
            title={t("received.detail.history")}
            extra={<span className="text-[11.5px] text-(--text-dim)">{t("received.detail.historySub")}</span>}
            foot={
              <div className="gap-2 flex">
                <span className="flex-1">{t("received.detail.autoDownloaded")}</span>
                <span>{inv.pdfPath !== null ? t("received.detail.archiveXmlPdf") : t("received.detail.archiveXml")}</span>
              </div>
            }
          >
            <div className="gap-2.5 flex flex-col text-[13px]">
              <div>
                <div className="font-medium">{t("received.detail.downloaded")}</div>
                <div className="text-[11.5px] text-(--text-dim)">
                  {formatUnix(inv.downloadedAt)} · {t("received.detail.downloadId")} <span className="mono">{inv.anafDownloadId}</span>
                  {inv.anafIndex && (
                    <>
                      {" "}
                      · {t("received.detail.anafIndex")} <span className="mono">{inv.anafIndex}</span>
                    </>
                  )}
                </div>
              </div>
              <div>
                <div className="font-medium">{t("received.detail.registered")}</div>
                <div className="text-[11.5px] text-(--text-dim)">{formatUnix(inv.createdAt)}</div>
              </div>
            </div>
          </DetailCard>

          <DetailCard title={t("received.detail.files")}>
            <div className="gap-2 flex items-center text-[13px]">
              <Icon name="code" />
              <div className="flex-1 min-w-0">
                <div className="font-medium">{t("received.detail.xmlFile")}</div>
                <div className="mono text-[11px] text-(--text-dim) wrap-anywhere">
                  {inv.xmlPath || "—"}
                </div>
              </div>
              {openButton(t("received.detail.open"), "extLink", showXml)}
            </div>
            {inv.pdfPath !== null && (
              <div className="mt-2.5 gap-2 flex items-center text-[13px]">
                <Icon name="docText" />
                <div className="flex-1 min-w-0">
                  <div className="font-medium">{t("received.detail.pdfFile")}</div>
                  <div className="mono text-[11px] text-(--text-dim) wrap-anywhere">
                    {inv.pdfPath}
                  </div>
                </div>
                {openButton(t("received.detail.open"), "extLink", showPdf)}
              </div>
            )}
          </DetailCard>

          <SettledReceivedAdvancesCard invoice={inv} />
        </div>

        <div className="gap-4 flex flex-col">
          <PartyCard title={t("received.detail.supplier")} linkLabel={t("received.detail.seeContacts")}>
            <PartyHead name={inv.issuerName} />
            <WideKV k={t("received.detail.cui")} v={<span className="mono">{inv.issuerCui}</span>} />
            <WideKV k={t("received.detail.relation")} v={t("received.detail.relationValue")} />
          </PartyCard>

          <DetailCard title={t("received.detail.docDetails")}>
            <WideKV k={t("received.detail.docNumber")} v={<span className="mono">{number}</span>} />
            <WideKV k={t("received.detail.issueDate")} v={formatDay(inv.issueDate)} />
            {inv.bookedOn !== undefined && inv.bookedOn !== inv.issueDate && (
              <WideKV k={t("received.detail.bookedOn")} v={<span title={t("received.detail.bookedLaterHint")}>{formatDay(inv.bookedOn)}</span>} />
            )}
            <WideKV k={t("received.detail.dueDate")} v={inv.dueDate === null ? "—" : formatDay(inv.dueDate)} />
            <WideKV k={t("received.detail.currency")} v={inv.currency} />
            {inv.exchangeRate !== null && <WideKV k={t("received.detail.exchangeRate")} v={String(inv.exchangeRate)} />}
            <WideKV k={t("received.detail.indexAnaf")} v={inv.anafIndex ?? "—"} />
            <WideKV k={t("received.detail.downloadIdLabel")} v={<span className="mono">{inv.anafDownloadId}</span>} />
            <WideKV k={t("received.detail.downloadedAt")} v={formatUnix(inv.downloadedAt)} />
            <WideKV k={t("received.detail.createdAt")} v={formatUnix(inv.createdAt)} />
          </DetailCard>

          <ExchangeRateCard key={`${inv.id}-${inv.exchangeRate ?? ""}`} invoice={inv} />

          <SupplierPaymentsCard invoice={inv} companyId={inv.companyId} />
        </div>
      </div>
    </section>
  );
}
