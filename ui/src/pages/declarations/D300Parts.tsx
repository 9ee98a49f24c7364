// The D300 card's detail: groups, manual figures, balance, adjustments.

import { useTranslation } from "react-i18next";
import { NumberInput } from "../../components/NumberInput";
import { roundedText } from "../../lib/declarationRules";
import { GroupTable, money, type D300Result } from "./declarationParts";

export function D300Detail(props: {
  result: D300Result | null;
  computing: boolean;
  monthLabel: string;
  manualDeductible: string;
  setManualDeductible: (v: string) => void;
  reg: { cb: string; cv: string; db: string; dv: string };
  setReg: (r: { cb: string; cv: string; db: string; dv: string }) => void;
  balance: number;
}) {
  const { t } = useTranslation();
  const { result, computing, reg } = props;
  const regShown = !!result && (Number.parseFloat(result.regColectataTva) !== 0 || Number.parseFloat(result.regDedusaTva) !== 0);
  const rounded = result
    ? { cb: roundedText(result.regColectataBaza), cv: roundedText(result.regColectataTva), db: roundedText(result.regDedusaBaza), dv: roundedText(result.regDedusaTva) }
    : null;
  return (
    <div className="flex flex-col gap-3" data-testid="d300-detail">
      <h3 className="m-0 text-[15px]">{t("declarations.detail.title", { period: props.monthLabel })}</h3>
      {result?.filedAt !== undefined ? (
        <div className="banner ok" data-testid="d300-filed">
          <div className="banner-body">{t("declarations.detail.filed", { date: new Date(result.filedAt * 1000).toLocaleDateString("ro-RO") })}</div>
        </div>
      ) : null}
      <div className="grid gap-3 [grid-template-columns:repeat(auto-fit,minmax(340px,1fr))]">
        <div className="card p-4" data-testid="d300-collected">
          <strong className="block mb-2">{t("declarations.detail.collected.title")}</strong>
          {computing ? (
            <p className="m-0 text-(--text-dim)">{t("declarations.common.computing")}</p>
          ) : !result || result.invoiceCount === 0 ? (
            <p className="m-0 text-(--text-dim)">{t("declarations.detail.collected.empty")}</p>
          ) : (
            <>
              <p className="m-0 mb-2 text-[12.5px]">
                {t("declarations.detail.collected.cui")} {result.companyCui} · {t("declarations.detail.collected.invoices")} {result.invoiceCount}
              </p>
              <GroupTable groups={result.groups} totalBase={result.totalBase} totalVat={result.salesVat} totalLabel={t("declarations.detail.collected.total")} />
            </>
          )}
        </div>
        <div className="card p-4 flex flex-col gap-2" data-testid="d300-deductible">
          <strong>{t("declarations.detail.deductible.title")}</strong>
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.detail.deductible.desc")}</p>
          {result && result.purchaseGroups.length > 0 ? (
            <GroupTable
              groups={result.purchaseGroups}
              totalBase={result.totalDeductibleBase}
              totalVat={result.totalDeductibleVat}
              totalLabel={t("declarations.detail.deductible.total")}
            />
          ) : (
            <p className="m-0 text-(--text-dim)">
              {computing ? t("declarations.common.computing") : result ? t("declarations.detail.deductible.noneParsed") : t("declarations.detail.deductible.computeFirst")}
            </p>
          )}
          {result && result.purchaseUnparsedCount > 0 ? (
            <p className="m-0 p-2 rounded bg-(--amber-bg) text-(--amber) text-[12.5px]">
              <b>{t("declarations.detail.unparsedVat", { count: result.purchaseUnparsedCount })}</b> {t("declarations.detail.unparsedRest")}
            </p>
          ) : null}
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.detail.deductible.manualLabel")}</span>
            {/* A refused text is marked at the field and leaves the last figure read in place. */}
            <NumberInput
              className="input w-[200px] text-right"
              amount
              minDecimals={2}
              allowNegative={false}
              placeholder="0,00"
              value={props.manualDeductible}
              onChange={(v) => {
                if (v !== null) props.setManualDeductible(v);
              }}
              data-testid="manual-deductible"
            />
          </label>
          <span className="text-[11.5px] text-(--text-dim)">{t("declarations.detail.deductible.manualHint")}</span>
          {result && props.manualDeductible !== result.totalDeductibleVat ? (
            <button type="button" className="btn self-start" title={t("declarations.detail.deductible.resetTitle")} onClick={() => props.setManualDeductible(result.totalDeductibleVat)}>
              {t("declarations.detail.deductible.reset")}
            </button>
          ) : null}
        </div>
      </div>
      {regShown && rounded ? (
        <div className="card p-4 flex flex-col gap-2" data-testid="d300-reg">
          <strong>{t("declarations.detail.reg.title")}</strong>
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.detail.reg.desc")}</p>
          <div className="grid gap-3 grid-cols-2">
            {(
              [
                ["r16", "cb", "cv", "collectedVat"],
                ["r30", "db", "dv", "deductedVat"],
              ] as const
            ).map(([title, b, v, vatLabel]) => (
              <div key={title} className="flex flex-col gap-1.5">
                <strong className="text-[13px]">{t(`declarations.detail.reg.${title}`)}</strong>
                <label className="text-[12px]">
                  {t("declarations.detail.reg.base")}
                  <input className="input w-full" type="number" step={1} value={reg[b]} onChange={(e) => props.setReg({ ...reg, [b]: e.target.value })} />
                </label>
                <label className="text-[12px]">
                  {t(`declarations.detail.reg.${vatLabel}`)}
                  <input className="input w-full" type="number" step={1} value={reg[v]} onChange={(e) => props.setReg({ ...reg, [v]: e.target.value })} />
                </label>
                {reg[b] !== rounded[b] || reg[v] !== rounded[v] ? (
                  <button type="button" className="btn self-start" title={t("declarations.detail.reg.resetTitle")} onClick={() => props.setReg({ ...reg, [b]: rounded[b], [v]: rounded[v] })}>
                    {t("declarations.detail.reg.reset")}
                  </button>
                ) : null}
              </div>
            ))}
          </div>
        </div>
      ) : null}
      {result ? (
        <div className={`card p-3 text-[13px] ${props.balance > 0 ? "bg-(--amber-bg)" : "bg-(--green-bg)"}`} data-testid="d300-summary">
          {t("declarations.detail.summary.collected")}: <b>{money(result.totalVat)}</b> · {t("declarations.detail.summary.deductible")}: <b>{money(props.manualDeductible)}</b> ·{" "}
          {props.balance < 0 ? t("declarations.kv.vatRecover") : t("declarations.kv.vatPay")}: <b>{money(Math.abs(props.balance))} RON</b>
        </div>
      ) : null}
    </div>
  );
}
