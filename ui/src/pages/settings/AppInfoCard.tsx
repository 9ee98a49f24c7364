import { TriangleAlert } from "lucide-react";
import { useTranslation } from "react-i18next";
import { errorDetail } from "../../lib/errorDetail";
import { useAppInfo } from "../../lib/queries/settings";

/** The application card of the settings page. */
export function AppInfoCard() {
  const { t } = useTranslation();
  const info = useAppInfo();

  return (
    <section
      aria-labelledby="app-info-title"
      className="card app-info"
    >
      <h2 id="app-info-title" className="mb-4 text-base font-semibold">
        {t("shell.appInfo.title")}
      </h2>
      {info.isPending && <p className="text-muted-foreground">{t("shared.common.loading")}</p>}
      {info.isError && (
        <div
          role="alert"
          className="flex items-start gap-3 rounded-[10px] border border-danger/40 bg-danger/10 p-3 text-danger"
        >
          <TriangleAlert aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
          <div className="flex flex-col items-start gap-2">
            <p data-testid="app-info-error">
              {t("shared.queryError.message", {
                label: t("shell.appInfo.label"),
                message: errorDetail(info.error, t),
              })}
            </p>
            <button
              type="button"
              onClick={() => void info.refetch()}
              className="rounded-full border border-danger/40 px-3 py-0.5 text-xs font-medium hover:bg-danger/10"
            >
              {t("shared.queryError.retry")}
            </button>
          </div>
        </div>
      )}
      {info.isSuccess && (
        <dl className="grid grid-cols-[max-content_1fr] gap-x-6 gap-y-2 text-sm">
          <Row label={t("shell.appInfo.name")} value={info.data.name} testId="app-name" />
          <Row label={t("shell.appInfo.version")} value={info.data.version} testId="app-version" mono />
          <Row label={t("shell.appInfo.dataDir")} value={info.data.appDataDir} testId="app-data-dir" mono />
          <Row label={t("shell.appInfo.database")} value={info.data.dbPath} testId="app-db-path" mono />
        </dl>
      )}
    </section>
  );
}

function Row(props: { label: string; value: string; testId: string; mono?: boolean }) {
  return (
    <>
      <dt className="text-muted-foreground">{props.label}</dt>
      <dd data-testid={props.testId} className={props.mono ? "font-mono break-all" : undefined}>
        {props.value}
      </dd>
    </>
  );
}
