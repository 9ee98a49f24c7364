import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vitest/config";

// `npm run dev` can talk to a running `tavorin serve`: set TAVORIN_DEV_BACKEND to its
// address (http://127.0.0.1:PORT). The bridge refuses foreign origins, so the proxy
// drops the dev server's Origin header and presents the backend's own Host.
const backend = process.env.TAVORIN_DEV_BACKEND;
const proxied = backend
  ? Object.fromEntries(
      ["/ipc", "/plugin", "/events"].map((prefix) => [
        prefix,
        {
          target: backend,
          changeOrigin: true,
          configure: (proxy: { on: (ev: "proxyReq", cb: (req: { removeHeader: (h: string) => void }) => void) => void }) =>
            proxy.on("proxyReq", (req) => req.removeHeader("origin")),
        },
      ]),
    )
  : undefined;

// The vendor libraries the first screen always needs go into two stable chunks that the
// page preloads; everything else is left to the bundler.
function manualChunks(id: string): string | undefined {
  if (!id.includes("/node_modules/")) return undefined;
  if (/\/node_modules\/(react|react-dom|scheduler)\//.test(id)) return "react";
  if (id.includes("/node_modules/@tanstack/")) return "tanstack";
  return undefined;
}

export default defineConfig({
  plugins: [tailwindcss()],
  esbuild: { jsx: "automatic" },
  server: { proxy: proxied },
  build: {
    outDir: "dist",
    assetsDir: "assets",
    emptyOutDir: true,
    // The polyfill would be an inline script; the page's policy allows only the theme script.
    modulePreload: { polyfill: false },
    // Fonts and images stay files under /assets/ (no data: URLs for the policy to refuse).
    assetsInlineLimit: 0,
    sourcemap: false,
    rollupOptions: { output: { manualChunks } },
  },
  test: {
    include: ["src/**/*.test.ts"],
    // The zone cases run under their own zones: vitest.zones.config.ts.
    exclude: ["src/**/*.zones.test.ts", "node_modules/**"],
    environment: "node",
    // Worker threads instead of a child process per file: the same isolation of each
    // file's modules and mocks, about a quarter less CPU over the suite.
    pool: "threads",
  },
});
