import { isMacPlatform } from "../lib/nav";

/** Shown instead of everything when the page was opened outside Tavorin. */
export function DesktopOnlyNotice() {
  return (
    <div className="desktop-only">
      <div className="desktop-only-box">
        <img src="/tavorin.png" alt="" width={56} height={56} className="logo-tile" />
        <h1>Deschideți aplicația nativă</h1>
        <p>Tavorin este o aplicație desktop și nu poate rula în browser.</p>
        <p>
          Porniți aplicația din <b>{isMacPlatform() ? "Finder / Dock" : "meniul Start / Desktop"}</b>
        </p>
      </div>
    </div>
  );
}
