// Two cards of a received invoice that change how it is booked: the exchange rate of a
// foreign invoice (as the supplier stated it, the BNR rate of its date, or typed), and the
// VAT breakdown with the buyer's own VAT on its reverse-charge lines, whose rate can be
// chosen. Each change books the invoice again at once.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DetailCard } from "../../components/DocumentParts";
import { DataTable, type Column } from "../../components/kit";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { sendConfirmingRate } from "../../lib/rateConfirm";
import type { ReceivedInvoice, ReceivedVatLine } from "../../lib/api/received";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { storeReceivedVatLines, useReceivedRefresh, useReceivedVatLines } from "../../lib/queries/received";
import { isForeignCurrency, rateFromText } from "./receivedLogic";

/** The rates a reverse-charge line may take; the backend refuses one not in force on the invoice's date. */
const REVERSE_CHARGE_RATES = [21, 11, 9, 19, 5, 0] as const;

export function ExchangeRateCard({ invoice }: { invoice: ReceivedInvoice }) {
  const { t } = useTranslation();
  const received = useReceivedRefresh();
  const [text, setText] = useState(invoice.exchangeRate === null ? "" : String(invoice.exchangeRate));
  const save = useMutation({
    // A rate far from the BNR's is asked about first; a no keeps the typed rate unsaved.
    mutationFn: (rate: number) => sendConfirmingRate((confirmRate) => api.received.setExchangeRate(invoice.id, invoice.companyId, rate, confirmRate)),
    onSuccess: (saved) => {
      if (saved === null) return;
      void received.all();
      notify.success(t("received.rate.saved"));
    },
    onError: (error) => notify.error(errorText(error, t("received.rate.saveFailed"))),
  });
  const bnr = useMutation({
    mutationFn: () => api.bnr.fetchRate(invoice.currency, invoice.issueDate),
    onSuccess: (rate) => setText(String(rate)),
    onError: (error) => notify.error(errorText(error, t("received.rate.bnrFailed"))),
  });
  if (!isForeignCurrency(invoice.currency)) return null;
  const rate = rateFromText(text);
  return (
    <DetailCard title={t("received.rate.title")} testId="received-exchange-rate">
      {invoice.exchangeRate === null ? (
        <div className="banner warn mb-2" data-testid="received-rate-missing">
          <Icon name="triangle" />
          <div className="banner-body">{t("received.rate.missing", { currency: invoice.currency })}</div>
        </div>
      ) : null}
      <label className="flex flex-col gap-1 text-[12.5px]">
        {t("received.rate.label", { currency: invoice.currency })}
        <input
          className="input tabular-nums"
          inputMode="decimal"
          value={text}
          placeholder="4.9750"
          onChange={(e) => setText(e.target.value)}
          data-testid="received-rate-input"
        />
      </label>
      <div className="mt-2 gap-1.5 flex flex-wrap">
        <button type="button" className="btn" disabled={bnr.isPending} onClick={() => bnr.mutate()} data-testid="received-rate-bnr">
          <Icon name="bank" />
          {bnr.isPending ? t("received.rate.fetching") : t("received.rate.fetchBnr")}
        </button>
        <button
          type="button"
          className="btn primary"
          disabled={rate === null || save.isPending}
          onClick={() => rate !== null && save.mutate(rate)}
          data-testid="received-rate-save"
        >
          {save.isPending ? t("received.rate.saving") : t("received.rate.save")}
        </button>
      </div>
      <div className="mt-2 text-[11.5px] text-(--text-dim)">{t("received.rate.note")}</div>
    </DetailCard>
  );
}

export function VatLinesCard({ invoice }: { invoice: ReceivedInvoice }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const received = useReceivedRefresh();
  const lines = useReceivedVatLines(invoice.companyId, invoice.id);
  const choose = useMutation({
    mutationFn: ({ line, rate }: { line: ReceivedVatLine; rate: number }) =>
      api.received.setReverseChargeRate(invoice.id, invoice.companyId, line.id, rate),
    onSuccess: (answer) => {
      storeReceivedVatLines(queryClient, invoice.id, answer);
      void received.all();
      notify.success(t("received.vatLines.rateSaved"));
    },
    onError: (error) => notify.error(errorText(error, t("received.vatLines.rateFailed"))),
  });
  const rows = lines.data ?? [];
  const amount = (value: string) => `${formatMoney(value)} ${invoice.currency}`;
  const columns: Column<ReceivedVatLine>[] = [
    {
      key: "category",
      header: t("received.vatLines.category"),
      cell: (l) => (
        <>
          {l.vatCategory}
          {l.selfAssessed ? <div className="text-[11px] text-(--text-dim)">{t("received.vatLines.selfAssessed")}</div> : null}
        </>
      ),
    },
    {
      key: "rate",
      header: t("received.vatLines.rate"),
      align: "right",
      className: "whitespace-nowrap",
      cell: (l) =>
        l.vatCategory === "AE" || l.vatCategory === "K" ? (
          <select
            className="input"
            aria-label={t("received.vatLines.chooseRate")}
            value={l.vatRate}
            disabled={choose.isPending}
            onChange={(e) => choose.mutate({ line: l, rate: Number(e.target.value) })}
          >
            {[...new Set([l.vatRate, ...REVERSE_CHARGE_RATES.map(String)])].map((r) => (
              <option key={r} value={r}>{`${r}%`}</option>
            ))}
          </select>
        ) : (
          `${l.vatRate}%`
        ),
    },
    { key: "base", header: t("received.vatLines.base"), align: "right", className: "whitespace-nowrap", cell: (l) => amount(l.baseAmount) },
    { key: "vat", header: t("received.vatLines.vat"), align: "right", className: "whitespace-nowrap", cell: (l) => amount(l.vatAmount) },
  ];
  if (!lines.isError && rows.length === 0) return null;
  return (
    <DetailCard title={t("received.vatLines.title")} testId="received-vat-lines">
      {lines.isError ? (
        <QueryErrorPanel error={lines.error} label={t("received.vatLines.title")} onRetry={() => void lines.refetch()} />
      ) : (
        <>
          <DataTable rows={rows} columns={columns} rowKey={(l) => l.id} rowTestId={(l) => `vat-line-${l.vatCategory}`} className="tbl w-full text-[12.5px]" />
          {rows.some((l) => l.selfAssessed) ? <div className="mt-2 text-[11.5px] text-(--text-dim)">{t("received.vatLines.note")}</div> : null}
        </>
      )}
    </DetailCard>
  );
}
