// One stock-taking: its counted lines, the differences and their causes, closing and posting.

import { useMutation } from "@tanstack/react-query";
import { useInventoryLines, useInventoryRefresh } from "../../lib/queries/stock";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { NumberInput } from "../../components/NumberInput";
import { Icon } from "../../components/Icon";
import { IconButton, ScrollTable } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { InventoryLine, InventorySession } from "../../lib/api/inventoryTypes";
import { formatDate, formatMoney, formatPrice } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { columnSum, DIFF_CAUSES, quantityOnBlur } from "./inventoryRules";

const thWrap = th.replace("whitespace-nowrap", "whitespace-normal");
const thNumWrap = thNum.replace("whitespace-nowrap", "whitespace-normal");
import { qty3, StatusPill, DiffCell } from "./inventoryParts";

export function SessionView(props: { companyId: string; session: InventorySession; onBack: () => void }) {
  const { t } = useTranslation();
  const refreshInventory = useInventoryRefresh();
  const s = props.session;
  const finalized = s.status === "FINALIZED";
  // What each count field read: plain decimal text, or null while its text is refused.
  const [typed, setTyped] = useState<Record<string, string | null>>({});
  const [causes, setCauses] = useState<Record<string, string>>({});
  const lines = useInventoryLines(props.companyId, s.id);
  const rows: InventoryLine[] = lines.data ?? [];
  const refetchLines = () => refreshInventory.lines(s.id);

  const prefill = useMutation({
    mutationFn: () => api.inventory.prefillSession(s.id, props.companyId),
    onSuccess: () => {
      notify.success(t("inventory.messages.prefillDone"));
      refetchLines();
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const finalize = useMutation({
    mutationFn: () => api.inventory.finalizeSession(s.id, props.companyId),
    onSuccess: () => {
      notify.success(t("inventory.messages.finalized"));
      refreshInventory.sessions();
      props.onBack();
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const post = useMutation({
    mutationFn: () => api.inventory.postDiffs(s.id, props.companyId),
    onSuccess: () => notify.success(t("inventory.messages.glPosted")),
    onError: (e) => notify.error(errorText(e)),
  });
  const update = useMutation({
    mutationFn: (input: { line: InventoryLine; qty: string; cause: string }) =>
      api.inventory.updateLineFaptic({
        lineId: input.line.id,
        sessionId: s.id,
        companyId: props.companyId,
        qtyFaptic: input.qty,
        ...(input.cause ? { diffCause: input.cause } : {}),
        imputable: input.cause === "imputabil",
      }),
    onSuccess: refetchLines,
    onError: (e) => notify.error(errorText(e)),
  });
  const causeOf = (l: InventoryLine) => causes[l.id] ?? l.diffCause ?? "";
  const ask = async (text: string, run: () => void) => {
    if (await confirmAction(text, { kind: "warning" })) run();
  };

  return (
    <section className="page" data-testid="inventory-session">
      <div className="mb-4 gap-3 flex items-start">
        <IconButton label={t("inventory.back")} onClick={props.onBack}>
          <Icon name="chevL" />
        </IconButton>
        <div className="flex-1 min-w-0">
          <h1 className="m-0 text-[20px] font-semibold">{t("inventory.sessionOf", { date: formatDate(s.referenceDate) })}</h1>
          <div className="mt-1 gap-1.5 flex items-center text-[13px] text-(--text-dim)">
            <span>{t(`inventory.sessionType.${s.type}`, { defaultValue: s.type })}</span>
            {s.gestiune && <span>— {s.gestiune}</span>}
            <span>·</span>
            <StatusPill status={s.status} />
          </div>
        </div>
        <div className="gap-2 flex">
          {!finalized && (
            <button type="button" className="btn" disabled={prefill.isPending} onClick={() => prefill.mutate()}>
              <Icon name="archive" />
              {prefill.isPending ? t("inventory.working") : t("inventory.prefill")}
            </button>
          )}
          {!finalized && rows.length > 0 && (
            <button type="button" className="btn primary" disabled={finalize.isPending} onClick={() => void ask(t("inventory.messages.confirmFinalize"), () => finalize.mutate())}>
              <Icon name="clipboardCheck" />
              {finalize.isPending ? t("inventory.working") : t("inventory.finalize")}
            </button>
          )}
          {finalized && (
            <button type="button" className="btn primary" disabled={post.isPending} onClick={() => void ask(t("inventory.messages.confirmPostDiffs"), () => post.mutate())}>
              <Icon name="book" />
              {post.isPending ? t("inventory.working") : t("inventory.postDiffs")}
            </button>
          )}
        </div>
      </div>
      {finalized && (
        <div className="card mb-3 px-3.5 py-2.5 border-l-4 border-l-(--orange) text-[13px]" data-testid="inventory-deferred">
          {t("inventory.messages.glDeferredNote")}
        </div>
      )}
      {rows.length === 0 ? (
        <div className="card p-6 text-center text-[13px] text-(--text-dim)">{t("inventory.noLines")}</div>
      ) : (
        <div className="card p-0">
          {/* Fits 1024 px: the headers wrap rather than push the cause column out of sight. */}
          <ScrollTable className="w-full border-collapse" testId="inventory-lines">
            <thead>
              <tr>
                <th className={th}>{t("inventory.table.account")}</th>
                <th className={thWrap}>{t("inventory.table.itemName")}</th>
                <th className={th}>{t("inventory.table.um")}</th>
                <th className={thNumWrap}>{t("inventory.table.qtyScriptic")}</th>
                <th className={thNumWrap}>{t("inventory.table.qtyFaptic")}</th>
                <th className={thNumWrap}>{t("inventory.table.unitPrice")}</th>
                <th className={thNumWrap}>{t("inventory.table.valueContabila")}</th>
                <th className={thNumWrap}>{t("inventory.table.valueInventar")}</th>
                <th className={thNumWrap}>{t("inventory.table.diffValue")}</th>
                <th className={thWrap}>{t("inventory.table.diffCause")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((l) => (
                <tr key={l.id} data-testid="inventory-line">
                  <td className={td}>{l.accountCode}</td>
                  <td className={td}>
                    {l.itemName}
                    {l.shortageNote && (
                      <div className="text-[11.5px] text-(--orange) max-w-[340px]" data-testid="inventory-undischarged">
                        {l.shortageNote}
                      </div>
                    )}
                  </td>
                  <td className={td}>{l.um}</td>
                  <td className={`${td} ${numCell}`}>{qty3(l.qtyScriptic)}</td>
                  <td className={`${td} ${numCell}`}>
                    {finalized ? (
                      qty3(l.qtyFaptic)
                    ) : (
                      <NumberInput
                        className="input w-[92px] h-7 text-right"
                        minDecimals={3}
                        aria-label={`${t("inventory.table.qtyFaptic")} ${l.itemName}`}
                        value={typed[l.id] ?? l.qtyFaptic}
                        onChange={(value) => setTyped((m) => ({ ...m, [l.id]: value }))}
                        onBlur={() => {
                          const text = typed[l.id];
                          // Untouched, or refused at the field (its message says why): nothing is sent.
                          if (text === undefined || text === null) return;
                          update.mutate({ line: l, qty: quantityOnBlur(text, l.qtyFaptic), cause: causeOf(l) });
                        }}
                      />
                    )}
                  </td>
                  <td className={`${td} ${numCell}`}>{formatPrice(l.unitPrice)}</td>
                  <td className={`${td} ${numCell}`}>{formatMoney(l.valueContabila)}</td>
                  <td className={`${td} ${numCell}`}>{formatMoney(l.valueInventar)}</td>
                  <td className={`${td} ${numCell}`}>
                    <DiffCell value={l.diffValue} />
                  </td>
                  <td className={td}>
                    {finalized ? (
                      l.diffCause ? t(`inventory.diffCause.${l.diffCause}`, { defaultValue: l.diffCause }) : "—"
                    ) : (
                      <select
                        className="input h-7 w-full min-w-[160px]"
                        aria-label={`${t("inventory.table.diffCause")} ${l.itemName}`}
                        value={causeOf(l)}
                        onChange={(e) => {
                          const cause = e.target.value;
                          setCauses((m) => ({ ...m, [l.id]: cause }));
                          update.mutate({ line: l, qty: typed[l.id] ?? l.qtyFaptic, cause });
                        }}
                      >
                        <option value="">—</option>
                        {DIFF_CAUSES.map((c) => (
                          <option key={c} value={c}>
                            {t(`inventory.diffCause.${c}`)}
                          </option>
                        ))}
                      </select>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
            <tfoot>
              <tr className="font-semibold">
                <td colSpan={6} className={`${td} text-right`}>
                  {t("inventory.registru.totals")}
                </td>
                <td className={`${td} ${numCell}`} data-testid="inventory-total-book">
                  {formatMoney(columnSum(rows, (l) => l.valueContabila))}
                </td>
                <td className={`${td} ${numCell}`}>{formatMoney(columnSum(rows, (l) => l.valueInventar))}</td>
                <td className={`${td} ${numCell}`} data-testid="inventory-total-diff">
                  <DiffCell value={columnSum(rows, (l) => l.diffValue)} />
                </td>
                <td className={td} />
              </tr>
            </tfoot>
          </ScrollTable>
        </div>
      )}
    </section>
  );
}
