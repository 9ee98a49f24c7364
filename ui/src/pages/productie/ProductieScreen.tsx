// The production screen of the active company: the bills of materials ("rețete"), the
// production orders with their execution and cancellation, the one-step production form,
// the planned-order form and an order's detail with its two printed notes.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { ListBody, ListHead, MessagePage, type ListQuery } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { Tabs } from "../../components/parts";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { api } from "../../lib/api";
import type { Bom, BomWithLines, ProductieOrder } from "../../lib/api/productionTypes";
import { formatDateDots, formatNumber, localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import {
  bomProblem,
  componentChoices,
  finishedChoices,
  formatAmount,
  formatQty,
  OPEN_STATUSES,
  shownDate,
  unabsorbedPreview,
  type Location,
  type ProductChoice,
} from "./productieRules";
import { OrderDetail } from "./OrderDetail";

type Product = ProductChoice & { isService: boolean; unit: string; code: string | null };
type View =
  | { mode: "list"; tab: "bom" | "orders" }
  | { mode: "bom-form"; bom: BomWithLines | null }
  | { mode: "produce-form" }
  | { mode: "planned-form" }
  | { mode: "order-detail"; orderId: string };

const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

export function ProductieScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="productie" title={t("productie.title")}>
        <div className="card p-4 text-(--text-dim) text-[13px]">{t("productie.selectCompany")}</div>
      </MessagePage>
    );
  }
  return <ProductieBody key={companyId} companyId={companyId} />;
}

export type Lookups = {
  products: Product[];
  locations: Location[];
  boms: Bom[];
  productName: (id: string) => string;
  product: (id: string) => Product | undefined;
  locationName: (id: string) => string;
  bomName: (id: string) => string;
};

function ProductieBody({ companyId }: { companyId: string }) {
  const [view, setView] = useState<View>({ mode: "list", tab: "bom" });
  const products = useQuery({ queryKey: ["products", companyId], queryFn: async () => (await api.products.list(companyId, null)) as Product[] });
  const gestiuni = useQuery({ queryKey: ["gestiuni", companyId], queryFn: async () => (await api.gestiuni.list(companyId)) as Location[] });
  const boms = useQuery({ queryKey: ["bom", companyId], queryFn: () => api.productie.listBom(companyId) });
  const companies = useQuery({ queryKey: ["companies"], queryFn: () => api.companies.list() });
  const company = companies.data?.find((c) => c.id === companyId);
  const productList = (products.data ?? []).filter((p) => !p.isService);
  const look: Lookups = {
    products: productList,
    locations: gestiuni.data ?? [],
    boms: boms.data ?? [],
    product: (id) => (products.data ?? []).find((p) => p.id === id),
    productName: (id) => (products.data ?? []).find((p) => p.id === id)?.name ?? id,
    locationName: (id) => (gestiuni.data ?? []).find((g) => g.id === id)?.denumire ?? id,
    bomName: (id) => (boms.data ?? []).find((b) => b.id === id)?.name ?? id,
  };
  const toList = (tab: "bom" | "orders") => setView({ mode: "list", tab });
  switch (view.mode) {
    case "bom-form":
      return <BomForm companyId={companyId} look={look} bom={view.bom} onDone={() => toList("bom")} />;
    case "produce-form":
      return <ProduceForm companyId={companyId} look={look} onCancel={() => toList("orders")} onDone={(id) => setView({ mode: "order-detail", orderId: id })} />;
    case "planned-form":
      return <PlannedForm companyId={companyId} look={look} onDone={() => toList("orders")} />;
    case "order-detail":
      return <OrderDetail companyId={companyId} orderId={view.orderId} look={look} onBack={() => toList("orders")} />;
    default:
      return (
        <ListView
          companyId={companyId}
          companyName={company?.legalName ?? ""}
          tab={view.tab}
          look={look}
          bomsQuery={boms}
          onTab={(tab) => setView({ mode: "list", tab })}
          onOpen={(next) => setView(next)}
        />
      );
  }
}

// ---- list view ----------------------------------------------------------------------

function Empty({ title, hint, testId }: { title: string; hint: string; testId: string }) {
  return (
    <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px]" data-testid={testId}>
      <span className="text-(--text-dim)">
        <Icon name="cog" size={28} />
      </span>
      <div className="font-semibold">{title}</div>
      <div className="text-(--text-dim)">{hint}</div>
    </div>
  );
}

