// The Intrastat card: the year's arrivals and dispatches against the threshold, checked again
// on demand (and with every "recalculate all" of the page, through the declarations' refresh).

import { useTranslation } from "react-i18next";
import { localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { intrastatLevel } from "../../lib/declarationRules";
import { useIntrastatStatus } from "../../lib/queries/declarations";
import { Card, Chip, Kv, money, type Intrastat } from "./declarationParts";

export function IntrastatCard({ companyId, year }: { companyId: string; year: number }) {
  const { t } = useTranslation();
  const today = localToday();
  // The card's own reading asks once more after a failure; its button asks again at will.
  const intrastat = useIntrastatStatus<Intrastat>(companyId, year, today, { retry: 1 });
  const level = intrastatLevel(intrastat.data?.arrivals.level, intrastat.data?.dispatches.level);

  const checkIntrastat = async () => {
    const r = await intrastat.refetch();
    if (r.isError) notify.error(errorText(r.error, t("declarations.notify.intrastatUpdated")));
    else notify.success(t("declarations.notify.intrastatUpdated"));
  };

  return (
    <Card
      badge="INTRASTAT"
      title={t("declarations.cards.intrastat.title")}
      desc={t("declarations.cards.intrastat.desc")}
      chip={
        level === "exceeded" ? (
          <Chip tone="red" testId="intrastat-chip">{t("declarations.chips.overThreshold")}</Chip>
        ) : level === "approaching" ? (
          <Chip tone="amber" testId="intrastat-chip">{t("declarations.chips.nearThreshold")}</Chip>
        ) : (
          <Chip tone="green" testId="intrastat-chip">{t("declarations.chips.underThreshold")}</Chip>
        )
      }
      testId="card-intrastat"
      actions={
        <>
          <button type="button" className="btn" disabled={intrastat.isFetching} onClick={() => void checkIntrastat()} data-testid="intrastat-check">
            {intrastat.isFetching ? t("declarations.cards.intrastat.checking") : t("declarations.cards.intrastat.check")}
          </button>
          <button type="button" className="btn" disabled>
            {level === "exceeded" ? t("declarations.cards.intrastat.exportSoon") : t("declarations.cards.intrastat.exportNa")}
          </button>
        </>
      }
    >
      <Kv k={`${t("declarations.cards.intrastat.arrivals")} ${year}`}>
        <span data-testid="intrastat-arrivals">{intrastat.data ? `${money(intrastat.data.arrivals.ytdRon)} lei` : "—"}</span>
      </Kv>
      <Kv k={`${t("declarations.cards.intrastat.dispatches")} ${year}`}>
        <span data-testid="intrastat-dispatches">{intrastat.data ? `${money(intrastat.data.dispatches.ytdRon)} lei` : "—"}</span>
      </Kv>
      <Kv k={t("declarations.cards.intrastat.threshold")}>{intrastat.data ? `${money(intrastat.data.thresholdRon)} lei` : "1.000.000,00 lei"}</Kv>
      {intrastat.isError ? <p className="m-0 text-[12px] text-(--red)">{t("declarations.cards.intrastat.failed")}</p> : null}
    </Card>
  );
}
