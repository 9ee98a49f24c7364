// A row of the received invoices' list, with its review moves, and the breakdown dialog a
// row without its VAT breakdown opens.

import { useNavigate } from "@tanstack/react-router";
import { memo, type Dispatch, type SetStateAction } from "react";
import { useTranslation } from "react-i18next";
import { Avatar, listTd as td, numCell, RowCheck } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { IconButton } from "../../components/ListParts";
import { Dialog } from "../../components/parts";
import type { ReceivedInvoice } from "../../lib/api/types";
import { formatMoney, formatDay, initials } from "../../lib/format";
import { ReceivedChip } from "./ReceivedChip";
import { incomplete, rowMoves, type ReceivedStatus } from "./receivedLogic";
import { listNumber } from "../../lib/receivedNumber";

const NONE: string[] = [];
const MOVE_ICON = { approve: "check", reject: "x", archive: "archive", reanalyse: "undo", breakdown: "calc" } as const;

/**
 * One received invoice's row. It is drawn again only when what it shows changes (the
 * handlers stay the same from one drawing of the list to the next): the window's margin
 * comes in steps and a tick changes one row, and each would otherwise draw every row again.
 */
export const ReceivedRow = memo(function ReceivedRow(props: {
  invoice: ReceivedInvoice;
  checked: boolean;
  onSelection: Dispatch<SetStateAction<string[]>>;
  busy: boolean;
  onStatus: (id: string, status: ReceivedStatus) => void;
  onBreakdown: (invoice: ReceivedInvoice) => void;
}) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const missingHint = t("received.list.missingHint");
  return (
      <tr data-testid="received-row" className="cursor-pointer" onClick={() => void navigate({ to: "/received/$id", params: { id: props.invoice.id } })}>
        <RowCheck label={`${t("received.list.col.select")} ${listNumber(props.invoice)}`} id={props.invoice.id} selection={props.checked ? [props.invoice.id] : NONE} onChange={props.onSelection} />
        {/* The supplier takes the room the other columns leave and cuts its name with an
            ellipsis: the amounts, the status and the moves keep their own width at 1024 px. */}
        <td className={`${td} w-full max-w-0`}>
          <span className="gap-2 flex items-center max-w-[420px]">
            <Avatar text={initials(props.invoice.issuerName)} />
            {/* The supplier's fiscal code under its name: the list fits a 1024 px window. */}
            <span className="min-w-0 flex flex-col">
              <span className="overflow-hidden font-medium whitespace-nowrap text-ellipsis" title={props.invoice.issuerName}>
                {props.invoice.issuerName}
              </span>
              <span className="mono text-[11.5px] text-(--text-dim)">{props.invoice.issuerCui}</span>
            </span>
          </span>
        </td>
        <td className={`mono ${td}`}>
          {listNumber(props.invoice)}
        </td>
        <td className={`${td} whitespace-nowrap`}>{formatDay(props.invoice.issueDate)}</td>
        <td className={`${td} ${numCell}`} title={props.invoice.netAmount === null ? missingHint : undefined}>
          {props.invoice.netAmount === null ? "—" : formatMoney(props.invoice.netAmount)}
        </td>
        <td className={`${td} ${numCell}`} title={props.invoice.vatAmount === null ? missingHint : undefined}>
          {props.invoice.vatAmount === null ? "—" : formatMoney(props.invoice.vatAmount)}
        </td>
        <td className={`${td} ${numCell} font-semibold whitespace-nowrap`}>
          <span className="flex flex-col items-end">
            <span>{formatMoney(props.invoice.totalAmount)}</span>
            <span className="mono text-[11.5px] font-normal text-(--text-dim)">{props.invoice.currency}</span>
          </span>
        </td>
        <td className={td}>
          <ReceivedChip status={props.invoice.status} />
        </td>
        <td
          className={`${td} whitespace-nowrap sticky right-0 bg-(--bg-content) [box-shadow:-8px_0_8px_-8px_rgba(0,0,0,0.15)]`}
          data-testid="received-actions"
          onClick={(e) => e.stopPropagation()}
        >
          <span className="gap-1 inline-flex">
            {rowMoves(props.invoice.status, incomplete(props.invoice)).map((m) =>
              m.label === "breakdown" ? (
                <IconButton key={m.label} small label={t("received.list.breakdown")} onClick={() => props.onBreakdown(props.invoice)}>
                  <Icon name="calc" size={14} />
                </IconButton>
              ) : (
                <button
                  key={m.label}
                  type="button"
                  className={`pill gap-1 inline-flex items-center ${m.label === "reject" ? "text-(--danger)" : ""}`}
                  title={t(`received.list.${m.label}`)}
                  disabled={props.busy}
                  onClick={() => m.status && props.onStatus(props.invoice.id, m.status)}
                >
                  <Icon name={MOVE_ICON[m.label]} size={13} />
                  {/* Below 1280 px the moves are their icons (the name stays for screen readers and
                      as the tooltip), so the amounts and the status keep their room at 1024 px. */}
                  <span className="max-xl:sr-only">{t(`received.list.${m.label}`)}</span>
                </button>
              ),
            )}
            <IconButton small label={t("received.list.view")} onClick={() => void navigate({ to: "/received/$id", params: { id: props.invoice.id } })}>
              <Icon name="eye" size={14} />
            </IconButton>
          </span>
        </td>
      </tr>
  );
});

export function BreakdownDialog(props: { invoice: ReceivedInvoice; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <Dialog width={460} label={t("received.list.breakdownTitle")} onClose={props.onClose}>
      <h2 className="m-0 text-[16px]">{t("received.list.breakdownTitle")}</h2>
      <div className="text-[13px] text-(--text-dim)">
        {listNumber(props.invoice)} · {props.invoice.issuerName} · {formatMoney(props.invoice.totalAmount)} {props.invoice.currency}
      </div>
      <div className="banner warn">
        <Icon name="triangle" />
        <div className="banner-body">{t("received.list.breakdownWarn")}</div>
      </div>
      <div className="gap-2 flex justify-end">
        <button type="button" className="btn" onClick={props.onClose}>
          {t("received.list.cancel")}
        </button>
        <button type="button" className="btn primary" disabled>
          {t("received.list.soon")}
        </button>
      </div>
    </Dialog>
  );
}
