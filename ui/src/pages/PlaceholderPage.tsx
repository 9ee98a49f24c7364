import { useLocation } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { Icon } from "../components/Icon";

/** What a route shows while its page is not part of this build yet. */
export function PlaceholderPage({ titleKey }: { titleKey: string }) {
  const { t } = useTranslation();
  const pathname = useLocation({ select: (l) => l.pathname });
  const page = t(titleKey);
  return (
    <section className="page" data-testid="placeholder-page">
      <h2 className="page-title">{page}</h2>
      <div className="card placeholder-card">
        <Icon name="wrench" size={20} />
        <div>
          <p className="placeholder-title">{t("shell.placeholder.title")}</p>
          <p>{t("shell.placeholder.body", { page })}</p>
          <p className="dim mono">{t("shell.placeholder.path", { path: pathname })}</p>
        </div>
      </div>
    </section>
  );
}
