// The modal form of an order or a quote: the header fields and the lines in the invoice
// screens' line editor. In edit mode the stored lines replace the editor's once they arrive,
// with the categories and rates they were stored with.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ContactPicker, type PickedContact } from "../../components/ContactPicker";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { Order, Quote } from "../../lib/api/orderTypes";
import { errorText, notify } from "../../lib/invoke";
import { useSalesDocumentLines, useSalesRefresh } from "../../lib/queries/sales";
import { Modal } from "../../components/kit";
import { LineItemsEditor } from "../../components/lines/LineItemsEditor";
import { unreadableLine, type LineMark } from "../../lib/lines/lineProblems";
import type { EditorLine } from "../../lib/lines/lineRules";
import { editorLine, firstLine, lineToSend, orEmpty, todayLocal, type DocKind, type DocRow } from "./documentRules";

const CURRENCIES = ["RON", "EUR", "USD", "GBP"];

const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

export function DocumentForm(props: { kind: DocKind; companyId: string; editing: DocRow | null; onClose: () => void }) {
  const { t } = useTranslation();
  const { kind, companyId, editing } = props;
  const quotes = kind === "quotes";
  const asQuote = editing as Quote | null;
  const asOrder = editing as Order | null;

  const [docKind, setDocKind] = useState<string>(asQuote?.kind ?? "quote");
  // The client as chosen: an edited document's is named and coded by its list row, no partner read.
  const [contact, setContact] = useState<(PickedContact & { id: string }) | null>(() =>
    editing?.contactId ? { id: editing.contactId, legalName: editing.contactName ?? "", cui: editing.contactCui ?? null } : null,
  );
  const contactId = contact?.id ?? "";
  const [date, setDate] = useState<string>(editing ? (quotes ? asQuote!.issueDate : asOrder!.orderDate) : todayLocal());
  const [marks, setMarks] = useState<LineMark[]>([]);
  const [second, setSecond] = useState<string>((quotes ? asQuote?.validUntil : asOrder?.expectedDelivery) ?? "");
  const [series, setSeries] = useState<string>(editing?.series ?? "");
  const [currency, setCurrency] = useState<string>(editing?.currency ?? "RON");
  const [notes, setNotes] = useState<string>(editing?.notes ?? "");
  const [lines, setLines] = useState<EditorLine[]>(() => (editing ? [] : [firstLine()]));

  const refreshSales = useSalesRefresh(kind, companyId);
  const detail = useSalesDocumentLines(kind, companyId, editing?.id ?? null);
  // The stored lines go in once, when they first arrive (also straight from the cache).
  const loaded = useRef(false);
  useEffect(() => {
    if (loaded.current || !detail.data) return;
    const stored = detail.data.lines;
    if (stored.length === 0) return;
    loaded.current = true;
    setLines(stored.map(editorLine));
  }, [detail.data]);

  const save = useMutation({
    mutationFn: async () => {
      const sent = lines.map(lineToSend);
      const common = { contactId: orEmpty(contactId), series: orEmpty(series) };
      if (quotes) {
        const input = {
          contactId: common.contactId,
          kind: docKind,
          series: common.series,
          issueDate: date,
          validUntil: orEmpty(second),
          currency: currency || "RON",
          notes: orEmpty(notes),
          lines: sent,
        };
        return editing ? api.quotes.update(editing.id, companyId, input) : api.quotes.create({ companyId, ...input });
      }
      const input = { ...common, orderDate: date, expectedDelivery: orEmpty(second), currency: currency || "RON", notes: orEmpty(notes), lines: sent };
      return editing ? api.orders.update(editing.id, companyId, input) : api.orders.create({ companyId, ...input });
    },
    onSuccess: () => {
      void refreshSales.list();
      if (editing) void refreshSales.detail(editing.id);
      notify.success(t(`${kind}.notify.${editing ? "updateOk" : "createOk"}`));
      props.onClose();
    },
    onError: (e) => notify.error(`${t(`${kind}.notify.${editing ? "updateError" : "createError"}`)} ${errorText(e)}`),
  });
  const saving = save.isPending;
  const close = props.onClose;

  const submit = () => {
    if (saving) return;
    // A quantity or price its box refuses stops the save at that box; nothing is sent.
    const unread = unreadableLine(lines);
    setMarks(unread ? [unread.mark] : []);
    if (unread) {
      notify.error(t(`invoices.form.check.${unread.problem.key}`, { n: unread.problem.n }));
      return;
    }
    if (!date) {
      notify.error(t(`${kind}.form.needDate`));
      return;
    }
    if (lines.length === 0) {
      notify.error(t(`${kind}.form.needLines`));
      return;
    }
    save.mutate();
  };

  const title = quotes
    ? t(`quotes.form.title.${editing ? "edit" : "new"}.${docKind === "deviz" ? "deviz" : "quote"}`)
    : t(`orders.form.title.${editing ? "edit" : "new"}`);

  return (
    <Modal head={false} label={title} testId={`${kind}-form`} width={1100} busy={save.isPending} onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <h2 id={`${kind}-form-title`} className="flex-1">
            {title}
          </h2>
          <button type="button" className="icon-btn" aria-label={t(`${kind}.form.close`)} title={t(`${kind}.form.close`)} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <form
          noValidate
          className="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto"
          onSubmit={(e) => {
            e.preventDefault();
            submit();
          }}
        >
          {quotes && (
            <div className={label}>
              <span>{t("quotes.form.kind")}</span>
              <div className="gap-1.5 flex" role="group" aria-label={t("quotes.form.kind")}>
                {(["quote", "deviz"] as const).map((k) => (
                  <button
                    key={k}
                    type="button"
                    className={`pill ${docKind === k ? "bg-(--accent) text-(--on-accent) border-(--accent)" : ""}`}
                    aria-pressed={docKind === k}
                    onClick={() => setDocKind(k)}
                  >
                    {t(`quotes.kind.${k}`)}
                  </button>
                ))}
              </div>
            </div>
          )}
          {/* The partners are searched as the name or code is typed: the form reads none when it opens. */}
          <div className={label}>
            <span>{t(`${kind}.form.client`)}</span>
            <ContactPicker
              value={contact}
              onChange={setContact}
              companyId={companyId}
              label={t(`${kind}.form.client`)}
              placeholder={t(`${kind}.form.noClient`)}
              width="100%"
            />
          </div>
          <div className="gap-3 grid grid-cols-2">
            <label className={label}>
              <span>{t(`${kind}.form.date`)}</span>
              <DateField className="input" value={date} onChange={setDate} aria-label={t(`${kind}.form.date`)} />
            </label>
            <label className={label}>
              <span>{t(`${kind}.form.second`)}</span>
              <DateField className="input" value={second} onChange={setSecond} aria-label={t(`${kind}.form.second`)} />
            </label>
          </div>
          <div className="gap-3 grid grid-cols-2">
            <label className={label}>
              <span>{t(`${kind}.form.series`)}</span>
              <input className="input" value={series} placeholder={t(`${kind}.form.seriesPlaceholder`)} aria-label={t(`${kind}.form.series`)} onChange={(e) => setSeries(e.target.value)} />
            </label>
            <label className={label}>
              <span>{t(`${kind}.form.currency`)}</span>
              <select className="input" value={currency} onChange={(e) => setCurrency(e.target.value)} aria-label={t(`${kind}.form.currency`)}>
                {CURRENCIES.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
              </select>
            </label>
          </div>
          <div className="gap-1.5 flex flex-col">
            <h3 className="m-0 text-[13px] font-semibold">{t(`${kind}.form.lines`)}</h3>
            <LineItemsEditor lines={lines} onChange={setLines} companyId={companyId} currency={currency} issueDate={date} showTotals marks={marks} />
          </div>
          <label className={label}>
            <span>{t(`${kind}.form.notes`)}</span>
            <textarea
              className="input p-2 h-auto resize-y"
              rows={2}
              value={notes}
              placeholder={t(`${kind}.form.notesPlaceholder`)}
              aria-label={t(`${kind}.form.notes`)}
              onChange={(e) => setNotes(e.target.value)}
            />
          </label>
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" onClick={close}>
              {t(`${kind}.form.close`)}
            </button>
            <button type="submit" className="btn primary" disabled={saving}>
              {saving ? t(`${kind}.form.saving`) : editing ? t(`${kind}.form.saveChanges`) : t(`${kind}.form.create`)}
            </button>
          </div>
        </form>
    </Modal>
  );
}
