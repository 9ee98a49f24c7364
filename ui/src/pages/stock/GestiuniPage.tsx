// The stock locations of the active company: the list, a form in a dialog for a new or
// an edited location, and the delete of every location but the default one.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, ListSubtitle } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { useAppStore } from "../../lib/store";
import { useCompanyName } from "../../lib/queries/companies";
import { useLocations, useStockRefresh } from "../../lib/queries/stock";
import { DataTable, type Column } from "../../components/kit";
import { Chip, Dialog, dimText } from "../../components/parts";
import { emptyGestiuneForm, formOfGestiune, gestiuneInput, initials, type GestiuneForm } from "./stockRules";
import { type Gestiune } from "../../lib/api/stockTypes";

export const call = api as unknown as {
  gestiuni: {
    list: (companyId: string) => Promise<Gestiune[]>;
    create: (companyId: string, input: Record<string, unknown>) => Promise<Gestiune>;
    update: (id: string, companyId: string, input: Record<string, unknown>) => Promise<Gestiune>;
    delete: (id: string, companyId: string) => Promise<null>;
  };
};

export function GestiuniScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId)
    return (
      <section className="page" data-testid="gestiuni-page">
        <h2 className="page-title">{t("gestiuni.title")}</h2>
        <div className="card p-6 mt-3">
          <p className={dimText}>{t("gestiuni.selectCompany")}</p>
        </div>
      </section>
    );
  return <Gestiuni companyId={companyId} />;
}

