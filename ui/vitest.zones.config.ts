import { defineConfig } from "vitest/config";

// The cases whose answer depends on the computer's zone: `npm test` runs them
// again in zones where the computer's calendar shows another day than
// Romania's for part of the day (UTC, America/Los_Angeles). The zone is the
// process's own, given in TZ when the run starts: a worker cannot change it.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  test: {
    include: ["src/**/*.zones.test.ts"],
    environment: "node",
    pool: "threads",
  },
});
