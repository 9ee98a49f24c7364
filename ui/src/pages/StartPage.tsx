import { useTranslation } from "react-i18next";

/** The start page until the dashboard is built: says so, and points to the navigation. */
export function StartPage() {
  const { t } = useTranslation();
  return (
    <section className="page" data-testid="start-page">
      <h2 className="page-title">{t("shell.start.title")}</h2>
      <div className="card">
        <p>{t("shell.start.body")}</p>
      </div>
    </section>
  );
}
