// The stock-takings list and the dialog that opens a new one.

import { useMutation } from "@tanstack/react-query";
import { useInventoryRefresh, useInventorySessions, useLocations } from "../../lib/queries/stock";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { IconButton, ListHead, ListSubtitle, ScrollTable } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { InventorySession } from "../../lib/api/inventoryTypes";
import { formatDate, localToday, romaniaDay } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { Modal } from "../../components/kit";
import { listTd as td, listTh as th } from "../../components/DocumentParts";
import { membersJson, nextYear, SESSION_TYPES } from "./inventoryRules";
import { StatusPill } from "./inventoryParts";

export function SessionList(props: { companyId: string; companyName: string; onOpen: (s: InventorySession) => void }) {
  const { t } = useTranslation();
  const refreshInventory = useInventoryRefresh();
  const current = romaniaDay().year;
  const [year, setYear] = useState(current);
  const [creating, setCreating] = useState(false);
  const list = useInventorySessions(props.companyId, year);
  const sessions = list.data ?? [];
  const remove = useMutation({
    mutationFn: (id: string) => api.inventory.deleteSession(id, props.companyId),
    onSuccess: () => {
      notify.success(t("inventory.messages.deleted"));
      refreshInventory.sessions();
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
                  <td className={`${td} whitespace-nowrap`}>{formatDate(s.referenceDate) || s.referenceDate}</td>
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

export function NewSessionDialog(props: { companyId: string; onClose: () => void; onCreated: (s: InventorySession) => void }) {
  const { t } = useTranslation();
  const refreshInventory = useInventoryRefresh();
  const [referenceDate, setDate] = useState(localToday());
  const [fiscalYear, setYear] = useState(String(romaniaDay().year));
  const [type, setType] = useState<string>("ANUAL");
  const [gestiune, setGestiune] = useState("");
  // The locations to count, as the stock pages list them: a session counts one (by its code) or all.
  const locations = useLocations(props.companyId);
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
      refreshInventory.sessions();
      props.onCreated(s);
    },
    onError: (e) => notify.error(errorText(e)),
  });
  return (
    <Modal head={false} label={t("inventory.newSession")} testId="inventory-new-dialog" width={560} onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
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
              <select className="input" name="gestiune" value={gestiune} onChange={(e) => setGestiune(e.target.value)}>
                <option value="">{t("inventory.form.allLocations")}</option>
                {(locations.data ?? []).map((g) => (
                  <option key={g.id} value={g.cod}>
                    {g.cod} — {g.denumire}
                  </option>
                ))}
              </select>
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
    </Modal>
  );
}
