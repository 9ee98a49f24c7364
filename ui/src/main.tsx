import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource/inter/700.css";
import "@fontsource/jetbrains-mono/400.css";
import "@fontsource/jetbrains-mono/500.css";
import "./index.css";
import "./i18n";

import { QueryClientProvider } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { CircleCheck, Info, OctagonX, TriangleAlert } from "lucide-react";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { Toaster } from "sonner";
import { getToken } from "./lib/bridge";
import { queryClient } from "./lib/queryClient";
import { createAppRouter } from "./router";

// Take the token out of the URL fragment before the router reads the address.
getToken();
const router = createAppRouter();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router} />
      <Toaster
        position="bottom-right"
        offset={24}
        mobileOffset={16}
        gap={14}
        visibleToasts={3}
        duration={4000}
        icons={{
          success: <CircleCheck className="size-4" />,
          info: <Info className="size-4" />,
          warning: <TriangleAlert className="size-4" />,
          error: <OctagonX className="size-4" />,
        }}
        toastOptions={{
          style: {
            background: "var(--color-popover)",
            color: "var(--color-popover-foreground)",
            border: "1px solid var(--color-border)",
            borderRadius: "10px",
          },
        }}
      />
    </QueryClientProvider>
  </StrictMode>,
);