function Gestiuni({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshStock = useStockRefresh();
  const companyName = useCompanyName(companyId) ?? "";
  const [editing, setEditing] = useState<{ gestiune: Gestiune | null } | null>(null);
  const list = useLocations(companyId);
  const refresh = refreshStock.locations;
  const remove = useMutation({
    mutationFn: (id: string) => call.gestiuni.delete(id, companyId),
    onSuccess: () => (notify.success(t("gestiuni.deleted")), refresh()),
    onError: (e) => notify.error(errorText(e, t("gestiuni.deleteError"))),
  });
  const rows = list.data ?? [];
  const columns: Column<Gestiune>[] = [
    { key: "cod", header: t("gestiuni.colCod"), className: "font-semibold mono", cell: (g) => g.cod },
    {
      key: "denumire",
      header: t("gestiuni.colDenumire"),
      cell: (g) => (
        <span className="gap-2 inline-flex items-center">
          <span className="avatar small">{initials(g.denumire)}</span>
          {g.denumire}
          {g.isDefault === 1 && <Chip kind="sent">{t("gestiuni.default")}</Chip>}
        </span>
      ),
    },
    { key: "tip", header: t("gestiuni.colTip"), cell: (g) => <Chip kind="wait">{g.tip === "cantitativ_valorica" ? t("gestiuni.tipCV") : t("gestiuni.tipGV")}</Chip> },
    { key: "metoda", header: t("gestiuni.colMetoda"), cell: (g) => g.metodaEvaluare },
    { key: "cont", header: t("gestiuni.colCont"), className: "mono", cell: (g) => g.contStoc },
    {
      key: "status",
      header: t("gestiuni.colStatus"),
      cell: (g) => <Chip kind={g.activ === 1 ? "paid" : "late"}>{g.activ === 1 ? t("gestiuni.active") : t("gestiuni.inactive")}</Chip>,
    },
    {
      key: "actions",
      header: "",
      headLabel: t("gestiuni.colActions"),
      headClassName: "w-[1px]",
      className: "whitespace-nowrap",
      cell: (g) => (
        <span className="gap-1.5 inline-flex">
          <button type="button" className="btn h-7 px-2.5 text-[12px]" onClick={() => setEditing({ gestiune: g })}>
            {t("gestiuni.edit")}
          </button>
          {g.isDefault !== 1 && (
            <button type="button" className="btn h-7 px-2.5 text-[12px]" disabled={remove.isPending} onClick={() => remove.mutate(g.id)}>
              <Icon name="trash" size={13} /> {t("gestiuni.delete")}
            </button>
          )}
        </span>
      ),
    },
  ];
  return (
    <section className="page" data-testid="gestiuni-page">
      <ListHead
        title={t("gestiuni.title")}
        subtitle={<ListSubtitle text={`${rows.length} ${t("gestiuni.titleLower")}`} companyName={companyName} testId="gestiuni-count" />}
      >
        <button type="button" className="btn primary" onClick={() => setEditing({ gestiune: null })}>
          <Icon name="plus" size={14} /> {t("gestiuni.new")}
        </button>
      </ListHead>
      {list.isError ? (
        <div className="mt-3">
          <QueryErrorPanel error={list.error} label={t("gestiuni.errorLabel")} onRetry={() => void list.refetch()} />
        </div>
      ) : (
        <div className="card p-0 mt-3 overflow-auto">
          <DataTable
            rows={rows}
            columns={columns}
            rowKey={(g) => g.id}
            rowTestId={(g) => `gestiune-${g.cod}`}
            query={list}
            loading={t("gestiuni.loading")}
            errorLabel={t("gestiuni.errorLabel")}
            empty={
              <div className="p-8 text-center" data-testid="gestiuni-empty">
                <Icon name="archive" size={28} />
                <p className="mx-0 mt-2 mb-0 font-semibold text-[13px]">{t("gestiuni.emptyTitle")}</p>
                <p className="mx-0 mt-1 mb-0 text-(--text-dim) text-[12.5px]">{t("gestiuni.emptyHint")}</p>
              </div>
            }
            testId="gestiuni-table"
          />
        </div>
      )}
      {editing && (
        <GestiuneDialog
          companyId={companyId}
          gestiune={editing.gestiune}
          onClose={() => setEditing(null)}
          onSaved={() => (setEditing(null), refresh())}
        />
      )}
    </section>
  );
}

function GestiuneDialog(props: { companyId: string; gestiune: Gestiune | null; onClose: () => void; onSaved: () => void }) {
  const { t } = useTranslation();
  const editing = props.gestiune;
  const [f, setF] = useState<GestiuneForm>(editing ? formOfGestiune(editing) : emptyGestiuneForm());
  const set = <K extends keyof GestiuneForm>(k: K, v: GestiuneForm[K]) => setF((x) => ({ ...x, [k]: v }));
  const save = useMutation({
    mutationFn: () =>
      editing ? call.gestiuni.update(editing.id, props.companyId, gestiuneInput(f)) : call.gestiuni.create(props.companyId, gestiuneInput(f)),
    onSuccess: () => (notify.success(editing ? t("gestiuni.saved") : t("gestiuni.added")), props.onSaved()),
    onError: (e) => notify.error(errorText(e, t("gestiuni.saveError"))),
  });
  const title = editing ? t("gestiuni.editTitle", { cod: editing.cod }) : t("gestiuni.newTitle");
  const text = (k: "cod" | "denumire" | "contStoc" | "adresa", label: string, placeholder: string) => (
    <label className="field">
      <span>{label}</span>
      <input className={k === "cod" || k === "contStoc" ? "input mono" : "input"} aria-label={label} placeholder={placeholder} value={f[k]} onChange={(e) => set(k, e.target.value)} />
    </label>
  );
  return (
    <Dialog width={520} label={title} onClose={props.onClose}>
      <form
        data-testid="gestiune-form"
        className="gap-3 flex flex-col"
        onSubmit={(e) => {
          e.preventDefault();
          save.mutate();
        }}
      >
        <div className="flex items-center">
          <h3 className="m-0 flex-1">{title}</h3>
          <button type="button" className="icon-btn small" title={t("gestiuni.close")} aria-label={t("gestiuni.close")} onClick={props.onClose}>
            <Icon name="xMark" size={14} />
          </button>
        </div>
        {text("cod", t("gestiuni.fieldCod"), "PRINCIPALA")}
        {text("denumire", t("gestiuni.fieldDenumire"), t("gestiuni.denumirePlaceholder"))}
        <label className="field">
          <span>{t("gestiuni.fieldTip")}</span>
          <select className="input" aria-label={t("gestiuni.fieldTip")} value={f.tip} onChange={(e) => set("tip", e.target.value)}>
            <option value="cantitativ_valorica">{t("gestiuni.tipCV")}</option>
            <option value="global_valorica">{t("gestiuni.tipGV")}</option>
          </select>
        </label>
        <label className="field">
          <span>{t("gestiuni.fieldMetoda")}</span>
          <select className="input" aria-label={t("gestiuni.fieldMetoda")} value={f.metodaEvaluare} onChange={(e) => set("metodaEvaluare", e.target.value)}>
            <option value="CMP">{t("gestiuni.metodaCMP")}</option>
            <option value="FIFO">FIFO</option>
            <option value="LIFO">LIFO</option>
          </select>
          <span className="text-[11.5px] text-(--text-dim)">{t("gestiuni.metodaInfo")}</span>
        </label>
        {text("contStoc", t("gestiuni.fieldCont"), "371")}
        {text("adresa", t("gestiuni.fieldAdresa"), t("gestiuni.adresaPlaceholder"))}
        <label className="gap-2 flex items-center text-[12.5px]">
          <input type="checkbox" checked={f.dispersataTeritorial} onChange={(e) => set("dispersataTeritorial", e.target.checked)} />
          {t("gestiuni.fieldDispersata")}
        </label>
        <div className="gap-2 flex justify-end">
          <button type="button" className="btn" onClick={props.onClose}>
            {t("gestiuni.cancel")}
          </button>
          <button type="submit" className="btn primary" disabled={save.isPending}>
            {save.isPending ? t("gestiuni.saving") : editing ? t("gestiuni.save") : t("gestiuni.add")}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
