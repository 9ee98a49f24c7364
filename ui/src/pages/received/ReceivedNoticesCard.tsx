// What the inbox keeps apart from the received invoices: the supplier files of the
// SPV inbox that could not be read as invoices (kept as they came, never booked) and
// the invoices whose payable total disagrees with their lines (booked only once the
// user has reviewed them). Shown only when there is something to say.

import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { useReceivedFileNotices } from "../../lib/queries/received";
import { formatMoney } from "../../lib/format";

export function ReceivedNoticesCard({ companyId }: { companyId: string | null }) {
  const { t } = useTranslation();
  const notices = useReceivedFileNotices(companyId);
  const data = notices.data;
  if (!data || (data.unreadable.length === 0 && data.totalsToReview.length === 0)) return null;
  return (
    <section className="card p-4 gap-3 flex flex-col" data-testid="received-notices">
      {data.unreadable.length > 0 && (
        <div className="banner warn" data-testid="received-unreadable">
          <Icon name="triangle" />
          <div className="banner-body gap-1 flex flex-col">
            <b>{t("received.notices.unreadableTitle", { count: data.unreadable.length })}</b>
            <span>{t("received.notices.unreadableNote")}</span>
            {data.unreadable.map((f) => (
              <div key={f.id} className="text-[12.5px]" data-testid="received-unreadable-file">
                <span className="mono">{f.anafDownloadId}</span> — {f.reason}
                <div className="mono text-[11.5px] text-(--text-dim)">{f.archivePath}</div>
              </div>
            ))}
          </div>
        </div>
      )}
      {data.totalsToReview.length > 0 && (
        <div className="banner warn" data-testid="received-totals-to-review">
          <Icon name="triangle" />
          <div className="banner-body gap-1 flex flex-col">
            <b>{t("received.notices.totalsTitle", { count: data.totalsToReview.length })}</b>
            <span>{t("received.notices.totalsNote")}</span>
            {data.totalsToReview.map((r) => (
              <div key={r.id} className="text-[12.5px]" data-testid="received-total-to-review">
                {r.issuerName} {r.number}: {formatMoney(r.totalAmount)} {r.currency} — {r.reason}
              </div>
            ))}
          </div>
        </div>
      )}
    </section>
  );
}
