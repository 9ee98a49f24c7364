// The national VAT-rate catalogue: the rates every company's document editors offer, with
// the law's dates above them; a rate is added, edited, switched off or deleted here.

import { useMutation } from "@tanstack/react-query";
import { useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, ListHead, RefreshButton } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useVatRates, useVatRatesRefresh } from "../../lib/queries/vatRates";
import { Modal } from "../../components/kit";
import { DataTable, type Column } from "../../components/kit";
import { Switch } from "../../components/parts";
import { payload, rateProblem, sortRates, type RateForm, type VatRate } from "./vatRateRules";

type Editing = { row: VatRate | null } | null;

export function VatRatesPage() {
  const { t } = useTranslation();
  const refreshRates = useVatRatesRefresh();
  const [editing, setEditing] = useState<Editing>(null);
  const list = useVatRates(false);
  const rows = sortRates((list.data ?? []) as VatRate[]);
  const activeCount = rows.filter((r) => r.active).length;
  const invalidate = () => void refreshRates();

  const toggle = useMutation({
    mutationFn: (row: VatRate) => api.vatRates.setActive(row.id, !row.active),
    onSuccess: invalidate,
    onError: (error) => notify.error(errorText(error, t("vatRates.notify.toggleError"))),
  });
  const remove = useMutation({
    mutationFn: (id: string) => api.vatRates.delete(id),
    onSuccess: () => {
      invalidate();
      notify.success(t("vatRates.notify.deleted"));
    },
    onError: (error) => notify.error(errorText(error, t("vatRates.notify.deleteError"))),
  });
  const askDelete = async (row: VatRate) => {
    const ok = await confirmAction(t("vatRates.confirm.deleteMsg", { label: row.label, rate: row.rate }), { title: t("vatRates.confirm.deleteTitle"), kind: "warning" });
    if (ok) remove.mutate(row.id);
  };

  const columns: Column<VatRate>[] = [
    {
      key: "rate",
      header: t("vatRates.table.rate"),
      align: "right",
      headClassName: "w-[90px]",
      cell: (row) => <span className={row.active ? "font-semibold" : undefined}>{row.rate}%</span>,
    },
    { key: "label", header: t("vatRates.table.label"), cell: (row) => row.label },
    {
      key: "active",
      header: t("vatRates.table.active"),
      align: "center",
      headClassName: "w-[90px]",
      cell: (row) => (
        <Switch
          on={row.active}
          label={row.active ? t("vatRates.row.deactivate") : t("vatRates.row.activate")}
          onToggle={() => {
            if (!toggle.isPending) toggle.mutate(row);
          }}
        />
      ),
    },
    {
      key: "actions",
      header: "",
      align: "right",
      headClassName: "w-[90px]",
      className: "whitespace-nowrap",
      cell: (row) => (
        <>
          <IconButton small label={t("vatRates.row.edit")} onClick={() => setEditing({ row })}>
            <Icon name="pen" size={14} />
          </IconButton>
          <IconButton small className="text-(--danger)" label={t("vatRates.row.delete")} onClick={() => void askDelete(row)}>
            <Icon name="xMark" size={14} />
          </IconButton>
        </>
      ),
    },
  ];
  return (
    <section className="page" data-testid="vat-rates-page">
      <ListHead
        title={t("vatRates.title")}
        subtitle={
          <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">
            {t("vatRates.sub")}
            {rows.length > 0 && t("vatRates.subCounts", { n: rows.length, a: activeCount })}
          </p>
        }
      >
        <div className="gap-1.5 flex items-center">
          <RefreshButton label={t("vatRates.refresh")} onClick={() => void list.refetch()} />
          <button type="button" className="btn primary" onClick={() => setEditing({ row: null })} data-testid="vat-rate-new">
            <Icon name="plus" />
            {t("vatRates.newRate")}
          </button>
        </div>
      </ListHead>

      <div className="banner" data-testid="vat-law-banner">
        <Icon name="info" />
        <div className="banner-body">
          <b>{t("vatRates.lawBanner.title")}</b> {t("vatRates.lawBanner.p1")} <b>{t("vatRates.lawBanner.date1")}</b>
          {t("vatRates.lawBanner.p2")} <b>{t("vatRates.lawBanner.date2")}</b> {t("vatRates.lawBanner.p3")} <b>{t("vatRates.lawBanner.rates")}</b>
          {t("vatRates.lawBanner.p4")}
        </div>
      </div>

      <div className="card p-0">
        {list.isPending ? (
          <p className="m-0 p-4 text-[13px] text-(--text-dim)">{t("vatRates.states.loading")}</p>
        ) : list.isError ? (
          <div className="p-4">
            <QueryErrorPanel error={list.error} label={t("vatRates.states.errorLabel")} onRetry={() => void list.refetch()} />
          </div>
        ) : rows.length === 0 ? (
          <p className="m-0 p-8 text-center text-[13px] text-(--text-dim)">{t("vatRates.states.empty")}</p>
        ) : (
          <DataTable
            rows={rows}
            columns={columns}
            rowKey={(row) => row.id}
            rowTestId={() => "vat-rate-row"}
            rowClassName={(row) => (row.active ? undefined : "opacity-65")}
            testId="vat-rates-table"
          />
        )}
      </div>

      {editing && <VatRateModal row={editing.row} onClose={() => setEditing(null)} onSaved={invalidate} />}
    </section>
  );
}