/** One tab's list: the loading and error states, then the table with its empty row. */
function TabTable(props: {
  query: ListQuery;
  errorLabel: string;
  testId: string;
  head: ReactNode;
  columns: number;
  empty: { title: string; hint: string; testId: string } | null;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <ListBody query={props.query} loading={t("productie.loading")} errorLabel={props.errorLabel} empty={null}>
      <table className="w-full border-collapse" data-testid={props.testId}>
        <thead>
          <tr>{props.head}</tr>
        </thead>
        <tbody>
          {props.empty ? (
            <tr>
              <td colSpan={props.columns}>
                <Empty {...props.empty} />
              </td>
            </tr>
          ) : (
            props.children
          )}
        </tbody>
      </table>
    </ListBody>
  );
}

function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const known: Record<string, [string, string]> = {
    finalized: ["productie.order.statusFinalized", "bg-green-100 text-green-800"],
    planned: ["productie.order.statusPlanned", "bg-blue-100 text-blue-800"],
    in_progress: ["productie.order.statusInProgress", "bg-yellow-100 text-yellow-800"],
    cancelled: ["productie.order.statusCancelled", "bg-red-100 text-red-800"],
    draft: ["productie.order.statusDraft", "bg-gray-100 text-gray-700"],
  };
  const k = known[status];
  return (
    <span className={`px-2 py-0.5 rounded-full text-[11.5px] font-semibold ${k ? k[1] : "bg-gray-100 text-gray-700"}`} data-testid="order-status">
      {k ? t(k[0]) : status}
    </span>
  );
}

