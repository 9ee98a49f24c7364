import { CircleAlert, CircleCheck, Info, TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";

export type BannerVariant = "info" | "warning" | "error" | "success";

const CLASS: Record<BannerVariant, string> = { info: "", warning: " warn", error: " danger", success: " ok" };
const ICON = { info: Info, warning: TriangleAlert, error: CircleAlert, success: CircleCheck };

export function Banner({
  variant = "info",
  title,
  actions,
  children,
}: {
  variant?: BannerVariant;
  title?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
}) {
  const Artwork = ICON[variant];
  const hasBody = children !== undefined && children !== null && children !== "";
  return (
    <div className={`banner${CLASS[variant]}`}>
      <Artwork size={24} strokeWidth={1.75} aria-hidden="true" />
      <div className="banner-body">
        {title && <b>{title}</b>}
        {title && hasBody && " — "}
        {children}
      </div>
      {actions && <div className="banner-actions">{actions}</div>}
    </div>
  );
}
