// Stock-taking of the active company: the sessions of one fiscal year, the dialog that opens
// a session, and the view of one session where counted quantities and causes are typed, the
// session is finalised into the inventory register and its differences are posted.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { IconButton, ListHead, ListSubtitle, MessagePage, ScrollTable } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { InventoryLine, InventorySession } from "../../lib/api/inventoryTypes";
import { formatMoney, formatNumber, localToday, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { useEscapeClose } from "../../lib/useEscapeClose";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { columnSum, DIFF_CAUSES, diffTone, membersJson, nextYear, quantityOnBlur, SESSION_TYPES } from "./inventoryRules";

const sessionsKey = ["inventory-sessions"] as const;
const linesKey = (sessionId: string) => ["inventory-lines", sessionId] as const;

const qty3 = (v: string) => formatNumber(parseAmount(v), 3);

function useCompanyName(companyId: string | null): string {
  const companies = useQuery({ queryKey: ["companies", "list"], queryFn: () => api.companies.list() });
  return companies.data?.find((c) => c.id === companyId)?.legalName ?? "";
}

export function StatusPill({ status }: { status: string }) {
  const { t } = useTranslation();
  const done = status === "FINALIZED";
  return (
    <span
      data-testid="inventory-status"
      className={`px-2 py-[1px] inline-flex items-center rounded-[999px] text-[11px] font-semibold whitespace-nowrap ${
        done ? "bg-(--success) text-white" : "bg-(--surface-2) text-(--text-muted) border border-(--border)"
      }`}
    >
      {t(`inventory.sessionStatus.${status}`, { defaultValue: status })}
    </span>
  );
}

function DiffCell({ value }: { value: string | number }) {
  const n = typeof value === "number" ? value : parseAmount(value);
  const tone = diffTone(n);
  const colour = tone === "neg" ? "text-(--danger)" : tone === "pos" ? "text-(--success)" : "text-(--text-dim)";
  return (
    <span className={`font-semibold ${colour}`} data-testid="inventory-diff">
      {tone === "zero" ? "—" : `${tone === "pos" ? "+" : ""}${formatMoney(n)}`}
    </span>
  );
}

export function InventoryScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const companyName = useCompanyName(companyId);
  const [open, setOpen] = useState<InventorySession | null>(null);
  if (!companyId) return <MessagePage testId="inventory" title={t("inventory.pageTitle")} text={t("inventory.selectCompany")} />;
  if (open) return <SessionView companyId={companyId} session={open} onBack={() => setOpen(null)} />;
  return <SessionList companyId={companyId} companyName={companyName} onOpen={setOpen} />;
}

