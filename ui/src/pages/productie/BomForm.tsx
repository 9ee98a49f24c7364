// The bill of materials form: its product, output quantity and component lines.

import { useMutation } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { BomWithLines } from "../../lib/api/productionTypes";
import { errorText, notify } from "../../lib/invoke";
import { bomProblem, componentChoices, finishedChoices } from "./productieRules";
import { Lookups } from "./lookups";
import { FormButtons, FormHead, Labelled, label, positive } from "./formParts";
import { useProductionRefresh } from "../../lib/queries/production";
import { useProductsById } from "../../lib/queries/products";
import { ProductPicker, type PickedProduct } from "../../components/ProductPicker";

export type DraftLine = { componentProductId: string; qty: string | null; um: string; lineNo: number };

export function BomForm(props: { companyId: string; look: Lookups; bom: BomWithLines | null; onDone: () => void }) {
  const { t } = useTranslation();
  const refreshProduction = useProductionRefresh(props.companyId);
  const b = props.bom;
  const [name, setName] = useState(b?.name ?? "");
  const [productId, setProductId] = useState(b?.productId ?? "");
  const [outputQty, setOutputQty] = useState<string | null>(b ? String(Number(b.outputQty)) : "1");
  const [lines, setLines] = useState<DraftLine[]>(
    b ? b.lines.map((l) => ({ componentProductId: l.componentProductId, qty: String(Number(l.qty)), um: l.um ?? "", lineNo: l.lineNo })) : [{ componentProductId: "", qty: "", um: "", lineNo: 1 }],
  );
  const [tried, setTried] = useState(false);
  // The products are searched as their name or code is typed; an edited bill's own are read by their ids.
  const [picked, setPicked] = useState<Record<string, PickedProduct>>({});
  const stored = useProductsById(props.companyId, b ? [b.productId, ...b.lines.map((l) => l.componentProductId)] : []);
  const shown = (id: string): PickedProduct | null =>
    id === "" ? null : (picked[id] ?? stored.byId.get(id) ?? { name: stored.settled ? props.look.productName(id) : "…" });
  const keep = (p: PickedProduct & { id: string }) => setPicked((all) => ({ ...all, [p.id]: p }));
  const save = useMutation({
    mutationFn: () => {
      const input = {
        productId,
        name,
        outputQty: outputQty ?? "",
        lines: lines.map((l) => ({ componentProductId: l.componentProductId, qty: l.qty ?? "", um: l.um.trim() === "" ? undefined : l.um, lineNo: l.lineNo })),
      };
      return b ? api.productie.updateBom(props.companyId, b.id, input) : api.productie.createBom(props.companyId, input);
    },
    onSuccess: () => {
      void refreshProduction.boms();
      notify.success(t("productie.bom.saved"));
      props.onDone();
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const setLine = (i: number, patch: Partial<DraftLine>) => setLines((ls) => ls.map((l, k) => (k === i ? { ...l, ...patch } : l)));
  const submit = (e: FormEvent) => {
    e.preventDefault();
    setTried(true);
    const problem = bomProblem({ name, productId, components: lines.map((l) => l.componentProductId) });
    if (problem) return void notify.error(t(problem.key, problem.values));
    if (!positive(outputQty) || lines.some((l) => !positive(l.qty))) return;
    save.mutate();
  };
  return (
    <section className="page" data-testid="bom-form">
      <FormHead title={b ? t("productie.bom.edit") : t("productie.bom.new")} onBack={props.onDone} />
      {/* The form checks itself, in Romanian: the browser's own messages are in its language. */}
      <form className="card p-4 gap-3 flex flex-col max-w-[860px]" noValidate onSubmit={submit}>
        <div className="gap-3 grid grid-cols-2">
          <Labelled text={t("productie.bom.fieldName")}>
            <input className="input" required value={name} onChange={(e) => setName(e.target.value)} data-testid="bom-name" />
          </Labelled>
          <div className={label} data-testid="bom-product">
            {t("productie.bom.fieldProduct")}
            <ProductPicker
              companyId={props.companyId}
              value={shown(productId)}
              label={t("productie.bom.fieldProduct")}
              placeholder={t("productie.bom.selectProduct")}
              kind="finished"
              choices={(found) => finishedChoices(found.filter((p) => !p.isService))}
              onPick={(p) => {
                keep(p);
                setProductId(p.id);
              }}
              onClear={() => setProductId("")}
            />
          </div>
          <Labelled text={t("productie.bom.fieldOutputQty")}>
            <NumberInput required allowNegative={false} maxDecimals={6} value={outputQty} onChange={setOutputQty} showError={tried && !positive(outputQty)} data-testid="bom-output" />
          </Labelled>
        </div>
        <div className="gap-2 flex items-center mt-2">
          <div className="font-semibold text-[13px] flex-1">{t("productie.bom.linesTitle")}</div>
          <button
            type="button"
            className="btn h-7 px-2.5 text-[12px]"
            onClick={() => setLines((ls) => [...ls, { componentProductId: "", qty: "", um: "", lineNo: (ls[ls.length - 1]?.lineNo ?? 0) + 1 }])}
            data-testid="bom-add-line"
          >
            + {t("productie.bom.addLine")}
          </button>
        </div>
        {lines.map((l, i) => (
          <div key={i} className="gap-2 flex items-center" data-testid="bom-line">
            <span className="w-6 text-right text-(--text-dim) text-[12px]">{l.lineNo}.</span>
            <div className={`flex-1 min-w-0 rounded-[8px] ${tried && l.componentProductId === "" ? "outline outline-(--vr-error)" : ""}`} data-testid="bom-line-product">
              <ProductPicker
                companyId={props.companyId}
                value={shown(l.componentProductId)}
                label={`${t("productie.bom.colComponents")} ${l.lineNo}`}
                placeholder={t("productie.bom.selectProduct")}
                kind="components"
                choices={(found) => componentChoices(found.filter((p) => !p.isService), productId)}
                onPick={(p) => {
                  keep(p);
                  // The line measures its component as the catalogue does; the user may still change it.
                  setLine(i, { componentProductId: p.id, um: p.unit ?? "" });
                }}
                onClear={() => setLine(i, { componentProductId: "" })}
              />
            </div>
            <span className="w-[140px]">
              <NumberInput
                required
                allowNegative={false}
                maxDecimals={6}
                placeholder={t("productie.bom.lineQty")}
                aria-label={t("productie.bom.lineQty")}
                value={l.qty}
                onChange={(v) => setLine(i, { qty: v })}
                showError={tried && !positive(l.qty)}
                data-testid="bom-line-qty"
              />
            </span>
            <input className="input w-[80px]" placeholder={t("productie.bom.lineUm")} aria-label={t("productie.bom.lineUm")} value={l.um} onChange={(e) => setLine(i, { um: e.target.value })} />
            {lines.length > 1 && (
              <button type="button" className="btn h-7 px-2.5 text-[12px]" onClick={() => setLines((ls) => ls.filter((_, k) => k !== i).map((x, k) => ({ ...x, lineNo: k + 1 })))}>
                {t("productie.bom.removeLine")}
              </button>
            )}
          </div>
        ))}
        <FormButtons className="gap-2 flex mt-2" pending={save.isPending} onCancel={props.onDone} testId="bom-submit"
          labels={{ save: t("productie.bom.submit"), saving: t("productie.bom.saving"), cancel: t("productie.bom.cancel") }} />
      </form>
    </section>
  );
}