function VatRateModal({ row, onClose, onSaved }: { row: VatRate | null; onClose: () => void; onSaved: () => void }) {
  const { t } = useTranslation();
  const close = onClose;
  const [form, setForm] = useState<RateForm>(() =>
    row ? { rate: row.rate, label: row.label, sortOrder: String(row.sortOrder), active: row.active } : { rate: "", label: "", sortOrder: "0", active: true },
  );
  const [banner, setBanner] = useState("");
  const busy = useRef(false);
  const set = <K extends keyof RateForm>(key: K, value: RateForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const save = useMutation({
    mutationFn: () => (row ? api.vatRates.update(row.id, payload(form)) : api.vatRates.create(payload(form))),
    onSuccess: () => {
      notify.success(row ? t("vatRates.notify.saved") : t("vatRates.notify.created"));
      onSaved();
      close();
    },
    onError: (error) => setBanner(errorText(error, row ? t("vatRates.notify.saveError") : t("vatRates.notify.createError"))),
    onSettled: () => {
      busy.current = false;
    },
  });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy.current) return;
    const problem = rateProblem(form);
    if (problem !== null) {
      setBanner(t(`vatRates.modal.${problem}`));
      return;
    }
    setBanner("");
    busy.current = true;
    save.mutate();
  };
  const showing = banner !== "";

  return (
    <Modal head={false} label={row ? t("vatRates.modal.editTitle", { label: row.label }) : t("vatRates.modal.newTitle")} testId="vat-rate-modal" width={440} onClose={onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2>{row ? t("vatRates.modal.editTitle", { label: row.label }) : t("vatRates.modal.newTitle")}</h2>
            <p className="dim m-0 text-[12.5px]">{t("vatRates.modal.subtitle")}</p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("vatRates.modal.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <form className="modal-body pt-3.5 gap-3.5 flex flex-col" onSubmit={submit} noValidate>
          <div className="gap-3 grid grid-cols-[1fr_1fr]">
            <label className="field">
              <span>
                {t("vatRates.modal.rateLabel")} <span className="text-(--danger)">*</span>
              </span>
              <input
                className={`input text-right ${showing && form.rate.trim() === "" ? "border-(--danger)" : ""}`}
                type="number"
                step="0.01"
                min={0}
                max={100}
                autoFocus
                placeholder={t("vatRates.modal.ratePlaceholder")}
                aria-invalid={showing && form.rate.trim() === "" ? true : undefined}
                value={form.rate}
                onChange={(e) => set("rate", e.target.value)}
                data-testid="vat-rate-rate"
              />
            </label>
            <label className="field">
              <span>{t("vatRates.modal.sortLabel")}</span>
              <input className="input text-right" type="number" step={1} min={0} placeholder="0" value={form.sortOrder} onChange={(e) => set("sortOrder", e.target.value)} />
            </label>
            <label className="field col-span-2">
              <span>
                {t("vatRates.modal.labelLabel")} <span className="text-(--danger)">*</span>
              </span>
              <input
                className={`input ${showing && form.label.trim() === "" ? "border-(--danger)" : ""}`}
                placeholder={t("vatRates.modal.labelPlaceholder")}
                aria-invalid={showing && form.label.trim() === "" ? true : undefined}
                value={form.label}
                onChange={(e) => set("label", e.target.value)}
                data-testid="vat-rate-label"
              />
            </label>
          </div>
          <label className="gap-2 flex items-center text-[13px] cursor-pointer">
            <input type="checkbox" aria-label={t("vatRates.modal.activeAria")} checked={form.active} onChange={(e) => set("active", e.target.checked)} />
            {t("vatRates.modal.activeLabel")}
          </label>
          {showing && (
            <div role="alert" className="banner danger" data-testid="vat-rate-error">
              <Icon name="triangle" />
              <div className="banner-body">{banner}</div>
            </div>
          )}
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" disabled={save.isPending} onClick={close}>
              {t("vatRates.modal.cancel")}
            </button>
            <button type="submit" className="btn primary" disabled={save.isPending} data-testid="vat-rate-save">
              {save.isPending ? t("vatRates.modal.saving") : row ? t("vatRates.modal.save") : t("vatRates.modal.add")}
            </button>
          </div>
        </form>
    </Modal>
  );
}