function SessionList(props: { companyId: string; companyName: string; onOpen: (s: InventorySession) => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const current = new Date().getFullYear();
  const [year, setYear] = useState(current);
  const [creating, setCreating] = useState(false);
  const list = useQuery({
    queryKey: [...sessionsKey, props.companyId, year],
    queryFn: () => api.inventory.listSessions(props.companyId, year),
  });
  const sessions = list.data ?? [];
  const remove = useMutation({
    mutationFn: (id: string) => api.inventory.deleteSession(id, props.companyId),
    onSuccess: () => {
      notify.success(t("inventory.messages.deleted"));
      void qc.invalidateQueries({ queryKey: sessionsKey });
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const askDelete = async (id: string) => {
    if (await confirmAction(t("inventory.messages.confirmDelete"), { kind: "warning" })) remove.mutate(id);
  };
  const count = `${sessions.length} ${t(sessions.length === 1 ? "inventory.sessionOne" : "inventory.sessionMany")}`;
  return (
    <section className="page" data-testid="inventory">
      <ListHead title={t("inventory.pageTitle")} subtitle={<ListSubtitle text={count} companyName={props.companyName} />}>
        <button type="button" className="btn" title={t("inventory.changeYear")} data-testid="inventory-year" onClick={() => setYear(nextYear(year, current))}>
          <Icon name="calendar" />
          {year}
          <Icon name="chevD" size={12} />
        </button>
        <button type="button" className="btn primary" onClick={() => setCreating(true)}>
          <Icon name="plus" />
          {t("inventory.newSession")}
        </button>
      </ListHead>
      <div className="card p-0">
        <ScrollTable className="w-full border-collapse min-w-[640px]">
          <thead>
            <tr>
              <th className={`${th} w-[140px]`}>{t("inventory.listColDate")}</th>
              <th className={th}>{t("inventory.listColGestiune")}</th>
              <th className={`${th} w-[140px]`}>{t("inventory.listColStatus")}</th>
              <th className={`${th} w-[44px]`} />
            </tr>
          </thead>
          <tbody>
            {sessions.length === 0 ? (
              <tr>
                <td colSpan={4} className="p-8 text-center text-[13px]">
                  <div className="gap-1.5 flex flex-col items-center">
                    <span className="text-(--text-dim)">
                      <Icon name="clipboard" size={28} />
                    </span>
                    <div className="font-semibold">{t("inventory.emptyTitle")}</div>
                    <div className="text-(--text-dim)">{t("inventory.emptyHint")}</div>
                  </div>
                </td>
              </tr>
            ) : (
              sessions.map((s) => (
                <tr key={s.id} className="cursor-pointer hover:bg-(--accent-soft)" data-testid="inventory-row" onClick={() => props.onOpen(s)}>
                  <td className={`${td} whitespace-nowrap`}>{s.referenceDate}</td>
                  <td className={td}>{s.gestiune ?? "—"}</td>
                  <td className={td}>
                    <StatusPill status={s.status} />
                  </td>
                  <td className={td} onClick={(e) => e.stopPropagation()}>
                    {s.status !== "FINALIZED" && (
                      <IconButton small className="text-(--danger)" label={t("inventory.deleteSession")} onClick={() => void askDelete(s.id)}>
                        <Icon name="trash" size={14} />
                      </IconButton>
                    )}
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </ScrollTable>
      </div>
      {creating && (
        <NewSessionDialog
          companyId={props.companyId}
          onClose={() => setCreating(false)}
          onCreated={(s) => {
            setCreating(false);
            props.onOpen(s);
          }}
        />
      )}
    </section>
  );
}

function NewSessionDialog(props: { companyId: string; onClose: () => void; onCreated: (s: InventorySession) => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  useEscapeClose(props.onClose);
  const [referenceDate, setDate] = useState(localToday());
  const [fiscalYear, setYear] = useState(String(new Date().getFullYear()));
  const [type, setType] = useState<string>("ANUAL");
  const [gestiune, setGestiune] = useState("");
  const [members, setMembers] = useState("");
  const [notes, setNotes] = useState("");
  const yearNumber = Number(fiscalYear);
  const yearOk = Number.isInteger(yearNumber) && yearNumber >= 2000 && yearNumber <= 2100;
  const create = useMutation({
    mutationFn: () => {
      const comisieMembers = membersJson(members);
      return api.inventory.createSession({
        companyId: props.companyId,
        referenceDate,
        fiscalYear: yearNumber,
        type,
        ...(gestiune !== "" ? { gestiune } : {}),
        ...(comisieMembers ? { comisieMembers } : {}),
        ...(notes !== "" ? { notes } : {}),
      });
    },
    onSuccess: (s) => {
      notify.success(t("inventory.messages.sessionCreated"));
      void qc.invalidateQueries({ queryKey: sessionsKey });
      props.onCreated(s);
    },
    onError: (e) => notify.error(errorText(e)),
  });
  return createPortal(
    <div
      className="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div role="dialog" aria-modal="true" aria-label={t("inventory.newSession")} data-testid="inventory-new-dialog" className="modal w-[560px] max-w-[calc(100vw_-_32px)] max-h-[92vh]">
        <div className="modal-head items-center">
          <h2 className="flex-1">{t("inventory.newSession")}</h2>
          <IconButton label={t("inventory.close")} onClick={props.onClose}>
            <Icon name="xMark" />
          </IconButton>
        </div>
        <form
          className="flex flex-col min-h-0"
          onSubmit={(e) => {
            e.preventDefault();
            if (referenceDate && yearOk) create.mutate();
          }}
        >
          <div className="modal-body pt-3.5 gap-3 flex flex-col">
            <div className="gap-3 grid grid-cols-2">
              <label className="field">
                {t("inventory.form.referenceDate")}
                <DateField className="input w-full" name="referenceDate" value={referenceDate} onChange={setDate} required />
              </label>
              <label className="field">
                {t("inventory.form.fiscalYear")}
                <input className="input" name="fiscalYear" type="number" min={2000} max={2100} required value={fiscalYear} onChange={(e) => setYear(e.target.value)} />
              </label>
            </div>
            {!yearOk && fiscalYear !== "" && <div className="text-[12px] text-(--danger)">{t("inventory.form.fiscalYearRange")}</div>}
            <label className="field">
              {t("inventory.form.type")}
              <select className="input" name="type" value={type} onChange={(e) => setType(e.target.value)}>
                {SESSION_TYPES.map((k) => (
                  <option key={k} value={k}>
                    {t(`inventory.sessionType.${k}`)}
                  </option>
                ))}
              </select>
            </label>
            <label className="field">
              {t("inventory.form.gestiune")}
              <input className="input" name="gestiune" placeholder={t("inventory.form.gestiuonePlaceholder")} value={gestiune} onChange={(e) => setGestiune(e.target.value)} />
            </label>
            <label className="field">
              {t("inventory.form.comisieMembers")}
              <input className="input" name="comisieMembers" placeholder={t("inventory.form.comisieMembersPlaceholder")} value={members} onChange={(e) => setMembers(e.target.value)} />
            </label>
            <label className="field">
              {t("inventory.form.notes")}
              <textarea className="input w-full h-auto py-1.5 resize-y" rows={2} name="notes" value={notes} onChange={(e) => setNotes(e.target.value)} />
            </label>
          </div>
          <div className="px-[18px] py-3 gap-2 border-t border-t-(--border) flex justify-end">
            <button type="button" className="btn" onClick={props.onClose}>
              {t("inventory.form.cancel")}
            </button>
            <button type="submit" className="btn primary" disabled={create.isPending || !yearOk || !referenceDate}>
              {create.isPending ? t("inventory.working") : t("inventory.form.create")}
            </button>
          </div>
        </form>
      </div>
    </div>,
    document.body,
  );
}

function SessionView(props: { companyId: string; session: InventorySession; onBack: () => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const s = props.session;
  const finalized = s.status === "FINALIZED";
  const [typed, setTyped] = useState<Record<string, string>>({});
  const [causes, setCauses] = useState<Record<string, string>>({});
  const lines = useQuery({ queryKey: linesKey(s.id), queryFn: () => api.inventory.listLines(s.id, props.companyId) });
  const rows: InventoryLine[] = lines.data ?? [];
  const refetchLines = () => void qc.invalidateQueries({ queryKey: linesKey(s.id) });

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
      void qc.invalidateQueries({ queryKey: sessionsKey });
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
          <h1 className="m-0 text-[20px] font-semibold">{t("inventory.sessionOf", { date: s.referenceDate })}</h1>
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
          <ScrollTable className="w-full border-collapse min-w-[1100px]" testId="inventory-lines">
            <thead>
              <tr>
                <th className={th}>{t("inventory.table.account")}</th>
                <th className={th}>{t("inventory.table.itemName")}</th>
                <th className={th}>{t("inventory.table.um")}</th>
                <th className={thNum}>{t("inventory.table.qtyScriptic")}</th>
                <th className={thNum}>{t("inventory.table.qtyFaptic")}</th>
                <th className={thNum}>{t("inventory.table.unitPrice")}</th>
                <th className={thNum}>{t("inventory.table.valueContabila")}</th>
                <th className={thNum}>{t("inventory.table.valueInventar")}</th>
                <th className={thNum}>{t("inventory.table.diffValue")}</th>
                <th className={th}>{t("inventory.table.diffCause")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((l) => (
                <tr key={l.id} data-testid="inventory-line">
                  <td className={td}>{l.accountCode}</td>
                  <td className={td}>{l.itemName}</td>
                  <td className={td}>{l.um}</td>
                  <td className={`${td} ${numCell}`}>{qty3(l.qtyScriptic)}</td>
                  <td className={`${td} ${numCell}`}>
                    {finalized ? (
                      qty3(l.qtyFaptic)
                    ) : (
                      <input
                        className="input w-[80px] h-7 text-right"
                        type="number"
                        step={0.001}
                        min={0}
                        aria-label={`${t("inventory.table.qtyFaptic")} ${l.itemName}`}
                        value={typed[l.id] ?? parseAmount(l.qtyFaptic).toFixed(3)}
                        onChange={(e) => setTyped((m) => ({ ...m, [l.id]: e.target.value }))}
                        onBlur={() => {
                          const text = typed[l.id];
                          if (text === undefined) return;
                          update.mutate({ line: l, qty: quantityOnBlur(text, l.qtyFaptic), cause: causeOf(l) });
                        }}
                      />
                    )}
                  </td>
                  <td className={`${td} ${numCell}`}>{formatMoney(l.unitPrice)}</td>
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
                        className="input h-7"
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

