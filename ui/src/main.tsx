import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource/inter/700.css";
import "@fontsource/jetbrains-mono/400.css";
import "@fontsource/jetbrains-mono/500.css";
import "./index.css";
import "./i18n";
import "./lib/store";

import { QueryClientProvider } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { CircleCheck, Info, OctagonX, TriangleAlert } from "lucide-react";
import { StrictMode, useEffect } from "react";
import { createRoot } from "react-dom/client";
import { Toaster } from "sonner";
import { ConfirmHost } from "./components/kit/ConfirmHost";
import { AuthGate } from "./pages/auth/AuthGate";
import { DesktopOnlyNotice } from "./components/DesktopOnlyNotice";
import { ErrorBoundary } from "./components/ErrorBoundary";
import { hasBridge } from "./lib/bridge";
import { installDialogFocus } from "./lib/dialogFocus";
import { installIconPress } from "./lib/iconPress";
import { queryClient } from "./lib/queryClient";
import { keepNoticeRoom, NOTICE_LABELS, noticePosition } from "./lib/toasts";
import { usePageDialogs } from "./lib/pageDialogs";
import { createAppRouter } from "./router";

installIconPress();
installDialogFocus();
/** The notices of lib/invoke, kept off the buttons of an open dialog (lib/toasts). */
function Notices() {
  const openDialogs = usePageDialogs((s) => s.open.length);
  const dialogShown = openDialogs > 0;
  // Over an open dialog the notices show at the window's top: the dialog keeps below them.
  useEffect(() => (dialogShown ? keepNoticeRoom() : undefined), [dialogShown]);
  return (
    <Toaster
      position={noticePosition(openDialogs)}
      offset={24}
      mobileOffset={16}
      gap={14}
      visibleToasts={3}
      duration={4000}
      containerAriaLabel={NOTICE_LABELS.container}
      style={{ width: 356 }}
      icons={{
        success: <CircleCheck size={16} />,
        info: <Info size={16} />,
        warning: <TriangleAlert size={16} />,
        error: <OctagonX size={16} />,
      }}
      toastOptions={{
        closeButtonAriaLabel: NOTICE_LABELS.close,
        style: {
          background: "var(--popover)",
          color: "var(--popover-foreground)",
          border: "1px solid var(--border)",
          borderRadius: "var(--radius)",
        },
      }}
    />
  );
}

const root = createRoot(document.getElementById("root")!);

// hasBridge() also takes the token out of the URL fragment.
if (!hasBridge()) {
  root.render(<DesktopOnlyNotice />);
} else {
  const router = createAppRouter();
  root.render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <ErrorBoundary>
          <AuthGate>
            <RouterProvider router={router} />
          </AuthGate>
        </ErrorBoundary>
        <ConfirmHost />
        <Notices />
      </QueryClientProvider>
    </StrictMode>,
  );
}