function ListView(props: {
  companyId: string;
  companyName: string;
  tab: "bom" | "orders";
  look: Lookups;
  bomsQuery: ReturnType<typeof useQuery<Bom[]>>;
  onTab: (tab: "bom" | "orders") => void;
  onOpen: (view: View) => void;
}) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const { companyId, look } = props;
  const orders = useQuery({ queryKey: ["productie-orders", companyId], queryFn: () => api.productie.listOrders(companyId) });
  const bomRows = props.bomsQuery.data ?? [];
  const orderRows = orders.data ?? [];
  const invalidateOrders = () => void qc.invalidateQueries({ queryKey: ["productie-orders", companyId] });
  const remove = useMutation({
    mutationFn: (id: string) => api.productie.deleteBom(companyId, id),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: ["bom", companyId] });
      notify.success(t("productie.bom.deleted"));
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const edit = useMutation({
    mutationFn: (id: string) => api.productie.getBom(companyId, id),
    onSuccess: (bom) => props.onOpen({ mode: "bom-form", bom }),
    onError: (e) => notify.error(errorText(e)),
  });
  const execute = useMutation({
    mutationFn: (id: string) => api.productie.executeOrder(companyId, id),
    onSuccess: () => {
      invalidateOrders();
      void qc.invalidateQueries({ queryKey: ["products", companyId] });
      notify.success(t("productie.order.planned.executed"));
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const cancel = useMutation({
    mutationFn: (id: string) => api.productie.cancelOrder(companyId, id),
    onSuccess: () => {
      invalidateOrders();
      notify.success(t("productie.order.planned.cancelled"));
    },
    onError: (e) => notify.error(errorText(e)),
  });
  const askDelete = async (b: Bom) => {
    if (await confirmAction(t("productie.bom.confirmDelete", { name: b.name }), { kind: "warning" })) remove.mutate(b.id);
  };
  const askExecute = async (o: ProductieOrder) => {
    if (await confirmAction(t("productie.order.planned.confirmExecute"), { kind: "warning" })) execute.mutate(o.id);
  };
  const askCancel = async (o: ProductieOrder) => {
    if (await confirmAction(t("productie.order.planned.confirmCancel"), { kind: "warning" })) cancel.mutate(o.id);
  };
  const count = props.tab === "bom" ? t("productie.bom.count", { count: bomRows.length }) : t("productie.order.count", { count: orderRows.length });
  const head = (
    <button
      type="button"
      className="btn primary"
      onClick={() => props.onOpen(props.tab === "bom" ? { mode: "bom-form", bom: null } : { mode: "planned-form" })}
      data-testid={props.tab === "bom" ? "bom-new" : "order-new-planned"}
    >
      <Icon name="plus" />
      {props.tab === "bom" ? t("productie.bom.new") : t("productie.order.newPlanned")}
    </button>
  );
  return (
    <section className="page" data-testid="productie">
      <ListHead title={t("productie.title")} subtitle={`${count}${props.companyName ? ` · ${props.companyName}` : ""}`}>
        {head}
        {props.tab === "orders" && (
          <button type="button" className="btn primary" onClick={() => props.onOpen({ mode: "produce-form" })} data-testid="order-new">
            <Icon name="plus" />
            {t("productie.order.new")}
          </button>
        )}
      </ListHead>
      <div className="card p-0">
        <div className="px-3 pt-3">
          <Tabs
            value={props.tab}
            onChange={props.onTab}
            label={t("productie.title")}
            options={[
              { value: "bom", label: `${t("productie.tabBom")} (${bomRows.length})` },
              { value: "orders", label: `${t("productie.tabOrders")} (${orderRows.length})` },
            ]}
          />
        </div>
        {props.tab === "bom" ? (
          <TabTable
            query={props.bomsQuery}
            errorLabel={t("productie.bom.title")}
            testId="bom-table"
            columns={3}
            head={
              <>
                <th className={th}>{t("productie.bom.colProduct")}</th>
                <th className={`${th} w-[150px]`}>{t("productie.bom.colComponents")}</th>
                <th className={`${thNum} w-[150px]`}>{t("productie.bom.colCost")}</th>
              </>
            }
            empty={bomRows.length === 0 ? { title: t("productie.bom.empty"), hint: t("productie.bom.emptyHint"), testId: "bom-empty" } : null}
          >
            {bomRows.map((b) => (
              <tr key={b.id} data-testid="bom-row">
                <td className={td}>
                  <span className="font-semibold">{b.name}</span> — {look.productName(b.productId)}
                </td>
                <td className={td}>—</td>
                <td className={`${td} text-right whitespace-nowrap`}>
                  <button type="button" className="btn h-7 px-2.5 text-[12px]" disabled={edit.isPending} onClick={() => edit.mutate(b.id)}>
                    {t("productie.bom.edit")}
                  </button>
                  <button type="button" className="btn h-7 px-2.5 text-[12px]" disabled={remove.isPending} onClick={() => void askDelete(b)}>
                    {t("productie.bom.delete")}
                  </button>
                </td>
              </tr>
            ))}
          </TabTable>
        ) : (
          <TabTable
            query={orders}
            errorLabel={t("productie.order.title")}
            testId="order-table"
            columns={8}
            head={
              <>
                <th className={th}>{t("productie.order.colStatus")}</th>
                <th className={th}>{t("productie.order.colDate")}</th>
                <th className={th}>{t("productie.order.colBom")}</th>
                <th className={th}>{t("productie.order.colProduct")}</th>
                <th className={th}>{t("productie.order.colGestiune")}</th>
                <th className={thNum}>{t("productie.order.colQty")}</th>
                <th className={thNum}>{t("productie.order.colFullCost")}</th>
                <th className={thNum} />
              </>
            }
            empty={orderRows.length === 0 ? { title: t("productie.order.empty"), hint: t("productie.order.emptyHint"), testId: "order-empty" } : null}
          >
            {orderRows.map((o) => {
              const day = shownDate(o);
              return (
                <tr key={o.id} data-testid="order-row" className={o.status === "cancelled" ? "opacity-50" : ""}>
                  <td className={td}>
                    <StatusBadge status={o.status} />
                  </td>
                  <td className={`${td} whitespace-nowrap`}>
                    {formatDateDots(day.date)}
                    {day.planned ? ` ${t("productie.order.plannedSuffix")}` : ""}
                  </td>
                  <td className={td}>{look.bomName(o.bomId)}</td>
                  <td className={td}>{look.productName(o.productId)}</td>
                  <td className={td}>{look.locationName(o.gestiuneId)}</td>
                  <td className={`${td} ${numCell}`}>{formatQty(o.qtyProduced)}</td>
                  <td className={`${td} ${numCell}`}>{o.status === "finalized" ? formatAmount(o.fullCost) : "—"}</td>
                  <td className={`${td} text-right whitespace-nowrap`}>
                    {OPEN_STATUSES.includes(o.status) && (
                      <>
                        <button type="button" className="btn h-7 px-2.5 text-[12px] text-green-700 border-green-600" disabled={execute.isPending} onClick={() => void askExecute(o)} data-testid="order-execute">
                          {t("productie.order.planned.executeBtn")}
                        </button>{" "}
                        <button type="button" className="btn h-7 px-2.5 text-[12px] text-red-700 border-red-600" disabled={cancel.isPending} onClick={() => void askCancel(o)} data-testid="order-cancel">
                          {t("productie.order.planned.cancelBtn")}
                        </button>
                      </>
                    )}
                    {o.status === "finalized" && (
                      <button type="button" className="btn h-7 px-2.5 text-[12px]" onClick={() => props.onOpen({ mode: "order-detail", orderId: o.id })} data-testid="order-detail">
                        {t("productie.order.viewDetail")}
                      </button>
                    )}
                  </td>
                </tr>
              );
            })}
          </TabTable>
        )}
      </div>
    </section>
  );
}

// ---- forms ---------------------------------------------------------------------------

function FormHead({ title, onBack }: { title: string; onBack: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="gap-2 flex items-center text-[14px] mb-3">
      <button type="button" className="btn h-7 px-2.5 text-[12px]" onClick={onBack} data-testid="back-to-list">
        ← {t("productie.order.backToList")}
      </button>
      <span className="text-(--text-dim)">/</span>
      <h2 className="page-title m-0">{title}</h2>
    </div>
  );
}

function Labelled({ text, children, wide }: { text: string; children: ReactNode; wide?: boolean }) {
  return (
    <label className={`${label} ${wide ? "col-span-2" : ""}`}>
      {text}
      {children}
    </label>
  );
}

/** A positive number typed in a field: plain text above zero. */
const positive = (v: string | null) => v !== null && v !== "" && Number(v) > 0;

type DraftLine = { componentProductId: string; qty: string | null; um: string; lineNo: number };

function BomForm(props: { companyId: string; look: Lookups; bom: BomWithLines | null; onDone: () => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const b = props.bom;
  const [name, setName] = useState(b?.name ?? "");
  const [productId, setProductId] = useState(b?.productId ?? "");
  const [outputQty, setOutputQty] = useState<string | null>(b ? String(Number(b.outputQty)) : "1");
  const [lines, setLines] = useState<DraftLine[]>(
    b ? b.lines.map((l) => ({ componentProductId: l.componentProductId, qty: String(Number(l.qty)), um: l.um ?? "", lineNo: l.lineNo })) : [{ componentProductId: "", qty: "", um: "", lineNo: 1 }],
  );
  const [tried, setTried] = useState(false);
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
      void qc.invalidateQueries({ queryKey: ["bom", props.companyId] });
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
  const finished = finishedChoices(props.look.products);
  const components = componentChoices(props.look.products, productId);
  return (
    <section className="page" data-testid="bom-form">
      <FormHead title={b ? t("productie.bom.edit") : t("productie.bom.new")} onBack={props.onDone} />
      {/* The form checks itself, in Romanian: the browser's own messages are in its language. */}
      <form className="card p-4 gap-3 flex flex-col max-w-[860px]" noValidate onSubmit={submit}>
        <div className="gap-3 grid grid-cols-2">
          <Labelled text={t("productie.bom.fieldName")}>
            <input className="input" required value={name} onChange={(e) => setName(e.target.value)} data-testid="bom-name" />
          </Labelled>
          <Labelled text={t("productie.bom.fieldProduct")}>
            <select className="input" required value={productId} onChange={(e) => setProductId(e.target.value)} data-testid="bom-product">
              <option value="">{t("productie.bom.selectProduct")}</option>
              {finished.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
          </Labelled>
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
            <select
              className={`input flex-1 ${tried && l.componentProductId === "" ? "border-(--vr-error)" : ""}`}
              value={l.componentProductId} onChange={(e) => setLine(i, { componentProductId: e.target.value })} data-testid="bom-line-product" aria-label={t("productie.bom.colComponents")}>
              <option value="">{t("productie.bom.selectProduct")}</option>
              {components.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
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
        <div className="gap-2 flex mt-2">
          <button type="submit" className="btn primary" disabled={save.isPending} data-testid="bom-submit">
            {save.isPending ? t("productie.bom.saving") : t("productie.bom.submit")}
          </button>
          <button type="button" className="btn" onClick={props.onDone}>
            {t("productie.bom.cancel")}
          </button>
        </div>
      </form>
    </section>
  );
}

/** The chosen bill's lines in a shaded box, fetched once a bill is chosen. */
function BomBox({ companyId, bomId, look, withOutput }: { companyId: string; bomId: string; look: Lookups; withOutput: boolean }) {
  const { t } = useTranslation();
  const detail = useQuery({ queryKey: ["bom-detail", companyId, bomId], queryFn: () => api.productie.getBom(companyId, bomId), enabled: bomId !== "" });
  if (!bomId || !detail.data) return null;
  const b = detail.data;
  return (
    <div className="col-span-2 rounded-md bg-(--accent-soft) p-3 text-[12.5px]" data-testid="bom-box">
      <div className="font-semibold mb-1">
        {t("productie.bom.linesTitle")} ({look.productName(b.productId)}):
      </div>
      {b.lines.map((l) => (
        <div key={l.id}>
          {l.lineNo}. {look.productName(l.componentProductId)} × {formatQty(l.qty)} {l.um ?? ""}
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

function BomSelect({ look, value, onChange }: { look: Lookups; value: string; onChange: (v: string) => void }) {
  const { t } = useTranslation();
  return (
    <select className="input" required value={value} onChange={(e) => onChange(e.target.value)} data-testid="order-bom">
      <option value="">{t("productie.order.selectBom")}</option>
      {look.boms.map((b) => (
        <option key={b.id} value={b.id}>
          {b.name} — {look.productName(b.productId)}
        </option>
      ))}
    </select>
  );
}

function LocationSelect({ look, value, onChange }: { look: Lookups; value: string; onChange: (v: string) => void }) {
  const { t } = useTranslation();
  return (
    <select className="input" required value={value} onChange={(e) => onChange(e.target.value)} data-testid="order-gestiune">
      <option value="">{t("productie.order.selectGestiune")}</option>
      {look.locations.map((g) => (
        <option key={g.id} value={g.id}>
          {g.denumire}
        </option>
      ))}
    </select>
  );
}

/** What the one-step and the planned order forms both ask: the recipe, place, quantity, day, costs and notes. */
/** What an order still needs before it can be sent, as a message key; null when nothing. */
function orderProblem(d: { bomId: string; location: string }): string | null {
  if (d.bomId === "") return "productie.order.needBom";
  if (d.location === "") return "productie.order.needLocation";
  return null;
}

function useOrderDraft(look: Lookups) {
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

type OrderDraft = ReturnType<typeof useOrderDraft>;

function OrderFields(props: { companyId: string; look: Lookups; draft: OrderDraft; withOutput: boolean; dateLabel: string; notesTestId?: string }) {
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

function ProduceForm(props: { companyId: string; look: Lookups; onCancel: () => void; onDone: (orderId: string) => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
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
      void qc.invalidateQueries({ queryKey: ["productie-orders", props.companyId] });
      void qc.invalidateQueries({ queryKey: ["products", props.companyId] });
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
        <div className="col-span-2 gap-2 flex">
          <button type="submit" className="btn primary" disabled={run.isPending} data-testid="order-submit">
            {run.isPending ? t("productie.order.saving") : t("productie.order.submit")}
          </button>
          <button type="button" className="btn" onClick={props.onCancel}>
            {t("productie.order.cancel")}
          </button>
        </div>
      </form>
    </section>
  );
}

function PlannedForm(props: { companyId: string; look: Lookups; onDone: () => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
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
      void qc.invalidateQueries({ queryKey: ["productie-orders", props.companyId] });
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
        <div className="col-span-2 gap-2 flex">
          <button type="submit" className="btn primary" disabled={plan.isPending} data-testid="planned-submit">
            {plan.isPending ? t("productie.order.planned.saving") : t("productie.order.planned.submit")}
          </button>
          <button type="button" className="btn" onClick={props.onDone}>
            {t("productie.order.cancel")}
          </button>
        </div>
      </form>
    </section>
  );
}
