// The production order forms: an order produced at once, and a planned one.

import { useMutation } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import { formatNumber, localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { bomLabel, formatQty, unabsorbedPreview } from "./productieRules";
import { Lookups } from "./lookups";
import { FormButtons, FormHead, Labelled, RecordSelect, positive } from "./formParts";
import { useBom, useProductionRefresh } from "../../lib/queries/production";
import { useProductsById } from "../../lib/queries/products";

/** The chosen bill's lines in a shaded box, fetched once a bill is chosen. */
export function BomBox({ companyId, bomId, look, withOutput }: { companyId: string; bomId: string; look: Lookups; withOutput: boolean }) {
  const { t } = useTranslation();
  const detail = useBom(companyId, bomId);
  const b = detail.data;
  // The bill's products, read by their ids: never the whole catalogue.
  const named = useProductsById(companyId, bomId && b ? [b.productId, ...b.lines.map((l) => l.componentProductId)] : []);
  const name = (id: string) => named.byId.get(id)?.name ?? look.productName(id);
  if (!bomId || !b) return null;
  return (
    <div className="col-span-2 rounded-md bg-(--accent-soft) p-3 text-[12.5px]" data-testid="bom-box">
      <div className="font-semibold mb-1">
        {t("productie.bom.linesTitle")} ({name(b.productId)}):
      </div>
      {b.lines.map((l) => (
        <div key={l.id}>
          {l.lineNo}. {name(l.componentProductId)} × {formatQty(l.qty)} {l.um ?? named.byId.get(l.componentProductId)?.unit ?? ""}
        </div>
      ))}
      {withOutput && (
        <div className="mt-1 text-(--text-dim)">
          {t("productie.bom.fieldOutputQty")}: {formatQty(b.outputQty)}
        </div>
      )}
    </div>
  );
}

export function BomSelect({ look, value, onChange }: { look: Lookups; value: string; onChange: (v: string) => void }) {
  const { t } = useTranslation();
  const options = look.boms.map((b) => ({ id: b.id, label: bomLabel(b.name, b.productName || look.productName(b.productId)) }));
  return <RecordSelect required value={value} onChange={onChange} placeholder={t("productie.order.selectBom")} options={options} testId="order-bom" />;
}

export function LocationSelect({ look, value, onChange }: { look: Lookups; value: string; onChange: (v: string) => void }) {
  const { t } = useTranslation();
  const options = look.locations.map((g) => ({ id: g.id, label: g.denumire }));
  return <RecordSelect required value={value} onChange={onChange} placeholder={t("productie.order.selectGestiune")} options={options} testId="order-gestiune" />;
}

/** What the one-step and the planned order forms both ask: the recipe, place, quantity, day, costs and notes. */
/** What an order still needs before it can be sent, as a message key; null when nothing. */
export function orderProblem(d: { bomId: string; location: string }): string | null {
  if (d.bomId === "") return "productie.order.needBom";
  if (d.location === "") return "productie.order.needLocation";
  return null;
}

export function useOrderDraft(look: Lookups) {
  const [bomId, setBomId] = useState("");
  const [gestiuneId, setGestiuneId] = useState(look.locations[0]?.id ?? "");
  const [qty, setQty] = useState<string | null>("");
  const [date, setDate] = useState(localToday());
  const [notes, setNotes] = useState("");
  const [labour, setLabour] = useState<string | null>("0");
  const [overhead, setOverhead] = useState<string | null>("0");
  const [tried, setTried] = useState(false);
  const location = gestiuneId || look.locations[0]?.id || "";
  return { bomId, setBomId, setGestiuneId, location, qty, setQty, date, setDate, notes, setNotes, labour, setLabour, overhead, setOverhead, tried, setTried };
}

export type OrderDraft = ReturnType<typeof useOrderDraft>;

export function OrderFields(props: { companyId: string; look: Lookups; draft: OrderDraft; withOutput: boolean; dateLabel: string; notesTestId?: string }) {
  const { t } = useTranslation();
  const d = props.draft;
  return (
    <>
      <Labelled text={t("productie.order.fieldBom")} wide>
        <BomSelect look={props.look} value={d.bomId} onChange={d.setBomId} />
      </Labelled>
      <BomBox companyId={props.companyId} bomId={d.bomId} look={props.look} withOutput={props.withOutput} />
      <Labelled text={t("productie.order.fieldGestiune")}>
        <LocationSelect look={props.look} value={d.location} onChange={d.setGestiuneId} />
      </Labelled>
      <Labelled text={t("productie.order.fieldQty")}>
        <NumberInput required allowNegative={false} maxDecimals={6} value={d.qty} onChange={d.setQty} showError={d.tried && !positive(d.qty)} data-testid="order-qty" />
      </Labelled>
      <Labelled text={props.dateLabel}>
        <DateField className="input" required value={d.date} onChange={d.setDate} data-testid="order-date" />
      </Labelled>
      <Labelled text={t("productie.order.fieldLabourCost")}>
        <NumberInput allowNegative={false} maxDecimals={2} minDecimals={2} value={d.labour} onChange={d.setLabour} data-testid="order-labour" />
      </Labelled>
      <Labelled text={t("productie.order.fieldOverheadCost")}>
        <NumberInput allowNegative={false} maxDecimals={2} minDecimals={2} value={d.overhead} onChange={d.setOverhead} data-testid="order-overhead" />
      </Labelled>
      <Labelled text={t("productie.order.fieldNotes")} wide>
        <textarea className="input" rows={2} value={d.notes} onChange={(e) => d.setNotes(e.target.value)} data-testid={props.notesTestId} />
      </Labelled>
    </>
  );
}

export function ProduceForm(props: { companyId: string; look: Lookups; onCancel: () => void; onDone: (orderId: string) => void }) {
  const { t } = useTranslation();
  const refreshProduction = useProductionRefresh(props.companyId);
  const draft = useOrderDraft(props.look);
  const { bomId, location, qty, date, notes, labour, overhead } = draft;
  const [advanced, setAdvanced] = useState(false);
  const [fixed, setFixed] = useState<string | null>("");
  const [variable, setVariable] = useState<string | null>("");
  const [capacity, setCapacity] = useState<string | null>("");
  const run = useMutation({
    mutationFn: () =>
      api.productie.produce(props.companyId, {
        bomId,
        gestiuneId: location,
        qtyProduced: qty ?? "",
        productionDate: date,
        ...(notes.trim() !== "" ? { notes } : {}),
        labourCost: labour || "0",
        overheadCost: overhead || "0",
        ...(advanced && fixed ? { overheadFixed: fixed } : {}),
        ...(advanced && variable ? { overheadVariable: variable } : {}),
        ...(advanced && capacity ? { normalCapacityQty: capacity } : {}),
      }),
    onSuccess: (order) => {
      refreshProduction.executed(order.id);
      notify.success(t("productie.order.saved"));
      props.onDone(order.id);
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const preview = unabsorbedPreview(advanced, fixed ?? "", capacity ?? "", qty ?? "");
  const submit = (e: FormEvent) => {
    e.preventDefault();
    draft.setTried(true);
    if (orderProblem(draft)) return void notify.error(t(orderProblem(draft)!));
    if (!positive(qty) || labour === null || overhead === null || fixed === null || variable === null || capacity === null || date === "") return;
    run.mutate();
  };
  return (
    <section className="page" data-testid="produce-form">
      <FormHead title={t("productie.order.new")} onBack={props.onCancel} />
      <form className="card p-4 gap-3 grid grid-cols-2 max-w-[860px]" noValidate onSubmit={submit}>
        <OrderFields companyId={props.companyId} look={props.look} draft={draft} withOutput dateLabel={t("productie.order.fieldDate")} notesTestId="order-notes" />
        <div className="col-span-2">
          <button type="button" className="btn h-7 px-2.5 text-[12px]" onClick={() => setAdvanced((a) => !a)} data-testid="order-advanced">
            {advanced ? "▲" : "▶"} {t("productie.order.advancedAbsorption")}
          </button>
        </div>
        {advanced && (
          <>
            <Labelled text={t("productie.order.fieldOverheadFixed")}>
              <NumberInput allowNegative={false} maxDecimals={2} placeholder="0" value={fixed} onChange={setFixed} data-testid="order-fixed" />
            </Labelled>
            <Labelled text={t("productie.order.fieldOverheadVariable")}>
              <NumberInput allowNegative={false} maxDecimals={2} placeholder="0" value={variable} onChange={setVariable} data-testid="order-variable" />
            </Labelled>
            <Labelled text={t("productie.order.fieldNormalCapacity")}>
              <NumberInput allowNegative={false} maxDecimals={6} placeholder={t("productie.order.normalCapacityPlaceholder")} value={capacity} onChange={setCapacity} data-testid="order-capacity" />
            </Labelled>
            {preview > 0 && (
              <div className="col-span-2 rounded-md border border-amber-300 bg-amber-50 p-2 text-[12.5px] text-amber-900" data-testid="unabsorbed-preview">
                {t("productie.order.unabsorbedPreview", { amount: formatNumber(preview, 2) })}
              </div>
            )}
          </>
        )}
        <p className="col-span-2 m-0 text-[12px] text-(--text-dim)">{t("productie.order.fullCostNote")}</p>
        <FormButtons className="col-span-2 gap-2 flex" pending={run.isPending} onCancel={props.onCancel} testId="order-submit"
          labels={{ save: t("productie.order.submit"), saving: t("productie.order.saving"), cancel: t("productie.order.cancel") }} />
      </form>
    </section>
  );
}

export function PlannedForm(props: { companyId: string; look: Lookups; onDone: () => void }) {
  const { t } = useTranslation();
  const refreshProduction = useProductionRefresh(props.companyId);
  const draft = useOrderDraft(props.look);
  const { bomId, location, qty, date, notes, labour, overhead } = draft;
  const plan = useMutation({
    mutationFn: () =>
      api.productie.createPlannedOrder(props.companyId, {
        bomId,
        gestiuneId: location,
        qtyProduced: qty ?? "",
        plannedDate: date,
        ...(notes.trim() !== "" ? { notes } : {}),
        labourCost: labour || "0",
        overheadCost: overhead || "0",
      }),
    onSuccess: () => {
      void refreshProduction.orders();
      notify.success(t("productie.order.planned.saved"));
      props.onDone();
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const submit = (e: FormEvent) => {
    e.preventDefault();
    draft.setTried(true);
    if (orderProblem(draft)) return void notify.error(t(orderProblem(draft)!));
    if (!positive(qty) || labour === null || overhead === null || date === "") return;
    plan.mutate();
  };
  return (
    <section className="page" data-testid="planned-form">
      <FormHead title={t("productie.order.planned.title")} onBack={props.onDone} />
      <form className="card p-4 gap-3 grid grid-cols-2 max-w-[860px]" noValidate onSubmit={submit}>
        <OrderFields companyId={props.companyId} look={props.look} draft={draft} withOutput={false} dateLabel={t("productie.order.fieldPlannedDate")} />
        <FormButtons className="col-span-2 gap-2 flex" pending={plan.isPending} onCancel={props.onDone} testId="planned-submit"
          labels={{ save: t("productie.order.planned.submit"), saving: t("productie.order.planned.saving"), cancel: t("productie.order.cancel") }} />
      </form>
    </section>
  );
}
