// The modal form of a new delivery note: the client, date, series, currency (with its rate
// when not RON), source warehouse, transport and the lines in the invoices' line editor.
// Lines picked from the catalogue keep their product, so issuing the note takes them out of stock.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { CancelButton, Modal } from "../../components/kit";
import { ContactPicker } from "../../components/ContactPicker";
import { DateField } from "../../components/DateField";
import { LocationField } from "../../components/LocationField";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import { sendConfirmingRate } from "../../lib/rateConfirm";
import { localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useAvizeRefresh } from "../../lib/queries/avize";
import type { Contact } from "../../lib/api/types";
import { LineItemsEditor } from "../../components/lines/LineItemsEditor";
import type { EditorLine } from "../../lib/lines/lineRules";
import { avizInput, CURRENCIES, firstLine, formRefusal } from "./avizRules";


const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

export function AvizForm(props: { companyId: string; onClose: () => void }) {
  const { t } = useTranslation();
  const { companyId } = props;
  const refresh = useAvizeRefresh();
  const [contact, setContact] = useState<Contact | null>(null);
  const contactId = contact?.id ?? "";
  const [avizDate, setAvizDate] = useState(localToday());
  const [series, setSeries] = useState("AVZ");
  const [currency, setCurrency] = useState("RON");
  const [exchangeRate, setExchangeRate] = useState<string>("");
  const [gestiuneId, setGestiuneId] = useState("");
  const [transportMeans, setTransportMeans] = useState("");
  const [driverName, setDriverName] = useState("");
  const [vehiclePlate, setVehiclePlate] = useState("");
  const [destination, setDestination] = useState("");
  const [notes, setNotes] = useState("");
  const [lines, setLines] = useState<EditorLine[]>(() => [firstLine()]);

  const form = { companyId, contactId, avizDate, series, currency, exchangeRate, gestiuneId, transportMeans, driverName, vehiclePlate, destination, notes, lines };
  const save = useMutation({
    // A rate far from the BNR's is asked about first; a no keeps the form as it is.
    mutationFn: () => sendConfirmingRate((confirmRate) => api.avize.create(avizInput(form), confirmRate)),
    onSuccess: (saved) => {
      if (saved === null) return;
      refresh();
      notify.success(t("avize.notify.created"));
      props.onClose();
    },
    onError: (e) => notify.error(`${t("avize.notify.createError")} ${errorText(e)}`),
  });
  const saving = save.isPending;
  const submit = () => {
    if (saving) return;
    const refusal = formRefusal(form);
    if (refusal) notify.error(t(refusal));
    else save.mutate();
  };
  const text = (key: string, value: string, set: (v: string) => void) => (
    <label className={label}>
      <span>{t(`avize.modal.${key}`)}</span>
      <input className="input" value={value} placeholder={t(`avize.modal.${key}Placeholder`)} aria-label={t(`avize.modal.${key}`)} onChange={(e) => set(e.target.value)} />
    </label>
  );

  return (
    <Modal title={t("avize.modal.createTitle")} closeLabel={t("avize.modal.close")} testId="aviz-form" width={1100} className="xl" busy={saving} onClose={props.onClose} onSubmit={submit} bodyClassName="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto">
          {/* The partners are searched as the name or code is typed: the form reads none when it opens. */}
          <div className={label}>
            <span>{t("avize.modal.contact")}</span>
            <ContactPicker value={contact} onChange={setContact} companyId={companyId} label={t("avize.modal.contact")} placeholder={t("avize.modal.contactPick")} width="100%" />
          </div>
          <div className={`gap-3 grid ${currency === "RON" ? "grid-cols-3" : "grid-cols-4"}`}>
            <label className={label}>
              <span>{t("avize.modal.date")}</span>
              <DateField className="input" value={avizDate} onChange={setAvizDate} aria-label={t("avize.modal.date")} />
            </label>
            <label className={label}>
              <span>{t("avize.modal.series")}</span>
              <input className="input" value={series} placeholder={t("avize.modal.seriesPlaceholder")} aria-label={t("avize.modal.series")} onChange={(e) => setSeries(e.target.value)} />
            </label>
            <label className={label}>
              <span>{t("avize.modal.currency")}</span>
              <select className="input" value={currency} onChange={(e) => setCurrency(e.target.value)} aria-label={t("avize.modal.currency")}>
                {CURRENCIES.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
              </select>
            </label>
            {currency !== "RON" && (
              <label className={label}>
                <span>{t("avize.modal.exchangeRate")}</span>
                <NumberInput className="input" value={exchangeRate} maxDecimals={6} allowNegative={false} aria-label={t("avize.modal.exchangeRate")} onChange={(v) => setExchangeRate(v ?? "")} />
              </label>
            )}
          </div>
          <LocationField companyId={companyId} label={t("avize.modal.gestiune")} pickLabel={t("avize.modal.gestiunePick")} className={label} value={gestiuneId} onChange={setGestiuneId} />
          <div className="gap-3 grid grid-cols-3">
            {text("transportMeans", transportMeans, setTransportMeans)}
            {text("driverName", driverName, setDriverName)}
            {text("vehiclePlate", vehiclePlate, setVehiclePlate)}
          </div>
          {text("destination", destination, setDestination)}
          <div className="gap-1.5 flex flex-col">
            <h3 className="m-0 text-[13px] font-semibold">{t("avize.modal.lines")}</h3>
            <LineItemsEditor lines={lines} onChange={setLines} companyId={companyId} currency={currency} issueDate={avizDate} showTotals />
          </div>
          <label className={label}>
            <span>{t("avize.modal.notes")}</span>
            <textarea className="input p-2 h-auto resize-y" rows={2} value={notes} placeholder={t("avize.modal.notesPlaceholder")} aria-label={t("avize.modal.notes")} onChange={(e) => setNotes(e.target.value)} />
          </label>
          <div className="gap-2 flex justify-end">
            <CancelButton>{t("avize.modal.close")}</CancelButton>
            <button type="submit" className="btn primary" disabled={saving}>
              {saving ? t("avize.modal.saving") : t("avize.modal.create")}
            </button>
          </div>
    </Modal>
  );
}
